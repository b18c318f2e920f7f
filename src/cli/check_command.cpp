/*
 * Runs the check command. It refuses a folder that is not a configuration, then prints the
 * problems and warnings found by check_configuration and turns them into the exit code.
 */
#include "cli/check_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "report/configuration_check.h"

namespace brenvale::cli {

int run_check(const CheckOptions& options) {
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const ConfigFiles files{options.project_dir};
  const Catalogue catalogue;
  const CheckReport report = check_configuration(files, catalogue);
  for (const std::string& line : report.problems) std::cout << line << "\n";
  for (const std::string& line : report.warnings) std::cout << "warning: " << line << "\n";
  if (report.problems.empty() && report.warnings.empty() && !options.quiet) {
    std::cout << "Nothing found in " << options.project_dir
              << ": every table passes its checks, every frame it refers to exists, and compile and eds would"
                 " accept it\n";
  }
  std::cout.flush();
  // Problems always fail the check. Warnings fail it only with strict, so a run with warnings
  // alone exits 0 by default.
  const bool failed = !report.problems.empty() || (options.strict && !report.warnings.empty());
  return failed ? 1 : 0;
}

}  // namespace brenvale::cli
