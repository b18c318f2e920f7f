/*
 * Reads both sides into their meanings and prints the diff lines or their JSON. An unreadable side
 * or failed output exits 2; otherwise same_behaviour decides between 0 and 1.
 */
#include "cli/diff_command.h"

#include <iostream>

#include "diff/config_diff.h"

namespace brenvale::cli {

int run_diff(const DiffOptions& options) {
  Result<ConfigurationMeaning> before = read_configuration_meaning(options.old_path);
  if (!before) {
    std::cerr << "brenvale-cli diff: " << before.error().message << "\n";
    return 2;
  }
  Result<ConfigurationMeaning> after = read_configuration_meaning(options.new_path);
  if (!after) {
    std::cerr << "brenvale-cli diff: " << after.error().message << "\n";
    return 2;
  }
  const std::vector<DiffLine> lines = diff_configurations(*before, *after);
  if (options.json) {
    std::cout << diff_json(lines);
  } else {
    for (const DiffLine& line : lines) std::cout << line.text() << "\n";
  }
  std::cout.flush();
  if (!std::cout.good()) return 2;
  return same_behaviour(lines) ? 0 : 1;
}

}  // namespace brenvale::cli
