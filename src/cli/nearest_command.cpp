/*
 * Suggests a command for a mistyped one. It measures case-insensitive edit distance in which
 * swapping two neighbouring letters is one edit, and falls back on an unambiguous prefix match.
 */
#include "cli/nearest_command.h"

#include <algorithm>
#include <cctype>

namespace brenvale::cli {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t edit_distance(const std::string& a, const std::string& b) {
  // Rows i-2, i-1 and i of the table of distances between the prefixes of a and b.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  // Row 0: turning the empty prefix of `a` into each prefix of `b` takes as many inserts as that
  // prefix has letters.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = previous[j - 1] + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      // A swap of neighbours costs one from row i-2. For "ab" against "ba" at i = 2, j = 2,
      // replacing gives 2 but before[0] + 1 gives 1.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Rotates the rows: `before` takes row i-1, `previous` row i, and `current` reuses the old row
    // i-2 buffer, which the next row overwrites.
    before.swap(previous);
    previous.swap(current);
  }
  // For an empty `a` no row is computed and the result is the length of `b`.
  return previous[b.size()];
}

std::optional<std::string> nearest_command(const std::string& typed, const std::vector<std::string>& commands) {
  std::optional<std::string> nearest;
  std::size_t best = 0;
  for (const std::string& command : commands) {
    const std::size_t d = edit_distance(typed, command);
    // The strict < keeps the first of equal distances. The half-length rule lets "run" (3 letters)
    // match only at distance 1.
    if (d <= 2 && d <= command.size() / 2 && (!nearest || d < best)) {
      nearest = command;
      best = d;
    }
  }
  if (nearest) return nearest;
  std::optional<std::string> starting;
  for (const std::string& command : commands) {
    // A prefix must have at least two letters and be shorter than the command, which also keeps
    // std::equal within the command.
    const bool starts =
        typed.size() >= 2 && typed.size() < command.size() &&
        std::equal(typed.begin(), typed.end(), command.begin(), [](char x, char y) { return lower(x) == lower(y); });
    if (!starts) continue;
    // A second command with the same prefix makes the match ambiguous.
    if (starting) return std::nullopt;  // more than one: no guess
    starting = command;
  }
  return starting;
}

}  // namespace brenvale::cli
