/*
 * Builds the message lines for the update windows: missing files or programs and what became of
 * the updater or the flashing program. Each line holds a catalogue index and an optional value.
 * feedback_text turns a list of lines into the text shown, and every stopping message ends with
 * the kUpdateStopped line.
 */
#include "update/update_feedback.h"

#include <unistd.h>

namespace brenvale {

namespace {

bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// access checks execute permission for the real user id, and is_file rules out directories, which
// may also carry execute permission.
bool runnable(const std::filesystem::path& program) { return is_file(program) && ::access(program.c_str(), X_OK) == 0; }

Feedback missing_for_ethernet_update(const AppFolders& folders, const std::filesystem::path& configuration_folder,
                                     UpdateOption option) {
  Feedback lines;
  const std::filesystem::path firmware = ethernet_firmware_file(folders.master());
  // The master firmware is needed unless only the configuration is updated, and the image is
  // needed unless only the firmware is updated; the updater is needed in every case.
  if (option != UpdateOption::kConfiguration && !is_file(firmware)) {
    lines.push_back({feedback::kMasterMissing, firmware.string()});
  }
  const std::filesystem::path image = ethernet_configuration_file(configuration_folder);
  if (option != UpdateOption::kFirmware && !is_file(image)) lines.push_back({feedback::kImageMissing, image.string()});
  if (!runnable(folders.ethernet_updater())) {
    lines.push_back({feedback::kUpdaterMissing, folders.ethernet_updater().string()});
  }
  // The closing line is added only when something is missing, so an empty result means the update
  // can go on.
  if (!lines.empty()) lines.push_back({feedback::kUpdateStopped, {}});
  return lines;
}

Feedback no_answer(const std::string& address) { return {{feedback::kNoAnswer, address}}; }

Feedback updater_outcome(const AppFolders& folders, ProgramEnd end) {
  const std::string updater = folders.ethernet_updater().string();
  switch (end) {
    case ProgramEnd::kNotStarted:
      return {{feedback::kNotStarted, updater}, {feedback::kUpdateStopped, {}}};
    case ProgramEnd::kEnded:
      return {{feedback::kUpdaterStarted, updater},
              {feedback::kWithParameterFile, folders.ethernet_update_file().string()},
              {feedback::kUpdaterEnded, {}}};
    case ProgramEnd::kTimedOut:
      return {{feedback::kUpdaterStarted, updater},
              {feedback::kWithParameterFile, folders.ethernet_update_file().string()},
              {feedback::kStillRunning, {}}};
  }
  // Reached only for a value outside the three named ends; it gives no lines.
  return {};
}

Feedback missing_flash_writer(const AppFolders& folders) {
  if (runnable(folders.flash_writer())) return {};
  return {{feedback::kFlashWriterMissing, folders.flash_writer().string()}, {feedback::kUpdateStopped, {}}};
}

Feedback flash_writer_outcome(const AppFolders& folders, bool started, const std::filesystem::path& firmware,
                              const std::string& port) {
  const std::string writer = folders.flash_writer().string();
  if (!started) return {{feedback::kNotStarted, writer}, {feedback::kUpdateStopped, {}}};
  return {{feedback::kFlashWriterStarted, writer},
          {feedback::kWithFirmwareFile, firmware.string()},
          {feedback::kOnPort, port}};
}

std::string feedback_text(const Catalogue& catalogue, const Feedback& lines) {
  std::string text;
  for (const FeedbackLine& line : lines) {
    if (!text.empty()) text += '\n';
    text += catalogue.get(line.text);
    // A line with an empty value gets no trailing blank, and lines are joined with a single line
    // feed and no final one.
    if (!line.value.empty()) text += " " + line.value;
  }
  return text;
}

}  // namespace brenvale
