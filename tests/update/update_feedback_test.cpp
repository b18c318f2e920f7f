/*
 * Tests the feedback that the update windows show. It covers which files an Ethernet update needs
 * for each update option, the lines that report how the updater or the flashing program ended, and
 * the text of a compile error tied to a table cell. A Feedback is a sequence of FeedbackLine
 * entries. Each entry holds a catalogue text number and a value such as a path. feedback_text and
 * compile_error_text turn entries into shown text through a Catalogue.
 */
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

#include "compiler/compiler.h"
#include "support/temp_dir.h"
#include "update/update_feedback.h"

namespace brenvale {
namespace {

using testing::TempDir;
using testing::write_text;

// The files of an Ethernet update, each there or not.
struct Files {
  bool firmware;
  bool image;
  bool updater;  // there and runnable
  // Writes the updater without execute bits; cases that use this leave updater false, so the file
  // exists but cannot be run.
  bool updater_not_runnable = false;
};

struct MissingCase {
  const char* name;
  UpdateOption option;
  Files files;
  std::vector<int> lines;  // catalogue texts of the message, in order; empty when nothing is missing
};

// Lets gtest name a failing parameter by the case name instead of dumping the struct bytes.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class EthernetUpdateNeeds : public ::testing::TestWithParam<MissingCase> {};

TEST_P(EthernetUpdateNeeds, NamesWhatIsMissingAndWhere) {
  const MissingCase& c = GetParam();
  TempDir dir;
  // Every path comes from the temporary folder, so the files below land exactly where AppFolders
  // and the configuration path will look for them.
  const AppFolders folders{dir.path()};
  const std::filesystem::path configuration = dir / "PROJECTS" / "Line4";
  if (c.files.firmware) write_text(ethernet_firmware_file(folders.master()), "firmware");
  if (c.files.image) write_text(ethernet_configuration_file(configuration), "image");
  // The updater file is written when either flag is set; mode 0755 makes it runnable, and 0644
  // leaves it present but not runnable, which still counts as missing.
  if (c.files.updater || c.files.updater_not_runnable) {
    write_text(folders.ethernet_updater(), "#!/bin/sh\n");
    ::chmod(folders.ethernet_updater().c_str(), c.files.updater ? 0755 : 0644);
  }
  // Only the lines are compared here, not rendered text, so the test does not depend on catalogue
  // wording.
  const Feedback feedback = missing_for_ethernet_update(folders, configuration, c.option);
  std::vector<int> texts;
  for (const FeedbackLine& line : feedback) texts.push_back(line.text);
  EXPECT_EQ(texts, c.lines);
  // Expected value for each text kind: each missing-file line carries the full path it looked for,
  // and the closing stopped line carries an empty value.
  const std::map<int, std::string> where = {
      {feedback::kMasterMissing, (dir / "MASTER" / "SimTalvikK.sim").string()},
      {feedback::kImageMissing, (configuration / "bin" / "bank.bin").string()},
      {feedback::kUpdaterMissing, (dir / "Ethernet_Update.exe").string()},
      {feedback::kUpdateStopped, ""},
  };
  // where.at throws for a text number not in the map, so any unexpected kind of line also fails
  // the test.
  for (const FeedbackLine& line : feedback) EXPECT_EQ(line.value, where.at(line.text));
}

// Short aliases keep the case table readable.
constexpr int kMaster = feedback::kMasterMissing;
constexpr int kImage = feedback::kImageMissing;
constexpr int kUpdater = feedback::kUpdaterMissing;
constexpr int kStopped = feedback::kUpdateStopped;

// Each option needs only what it sends: kConfiguration does not need the master firmware,
// kFirmware does not need the image, and the updater is needed in every case. Missing items are
// listed in the order master, image, updater, followed by a single stopped line.
INSTANTIATE_TEST_SUITE_P(
    Cases, EthernetUpdateNeeds,
    ::testing::Values(
        MissingCase{"everything_there", UpdateOption::kFirmwareAndConfiguration, {true, true, true}, {}},
        MissingCase{
            "no_master_firmware", UpdateOption::kFirmwareAndConfiguration, {false, true, true}, {kMaster, kStopped}},
        MissingCase{"no_master_but_only_configuration_sent", UpdateOption::kConfiguration, {false, true, true}, {}},
        MissingCase{"no_image_but_only_firmware_sent", UpdateOption::kFirmware, {true, false, true}, {}},
        MissingCase{"no_image", UpdateOption::kConfiguration, {true, false, true}, {kImage, kStopped}},
        MissingCase{"no_updater", UpdateOption::kFirmware, {true, true, false}, {kUpdater, kStopped}},
        MissingCase{"updater_not_runnable", UpdateOption::kFirmware, {true, true, false, true}, {kUpdater, kStopped}},
        MissingCase{"nothing_there",
                    UpdateOption::kFirmwareAndConfiguration,
                    {false, false, false},
                    {kMaster, kImage, kUpdater, kStopped}}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// A fixed root of /opt/app gives predictable paths. A started program is reported with its
// parameter or firmware file. A failed start or a missing flashing program ends with the stopped
// line.
TEST(UpdateFeedback, EveryOutcomeOfAProgramSaysWhatWasStartedWithWhichFile) {
  const AppFolders folders{"/opt/app"};
  Catalogue catalogue;
  struct Case {
    Feedback feedback;
    std::string text;
  };
  const Case cases[] = {
      {updater_outcome(folders, ProgramEnd::kEnded),
       "Started the updater: /opt/app/Ethernet_Update.exe\nWith the parameter file: /opt/app/Ethernet_Update.xml\n"
       "The updater has ended."},
      {updater_outcome(folders, ProgramEnd::kTimedOut),
       "Started the updater: /opt/app/Ethernet_Update.exe\nWith the parameter file: /opt/app/Ethernet_Update.xml\n"
       "The updater is still running; the configurator no longer waits for it."},
      {updater_outcome(folders, ProgramEnd::kNotStarted),
       "The program could not be started: /opt/app/Ethernet_Update.exe\nThe update stopped."},
      {flash_writer_outcome(folders, true, "/p/New_SXTalvik.sx", "COM3"),
       "Started the flashing program: /opt/app/FlashWrite.exe\nWith the firmware file: /p/New_SXTalvik.sx\n"
       "On the port: COM3"},
      {flash_writer_outcome(folders, false, "/p/New_SXTalvik.sx", "COM3"),
       "The program could not be started: /opt/app/FlashWrite.exe\nThe update stopped."},
      {missing_flash_writer(folders), "The flashing program is missing: /opt/app/FlashWrite.exe\nThe update stopped."},
      {no_answer("192.168.2.205"), "No answer from the device at the address: 192.168.2.205"},
  };
  // The default Catalogue must already hold these texts, since nothing is set on it here.
  for (const Case& c : cases) EXPECT_EQ(feedback_text(catalogue, c.feedback), c.text);
}

// The TableCell holds catalogue numbers for the window title and the column title, plus a row and
// a file. The text names the window, row and column and puts the file on a second line. An Error
// without a cell prints only its message.
TEST(UpdateFeedback, AnEmptyCellIsNamedByItsWindowRowAndColumn) {
  Catalogue catalogue;
  catalogue.set(500, "Define Transmit PDO");
  catalogue.set(506, "J1939 Frame");
  EXPECT_EQ(compile_error_text(catalogue, Error{"row 5: no frame", TableCell{500, 5, 506, "/p/TpdoJ1939.xml"}}),
            "Define Transmit PDO, row 5, column \"J1939 Frame\": no value is chosen.\n/p/TpdoJ1939.xml");
  EXPECT_EQ(compile_error_text(catalogue, Error{"ParGen.xml: cannot be read"}), "ParGen.xml: cannot be read");
}

}  // namespace
}  // namespace brenvale
