// brenvale-cli decode: exit codes, where the messages go, and JSON that a JSON reader takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_cli;
using testing::TempDir;

// A compiled copy of the example (a device with Ethernet port).
class DecodeCli : public ::testing::Test {
 protected:
  // Each test gets its own compiled copy of the example in a fresh temporary directory, so
  // removing or overwriting files in bin touches no other test; compiling must exit with 0 first.
  void SetUp() override {
    fs::copy(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo", project_.path(), fs::copy_options::recursive);
    // bin is made before compiling; the tests read bank.bin, bank1.bin and bank2.bin from it.
    fs::create_directories(project_ / "bin");
    ASSERT_EQ(run_cli("compile -q " + dir()).exit_code, 0);
  }
  std::string dir() const { return project_.path().string(); }
  std::string bin(const char* name) const { return (project_ / "bin" / name).string(); }

  TempDir project_;
};

// Python's JSON reader takes the output whole; `check` is a Python expression over it, `d`,
// without single quotes (the program is quoted with them for the shell).
bool json_holds(const std::string& json, const std::string& check) {
  const TempDir scratch;
  testing::write_text(scratch / "out.json", json);
  // Python exits 0 only when the check holds; output it cannot parse as JSON raises, exits nonzero
  // and so counts as false.
  const std::string program = "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if (" + check + ") else 1)";
  return testing::run_command("python3 -c '" + program + "' " + (scratch / "out.json").string()).exit_code == 0;
}

TEST_F(DecodeCli, DecodesEachWayOfNamingTheFiles) {
  struct Case {
    std::string arguments;
    const char* first_line;
  };
  // A folder alone gives the device's form, bank.bin alone the image and two files the two banks;
  // every way must show the same 5 TPDOs.
  const Case cases[] = {
      {dir(), "Configuration image: "},  // the form this device receives
      {dir() + " --form banks", "Bank image: "},  {dir() + " --form image", "Configuration image: "},
      {bin("bank.bin"), "Configuration image: "}, {bin("bank1.bin") + " " + bin("bank2.bin"), "Bank image: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::CliResult text = run_cli("decode " + c.arguments);
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // rfind from position 0 matches only at the start, so the output must begin with the expected
    // heading.
    EXPECT_EQ(text.out.rfind(c.first_line, 0), 0u) << text.out.substr(0, 200);
    EXPECT_NE(text.out.find("\nTPDOs: 5 of "), std::string::npos);

    const testing::CliResult json = run_cli("decode --json " + c.arguments);
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_TRUE(json_holds(json.out, R"(d["tpdos"]["count"] == 5 and len(d["tpdos"]["records"]) == 5 and )"
                                     R"(d["receive_frames"]["records"][3]["pgn"] == 65226)"))
        << json.out.substr(0, 400);
  }
}

TEST_F(DecodeCli, RefusalsExitOneWithTheMessageOnStderr) {
  // bank2.bin cut to 100 zero bytes makes both the named files and --form banks fail at its end,
  // offset 100, on its file size.
  testing::write_text(project_ / "bin" / "bank2.bin", std::string(100, '\0'));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {bin("bank1.bin") + " " + bin("bank2.bin"), bin("bank2.bin") + ", offset 100 (0x64), file size: "},
      {dir() + " --form banks", bin("bank2.bin") + ", offset 100 (0x64), file size: "},
      {(project_ / "no-such-folder").string(), "no-such-folder: cannot be read"},
      {bin("no-such.bin"), "no-such.bin: cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::CliResult result = run_cli("decode --json " + c.arguments);
    EXPECT_EQ(result.exit_code, 1);
    // Even with --json, nothing reaches stdout on a refusal.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }

  // Without bank.bin, decoding the folder in its default form reports the file missing and points
  // to the compile command.
  fs::remove(project_ / "bin" / "bank.bin");
  const testing::CliResult uncompiled = run_cli("decode " + dir());
  EXPECT_EQ(uncompiled.exit_code, 1);
  EXPECT_NE(uncompiled.err.find("bank.bin not found in"), std::string::npos) << uncompiled.err;
  EXPECT_NE(uncompiled.err.find("run brenvale-cli compile"), std::string::npos) << uncompiled.err;
}

TEST_F(DecodeCli, UsageErrorsExitTwo) {
  const std::string three = bin("bank1.bin") + " " + bin("bank2.bin") + " " + bin("bank.bin");
  // No file, three files, a --form that does not match the number of files, an unknown form, the
  // banks in the wrong order, an unknown option.
  const std::string cases[] = {
      "decode",
      "decode " + three,
      "decode --form image " + bin("bank1.bin") + " " + bin("bank2.bin"),
      "decode --form banks " + bin("bank.bin"),
      "decode --form other " + dir(),
      "decode " + bin("bank2.bin") + " " + bin("bank1.bin"),
      "decode --no-such-option " + dir(),
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const testing::CliResult result = run_cli(arguments);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err, "");
  }
}

TEST(DecodeCliHelp, ListedAndNearest) {
  EXPECT_NE(run_cli("help").out.find("decode"), std::string::npos);
  EXPECT_NE(run_cli("help decode").out.find("--json"), std::string::npos);
  // A misspelt subcommand is a usage error too, with the nearest command suggested.
  const testing::CliResult typo = run_cli("decod x");
  EXPECT_EQ(typo.exit_code, 2);
  EXPECT_NE(typo.err.find("did you mean \"decode\"?"), std::string::npos) << typo.err;
}

}  // namespace
}  // namespace brenvale
