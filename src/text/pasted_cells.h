// Text pasted into a table grid, as spreadsheets put it on the clipboard: lines of tab-separated
// fields, laid out from the current cell over the shown columns. Which fields land, and which
// text each cell keeps, is decided here; the grid only puts the kept texts in place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brenvale {

struct PastedField {
  int row = 0;
  int position = 0;  // among the shown columns, from the first shown one
  std::string text;

  bool operator==(const PastedField&) const = default;
};

// The fields of `text` pasted at (`first_row`, `first_position`) of a grid of `rows` rows and
// `positions` shown columns. Lines end with "\r\n", "\r" or "\n"; the end of the last line is no
// line of its own (spreadsheets end every line); fields and lines beyond the grid are left out.
std::vector<PastedField> pasted_fields(std::string_view text, int first_row, int first_position, int rows,
                                       int positions);

// A field pasted into a Y/N check-box cell: "Y" or "N" once white space around it is dropped and
// letter case ignored; any other field is left out.
std::optional<std::string> pasted_check(std::string_view field);

// A field pasted into a drop-down cell: the first choice equal to the field with white space
// around it dropped, ignoring the case of a-z; a field that names no choice is left out.
std::optional<std::string> pasted_choice(std::span<const std::string> choices, std::string_view field);

// White space at both ends removed: the ASCII controls tab to carriage return, U+0085 and the
// Unicode space, line and paragraph separators (no-break space included, which spreadsheets put
// on the clipboard), in UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace brenvale
