/*
 * Stores a configuration name as the one the configurator opens next. It first checks that the
 * name is a usable folder name and that the folder exists under PROJECTS.
 */
#include "cli/remember_command.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "project/project_store.h"
#include "state/app_settings.h"

namespace brenvale::cli {

int run_remember(const RememberOptions& options) {
  // An empty app_dir means the executable's own folder.
  const AppFolders folders{options.app_dir.empty() ? executable_folder() : std::filesystem::path(options.app_dir)};
  // The configurator opens only a folder under PROJECTS; any other name it would forget at start.
  if (!is_safe_configuration_name(options.name) || options.name.empty()) {
    std::cerr << "\"" << options.name << "\" cannot name a configuration: it must be a folder name under "
              << folders.projects().string() << ".\n";
    return 1;
  }
  std::error_code ec;
  // A folder that cannot be examined counts as absent.
  if (!std::filesystem::is_directory(folders.projects() / options.name, ec)) {
    std::cerr << "No configuration " << options.name << " in " << folders.projects().string() << ".\n";
    return 1;
  }
  // The existing settings are read first, so only project_name changes when they are saved again.
  AppSettings settings = read_app_settings(folders.settings_file());
  settings.project_name = options.name;
  if (const Status saved = save_app_settings(folders.settings_file(), settings); !saved) {
    std::cerr << saved.error().message << "\n";
    return 1;
  }
  if (!options.quiet) {
    std::cout << "Wrote " << folders.settings_file().string() << ": the configurator opens " << options.name
              << " at its next start\n";
  }
  return 0;
}

}  // namespace brenvale::cli
