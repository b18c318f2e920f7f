/*
 * Tests the firmware command, which copies a Motorola S-record master firmware into the
 * configuration folder as New_ followed by the master's name, with the ranges of banks 1 and 2
 * replaced by the compiled bank1.bin and bank2.bin. Each test builds a temporary folder with
 * write_banks and a master made by s2_records and srec, runs the CLI as a child process and checks
 * its exit code, its messages and the files left behind. A successful merge is compared with an
 * image spliced independently by srec_cat. Failing cases must leave an earlier output untouched. A
 * run killed midway must leave either a whole output or none.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <thread>

#include "support/cli_run.h"
#include "support/run_command.h"
#include "support/srecord.h"
#include "support/temp_dir.h"

// Passed to posix_spawn so the spawned CLI gets the test's own environment.
extern char** environ;

namespace brenvale {
namespace {

using testing::read_text;
using testing::run_command;
using testing::s2_records;
using testing::srec;
using testing::TempDir;
using testing::write_text;

std::string cli() { return BRENVALE_CLI; }

// Each bank is 16384 bytes (0x4000), exactly the span of one bank range, for example 0x388000 to
// 0x38BFFF. The two pattern arguments differ, so the two banks hold different data and a swap
// would show.
void write_banks(const TempDir& dir) {
  const auto b1 = testing::pattern(16384, 1);
  const auto b2 = testing::pattern(16384, 2);
  write_text(dir / "Line4" / "bin" / "bank1.bin", std::string(b1.begin(), b1.end()));
  write_text(dir / "Line4" / "bin" / "bank2.bin", std::string(b2.begin(), b2.end()));
}

// The S2 records run from 0x380000 to 0x3A0000, which covers both bank ranges; an S1 record and
// the closing S9 record follow.
const std::string kGoodMaster =
    s2_records(0x380000, 0x3A0000, 32, 3) + srec('1', 0x100, {1}) + "\r\n" + srec('9', 0) + "\r\n";

TEST(CliFirmware, MergesBothBanksIntoNewMaster) {
  TempDir dir;
  write_banks(dir);
  write_text(dir / "MASTER" / "Custom.sx", kGoodMaster);
  const auto result = run_command(cli() + " firmware " + (dir / "Line4").string() + " " +
                                  (dir / "MASTER" / "Custom.sx").string() + " 2>&1");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const std::string output = (dir / "Line4" / "New_Custom.sx").string();
  // Worked count: the two banks hold 2 × 16384 = 32768 bytes, which at 32 bytes per record is 1024
  // records on each side of the replacement.
  EXPECT_EQ(result.out,
            "Wrote " + output + ": 1024 records of " + (dir / "MASTER" / "Custom.sx").string() +
                " in banks 1 and 2 (0x388000-0x38BFFF, 0x398000-0x39BFFF) replaced by the 1024 records of " +
                (dir / "Line4" / "bin" / "bank1.bin").string() + " and bank2.bin\n");
  const std::string expected = (dir / "expected.sx").string();
  // Builds the expected image independently: the master without the two bank ranges (the upper
  // bounds given to -exclude are exclusive), with each binary bank placed at its base address.
  ASSERT_EQ(run_command("srec_cat " + (dir / "MASTER" / "Custom.sx").string() +
                        " -exclude 0x388000 0x38C000 -exclude 0x398000 0x39C000 " +
                        (dir / "Line4" / "bin" / "bank1.bin").string() + " -Binary -offset 0x388000 " +
                        (dir / "Line4" / "bin" / "bank2.bin").string() + " -Binary -offset 0x398000 -o " + expected)
                .exit_code,
            0);
  // srec_cmp compares the loaded addresses and bytes, so the merge may lay out its records
  // differently from srec_cat as long as the data matches.
  const auto cmp = run_command("srec_cmp " + expected + " " + output + " 2>&1");
  EXPECT_EQ(cmp.exit_code, 0) << cmp.out;

  // Quiet: the same file, nothing printed.
  const std::string merged = read_text(output);
  // The quiet run overwrites the same output and must produce it byte for byte again.
  const auto quiet = run_command(cli() + " firmware --quiet " + (dir / "Line4").string() + " " +
                                 (dir / "MASTER" / "Custom.sx").string() + " 2>&1");
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(read_text(output), merged);
}

TEST(CliFirmware, ExitCodesAndMessages) {
  struct Case {
    const char* name;
    std::string master;  // empty: no master file
    bool banks;
    std::string args;  // after "firmware"; DIR stands for the test folder
    int exit_code;
    std::string message_part;
  };
  // DIR is swapped for the real folder in the arguments and swapped back in the output, so these
  // texts stay independent of where the temporary folder is.
  const std::string no_master =
      "Master firmware DIR/SXTalvik.sx not found: name the converter's master firmware file (Motorola S-records).\n";
  const std::string no_bin =
      "bin not found in DIR/Line4: create the folder DIR/Line4/bin and run brenvale-cli compile DIR/Line4 first.\n";
  // Exit code 2 marks wrong arguments and 1 marks problems with the files; the checks of the
  // failure line further down apply only to the cases that exit with 1.
  const Case cases[] = {
      {"no arguments", kGoodMaster, true, "", 2, "PROJECT_DIR is required"},
      {"one argument", kGoodMaster, true, "DIR/Line4", 2, "MASTER_SX is required"},
      {"three arguments", kGoodMaster, true, "DIR/Line4 DIR/SXTalvik.sx extra", 2, "extra"},
      {"no master", "", true, "DIR/Line4 DIR/SXTalvik.sx", 1, no_master},
      {"no banks", kGoodMaster, false, "DIR/Line4 DIR/SXTalvik.sx", 1, no_bin},
      // Both wrong: both named, the master first.
      {"no master, no banks", "", false, "DIR/Line4 DIR/SXTalvik.sx", 1, no_master + no_bin},
      {"no master, no configuration folder", "", false, "DIR/Gone DIR/SXTalvik.sx", 1,
       no_master + "The configuration folder DIR/Gone does not exist.\n"},
      {"master is a folder", "", true, "DIR/Line4 DIR", 1,
       "DIR is a folder: name the master firmware file (Motorola S-records) in it.\n"},
      {"bad line", "S1\r\nS2" + std::string(20, 'G') + "\r\n" + kGoodMaster, true, "DIR/Line4 DIR/SXTalvik.sx", 1,
       "DIR/SXTalvik.sx, line 1: the record is too short to hold its address: the master firmware must be Motorola "
       "S-records.\n"},
      {"no end record", s2_records(0x388000, 0x39C000, 32, 1), true, "DIR/Line4 DIR/SXTalvik.sx", 1,
       "DIR/SXTalvik.sx has no S9 end record: the master firmware is incomplete.\n"},
      {"range not in master", s2_records(0x388000, 0x38C000, 32, 1) + srec('9', 0) + "\r\n", true,
       "DIR/Line4 DIR/SXTalvik.sx", 1,
       "Bank 2 (0x398000-0x39BFFF) is not in DIR/SXTalvik.sx: it is not a master firmware of this converter.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Line4");
    if (c.banks) write_banks(dir);
    if (!c.master.empty()) write_text(dir / "SXTalvik.sx", c.master);
    // Every case starts with an earlier output present, so every case can check that a failure did
    // not touch it.
    write_text(dir / "Line4" / "New_SXTalvik.sx", "old");
    std::string args = c.args;
    for (std::size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.path().string());
    const auto result = run_command(cli() + " firmware " + args + " 2>&1");
    std::string out = result.out;
    // Rewrites each occurrence of the temporary path as DIR, which is what lets the cases spell
    // their messages with DIR.
    for (std::size_t at; (at = out.find(dir.path().string())) != std::string::npos;) {
      out.replace(at, dir.path().string().size(), "DIR");
    }
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << ": " << out;
    // A substring match, so messages can hold further lines, such as the line saying the merge
    // failed.
    EXPECT_NE(out.find(c.message_part), std::string::npos) << c.name << ": " << out;
    // A failed merge leaves the earlier firmware as it was, and says so.
    EXPECT_EQ(read_text(dir / "Line4" / "New_SXTalvik.sx"), "old") << c.name;
    if (c.exit_code == 1) {
      // Only these exact arguments would write Line4/New_SXTalvik.sx, which already exists, so
      // only then does the message say it was kept. For DIR/Gone, or for DIR as the master (whose
      // output would have another name), nothing was written.
      const std::string outcome = c.args == "DIR/Line4 DIR/SXTalvik.sx"
                                      ? "The merge failed: DIR/Line4/New_SXTalvik.sx was not changed and is still "
                                        "the firmware of an earlier merge.\n"
                                      : "The merge failed: no firmware file was written.\n";
      EXPECT_NE(out.find(outcome), std::string::npos) << c.name << ": " << out;
    }
  }
}

// A bank file that is missing or not a bank: its path, and the compile that makes it.
TEST(CliFirmware, BankFileProblemsSayToCompile) {
  struct Case {
    const char* name;
    std::size_t bank1_size;  // 0: no bank1.bin
    std::string err;
  };
  const Case cases[] = {
      {"bank 1 missing", 0,
       "bank1.bin not found in DIR/Line4/bin: run brenvale-cli compile DIR/Line4 first.\n"
       "The merge failed: no firmware file was written.\n"},
      {"bank 1 short", 100,
       "DIR/Line4/bin/bank1.bin is not a bank file (100 bytes instead of 16384): run brenvale-cli compile DIR/Line4 "
       "again.\n"
       "The merge failed: no firmware file was written.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Both banks are written, then bank1.bin alone is removed or replaced by zero bytes of the
    // given size, so bank 2 is always valid and only bank 1 is at fault.
    write_banks(dir);
    std::filesystem::remove(dir / "Line4" / "bin" / "bank1.bin");
    if (c.bank1_size > 0) write_text(dir / "Line4" / "bin" / "bank1.bin", std::string(c.bank1_size, '\0'));
    write_text(dir / "SXTalvik.sx", kGoodMaster);
    const std::string d = dir.path().string();
    // run_cli returns standard output and standard error apart, so the test can require the
    // message on standard error and nothing on standard output.
    const testing::CliResult result = testing::run_cli("firmware " + d + "/Line4 " + d + "/SXTalvik.sx");
    std::string err = result.err;
    for (std::size_t at; (at = err.find(d)) != std::string::npos;) err.replace(at, d.size(), "DIR");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    // Exact equality: the problem with the bank, then the line saying the merge failed, and
    // nothing else.
    EXPECT_EQ(err, c.err);
  }
}

// The longest master name the file system takes still leaves room for its output's name
// ("New_" and 251 bytes), and for the temporary name the output is written under.
TEST(CliFirmware, TheLongestMasterNameWorks) {
  TempDir dir;
  write_banks(dir);
  // 248 characters plus ".sx" make 251; with "New_" the output name reaches 255 bytes.
  const std::string name = std::string(248, 'm') + ".sx";
  write_text(dir / "MASTER" / name, kGoodMaster);
  write_text(dir / "Line4" / ("New_" + name), "old");
  const auto result =
      run_command(cli() + " firmware " + (dir / "Line4").string() + " " + (dir / "MASTER" / name).string() + " 2>&1");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(read_text(dir / "Line4" / ("New_" + name)), "old");
  // Exactly bin and the output are left, so the temporary name the output was written under did
  // not remain.
  EXPECT_EQ(testing::entry_count(dir / "Line4"), 2u);
}

TEST(CliFirmware, AKilledMergeLeavesNoPartialOutput) {
  TempDir dir;
  write_banks(dir);
  // About 5 MB of records, so that the merge is likely still running when it is killed.
  write_text(dir / "SXTalvik.sx", s2_records(0x200000, 0x400000, 32, 9) + srec('9', 0) + "\r\n");
  const std::string output = (dir / "Line4" / "New_SXTalvik.sx").string();
  const std::string cli_path = cli();
  const std::string project = (dir / "Line4").string();
  const std::string master = (dir / "SXTalvik.sx").string();
  // Three delays, so the kill is likely to land at different stages of the merge.
  for (int delay_ms : {5, 40, 150}) {
    // The CLI is spawned directly rather than through a shell, so pid is the CLI itself and
    // SIGKILL reaches the merge.
    std::vector<char*> argv = {const_cast<char*>(cli_path.c_str()), const_cast<char*>("firmware"),
                               const_cast<char*>(project.c_str()), const_cast<char*>(master.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, cli_path.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    // waitpid reaps the child, so the process has stopped before the output is looked at.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Either the merge finished before the kill, and the output is whole, or there is none.
    if (std::filesystem::exists(output)) {
      // A whole output ends with the S9 end record; ASSERT_GE keeps substr within the text.
      const std::string text = read_text(output);
      const std::string end = srec('9', 0) + "\r\n";
      ASSERT_GE(text.size(), end.size());
      EXPECT_EQ(text.substr(text.size() - end.size()), end) << delay_ms;
      // Removed so the next delay starts without an output, and any output found after it comes
      // from that run.
      std::filesystem::remove(output);
    }
  }
  // The next merge clears away what the killed ones left and finishes.
  const auto result = run_command(cli_path + " firmware " + project + " " + master + " > /dev/null");
  EXPECT_EQ(result.exit_code, 0);
  // Only bin and the fresh output remain, so the next merge removed whatever the killed runs had
  // left.
  EXPECT_EQ(testing::entry_count(dir / "Line4"), 2u);
}

}  // namespace
}  // namespace brenvale
