/*
 * Checks the simulate options, loads the compiled configuration and its decoded model, runs
 * run_dry_run on the logs and prints the summary. Usage errors exit 2 and are found before any
 * file is read. Each later step that fails exits 1 with its message: the folder check, the
 * compiled files, the model and then the run.
 */
#include "cli/simulate_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "dryrun/dry_run.h"

namespace brenvale::cli {

namespace {

// Every usage error shares the command's prefix and exit code 2.
int usage(const std::string& message) {
  std::cerr << "brenvale-cli simulate: " << message << "\n";
  return 2;
}

// An interface name as candump writes it: 1 to 15 characters, no blank, no parenthesis or "#".
bool interface_name(const std::string& name) {
  // Allows at most 15 characters. Control characters and blanks (bytes up to space) are refused,
  // as are the parentheses and "#".
  if (name.empty() || name.size() > 15) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '(' || c == ')' || c == '#') return false;
  }
  return true;
}

}  // namespace

int run_simulate(const SimulateOptions& options) {
  // Both output names are checked in turn, and the message names the option that was wrong.
  for (const auto& [option, name] :
       {std::pair{"--j1939-out-if", options.j1939_out}, std::pair{"--canopen-out-if", options.canopen_out}}) {
    if (!interface_name(name))
      return usage(std::string(option) + " takes an interface name of 1 to 15 characters without blanks");
  }
  // This runs only after both names are known to be valid.
  if (options.j1939_out == options.canopen_out) return usage("the two networks need different output interface names");
  // An interface choice for CANopen makes no sense without a CANopen log.
  if (!options.canopen_if.empty() && options.canopen_log.empty()) return usage("--canopen-if needs --canopen LOG");
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const auto compiled = compiled_files(options.project_dir, options.form);
  if (!compiled) {
    std::cerr << compiled.error().message << ": run brenvale-cli compile " << options.project_dir << "\n";
    return 1;
  }
  const auto model = load_converter_model(*compiled);
  if (!model) {
    std::cerr << model.error().message << "\n";
    return 1;
  }
  DryRunOptions run;
  // The third field gives the option wording that goes with the log's interface choice.
  run.j1939 = {options.j1939_log, options.j1939_if, "--j1939-if NAME"};
  // The CANopen input is set only when a CANopen log is named.
  if (!options.canopen_log.empty())
    run.canopen = LogInput{options.canopen_log, options.canopen_if, "--canopen-if NAME"};
  if (!options.output.empty()) run.output = options.output;
  run.j1939_out = options.j1939_out;
  run.canopen_out = options.canopen_out;
  const auto result = run_dry_run(*model, run);
  if (!result) {
    std::cerr << result.error().message << "\n";
    return 1;
  }
  const ConfigurationSignals signal_names = configuration_signals(options.project_dir, *model);
  const DryRunSummaryInput summary{*model, *compiled, *result,
                                   options.output.empty() ? std::nullopt : std::optional<std::string>(options.output),
                                   &signal_names};
  // JSON goes to stdout and is flushed, so a failed write shows in good() and gives exit 1. The
  // text summary goes to stderr and exits 0.
  if (options.json) {
    std::cout << dry_run_json(summary);
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
  }
  std::cerr << dry_run_text(summary);
  return 0;
}

}  // namespace brenvale::cli
