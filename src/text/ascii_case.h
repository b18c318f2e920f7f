// Texts compared ignoring the case of a-z only: the names and key words of the configuration
// files are ASCII, and a comparison that folded other letters would depend on the locale.
#pragma once

#include <algorithm>
#include <string_view>

namespace brenvale {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace brenvale
