// The Y/N cells of the tables: a check box is stored as "Y" (set) or "N". Files edited by hand
// or by older tools also hold other spellings, and the readers do not all take them alike, so
// each reading is a function of its own here.
#pragma once

#include <string_view>

namespace brenvale {

// Exactly "Y", the text the check box stores. The windows' checks read their cells this way:
// a cell holding "y" is shown unchecked, so it is checked as unset.
constexpr bool is_y(std::string_view text) { return text == "Y"; }

// "Y" in either case. The compiler reads the flags of the files this way, and so does the
// transmit PDO check of its timer column: a hand-written "y" is a set flag to the device.
constexpr bool is_y_any_case(std::string_view text) { return text == "Y" || text == "y"; }

}  // namespace brenvale
