// brenvale-cli report PROJECT_DIR [-o REPORT.html]: writes the configuration record (see
// report/configuration_report.h), by default as Report.html in the configuration folder. Exit 1
// with the reason on stderr when the folder is no configuration, SOURCE_DATE_EPOCH is no number
// of seconds, or the file cannot be written (it is then left as it was).
#pragma once

#include <string>

namespace brenvale::cli {

struct ReportOptions {
  std::string project_dir;
  std::string output;  // empty: Report.html in the configuration folder
  bool quiet = false;
};

int run_report(const ReportOptions& options);

}  // namespace brenvale::cli
