// brenvale-cli diff OLD NEW: what changed between two configurations, by meaning (see
// diff/config_diff.h). Each side is a configuration folder, a compiled bin folder or a
// configuration image. One line per change on stdout, or JSON with --json. Exit 0 when the two
// make the converter behave the same (moved rows alone change nothing), 1 when they differ, 2
// on a usage error or a side that cannot be read (its reason on stderr).
#pragma once

#include <string>

namespace brenvale::cli {

struct DiffOptions {
  std::string old_path;
  std::string new_path;
  bool json = false;
};

int run_diff(const DiffOptions& options);

}  // namespace brenvale::cli
