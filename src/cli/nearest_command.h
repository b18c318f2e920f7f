// The command a mistyped one was most likely meant to be, for the "unknown command" message.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brenvale::cli {

// Edits (insert, delete, replace, swap two neighbours) that turn `a` into `b`, letter case
// ignored.
std::size_t edit_distance(const std::string& a, const std::string& b);

// The command nearest to `typed`: the one fewest edits away, if at most two and at most half
// its length (so that a short command is not offered for anything), else the only command that
// starts with `typed`; nothing when no command is near. Ties go to the first in `commands`.
std::optional<std::string> nearest_command(const std::string& typed, const std::vector<std::string>& commands);

}  // namespace brenvale::cli
