/*
 * Checks parse_int, which turns decimal or hex text with optional leading blanks and one sign into
 * an int32 or nothing, and parse_int_or, which gives the caller's default for a refused text. Each
 * row of the table runs through parse_int, and a failure prints the text of its row.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "text/int_text.h"

namespace brenvale {
namespace {

// One row of the table: the text and the value parse_int must give for it, or nullopt when the
// text must be refused.
struct Case {
  const char* text;
  std::optional<std::int32_t> expected;
};

// Hex wraps into the signed range, so $FFFFFFFF gives -1 and $80000000 gives INT32_MIN. Decimal
// beyond either limit, and hex of nine digits, are refused.
TEST(IntText, AcceptsTheStoredFormsAndNothingElse) {
  const Case cases[] = {
      {"0", 0},
      {"2047", 2047},
      {"0x7FF", 2047},
      {"0X7ff", 2047},
      {"$7FF", 2047},
      {"x7ff", 2047},
      {"X7FF", 2047},
      {" 12", 12},
      {"   +12", 12},
      {"-1", -1},
      {"-$10", -16},
      {"01", 1},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"12 ", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$123456789", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt},
      {"1a", std::nullopt},
      {"0x1G", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"1.5", std::nullopt},
      {"0b101", std::nullopt},
      // A tab is no blank, wherever it stands.
      {"\t12", std::nullopt},
      {" \t12", std::nullopt},
      {"\t 12", std::nullopt},
      {"12\t", std::nullopt},
      {"1\t2", std::nullopt},
      {"-\t1", std::nullopt},
      {"$\t7F", std::nullopt},
      {"\t", std::nullopt},
      {"\v12", std::nullopt},
      {"\n12", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_int(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

// Only a refused text gives the default; "0x10" still parses to 16, even with -1 as the default.
TEST(IntText, LenientFormGivesTheCallersDefault) {
  EXPECT_EQ(parse_int_or("abc", -1), -1);
  EXPECT_EQ(parse_int_or("", 1000), 1000);
  EXPECT_EQ(parse_int_or("0x10", -1), 16);
}

}  // namespace
}  // namespace brenvale
