// On success compile, eds, firmware and a check that found nothing print one line on standard
// output saying what was done; --quiet keeps them silent for scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_cli;
using testing::TempDir;
using testing::write_text;

// The bundled example, reached from the fixtures folder two levels up.
const fs::path kExample = fs::path(BRENVALE_FIXTURES) / ".." / ".." / "examples" / "Truck_Demo";
const fs::path kEdsFixtures = fs::path(BRENVALE_FIXTURES) / "eds";

// The bundled example's tables in a fresh folder with its bin folder.
void copy_example(const TempDir& dir) {
  // Only the .xml tables are copied, so the compile works from the tables alone into an empty bin.
  for (const auto& entry : fs::directory_iterator(kExample)) {
    if (entry.path().extension() == ".xml") fs::copy_file(entry.path(), dir / entry.path().filename().string());
  }
  fs::create_directory(dir / "bin");
}

TEST(CliSummary, CompileNamesTheFormTheDeviceTakesAndItsRows) {
  TempDir dir;
  copy_example(dir);
  const std::string d = dir.path().string();
  // The example's device has an Ethernet port; its image counts no frame tables of its own.
  const testing::CliResult with_port = run_cli("compile " + d);
  EXPECT_EQ(with_port.exit_code, 0) << with_port.err;
  // The device with a port gets bank.bin and rows from seven tables; the file count in the summary
  // is 7 in both forms.
  EXPECT_EQ(with_port.out, "Compiled " + d + ": 7 files written into " + d +
                               "/bin; the device with Ethernet port takes bank.bin, with rows RCobDef.xml 5, "
                               "TCobDef.xml 3, RInfoCob.xml 6, TInfoCob.xml 3, TpdoJ1939.xml 5, pdoJ1939.xml 3, "
                               "NodeGuard.xml 2\n");

  std::string par_gen = read_text(dir / "ParGen.xml");
  // Replaces the first "Device With" (11 characters) with "Device Without", which switches the
  // device form. That form adds NG_J1939_Frame.xml and SDOClient.xml to the rows and names two
  // bank files.
  par_gen.replace(par_gen.find("Device With"), 11, "Device Without");
  write_text(dir / "ParGen.xml", par_gen);
  const testing::CliResult without_port = run_cli("compile " + d);
  EXPECT_EQ(without_port.exit_code, 0) << without_port.err;
  EXPECT_EQ(without_port.out, "Compiled " + d + ": 7 files written into " + d +
                                  "/bin; the device without Ethernet port takes bank1.bin and bank2.bin (in its "
                                  "firmware file), with rows RCobDef.xml 5, TCobDef.xml 3, RInfoCob.xml 6, "
                                  "TInfoCob.xml 3, TpdoJ1939.xml 5, pdoJ1939.xml 3, NodeGuard.xml 2, "
                                  "NG_J1939_Frame.xml 5, SDOClient.xml 5\n");

  // bin is emptied first, so the count of 7 shows that --quiet silences only the summary and still
  // writes every file.
  fs::remove_all(dir / "bin");
  fs::create_directory(dir / "bin");
  const testing::CliResult quiet = run_cli("compile --quiet " + d);
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(testing::entry_count(dir / "bin"), 7u);
}

TEST(CliSummary, EdsNamesTheTemplateAndTheObjectCount) {
  // Counted in the golden sheets: one [XXXX] section per object.
  struct Case {
    const char* option;
    const char* summary;
  };
  // An empty option means the default, the with-port template.
  const Case cases[] = {
      {"", "with-port template: 26 objects"},
      {"--template without-port", "without-port template: 32 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    TempDir out;
    const std::string sheet = (out / "several.eds").string();
    const testing::CliResult result =
        run_cli("eds " + (kEdsFixtures / "several").string() + " " + sheet + " " + c.option);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote " + sheet + " from the " + c.summary + "\n");
    const testing::CliResult quiet =
        run_cli("eds -q " + (kEdsFixtures / "several").string() + " " + sheet + " " + c.option);
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.out, "");
  }
}

TEST(CliSummary, CheckSaysWhenItFoundNothing) {
  TempDir dir;
  copy_example(dir);
  const std::string d = dir.path().string();
  const testing::CliResult clean = run_cli("check " + d);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(
      clean.out,
      "Nothing found in " + d +
          ": every table passes its checks, every frame it refers to exists, and compile and eds would accept it\n");
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(run_cli("check --quiet " + d).out, "");

  // What it finds it prints, quiet or not.
  write_text(dir / "TCobDef.xml", "<COBID/>");
  const testing::CliResult found = run_cli("check --quiet " + d);
  EXPECT_EQ(found.exit_code, 1);
  // rfind with position 0 tests that the output starts with this line; findings are printed even
  // under --quiet, and the exit code is 1.
  EXPECT_EQ(found.out.rfind("pdoJ1939.xml: row 1: frame 1 does not exist\n", 0), 0u) << found.out;
}

}  // namespace
}  // namespace brenvale
