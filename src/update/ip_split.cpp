/*
 * Splits a dotted IPv4 text into four trimmed parts and marks it valid only when each part lies in
 * 0..255. When there are fewer than three dots, it returns early with valid still false and only
 * the parts found so far.
 */
#include "update/ip_split.h"

#include "text/int_text.h"

namespace brenvale {

namespace {

// Strips every leading and trailing byte at or below 0x20, so control characters as well as
// spaces.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

}  // namespace

IpParts split_ip_address(std::string_view text) {
  IpParts result;
  std::string_view rest = trim(text);
  // Parts 1 to 3 end at a dot; part 4 is everything after the third dot.
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return result;
    // Blanks around a part are dropped, so " 10 . 0 .1. 2" gives the parts "10", "0", "1" and "2".
    result.parts[static_cast<std::size_t>(i)] = std::string(trim(rest.substr(0, dot)));
    rest = trim(rest.substr(dot + 1));
  }
  // Part 4 keeps any further dots, so "1.2.3.4.5" gives "4.5" as its fourth part.
  result.parts[3] = std::string(rest);

  result.valid = true;
  for (const std::string& part : result.parts) {
    // The fallback 1000 is outside 0..255, so a part that comes back with that value marks the
    // whole address invalid.
    const std::int32_t value = parse_int_or(part, 1000);
    if (value < 0 || value > 255) result.valid = false;
  }
  return result;
}

}  // namespace brenvale
