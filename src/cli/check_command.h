// brenvale-cli check PROJECT_DIR: the one command to run before the update. It prints every
// problem of report/configuration_check.h, each on its own line, and exits 1 when there was any.
// Last come the warnings, each on a line beginning "warning: "; they change the exit code only
// with --strict. When nothing at all was found, one line says so unless quiet.
#pragma once

#include <string>

namespace brenvale::cli {

struct CheckOptions {
  std::string project_dir;
  bool strict = false;  // warnings fail the check too
  bool quiet = false;   // no line when nothing was found
};

int run_check(const CheckOptions& options);

}  // namespace brenvale::cli
