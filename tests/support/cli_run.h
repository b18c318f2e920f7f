// Runs brenvale-cli (BRENVALE_CLI, set per test target) with its standard output and standard
// error kept apart, for tests of what goes where.
#pragma once

#include <string>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale::testing {

struct CliResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// `arguments` go through the shell after the program's path; `environment` ("NAME=value ...")
// before it.
inline CliResult run_cli(const std::string& arguments, const std::string& environment = "") {
  const TempDir scratch;
  const std::filesystem::path err = scratch / "stderr.txt";
  const CommandResult result =
      run_command(environment + " " + std::string(BRENVALE_CLI) + " " + arguments + " 2>" + err.string());
  return {result.exit_code, result.out, read_text(err)};
}

}  // namespace brenvale::testing
