#include <gtest/gtest.h>

#include "text/y_flag.h"

namespace brenvale {
namespace {

TEST(YFlag, EachReadingTakesItsOwnSpellings) {
  struct Case {
    const char* text;
    bool exact;
    bool any_case;
  };
  const Case cases[] = {
      {"Y", true, true},    {"y", false, true},   {"N", false, false},   {"n", false, false},  {"", false, false},
      {" Y", false, false}, {"Y ", false, false}, {"YES", false, false}, {"Yy", false, false}, {"1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_y(c.text), c.exact) << '"' << c.text << '"';
    EXPECT_EQ(is_y_any_case(c.text), c.any_case) << '"' << c.text << '"';
  }
  // A text that goes on after a NUL is not "Y", whatever its first character.
  EXPECT_FALSE(is_y(std::string_view("Y\0x", 3)));
  EXPECT_FALSE(is_y_any_case(std::string_view("y\0x", 3)));
}

}  // namespace
}  // namespace brenvale
