/*
 * Finds the application folder, creates its subfolders, tells what a configuration folder holds,
 * and keeps the active configuration, whose name and folder are set and cleared together.
 */
#include "project/project_store.h"

namespace brenvale {

std::filesystem::path executable_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Reading the link works only where /proc exists; otherwise the current folder is used, or an
  // empty path if that fails too.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

void create_app_folders(const AppFolders& folders) {
  for (const auto& folder : {folders.master(), folders.projects(), folders.language()}) {
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
  }
}

ConfigurationFolder inspect_configuration_folder(const ConfigFiles& files) {
  std::error_code ec;
  const std::filesystem::file_status folder = std::filesystem::status(files.folder, ec);
  // A folder whose status cannot be read has no known type and reads as kMissing.
  if (!std::filesystem::exists(folder)) return ConfigurationFolder::kMissing;
  if (!std::filesystem::is_directory(folder)) return ConfigurationFolder::kNotAFolder;
  for (const TableDescriptor& table : kTables) {
    // Whatever stands under a table file's name counts: reading it will say what is wrong with it.
    if (std::filesystem::exists(std::filesystem::symlink_status(files.path(table.table), ec))) {
      return ConfigurationFolder::kConfiguration;
    }
  }
  return ConfigurationFolder::kNoTableFile;
}

bool is_safe_configuration_name(const std::string& name) {
  if (name == "." || name == "..") return false;
  // The length 3 keeps the NUL in the set, as a plain literal would end before it. An empty name
  // passes here.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

void ActiveConfiguration::activate(const std::string& name) {
  if (name.empty() || !is_safe_configuration_name(name)) {
    // An unsafe name clears the active configuration instead of keeping the previous one.
    deactivate();
    return;
  }
  name_ = name;
  folder_ = folders_.projects() / name;
}

void ActiveConfiguration::deactivate() {
  name_.clear();
  folder_.clear();
}

void ActiveConfiguration::restore(const std::string& remembered_name) {
  std::error_code ec;
  if (!remembered_name.empty() && is_safe_configuration_name(remembered_name) &&
      std::filesystem::is_directory(folders_.projects() / remembered_name, ec)) {
    activate(remembered_name);
  } else {
    deactivate();
  }
}

}  // namespace brenvale
