#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "text/catalogue.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::TempDir;
using testing::write_text;

// `texts` for a language, with stdout and stderr kept apart.
struct TextsRun {
  int exit_code;
  std::string out;
  std::string err;
};
TextsRun texts(const fs::path& app_dir, const std::string& language_option) {
  const fs::path err = app_dir / "stderr.txt";
  const auto result = run_command(std::string(BRENVALE_CLI) + " texts --app-dir '" + app_dir.string() + "' " +
                                  language_option + " 2>" + err.string());
  return {result.exit_code, result.out, read_text(err)};
}

// The catalogue as the program loads it for `language` from `folder`.
Catalogue loaded(const fs::path& folder, const std::string& language) {
  Catalogue catalogue;
  std::string name = language;
  catalogue.load(folder, name);
  EXPECT_EQ(name, language) << "the file of " << language << " was not found in " << folder;
  return catalogue;
}

void expect_same(const Catalogue& a, const Catalogue& b, const std::string& what) {
  for (int i = 0; i < kCatalogueSize; ++i) EXPECT_EQ(a.get(i), b.get(i)) << what << ": STR" << i;
}

TEST(CliBasics, VersionAndUsage) {
  EXPECT_EQ(run_command(std::string(BRENVALE_CLI) + " --version").out, "2.001\n");
  EXPECT_EQ(run_command(std::string(BRENVALE_CLI) + " --help").exit_code, 0);
  EXPECT_EQ(run_command(std::string(BRENVALE_CLI) + " --no-such-option 2>/dev/null").exit_code, 2);
}

TEST(CliTexts, PrintsALanguageFileThatLoadsBackToTheSameCatalogue) {
  TempDir dir;
  // A blank where English has a text must come back as a blank, not as the English text.
  write_text(dir / "LANGUAGE" / "Deutsch.lng",
             "\xEF\xBB\xBFSTR11 = \xC2\xB6Neue Konfiguration \xC2\xB6\nSTR12 = \xC2\xB6 \xC2\xB6\n");
  const TextsRun result = texts(dir.path(), "--language Deutsch");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.rfind("\xEF\xBB\xBFSTR0 = ", 0), 0u);
  EXPECT_NE(result.out.find("\nSTR11 = \xC2\xB6Neue Konfiguration \xC2\xB6\n"), std::string::npos);
  EXPECT_EQ(result.out.find("STR16 ="), std::string::npos);

  write_text(dir / "saved" / "Deutsch.lng", result.out);
  expect_same(loaded(dir / "saved", "Deutsch"), loaded(dir / "LANGUAGE", "Deutsch"), "Deutsch");
  EXPECT_EQ(loaded(dir / "saved", "Deutsch").get(12), " ");
}

// Every shipped translation, printed by `texts` and saved as a language file, loads back to the
// catalogue its own file gives: no text turns into another encoding, loses its blanks or is lost.
TEST(CliTexts, EveryShippedLanguageLoadsBackUnchanged) {
  TempDir app;
  fs::copy(BRENVALE_LANGUAGES, app / "LANGUAGE");
  int languages = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(BRENVALE_LANGUAGES)) {
    if (entry.path().extension() != ".lng") continue;
    const std::string language = entry.path().stem().string();
    SCOPED_TRACE(language);
    ++languages;
    const TextsRun result = texts(app.path(), "--language '" + language + "'");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    write_text(app / "saved" / entry.path().filename(), result.out);
    expect_same(loaded(app / "saved", language), loaded(app / "LANGUAGE", language), language);
  }
  EXPECT_GE(languages, 5);

  // Without a language file at all: the built-in English texts.
  TempDir bare;
  const TextsRun english = texts(bare.path(), "");
  ASSERT_EQ(english.exit_code, 0) << english.err;
  write_text(bare / "saved" / "English.lng", english.out);
  expect_same(loaded(bare / "saved", "English"), Catalogue(), "built-in English");
}

TEST(CliTexts, ALanguageWithoutItsFileIsRefused) {
  TempDir dir;
  write_text(dir / "LANGUAGE" / "Deutsch.lng", "\xEF\xBB\xBFSTR11 = Neu\n");
  struct Case {
    const char* option;
    int exit_code;
    const char* missing;  // the file the message names; nullptr when none is missing
  };
  const Case cases[] = {
      {"--language Klingon", 1, "Klingon.lng"},
      {"--language deutsch", 1, "deutsch.lng"},  // file names are exact
      {"--language ../LANGUAGE/Deutsch", 1, "Deutsch.lng"},
      {"--language Deutsch", 0, nullptr},
      {"--language English", 0, nullptr},  // built in, file or not
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    const TextsRun result = texts(dir.path(), c.option);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.option;
    if (c.missing) {
      EXPECT_EQ(result.out, "") << c.option;
      EXPECT_NE(result.err.find((dir / "LANGUAGE").string()), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.missing), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("does not exist"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, "") << c.option;
      EXPECT_NE(result.out.find("STR11 = "), std::string::npos) << c.option;
    }
  }
}

}  // namespace
}  // namespace brenvale
