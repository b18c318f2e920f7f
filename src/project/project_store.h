// Everything lives in plain folders beside the executable: MASTER (firmware masters), PROJECTS
// (one folder per configuration), LANGUAGE (language files), and the settings file. At most one
// configuration is active; its folder gives the paths of all its table files.
#pragma once

#include <filesystem>
#include <string>

#include "project/table_registry.h"

namespace brenvale {

struct AppFolders {
  std::filesystem::path app_dir;

  std::filesystem::path master() const { return app_dir / "MASTER"; }
  std::filesystem::path projects() const { return app_dir / "PROJECTS"; }
  std::filesystem::path language() const { return app_dir / "LANGUAGE"; }
  std::filesystem::path settings_file() const { return app_dir / "Brenvale.xml"; }
  std::filesystem::path ethernet_updater() const { return app_dir / "Ethernet_Update.exe"; }
  std::filesystem::path ethernet_update_file() const { return app_dir / "Ethernet_Update.xml"; }
  std::filesystem::path flash_writer() const { return app_dir / "FlashWrite.exe"; }
};

// The folder of the running executable, the default application folder.
std::filesystem::path executable_folder();

// Creates MASTER, PROJECTS and LANGUAGE where missing, one level deep; failures are ignored.
void create_app_folders(const AppFolders& folders);

// The ten table files of a configuration and its output folder.
struct ConfigFiles {
  std::filesystem::path folder;

  // A table file of the configuration.
  std::filesystem::path path(Table table) const { return table_path(folder, table); }
  std::filesystem::path bin() const { return folder / "bin"; }
};

// What a folder named as a configuration turns out to be. Every table file is optional, but a
// configuration holds at least one of them: a folder with none (an empty folder, or a path one
// level off) read as an empty configuration would hide the mistake behind empty output.
enum class ConfigurationFolder {
  kMissing,       // nothing of that name
  kNotAFolder,    // a file or something else of that name
  kNoTableFile,   // a folder holding none of the ten table files
  kConfiguration  // a folder holding at least one of them
};
ConfigurationFolder inspect_configuration_folder(const ConfigFiles& files);

// A configuration name that is safe to join to PROJECTS: not ".", not "..", no separator, no NUL.
// Empty names are handled by the callers (empty means "none open").
bool is_safe_configuration_name(const std::string& name);

class ActiveConfiguration {
 public:
  explicit ActiveConfiguration(AppFolders folders) : folders_(std::move(folders)) {}

  // An empty or unsafe name acts as deactivate.
  void activate(const std::string& name);
  void deactivate();
  bool is_open() const { return !folder_.empty(); }

  // Activates the remembered name when its folder exists under PROJECTS, else deactivates.
  void restore(const std::string& remembered_name);

  const std::string& name() const { return name_; }
  const std::filesystem::path& folder() const { return folder_; }
  ConfigFiles files() const { return ConfigFiles{folder_}; }
  const AppFolders& app() const { return folders_; }

 private:
  AppFolders folders_;
  std::string name_;
  std::filesystem::path folder_;
};

}  // namespace brenvale
