// A value from a file or the environment, quoted in an error message. A table may hold an
// attribute of megabytes; the message shows enough of it to find it, not all of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brenvale {

// At most this many bytes of a value are shown.
inline constexpr std::size_t kQuotedValueBytes = 60;

// The value in double quotes. A longer one is cut after at most kQuotedValueBytes bytes (never
// inside a UTF-8 character), and the cut is marked: "first sixty bytes"... (10485760 bytes).
std::string quoted_value(std::string_view value);

}  // namespace brenvale
