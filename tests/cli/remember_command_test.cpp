// brenvale-cli remember: the configuration the configurator opens at its next start, stored in
// the settings file through its one writer, with every other setting kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "state/app_settings.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_cli;
using testing::TempDir;
using testing::write_text;

// With no settings file yet, remember writes the text of a default AppSettings with only the
// project name set.
TEST(CliRemember, StoresTheNameAndKeepsTheOtherSettings) {
  TempDir app;
  fs::create_directories(app / "PROJECTS" / "Truck_Demo");
  const std::string a = app.path().string();
  // --app-dir names the folder that holds both PROJECTS and Brenvale.xml.
  const testing::CliResult first = run_cli("remember Truck_Demo --app-dir " + a);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "Wrote " + a + "/Brenvale.xml: the configurator opens Truck_Demo at its next start\n");
  AppSettings expected;
  expected.project_name = "Truck_Demo";
  EXPECT_EQ(testing::read_text(app / "Brenvale.xml"), app_settings_text(expected));

  // Non-default values are saved through save_app_settings. After remember, the whole file must
  // equal these same settings with only the name changed.
  AppSettings chosen;
  chosen.project_name = "Truck_Demo";
  chosen.ip_address = "10.0.0.7";
  chosen.language = "Deutsch";
  chosen.enable_internet = true;
  ASSERT_TRUE(save_app_settings(app / "Brenvale.xml", chosen));
  fs::create_directories(app / "PROJECTS" / "Bus");
  // --quiet may follow the name.
  const testing::CliResult quiet = run_cli("remember Bus --quiet --app-dir " + a);
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  chosen.project_name = "Bus";
  EXPECT_EQ(testing::read_text(app / "Brenvale.xml"), app_settings_text(chosen));
}

TEST(CliRemember, RefusesANameTheConfiguratorWouldNotOpen) {
  TempDir app;
  fs::create_directories(app / "PROJECTS");
  write_text(app / "PROJECTS" / "plain_file", "x");
  const std::string a = app.path().string();
  struct Case {
    const char* arguments;
    int exit_code;
    std::string err;
  };
  // A plain file under PROJECTS is refused as if it were missing. "..", "a/b" and the empty
  // argument given as '' are refused as not a single folder name.
  const Case cases[] = {
      {"Gone", 1, "No configuration Gone in " + a + "/PROJECTS.\n"},
      {"plain_file", 1, "No configuration plain_file in " + a + "/PROJECTS.\n"},
      {"..", 1, "\"..\" cannot name a configuration: it must be a folder name under " + a + "/PROJECTS.\n"},
      {"a/b", 1, "\"a/b\" cannot name a configuration: it must be a folder name under " + a + "/PROJECTS.\n"},
      {"''", 1, "\"\" cannot name a configuration: it must be a folder name under " + a + "/PROJECTS.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::CliResult result = run_cli(std::string("remember ") + c.arguments + " --app-dir " + a);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.err, c.err);
  }
  // A missing name is a usage error, exit 2. None of the refusals above created the settings file.
  EXPECT_EQ(run_cli("remember --app-dir " + a).exit_code, 2);
  EXPECT_FALSE(fs::exists(app / "Brenvale.xml"));
}

}  // namespace
}  // namespace brenvale
