/*
 * Tests the UTF-8 helpers: is_utf8 judges a whole text, with_replacement_characters puts U+FFFD in
 * place of invalid bytes, and cp1252_to_utf8 converts Windows-1252 text to UTF-8.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvale {
namespace {

// Whole-text validity, with each fault placed before, across and after the eight-byte steps of
// the ASCII fast path.
TEST(Utf8, TellsValidTextFromInvalid) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // Seven ASCII bytes put what follows at offset 7, so a three-byte sequence after them spans
  // bytes 7 to 9 and crosses the first eight-byte step.
  const std::string ascii7 = "abcdefg";
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII of 17 bytes", "abcdefghijklmnopq", true},
      {"two, three and four bytes", "\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"a sequence across an eight-byte step", ascii7 + "\xE2\x82\xAC" + ascii7, true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"Windows-1252 degree sign first",
       "\xB0"
       "C and more text",
       false},
      {"Windows-1252 byte after eight ASCII", ascii7 + "x\xB0", false},
      {"Windows-1252 byte in the last seven", "abcdefgh\xE9", false},
      {"sequence cut at the end", ascii7 + "\xE2\x82", false},
      {"lead byte without continuation",
       "\xC3"
       "abcdefgh",
       false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"stray continuation", "a\x80", false},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_utf8(c.text), c.valid) << c.name;
  }
}

TEST(Utf8, ReplacesStrayBytes) {
  EXPECT_EQ(with_replacement_characters("25 \xB0"
                                        "C"),
            "25 \uFFFDC");
  // A cut sequence gives one replacement per byte, two here, not one for the whole sequence.
  EXPECT_EQ(with_replacement_characters("cut \xE2\x82"), "cut \uFFFD\uFFFD");
  EXPECT_EQ(with_replacement_characters("\xC0\xAF"), "\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(with_replacement_characters("€ ok"), "€ ok");
}

TEST(Utf8, ReadsWindows1252) {
  EXPECT_EQ(cp1252_to_utf8("25 \xB0"
                           "C, \x80 3, \x93quoted\x94, caf\xE9, \x81"),
            "25 °C, € 3, “quoted”, café, \xC2\x81");
  // The first and last bytes of the ranges 0x80 to 0x9F and 0xA0 to 0xFF must also give valid
  // UTF-8, including 0x81, which becomes U+0081.
  EXPECT_TRUE(is_utf8(cp1252_to_utf8(std::string("\x80\x9F\xA0\xFF", 4))));
}

}  // namespace
}  // namespace brenvale
