/*
 * Checks the built-in English catalogue and its language-file form. The defaults must be strictly
 * ascending, below kCatalogueSize and never a single blank. Sampled texts must match byte for
 * byte, including trailing blanks and spellings. row_error must join texts around a row number. A
 * catalogue written as a language file and loaded again must match entry by entry.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "text/catalogue.h"
#include "text/catalogue_defaults.h"
#include "text/catalogue_file.h"

namespace brenvale {
namespace {

using testing::TempDir;
using testing::write_text;

TEST(CatalogueDefaults, StrictlyAscendingAndInRange) {
  int previous = -1;
  for (const text::DefaultText& entry : text::english_defaults()) {
    // Strictly ascending, so each index appears at most once.
    EXPECT_GT(entry.index, previous);
    EXPECT_LT(entry.index, kCatalogueSize);
    // A single blank is what unlisted entries hold, so a default of " " could not be told apart
    // from no default.
    EXPECT_STRNE(entry.text, " ") << entry.index;
    previous = entry.index;
  }
}

TEST(CatalogueDefaults, HoldsTheQuotedTextsExactly) {
  const Catalogue catalogue;
  const std::pair<int, const char*> samples[] = {
      {0, "Begin"},
      {7, "Step 7"},
      {8, "None Configuration Opened "},
      {10, "Opened Configuration of the Converter : "},
      {22, "Project not valid"},
      {29, "Error! Name project is not valid"},
      {31, "Error! Name Project is not valid"},
      {34, "List of Avaliable Configurations"},
      {195, " / "},
      {336, "Step 8"},
      {454, "DP               PGN            SA"},
      {528, "N\xC2\xB0"},
      {539, "Error in row "},
      {1000, "Set Communication"},
      {1178, "SDO Client TimeOut (1/10 millisecons)"},
  };
  // Compared exactly as written, so changing a trailing blank or a spelling fails here.
  for (const auto& [index, text] : samples) EXPECT_EQ(catalogue.get(index), text) << index;
  // Entries nobody quotes hold a single blank.
  EXPECT_EQ(catalogue.get(16), " ");
  EXPECT_EQ(catalogue.get(1399), " ");
}

TEST(Catalogue, RowErrorJoinsWithoutSeparators) {
  const Catalogue catalogue;
  // The texts of 515 and 517 are joined around the row number 2 as they stand, with nothing added
  // between them.
  EXPECT_EQ(row_error(catalogue, 515, 2, 517), "Error in row 2!! Dimension must be between 1 and 8");
}

TEST(CatalogueFile, ReadingTheTemplateBackGivesTheSameCatalogue) {
  Catalogue original;
  original.set(12, "  padded  ");
  original.set(13, "");
  original.set(14, " ");                          // a blank where English has a text
  original.set(15, "\xC3\xBC\xE2\x82\xAC\t");     // not ASCII, and a tab kept inside the marks
  original.set(kCatalogueSize - 2, "only here");  // the last indices have no English text
  const std::string file = catalogue_as_language_file(original);
  // rfind from position 0 can match only at the start, so this checks that the file begins with
  // these bytes.
  EXPECT_EQ(file.rfind("\xEF\xBB\xBF"
                       "STR0 = \xC2\xB6"
                       "Begin\xC2\xB6\n",
                       0),
            0u);
  // The last index has no English text and was never set, so no line is written for it.
  // kCatalogueSize - 2 was set, so it is written.
  EXPECT_EQ(file.find("STR" + std::to_string(kCatalogueSize - 1) + " ="), std::string::npos);

  // Loaded as the program loads a language file: decoded by its mark, over the defaults.
  TempDir dir;
  write_text(dir / "Copy.lng", file);
  Catalogue copy;
  std::string language = "Copy";
  // load takes the language by reference; its coming back unchanged shows the file was found and
  // used.
  copy.load(dir.path(), language);
  ASSERT_EQ(language, "Copy");
  // Every index is compared: the set values, the edge cases and the untouched defaults.
  for (int i = 0; i < kCatalogueSize; ++i) EXPECT_EQ(copy.get(i), original.get(i)) << i;
}

}  // namespace
}  // namespace brenvale
