/*
 * Tests merge_firmware. It copies a Motorola S-record master line by line into a new output and
 * puts 32-byte S2 records built from bank1.bin and bank2.bin in place of the records within two
 * fixed address ranges, each bank where the first record of its range stood. The fixture writes
 * two patterned bank files into a temporary project folder, and job() gives the paths of master,
 * output and bin folder. Several tests compare the output with the same merge done by srec_cat.
 * Failures are checked for their MergeFailure, for their whole message and for leaving any earlier
 * output as it was.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include <sys/stat.h>

#include "support/run_command.h"
#include "support/srecord.h"
#include "support/temp_dir.h"
#include "update/firmware_merge.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::run_command;
using testing::s2_records;
using testing::srec;
using testing::TempDir;
using testing::write_text;

// Splits only at CR LF, so a bare LF stays inside its line. A text ending in CR LF gives no empty
// last line, since the loop stops once start reaches the end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t eol = text.find("\r\n", start);
    if (eol == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, eol - start));
    start = eol + 2;
  }
  return lines;
}

// Each test starts from fresh bank files of kBankSize bytes; bank1 and bank2 keep the bytes
// written, so expected lines can be built from them.
class FirmwareMergeTest : public ::testing::Test {
 public:
  void SetUp() override {
    bank1 = testing::pattern(layout::kBankSize, 1);
    bank2 = testing::pattern(layout::kBankSize, 100);
    write_bank(1, bank1);
    write_bank(2, bank2);
  }
  // Writes bank n as bin/bank<n>.bin in the project folder, replacing any earlier bank file of
  // that number.
  void write_bank(int n, const std::vector<std::uint8_t>& data) {
    write_text(dir / "PROJECTS" / "Line4" / "bin" / ("bank" + std::to_string(n) + ".bin"),
               std::string(data.begin(), data.end()));
  }
  // Returns a job on the fixture's paths. The master is not written here; each test writes its
  // own.
  FirmwareJob job() const {
    FirmwareJob j;
    j.master = dir / "MASTER" / "SXTalvik.sx";
    j.output = dir / "PROJECTS" / "Line4" / "New_SXTalvik.sx";
    j.bin_folder = dir / "PROJECTS" / "Line4" / "bin";
    return j;
  }
  // The lines the merge must write for bank n: kBankRecordCount records of 32 bytes from the
  // bank's start address in kFirmwareBanks, each followed by CR LF. For 16384 bytes that is 512
  // records.
  std::string bank_lines(int n) const {
    const auto& data = n == 1 ? bank1 : bank2;
    std::string text;
    for (std::size_t r = 0; r < kBankRecordCount; ++r) {
      text += bank_record(kFirmwareBanks[static_cast<std::size_t>(n - 1)].first + static_cast<std::uint32_t>(r * 32),
                          data.data() + r * 32) +
              "\r\n";
    }
    return text;
  }
  // Checks the output with an independent S-record reader against the same merge done by srec_cat.
  void expect_same_as_srec_cat(const FirmwareJob& j) {
    const std::string expected = (dir / "expected.sx").string();
    // Cuts both ranges out of the master with -exclude, whose end is exclusive, lays each bank at
    // its offset and writes 3-byte addresses in 32-byte blocks. srec_info then checks that the
    // output reads as S-records, and srec_cmp that it holds the same data.
    const std::string command =
        "srec_cat " + j.master.string() + " -Motorola -exclude 0x388000 0x38C000 -exclude 0x398000 0x39C000 " +
        (j.bin_folder / "bank1.bin").string() + " -Binary -offset 0x388000 " + (j.bin_folder / "bank2.bin").string() +
        " -Binary -offset 0x398000 -o " + expected + " -Motorola -Address_Length=3 -Output_Block_Size=32 2>&1";
    const auto cat = run_command(command);
    // A fatal assertion in this helper returns only from the helper; the calling test goes on.
    ASSERT_EQ(cat.exit_code, 0) << cat.out;
    const auto info = run_command("srec_info " + j.output.string() + " 2>&1");
    EXPECT_EQ(info.exit_code, 0) << info.out;
    const auto cmp = run_command("srec_cmp " + expected + " " + j.output.string() + " 2>&1");
    EXPECT_EQ(cmp.exit_code, 0) << cmp.out;
  }

  TempDir dir;
  std::vector<std::uint8_t> bank1;
  std::vector<std::uint8_t> bank2;
};

TEST(BankRecord, HoldsAddressDataAndChecksumInUpperCase) {
  std::uint8_t data[32];
  for (int i = 0; i < 32; ++i) data[i] = static_cast<std::uint8_t>(i);
  // 0x24 + 0x38 + 0x80 + 0x00 + (0 + 1 + ... + 31) = 0x2CC; one's complement of 0xCC is 0x33.
  EXPECT_EQ(bank_record(0x388000, data),
            "S224388000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F33");
  std::uint8_t ff[32];
  std::fill(std::begin(ff), std::end(ff), 0xFF);
  // 0x39BFE0 is the last 32-byte record of bank 2's range. The checksum is taken from the test's
  // own srec writer, so both writers must agree on it.
  EXPECT_EQ(bank_record(0x39BFE0, ff),
            "S22439BFE0" + std::string(64, 'F') + srec('2', 0x39BFE0, std::vector<std::uint8_t>(32, 0xFF)).substr(74));
}

TEST_F(FirmwareMergeTest, ReplacesBothRangesWhereTheirFirstRecordsStood) {
  const std::string before =
      "S00600004844521B\r\n" + srec('1', 0x1234, {1, 2, 3}) + "\r\n" + s2_records(0x387F00, 0x388000, 16, 9);
  const std::string between =
      srec('2', 0x38C000, testing::pattern(16, 3)) + "\r\n" + s2_records(0x390000, 0x390100, 32, 5);
  const std::string after = s2_records(0x39C000, 0x39C040, 32, 6) + srec('9', 0) + "\r\n";
  // Bank 1's range holds 1024 records of 16 bytes, the last at 0x38BFF0; bank 2's 512 of 32.
  write_text(job().master,
             before + s2_records(0x388000, 0x38C000, 16, 7) + between + s2_records(0x398000, 0x39C000, 32, 8) + after);

  std::uint64_t last_done = 0;
  std::uint64_t last_total = 1;
  // The progress callback must never report less done than before, and its last call must have
  // done equal to total.
  const FirmwareMergeResult result = merge_firmware(job(), [&](std::uint64_t d, std::uint64_t t) {
    EXPECT_GE(d, last_done);
    last_done = d;
    last_total = t;
  });
  ASSERT_TRUE(result.complete()) << firmware_merge_message(result);
  EXPECT_EQ(result.banks[0], BankMerge::kInserted);
  EXPECT_EQ(result.banks[1], BankMerge::kInserted);
  EXPECT_FALSE(result.banks[2]);
  EXPECT_EQ(result.records_replaced, 1024u + 512u);  // none of the records around the ranges
  EXPECT_EQ(last_done, last_total);

  EXPECT_EQ(read_text(job().output), before + bank_lines(1) + between + bank_lines(2) + after);
  expect_same_as_srec_cat(job());
  // Nothing but the output and the bank folder is left in the configuration folder.
  EXPECT_EQ(testing::entry_count(dir / "PROJECTS" / "Line4"), 2u);
}

TEST_F(FirmwareMergeTest, RangeEdgesAndLineEnds) {
  // The last address of the range is replaced, the first one after it is copied; records may end
  // with LF alone or CR LF and all come out with CR LF; an empty line is copied.
  write_text(job().master, srec('2', 0x38BFFF, {0xAA}) + "\n" + srec('2', 0x38C000, {0xBB}) + "\r\n\n" +
                               srec('2', 0x398000, {0xCC}) + "\n" + srec('1', 0x8000, {0xDD}) + "\n" + srec('9', 0));
  const FirmwareMergeResult result = merge_firmware(job());
  ASSERT_TRUE(result.complete()) << firmware_merge_message(result);
  const std::vector<std::string> lines = lines_of(read_text(job().output));
  // 512 lines for bank 1, the 0x38C000 record, the empty line, 512 lines for bank 2, the S1 record
  // and the end record make 1028 lines.
  ASSERT_EQ(lines.size(), 512u + 1 + 1 + 512 + 1 + 1);
  // Only the records at 0x38BFFF and 0x398000 lie inside the ranges; each is replaced by a whole
  // bank.
  EXPECT_EQ(result.records_replaced, 2u);
  EXPECT_EQ(lines[0].substr(0, 10), "S224388000");
  EXPECT_EQ(lines[511].substr(0, 10), "S22438BFE0");
  EXPECT_EQ(lines[512], srec('2', 0x38C000, {0xBB}));
  EXPECT_EQ(lines[513], "");
  EXPECT_EQ(lines[514].substr(0, 10), "S224398000");
  EXPECT_EQ(lines[1026], srec('1', 0x8000, {0xDD}));
  EXPECT_EQ(lines[1027], srec('9', 0));
  // The end record had no line end in the master, yet the output must end with CR LF.
  EXPECT_EQ(read_text(job().output).substr(read_text(job().output).size() - 2), "\r\n");
}

// S2 records end with S8 and S3 records with S7; each end record is taken as S9 is: the banks go
// in before it and it is copied unchanged. Data records stay S1 and S2.
TEST_F(FirmwareMergeTest, S7AndS8EndRecordsAreTakenAsS9) {
  const std::string end_records[] = {srec('9', 0x8000), srec('8', 0x388000), srec('7', 0x00388000)};
  for (const std::string& end : end_records) {
    // Each end record gets a fresh master, and SCOPED_TRACE names the record in any failure.
    SCOPED_TRACE(end);
    const std::string master = "S00600004844521B\r\n" + s2_records(0x388000, 0x38C000, 32, 1) +
                               s2_records(0x398000, 0x39C000, 32, 2) + end + "\r\n";
    write_text(job().master, master);
    const FirmwareMergeResult result = merge_firmware(job());
    ASSERT_TRUE(result.complete()) << firmware_merge_message(result);
    EXPECT_EQ(read_text(job().output), "S00600004844521B\r\n" + bank_lines(1) + bank_lines(2) + end + "\r\n");
  }
}

// A master as srec_cat writes 24-bit records (S0, S2, an S5 count and the S8 end record).
TEST_F(FirmwareMergeTest, MasterWrittenBySrecCatWithS8) {
  std::filesystem::create_directories(job().master.parent_path());
  // The generated data runs from 0x380000 up to 0x3A0000, so it covers both bank ranges. The start
  // address makes srec_cat write an S8 end record.
  const auto made = run_command(
      "srec_cat -generate 0x380000 0x3A0000 -repeat-string Talvik "
      "-execution-start-address 0x380000 -o " +
      job().master.string() + " -Motorola -Address_Length=3 -Output_Block_Size=32 2>&1");
  ASSERT_EQ(made.exit_code, 0) << made.out;
  std::string master = read_text(job().master);
  while (!master.empty() && (master.back() == '\n' || master.back() == '\r')) master.pop_back();
  const std::string end = master.substr(master.find_last_of('\n') + 1);
  ASSERT_EQ(end.substr(0, 2), "S8");
  const FirmwareMergeResult result = merge_firmware(job());
  ASSERT_TRUE(result.complete()) << firmware_merge_message(result);
  EXPECT_EQ(lines_of(read_text(job().output)).back(), end);
  expect_same_as_srec_cat(job());
}

TEST_F(FirmwareMergeTest, LargeMasterMatchesAnIndependentMerge) {
  // About 2 MiB of records, so that lines cross the reader's chunk boundaries.
  write_text(job().master, "S00600004844521B\r\n" + s2_records(0x300000, 0x3D0000, 32, 11) + srec('9', 0) + "\r\n");
  const FirmwareMergeResult result = merge_firmware(job());
  ASSERT_TRUE(result.complete()) << firmware_merge_message(result);
  expect_same_as_srec_cat(job());
}

// A merge that fails leaves no output of its own and an earlier output byte for byte as it was;
// the message says which of the two it is.
TEST_F(FirmwareMergeTest, FailuresKeepTheEarlierOutput) {
  // A valid master: both ranges in 32-byte records and an S9 end. Most cases start from it and
  // change one thing.
  const std::string good =
      s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) + srec('9', 0) + "\r\n";
  // arrange sets up the folder and may change the job before the merge runs.
  struct Case {
    const char* name;
    std::function<void(FirmwareMergeTest&, FirmwareJob&)> arrange;
    MergeFailure failure;
    std::string message;  // the whole message, with DIR for the test folder
  };
  // Messages are compared after each copy of the test folder path has been replaced by DIR.
  const std::string master = "DIR/MASTER/SXTalvik.sx";
  const Case cases[] = {
      {"no master", [&](FirmwareMergeTest&, FirmwareJob&) {}, MergeFailure::kMasterMissing,
       "File *.Sx Not Found,Abort Procedure\n" + master},
      {"no output name",
       [&](FirmwareMergeTest& t, FirmwareJob& j) {
         write_text(j.master, good);
         // A path ending in a slash has an empty file name, so the output counts as unnamed.
         j.output = t.dir / "PROJECTS/Line4/";
       },
       MergeFailure::kOutputNameEmpty, "File New *.Sx Not Found,Abort Procedure"},
      {"no bin folder",
       [&](FirmwareMergeTest&, FirmwareJob& j) {
         write_text(j.master, good);
         j.bin_folder.clear();
       },
       MergeFailure::kBinFolderMissing, "Directory Bin Not Found,Abort Procedure"},
      {"no bank 2",
       [&](FirmwareMergeTest&, FirmwareJob& j) {
         write_text(j.master, good);
         std::filesystem::remove(j.bin_folder / "bank2.bin");
       },
       MergeFailure::kBankFileMissing, "File bank2.bin Not Found,Abort Procedure\nDIR/PROJECTS/Line4/bin/bank2.bin"},
      {"short bank 1",
       [&](FirmwareMergeTest& t, FirmwareJob& j) {
         write_text(j.master, good);
         // 16000 bytes against the 16384 required. A short file's message gives both sizes; a long
         // one is only reported as more than 16384 bytes.
         t.write_bank(1, testing::pattern(16000, 0));
       },
       MergeFailure::kBankFileSize,
       "File bank1.bin Not Valid,Abort Procedure\nDIR/PROJECTS/Line4/bin/bank1.bin: 16000 bytes instead of 16384"},
      {"long bank 2",
       [&](FirmwareMergeTest& t, FirmwareJob& j) {
         write_text(j.master, good);
         t.write_bank(2, testing::pattern(16385, 0));
       },
       MergeFailure::kBankFileSize,
       "File bank2.bin Not Valid,Abort Procedure\nDIR/PROJECTS/Line4/bin/bank2.bin: more than 16384 bytes"},
      {"address not hex",
       [&](FirmwareMergeTest&, FirmwareJob& j) {
         // The third line's address field reads 0X8000, and the upper-case X fails the hex check.
         // The message counts lines from 1: S0, then S1, then this line.
         write_text(j.master, "S00600004844521B\r\n" + srec('1', 0, {1}) + "\r\nS2150X8000" + std::string(34, '0') +
                                  "\r\n" + good);
       },
       MergeFailure::kMalformedLine,
       "File New Sx Not Create,Abort Procedure\n" + master + ": line 3: the address \"0X8000\" is not hexadecimal"},
      {"record cut short", [&](FirmwareMergeTest&, FirmwareJob& j) { write_text(j.master, good + "S10312"); },
       MergeFailure::kMalformedLine,
       "File New Sx Not Create,Abort Procedure\n" + master +
           ": line 1026: the record is too short to hold its address"},
      {"no end record",
       [&](FirmwareMergeTest&, FirmwareJob& j) {
         // An S5 count record is no end record, so the merge reports that none was found.
         write_text(j.master, s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) +
                                  srec('5', 1024) + "\r\n");
       },
       MergeFailure::kNoEndRecord,
       "File New Sx Not Create,Abort Procedure\n" + master + ": no S7, S8 or S9 end record"},
      {"bank 2 range missing",
       [&](FirmwareMergeTest&, FirmwareJob& j) {
         // The second group of records starts at 0x39C000, one past the end of bank 2's range, so
         // that range holds no record.
         write_text(j.master,
                    s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x39C000, 0x39C100, 32, 2) + srec('9', 0));
       },
       MergeFailure::kBanksNotInMaster, "Bank 2 (0x398000-0x39BFFF) Not Found in " + master + ",Abort Procedure"},
      {"both ranges missing", [&](FirmwareMergeTest&, FirmwareJob& j) { write_text(j.master, srec('9', 0)); },
       MergeFailure::kBanksNotInMaster,
       "Bank 1 (0x388000-0x38BFFF) Not Found in " + master +
           ",Abort Procedure\n"
           "Bank 2 (0x398000-0x39BFFF) Not Found in " +
           master + ",Abort Procedure"},
  };
  // A failed merge's message ends with one of these two lines: one when an earlier output exists
  // and is kept, one when none was written.
  const std::string earlier =
      "\nThe merge failed: DIR/PROJECTS/Line4/New_SXTalvik.sx was not changed and is still the firmware of an earlier "
      "merge.";
  const std::string none = "\nThe merge failed: no firmware file was written.";
  // Each case runs with and without an old output, to check that an earlier file survives and that
  // no new one appears.
  for (const bool with_earlier : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::filesystem::remove(job().master);
      std::filesystem::remove(job().output);
      // With master and output removed, SetUp writes fresh banks, undoing a case that removed or
      // shortened one.
      SetUp();
      FirmwareJob j = job();
      c.arrange(*this, j);
      // An unnamed output can neither be written beforehand nor checked, so its message ends with
      // the line for no written firmware.
      const bool named = !j.output.filename().empty();
      if (named && with_earlier) write_text(j.output, "an old firmware file\r\n");
      const FirmwareMergeResult result = merge_firmware(j);
      ASSERT_FALSE(result.complete());
      EXPECT_EQ(result.failure, c.failure);
      std::string message = firmware_merge_message(result);
      // The loop replaces every copy of the folder path, since some messages name it twice.
      for (std::size_t at; (at = message.find(dir.path().string())) != std::string::npos;) {
        message.replace(at, dir.path().string().size(), "DIR");
      }
      EXPECT_EQ(message, c.message + (named && with_earlier ? earlier : none));
      if (named && with_earlier) {
        EXPECT_EQ(read_text(j.output), "an old firmware file\r\n");
      } else if (named) {
        EXPECT_FALSE(std::filesystem::exists(j.output));
      }
      // Only the bin folder, plus the old output when one was written, may remain: the merge must
      // leave no temporary file.
      EXPECT_EQ(testing::entry_count(dir / "PROJECTS" / "Line4"), named && with_earlier ? 2u : 1u) << "a file was left";
    }
  }
}

TEST_F(FirmwareMergeTest, NeverWritesOverTheMaster) {
  const std::string master =
      s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) + srec('9', 0);
  write_text(job().master, master);
  FirmwareJob j = job();
  // The hard link makes the output path name the master file itself, so writing the output would
  // change the master; the merge must refuse with kWriteFailed.
  std::filesystem::create_hard_link(j.master, j.output);
  const FirmwareMergeResult result = merge_firmware(j);
  ASSERT_EQ(result.failure, MergeFailure::kWriteFailed);
  EXPECT_NE(firmware_merge_message(result).find("the output would replace the master file"), std::string::npos);
  EXPECT_EQ(read_text(j.master), master);
}

TEST_F(FirmwareMergeTest, AWriteFailureKeepsNoPartialOutput) {
  write_text(job().master,
             s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) + srec('9', 0));
  FirmwareJob j = job();
  // The output's folder does not exist, so the output cannot be created, and the system's error
  // text must appear in the message.
  j.output = dir / "no-such-folder" / "New_SXTalvik.sx";
  const FirmwareMergeResult result = merge_firmware(j);
  ASSERT_EQ(result.failure, MergeFailure::kWriteFailed);
  EXPECT_NE(firmware_merge_message(result).find("no-such-folder/New_SXTalvik.sx: No such file or directory"),
            std::string::npos)
      << firmware_merge_message(result);
}

// Every writer refuses a read-only output the same way; the merge too.
TEST_F(FirmwareMergeTest, AReadOnlyOutputIsRefusedAndKept) {
  write_text(job().master,
             s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) + srec('9', 0));
  write_text(job().output, "a protected firmware\r\n");
  ::chmod(job().output.c_str(), 0444);
  const FirmwareMergeResult result = merge_firmware(job());
  ASSERT_EQ(result.failure, MergeFailure::kWriteFailed);
  EXPECT_EQ(firmware_merge_message(result), "File New Sx Not Create,Abort Procedure\nCannot write " +
                                                job().output.string() +
                                                ": the file is read-only\nThe merge failed: " + job().output.string() +
                                                " was not changed and is still the firmware of an earlier merge.");
  EXPECT_EQ(read_text(job().output), "a protected firmware\r\n");
}

// A bank file or master that is no file is refused at once, never opened to block.
TEST_F(FirmwareMergeTest, InputsThatAreNoFilesAreRefused) {
  const std::string good = s2_records(0x388000, 0x38C000, 32, 1) + s2_records(0x398000, 0x39C000, 32, 2) + srec('9', 0);
  write_text(job().master, good);
  std::filesystem::remove(job().bin_folder / "bank2.bin");
  // A named pipe in place of bank2.bin would make a plain open wait for a writer; the merge must
  // refuse it by its type.
  ASSERT_EQ(::mkfifo((job().bin_folder / "bank2.bin").c_str(), 0644), 0);
  FirmwareMergeResult result = merge_firmware(job());
  ASSERT_EQ(result.failure, MergeFailure::kBankFileMissing);
  EXPECT_NE(firmware_merge_message(result).find("bank2.bin: a named pipe, not a file"), std::string::npos)
      << firmware_merge_message(result);

  std::filesystem::remove(job().bin_folder / "bank2.bin");
  write_bank(2, bank2);
  std::filesystem::remove(job().master);
  // A symbolic link to /dev/zero makes the master a device that never ends; it must be refused
  // with kMasterMissing.
  std::filesystem::create_symlink("/dev/zero", job().master);
  result = merge_firmware(job());
  ASSERT_EQ(result.failure, MergeFailure::kMasterMissing);
  EXPECT_NE(firmware_merge_message(result).find("SXTalvik.sx: a device, not a file"), std::string::npos)
      << firmware_merge_message(result);
}

}  // namespace
}  // namespace brenvale
