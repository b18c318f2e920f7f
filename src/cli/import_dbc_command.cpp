/*
 * Validates the group texts of --receive and --transmit, checks the configuration folder and
 * passes the parsed choices to dbc::import_dbc with a default catalogue. Usage errors exit 2. A
 * refused folder or a failed import exits 1.
 */
#include "cli/import_dbc_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "dbc/dbc_import.h"
#include "project/table_registry.h"
#include "text/catalogue.h"

namespace brenvale::cli {

namespace {

// Stops at the first text that does not parse and returns its error; an empty list gives an empty
// vector of choices.
Result<std::vector<dbc::GroupChoice>> choices_of(const std::vector<std::string>& texts) {
  std::vector<dbc::GroupChoice> choices;
  for (const std::string& text : texts) {
    Result<dbc::GroupChoice> choice = dbc::parse_group_choice(text);
    if (!choice) return choice.error();
    choices.push_back(std::move(*choice));
  }
  return choices;
}

}  // namespace

int run_import_dbc(const ImportDbcOptions& options) {
  if (options.receive.empty() && options.transmit.empty()) {
    std::cerr << "brenvale-cli import-dbc: name the groups to import with --receive or --transmit.\n";
    return 2;
  }
  Result<std::vector<dbc::GroupChoice>> receive = choices_of(options.receive);
  Result<std::vector<dbc::GroupChoice>> transmit = choices_of(options.transmit);
  // Both lists are parsed before either is checked. A receive error is reported ahead of a
  // transmit error.
  for (const auto* parsed : {&receive, &transmit}) {
    if (!*parsed) {
      std::cerr << "brenvale-cli import-dbc: " << parsed->error().message << "\n";
      return 2;
    }
  }
  // The usage checks come before the folder check, so a bad group text exits 2 even when the
  // folder is also wrong.
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const Catalogue catalogue;
  const Result<dbc::ImportSummary> summary =
      dbc::import_dbc(options.project_dir, options.dbc_file, *receive, *transmit, catalogue);
  if (!summary) {
    std::cerr << summary.error().message << "\n";
    return 1;
  }
  if (!options.quiet) {
    // The file names come from the table registry, so the summary names the same tables the import
    // fills.
    std::cout << "Imported " << summary->receive_rows << " receive and " << summary->transmit_rows
              << " transmit frames from " << options.dbc_file << " into "
              << table_descriptor(Table::kReceiveFrames).file << " and "
              << table_descriptor(Table::kTransmitFrames).file << ".\n";
  }
  return 0;
}

}  // namespace brenvale::cli
