/*
 * Fetches the server's plain-text version answer over HTTP, reads it and the running version as
 * four-digit integers, and compares them. The parameterless forms supply the maker's server and,
 * for the manual check, whether the HTTP library opens. A failed request yields an empty optional,
 * which counts the same as an older version.
 */
#include "options/version_check.h"

#include <algorithm>
#include <cctype>

#include "state/product.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// Blanks and control characters at both ends go, as in the server's plain-text answer.
std::string_view trim(std::string_view text) {
  // The cast to unsigned keeps bytes above 127, such as UTF-8 parts, from being trimmed; every
  // byte up to 32 goes.
  const auto is_space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change, which is enough to match the "VER. 0.000" answer whatever its
    // case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

constexpr int kInvalidVersion = -1;

}  // namespace

int conv_version(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) text = text.substr(blank + 1);
  text = trim(text);
  // "Ver 1.23" trims to "1.23", four characters, so it gives -1 rather than reading past the end.
  if (text.size() < 5) return kInvalidVersion;
  // Index 1 is skipped unchecked, so "2x001" also reads as 2001.
  const std::string digits{text[0], text[2], text[3], text[4]};
  // Decimal only: the shared integer conversion also reads "$" hexadecimal forms.
  const bool decimal = std::all_of(digits.begin() + 1, digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                       (std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '+' || digits[0] == '-');
  if (!decimal) return kInvalidVersion;
  return parse_int(digits).value_or(kInvalidVersion);
}

bool answer_is_newer(std::string_view answer, std::string_view running_version) {
  const std::string_view trimmed = trim(answer);
  const std::string upper = upper_ascii(trimmed);
  if (upper.empty() || upper == "VER. 0.000") return false;
  const int running = conv_version(running_version);
  const int offered = conv_version(trimmed);
  // When the running version cannot be read, no answer counts as newer.
  return running != kInvalidVersion && offered != kInvalidVersion && offered > running;
}

std::string version_request_url(const std::string& server) {
  return server + "/home/download/GetversionSW.asp?nomesw=" + kProductCode;
}

bool check_version(const std::string& server, const HttpRequestLimits& limits) {
  const std::optional<std::string> answer = http_get(version_request_url(server), limits);
  return answer && answer_is_newer(*answer, kVersion);
}

bool check_version() { return check_version(maker_server()); }

VersionAnswer ask_version(bool http_library, const std::string& server, const HttpRequestLimits& limits) {
  // Without the library no request goes out, so the window can say why no check happened.
  if (!http_library) return VersionAnswer::kNoHttpLibrary;
  return check_version(server, limits) ? VersionAnswer::kNewer : VersionAnswer::kNotNewer;
}

VersionAnswer ask_version() { return ask_version(http_library_opens(), maker_server()); }

}  // namespace brenvale
