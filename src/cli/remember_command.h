// brenvale-cli remember NAME: makes NAME the configuration that the configurator opens at its
// next start, by storing it in the application settings as the last configuration (the other
// settings stay as they are). `make run` uses it to open the bundled example the first time.
#pragma once

#include <string>

namespace brenvale::cli {

struct RememberOptions {
  std::string name;
  std::string app_dir;  // empty: the executable's folder
  bool quiet = false;
};

// 0 when stored, with a one-line summary on stdout unless quiet; 1 with the reason on stderr
// when NAME is no configuration under PROJECTS or the settings file cannot be written.
int run_remember(const RememberOptions& options);

}  // namespace brenvale::cli
