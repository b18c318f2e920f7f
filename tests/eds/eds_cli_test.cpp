/*
 * Runs the built command-line tool's eds command through a shell and checks the sheet it writes
 * against golden files, together with its first output line and its exit codes. Exit code 0 means
 * the sheet was written, 1 a failure with a message, and 2 a usage error. The clock and time zone
 * are fixed for every run so that creation stamps can be compared. Failure cases also check that
 * no file is left behind and that an existing output file keeps its earlier content.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::run_command;
using testing::TempDir;
using testing::write_text;

const std::string kFixtures = std::string(BRENVALE_FIXTURES) + "/eds";

// The instant of the golden files, 2024-03-07 14:30 UTC, read in UTC.
testing::CommandResult eds(const std::string& arguments) {
  // The variables are set on the command itself, and 2>&1 merges the error stream into result.out,
  // so messages are found whichever stream carries them.
  return run_command("SOURCE_DATE_EPOCH=1709821800 TZ=UTC0 " + std::string(BRENVALE_CLI) + " eds " + arguments +
                     " 2>&1");
}

TEST(CliEds, TemplateByTheDeviceVariantOrByOption) {
  struct Case {
    const char* fixture;
    const char* option;
    const char* golden;
  };
  const Case cases[] = {
      {"several", "", "several.with-port.eds"},      // ParGen.xml: with port
      {"empty", "", "empty.without-port.eds"},       // ParGen.xml: without port
      {"many_pdos", "", "many_pdos.with-port.eds"},  // with port, in other letter case
      {"both_tables", "", "both_tables.without-port.eds"},
      {"several", "--template without-port", "several.without-port.eds"},
      {"empty", "--template with-port", "empty.with-port.eds"},
  };
  for (const Case& c : cases) {
    TempDir out;
    const auto result = eds(kFixtures + "/" + c.fixture + " " + (out / "x.eds").string() + " " + c.option);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // The golden file's name holds the template's: "<fixture>.<template>.eds".
    const std::string golden = c.golden;
    // "several.with-port.eds" has its first dot at 7, so substr(8, 21 - 7 - 5 = 9) yields
    // "with-port"; the 5 drops the dot and the four characters of ".eds".
    const std::string template_name = golden.substr(golden.find('.') + 1, golden.size() - golden.find('.') - 5);
    // rfind from position 0 only matches at the start, so the check is a prefix test on the
    // summary line.
    EXPECT_EQ(result.out.rfind("Wrote " + (out / "x.eds").string() + " from the " + template_name + " template: ", 0),
              0u)
        << result.out;
    EXPECT_EQ(read_text(out / "x.eds"), read_text(kFixtures + "/golden/" + c.golden)) << c.fixture << c.option;
  }
}

TEST(CliEds, FixedSourceDateEpochGivesByteIdenticalFiles) {
  TempDir out;
  ASSERT_EQ(eds(kFixtures + "/several " + (out / "a.eds").string() + " --template without-port").exit_code, 0);
  ASSERT_EQ(eds(kFixtures + "/several " + (out / "b.eds").string() + " --template without-port").exit_code, 0);
  const std::string a = read_text(out / "a.eds");
  EXPECT_EQ(a, read_text(out / "b.eds"));
  // The fixed instant must appear as a 12-hour time and a month-day-year date, each line ending in
  // CR LF.
  EXPECT_NE(a.find("CreationTime=02:30PM\r\nCreationDate=03-07-2024\r\n"), std::string::npos);
}

TEST(CliEds, MissingConfigurationFilesGiveTheEmptySheet) {
  TempDir project;
  TempDir out;
  // Frames alone: the sheet reads none of them.
  write_text(project / "RCobDef.xml",
             "<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" MultiFrame=\"N\" StartByte=\"\" "
             "NByte=\"\" Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"/></COBID>");
  const auto result = eds(project.path().string() + " " + (out / "x.eds").string());
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // A folder holding only a frame table yields exactly the same sheet as the empty fixture,
  // including its with-port template.
  EXPECT_EQ(read_text(out / "x.eds"), read_text(kFixtures + "/golden/empty.with-port.eds"));
}

TEST(CliEds, FailuresExitOneWithAMessageAndNoFile) {
  TempDir out;
  write_text(out / "kept.eds", "earlier sheet");
  const auto conflict = eds(kFixtures + "/conflict " + (out / "kept.eds").string());
  EXPECT_EQ(conflict.exit_code, 1);
  EXPECT_NE(conflict.out.find("0x2000 sub-index 1"), std::string::npos) << conflict.out;
  EXPECT_EQ(read_text(out / "kept.eds"), "earlier sheet");

  const auto no_folder = eds((out / "missing").string() + " " + (out / "x.eds").string());
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_NE(no_folder.out.find("does not exist"), std::string::npos) << no_folder.out;

  // A non-numeric epoch must be refused with a message that names the variable.
  const auto bad_clock = run_command("SOURCE_DATE_EPOCH=soon " + std::string(BRENVALE_CLI) + " eds " + kFixtures +
                                     "/several " + (out / "x.eds").string() + " 2>&1");
  EXPECT_EQ(bad_clock.exit_code, 1);
  EXPECT_NE(bad_clock.out.find("SOURCE_DATE_EPOCH"), std::string::npos) << bad_clock.out;

  const auto unwritable = eds(kFixtures + "/several " + (out / "no" / "such" / "x.eds").string());
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.out.find("x.eds"), std::string::npos) << unwritable.out;
  // Only kept.eds remains, so none of the failing runs left a sheet or created the missing
  // folders.
  EXPECT_EQ(testing::entry_count(out.path()), 1u);
}

TEST(CliEds, UsageErrorsExitTwo) {
  TempDir out;
  for (const std::string& arguments : {std::string(""), kFixtures + "/several",
                                       kFixtures + "/several " + (out / "x.eds").string() + " --template ethernet",
                                       kFixtures + "/several " + (out / "x.eds").string() + " extra"}) {
    // In order: no arguments, no output path, an unknown template, and a trailing extra argument.
    EXPECT_EQ(eds(arguments).exit_code, 2) << arguments;
  }
  // No usage error writes anything into the output folder.
  EXPECT_EQ(testing::entry_count(out.path()), 0u);
}

}  // namespace
}  // namespace brenvale
