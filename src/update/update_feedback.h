// What the user is told when Update Device stops or starts a program: which file is missing and
// where it was looked for, or which program was started with which file. The rules live here;
// the update windows only show the message these functions return.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "project/project_store.h"
#include "text/catalogue.h"
#include "update/ethernet_update_file.h"
#include "update/program_runner.h"

namespace brenvale {

// One line of a message: a catalogue text, and the path, address or port it names (may be empty).
struct FeedbackLine {
  int text;
  std::string value;
  bool operator==(const FeedbackLine&) const = default;
};
using Feedback = std::vector<FeedbackLine>;

// Catalogue indices of the update messages.
namespace feedback {
inline constexpr int kMasterMissing = 1255;
inline constexpr int kUpdaterMissing = 1256;
inline constexpr int kImageMissing = 1257;
inline constexpr int kFlashWriterMissing = 1258;
inline constexpr int kNoAnswer = 1259;
inline constexpr int kUpdaterStarted = 1260;
inline constexpr int kWithParameterFile = 1261;
inline constexpr int kNotStarted = 1262;
inline constexpr int kStillRunning = 1263;
inline constexpr int kUpdaterEnded = 1264;
inline constexpr int kFlashWriterStarted = 1265;
inline constexpr int kWithFirmwareFile = 1266;
inline constexpr int kOnPort = 1267;
inline constexpr int kUpdateStopped = 1269;
}  // namespace feedback

// Whether `program` is a file this user may run.
bool runnable(const std::filesystem::path& program);

// Everything the Ethernet update needs that is not there, for the chosen option: the firmware
// from MASTER, the configuration image from the configuration's bin folder, and the updater.
// Empty when all is there; otherwise it ends with "The update stopped.".
Feedback missing_for_ethernet_update(const AppFolders& folders, const std::filesystem::path& configuration_folder,
                                     UpdateOption option);

// The device gave no answer at `address`: the line that follows the ping messages.
Feedback no_answer(const std::string& address);

// What became of the updater, once started and awaited.
Feedback updater_outcome(const AppFolders& folders, ProgramEnd end);

// The flashing program is missing (empty when it is there).
Feedback missing_flash_writer(const AppFolders& folders);

// What became of the flashing program, started with `firmware` on `port`.
Feedback flash_writer_outcome(const AppFolders& folders, bool started, const std::filesystem::path& firmware,
                              const std::string& port);

// The message: each line's text, a blank and its value; lines joined by line feeds.
std::string feedback_text(const Catalogue& catalogue, const Feedback& lines);

}  // namespace brenvale
