/*
 * Runs the firmware merge for the command line and turns its outcome into messages. run_firmware
 * builds a FirmwareJob from the options: the master as named, the output in the configuration
 * folder under a name derived from the master's file name, and the banks read from its bin folder.
 * It hands that job to merge_firmware. On failure, firmware_failure_lines gives lines that name
 * the user's own paths and what to do. When it has no lines, the merge's own message is printed
 * instead. The helpers in the unnamed namespace rebuild file names, address ranges and remedies
 * from the options as typed.
 */
#include "cli/firmware_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "cli/configuration_folder.h"

namespace brenvale::cli {

namespace {

namespace fs = std::filesystem;

// Bank numbers are 1-based, so bank 1 gives "bank1.bin".
std::string bank_file_name(int bank) { return "bank" + std::to_string(bank) + ".bin"; }

std::string bank_range(int bank) {
  // Indexes kFirmwareBanks by bank - 1, so `bank` must be a number from that table. Both ends are
  // printed as at least six upper-case hex digits, for example 0x10000 as "0x010000".
  const FirmwareBank& b = kFirmwareBanks[static_cast<std::size_t>(bank - 1)];
  char text[32];
  // Two 8-digit values with their prefixes and the dash take 21 characters, within the 32 of
  // `text`.
  std::snprintf(text, sizeof text, "0x%06X-0x%06X", static_cast<unsigned>(b.first), static_cast<unsigned>(b.last));
  return text;
}

std::string bin_of(const FirmwareOptions& options) { return (fs::path(options.project_dir) / "bin").string(); }

std::string compile_first(const FirmwareOptions& options) {
  return "run brenvale-cli compile " + options.project_dir + " first";
}

// The configuration's side of the merge: its folder, its bin folder and the selected bank files.
std::optional<std::string> configuration_problem(const FirmwareOptions& options, const FirmwareJob& job) {
  // The error_code overloads make a path that cannot be examined count as absent instead of
  // throwing. The checks go from the folder inward, so only the first missing piece is reported.
  std::error_code ec;
  if (!fs::is_directory(options.project_dir, ec)) return missing_configuration_folder(options.project_dir);
  if (!fs::is_directory(job.bin_folder, ec)) {
    return "bin not found in " + options.project_dir + ": create the folder " + bin_of(options) + " and " +
           compile_first(options) + ".";
  }
  // Only the banks the job selected are checked, and the first missing one ends the check.
  for (std::size_t i = 0; i < kFirmwareBanks.size(); ++i) {
    const int bank = kFirmwareBanks[i].number;
    if (job.selected[i] && !fs::is_regular_file(job.bin_folder / bank_file_name(bank), ec)) {
      return bank_file_name(bank) + " not found in " + bin_of(options) + ": " + compile_first(options) + ".";
    }
  }
  return std::nullopt;
}

// Tells a folder named as the master apart from a file that is not there, since each needs a
// different remedy.
std::string master_problem(const FirmwareOptions& options) {
  std::error_code ec;
  if (fs::is_directory(options.master, ec)) {
    return options.master + " is a folder: name the master firmware file (Motorola S-records) in it.";
  }
  return "Master firmware " + options.master +
         " not found: name the converter's master firmware file (Motorola S-records).";
}

// What was merged and where it went.
std::string firmware_summary(const FirmwareOptions& options, const FirmwareJob& job,
                             const FirmwareMergeResult& result) {
  // Joins the selected banks with " and " and their ranges with ", ". The first file gets its full
  // bin path and later ones only their names. Banks 1 and 2 thus give "banks 1 and 2 (range1,
  // range2) ... of <bin>/bank1.bin and bank2.bin", with kBankRecordCount records counted per
  // selected bank.
  std::string banks;
  std::string ranges;
  std::string files;
  std::size_t records = 0;
  for (std::size_t i = 0; i < kFirmwareBanks.size(); ++i) {
    if (!job.selected[i]) continue;
    const int bank = kFirmwareBanks[i].number;
    const bool first = banks.empty();
    banks += (first ? "" : " and ") + std::to_string(bank);
    ranges += (first ? "" : ", ") + bank_range(bank);
    files += (first ? (fs::path(bin_of(options)) / bank_file_name(bank)).string() : " and " + bank_file_name(bank));
    records += kBankRecordCount;
  }
  return "Wrote " + job.output.string() + ": " + std::to_string(result.records_replaced) + " records of " +
         options.master + " in banks " + banks + " (" + ranges + ") replaced by the " + std::to_string(records) +
         " records of " + files;
}

}  // namespace

std::vector<std::string> firmware_failure_lines(const FirmwareOptions& options, const FirmwareJob& job,
                                                const FirmwareMergeResult& result) {
  // A merge without a failure needs no explanation.
  if (!result.failure) return {};
  const std::string file = result.file.string();
  switch (*result.failure) {
    // The master is reported first; the configuration is still checked on disk, so both problems
    // can be named at once.
    case MergeFailure::kMasterMissing: {
      std::vector<std::string> lines = {master_problem(options)};
      if (auto problem = configuration_problem(options, job)) lines.push_back(*problem);
      return lines;
    }
    // The configuration is checked again on disk. If nothing is found wrong, the break leads to
    // the empty result and the caller uses the merge's own message.
    case MergeFailure::kBinFolderMissing:
    case MergeFailure::kBankFileMissing:
      if (auto problem = configuration_problem(options, job)) return {*problem};
      break;
    // `file` is the path the merge itself reports, which is the offending bank file here.
    case MergeFailure::kBankFileSize:
      return {file + " is not a bank file (" + result.detail + "): run brenvale-cli compile " + options.project_dir +
              " again."};
    case MergeFailure::kMalformedLine:
      return {options.master + ", line " + std::to_string(result.line) + ": " + result.detail +
              ": the master firmware must be Motorola S-records."};
    case MergeFailure::kNoEndRecord:
      return {options.master + " has no S9 end record: the master firmware is incomplete."};
    case MergeFailure::kReadFailed:
      return {"Cannot read " + file + ": " + result.detail + "."};
    case MergeFailure::kWriteFailed:
      return {result.detail};  // the writer's message names the file
    case MergeFailure::kBanksNotInMaster: {
      std::vector<std::string> lines;
      // One line for each bank the merge did not find in the master.
      for (const int bank : result.banks_not_found) {
        lines.push_back("Bank " + std::to_string(bank) + " (" + bank_range(bank) + ") is not in " + options.master +
                        ": it is not a master firmware of this converter.");
      }
      return lines;
    }
    default:
      break;
  }
  return {};  // the caller falls back on the window's words, which name the file
}

int run_firmware(const FirmwareOptions& options) {
  const fs::path project(options.project_dir);
  const fs::path master(options.master);
  FirmwareJob job;
  job.master = master;
  // The output goes into the configuration folder, named by new_firmware_name from the master's
  // file name alone.
  job.output = project / new_firmware_name(master.filename().string());
  job.bin_folder = project / "bin";
  const FirmwareMergeResult result = merge_firmware(job);
  if (!result.complete()) {
    const std::vector<std::string> lines = firmware_failure_lines(options, job, result);
    if (lines.empty()) {
      std::cerr << firmware_merge_message(result) << "\n";
      return 1;
    }
    for (const std::string& line : lines) std::cerr << line << "\n";
    // After the explanation lines comes the merge's outcome line, which says what it left on the
    // disk.
    std::cerr << failed_merge_outcome(result) << "\n";
    return 1;
  }
  if (options.quiet) return 0;
  std::cout << firmware_summary(options, job, result) << "\n";
  // A failed write of the summary to stdout turns the exit code into 1.
  return std::cout.good() ? 0 : 1;
}

}  // namespace brenvale::cli
