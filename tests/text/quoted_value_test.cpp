#include <gtest/gtest.h>

#include "text/quoted_value.h"

namespace brenvale {
namespace {

TEST(QuotedValue, ShowsShortValuesWholeAndCutsLongOnesVisibly) {
  const std::string sixty(60, 'a');
  // "ä" is two bytes: the cut after 60 bytes would fall inside the 30th one.
  std::string umlauts;
  for (int i = 0; i < 40; ++i) umlauts += "\xC3\xA4";
  const struct {
    std::string value;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"12x", "\"12x\""},
      {sixty, "\"" + sixty + "\""},
      {sixty + "b", "\"" + sixty + "\"... (61 bytes)"},
      {std::string(10 << 20, 'x'), "\"" + std::string(60, 'x') + "\"... (10485760 bytes)"},
      {"a" + umlauts, "\"a" + umlauts.substr(0, 58) + "\"... (81 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_value(c.value), c.quoted) << c.value.size();
}

}  // namespace
}  // namespace brenvale
