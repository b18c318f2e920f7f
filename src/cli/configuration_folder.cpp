/*
 * Turns the verdict of inspect_configuration_folder into the one refusal message every command
 * prints, or into nothing for a real configuration folder.
 */
#include "cli/configuration_folder.h"

#include "project/project_store.h"

namespace brenvale::cli {

std::string missing_configuration_folder(const std::string& project_dir) {
  return "The configuration folder " + project_dir + " does not exist.";
}

std::optional<std::string> configuration_folder_refusal(const std::string& project_dir) {
  const ConfigFiles files{project_dir};
  switch (inspect_configuration_folder(files)) {
    case ConfigurationFolder::kMissing:
      return missing_configuration_folder(project_dir);
    case ConfigurationFolder::kNotAFolder:
      return project_dir + " is not a folder: give the folder of a configuration.";
    case ConfigurationFolder::kNoTableFile: {
      std::string names;
      // Joins the file name of each kTables entry with ", ", so the message names every table file
      // the folder could hold.
      for (const TableDescriptor& table : kTables) names += (names.empty() ? "" : ", ") + std::string(table.file);
      return project_dir + " is not a configuration: it holds none of the table files " + names + ".";
    }
    case ConfigurationFolder::kConfiguration:
      break;
  }
  return std::nullopt;
}

}  // namespace brenvale::cli
