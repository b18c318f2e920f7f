// The refusal of a PROJECT_DIR that is not a configuration folder, in the same words for every
// command that reads a configuration (compile, check, eds), so that a script or a reader meets
// one message for one mistake.
#pragma once

#include <optional>
#include <string>

namespace brenvale::cli {

// The message for a folder that does not exist, is not a folder or holds none of the ten table
// files, naming the folder as given; nothing for a configuration folder.
std::optional<std::string> configuration_folder_refusal(const std::string& project_dir);

// The words for a configuration folder that does not exist, also used where the firmware
// command meets one.
std::string missing_configuration_folder(const std::string& project_dir);

}  // namespace brenvale::cli
