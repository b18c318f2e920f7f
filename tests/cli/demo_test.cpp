// The headless demo of `make run` and its synthetic master: the first run opens the bundled
// example (its settings name it), shows every command's summary on it, and keeps the demo
// master out of MASTER; a later run leaves the settings as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "state/app_settings.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::TempDir;
using testing::write_text;

const std::string kSource = BRENVALE_SOURCE_DIR;
const std::string kBuild = BRENVALE_BUILD_DIR;

// The demo as `make run` starts it without a display, into `run`.
testing::CommandResult headless_demo(const fs::path& run) {
  return run_command("cd " + kSource + " && env -u DISPLAY -u WAYLAND_DISPLAY scripts/run-demo " + kBuild + " " +
                     run.string() + " 2>&1");
}

TEST(HeadlessDemo, ShowsEveryOutputOfTheExampleAndOpensIt) {
  TempDir dir;
  const fs::path run = dir / "run";
  const std::string r = run.string();
  const testing::CommandResult demo = headless_demo(run);
  ASSERT_EQ(demo.exit_code, 0) << demo.out;
  const std::string project = r + "/PROJECTS/Truck_Demo";
  for (const std::string& line : {
           "$ " + r + "/brenvale-cli check " + project + "\n",
           "Nothing found in " + project +
               ": every table passes its checks, every frame it refers to exists, and compile and eds would accept "
               "it\n",
           "$ " + r + "/brenvale-cli compile " + project + "\n",
           "Compiled " + project + ": 7 files written into " + project + "/bin; the device with Ethernet port takes",
           "Wrote " + project + "/Truck_Demo.eds from the with-port template: 40 objects\n",
           "$ " + r + "/brenvale-cli simulate " + project + " --j1939 " + project + "/dry-run/j1939.log --canopen " +
               project + "/dry-run/canopen.log -o " + project + "/bin/dry-run.log\n",
           "Sent: 64 frames to " + project + "/bin/dry-run.log\n",
           "Wrote the configuration record " + project + "/Report.html\n",
           "$ " + r + "/brenvale-cli diff " + project + "/bin " + project + "\n\n",
           "$ scripts/make-demo-master " + r + "/demo-master.sx\n",
           "Wrote " + project + "/New_demo-master.sx: 1024 records of " + r + "/demo-master.sx in banks 1 and 2",
       }) {
    EXPECT_NE(demo.out.find(line), std::string::npos) << line << "\nin\n" << demo.out;
  }
  EXPECT_EQ(read_app_settings(run / "Brenvale.xml").project_name, "Truck_Demo");
  EXPECT_TRUE(fs::is_empty(run / "MASTER"));

  // An existing settings file is the user's: a second run keeps it byte for byte.
  write_text(run / "Brenvale.xml",
             "<Conf_Settings><lastproj><projectname>Other</projectname></lastproj></Conf_Settings>");
  ASSERT_EQ(headless_demo(run).exit_code, 0);
  EXPECT_EQ(read_text(run / "Brenvale.xml"),
            "<Conf_Settings><lastproj><projectname>Other</projectname></lastproj></Conf_Settings>");
}

TEST(HeadlessDemo, TheDemoMasterIsValidSRecordsOverBothBanks) {
  TempDir dir;
  const std::string master = (dir / "demo-master.sx").string();
  ASSERT_EQ(run_command(kSource + "/scripts/make-demo-master " + master + " > /dev/null").exit_code, 0);
  // srec_cat checks every record's checksum as it reads; srec_info lists the covered ranges.
  EXPECT_EQ(run_command("srec_cat " + master + " -o /dev/null 2>&1").exit_code, 0);
  const testing::CommandResult info = run_command("srec_info " + master + " 2>&1");
  EXPECT_NE(info.out.find("388000 - 38BFFF"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("398000 - 39BFFF"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("demo master"), std::string::npos) << info.out;
  const std::string text = read_text(master);
  EXPECT_EQ(text.substr(text.size() - 12), "S9030000FC\r\n");

  // Never into MASTER, where it could be taken for the converter's own firmware.
  fs::create_directory(dir / "MASTER");
  const testing::CommandResult refused =
      run_command(kSource + "/scripts/make-demo-master " + (dir / "MASTER" / "demo-master.sx").string() + " 2>&1");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "MASTER" / "demo-master.sx"));
}

}  // namespace
}  // namespace brenvale
