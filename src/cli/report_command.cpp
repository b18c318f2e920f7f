/*
 * Writes the configuration record for a folder that passes the folder check, either to the -o path
 * or to kReportFileName inside that folder.
 */
#include "cli/report_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "report/configuration_report.h"

namespace brenvale::cli {

int run_report(const ReportOptions& options) {
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const ConfigFiles files{options.project_dir};
  const std::filesystem::path output =
      options.output.empty() ? files.folder / kReportFileName : std::filesystem::path(options.output);
  const Catalogue catalogue;
  if (Status written = write_configuration_report(files, catalogue, output); !written) {
    std::cerr << written.error().message << "\n";
    return 1;
  }
  if (!options.quiet) std::cout << "Wrote the configuration record " << output.string() << "\n";
  return 0;
}

}  // namespace brenvale::cli
