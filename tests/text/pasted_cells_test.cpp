/*
 * Tests turning pasted text into grid cells and cell values. pasted_fields splits text at tabs and
 * line ends into fields placed from a starting row and column, leaving out those beyond the grid.
 * pasted_check and pasted_choice match one field against a y/n mark or a list of choices.
 * trim_white_space strips Unicode white space from both ends.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/pasted_cells.h"

namespace brenvale {
namespace {

using Fields = std::vector<PastedField>;

// One paste: the text and the cell it starts at; the grid size is fixed by the call below.
struct LayoutCase {
  const char* what;
  std::string text;
  int first_row, first_position;
  Fields expected;
};

// A grid of 4 rows and 3 shown columns.
TEST(PastedFields, LandFromTheCurrentCellAndLeaveOutWhatIsBeyondTheGrid) {
  const LayoutCase cases[] = {
      {"spreadsheet block with CR LF", "a\tb\r\nc\td\r\n", 0, 0, {{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}, {1, 1, "d"}}},
      {"bare CR and LF ends", "a\rb\nc", 1, 2, {{1, 2, "a"}, {2, 2, "b"}, {3, 2, "c"}}},
      {"columns beyond the last", "a\tb\tc", 0, 1, {{0, 1, "a"}, {0, 2, "b"}}},
      {"rows beyond the last", "a\nb\nc", 2, 0, {{2, 0, "a"}, {3, 0, "b"}}},
      {"empty fields and lines are pasted", "\tx\n\n", 0, 0, {{0, 0, ""}, {0, 1, "x"}, {1, 0, ""}}},
      {"only the last line end is dropped", "a\n\n", 0, 0, {{0, 0, "a"}, {1, 0, ""}}},
      {"nothing", "", 0, 0, {}},
      {"a line end alone", "\r\n", 0, 0, {}},
      {"current cell outside the grid", "a", 4, 0, {}},
      {"fields keep their blanks", " y \t", 0, 0, {{0, 0, " y "}, {0, 1, ""}}},
  };
  for (const LayoutCase& c : cases) {
    // With 4 rows and 3 columns, row 3 and column 2 are the last cells: "a\tb\tc" from column 1
    // fills columns 1 and 2 and drops c.
    EXPECT_EQ(pasted_fields(c.text, c.first_row, c.first_position, 4, 3), c.expected) << c.what;
  }
}

TEST(PastedFields, ManyLinesArePastedInOnePass) {
  std::string text;
  // 100000 CR LF lines; the last field must land on row 99999, so no line is lost or doubled by
  // splitting a CR from its LF.
  for (int i = 0; i < 100000; ++i) text += "x\r\n";
  const Fields fields = pasted_fields(text, 0, 0, 100000, 1);
  ASSERT_EQ(fields.size(), 100000u);
  EXPECT_EQ(fields.back(), (PastedField{99999, 0, "x"}));
}

// A pasted field and what it must be kept as, or nullopt when it is refused.
struct KeptCase {
  std::string field;
  std::optional<std::string> expected;
};

// Surrounding white space, Unicode included, is ignored, and the one remaining y or n comes back
// upper-case; anything longer is refused.
TEST(PastedCheck, KeepsYOrNWhateverTheCaseAndSpace) {
  const KeptCase cases[] = {
      {"Y", "Y"},
      {"n", "N"},
      {" y ", "Y"},
      {"\xC2\xA0N\xC2\xA0", "N"},  // no-break spaces
      {"\vy\f", "Y"},
      {"yes", std::nullopt},
      {"", std::nullopt},
      {"Y N", std::nullopt},
      {"1", std::nullopt},
      {"\xC2\x85y", "Y"},
      {"\x85y", std::nullopt},         // U+0085 is space, a stray byte is not
      {"\xEF\xBD\x99", std::nullopt},  // full-width y
  };
  for (const KeptCase& c : cases) EXPECT_EQ(pasted_check(c.field), c.expected) << c.field;
}

TEST(PastedChoice, KeepsTheChoiceAsListedWhateverTheCaseOfAToZ) {
  // "Abc" and "abc" are both listed so that the first match can be seen to win.
  const std::vector<std::string> choices = {"0", "1;0xFEF1;0x00;", "Abc", "abc", "\xC3\xA9t\xC3\xA9"};
  const KeptCase cases[] = {
      {"1;0xfef1;0x00;", "1;0xFEF1;0x00;"},
      {" 0 ", "0"},
      {"ABC", "Abc"},  // the first matching choice
      {"abc", "Abc"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3\x89T\xC3\x89", std::nullopt},  // case is ignored for a-z only
      {"1;0xFEF1;0x00", std::nullopt},
      {"", std::nullopt},
      {"00", std::nullopt},
  };
  for (const KeptCase& c : cases) EXPECT_EQ(pasted_choice(choices, c.field), c.expected) << c.field;
  // An empty list of choices matches nothing.
  EXPECT_EQ(pasted_choice({}, "0"), std::nullopt);
}

TEST(TrimWhiteSpace, DropsUnicodeSpaceAtBothEndsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\na\n", "a"},
      {"\xE3\x80\x80"
       "a"
       "\xE2\x80\xA9",
       "a"},  // ideographic space, paragraph separator
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},               // zero-width space is no white space
      {"a\xC3", "a\xC3"},  // a cut sequence is kept
      {"\xC2\xA0", ""},
      {"", ""},
  };
  // Only the ends are trimmed; an invalid UTF-8 byte at an end is kept as it is.
  for (const auto& [text, expected] : cases) EXPECT_EQ(trim_white_space(text), expected) << text;
}

}  // namespace
}  // namespace brenvale
