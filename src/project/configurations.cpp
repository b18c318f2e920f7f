/*
 * Creates, lists and looks up configurations, each a folder under PROJECTS. create_configuration
 * checks the name, makes the folder with a bin folder inside and makes it the active one.
 * list_configurations gives the names a picker shows, and find_configuration and
 * preselect_configuration turn a name into an index in that list.
 */
#include "project/configurations.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace brenvale {

CreateResult create_configuration(ActiveConfiguration& active, const std::string& name) {
  if (name.empty()) return CreateResult::kEmptyName;
  if (!is_safe_configuration_name(name)) return CreateResult::kCreateFailed;
  const std::filesystem::path folder = active.app().projects() / name;
  std::error_code ec;
  if (std::filesystem::exists(folder, ec)) return CreateResult::kAlreadyExists;
  // create_directory also returns false when a folder of that name appeared after the check above,
  // which is reported as a failure too.
  if (!std::filesystem::create_directory(folder, ec) || ec) return CreateResult::kCreateFailed;
  std::filesystem::create_directories(folder / "bin", ec);
  active.activate(name);
  return CreateResult::kCreated;
}

std::vector<std::string> list_configurations(const AppFolders& folders) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folders.projects(), ec);
  if (ec) return names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden folders, "." and ".."
    std::error_code kind_ec;
    // is_directory follows links, so a link to a folder is listed; an entry whose kind cannot be
    // read is left out.
    if (it->is_directory(kind_ec)) names.push_back(name);
  }
  return names;
}

int find_configuration(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equal_ignoring_case(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

int preselect_configuration(const std::vector<std::string>& names, const std::string& active_name) {
  const int found = find_configuration(names, active_name);
  if (found >= 0) return found;
  // An active name not in the list falls back to the first entry: for {"A", "B"} and "C" the
  // result is 0, and an empty list gives -1.
  return names.empty() ? -1 : 0;
}

}  // namespace brenvale
