/*
 * Decides what a paste into the grid does, working on UTF-8 text. pasted_fields first folds each
 * line end to LF, then walks lines and tabs from the current cell, and the check and choice
 * readers trim Unicode white space before comparing. The private helpers read one code point at
 * either end of a text without validating it fully: a malformed byte is taken alone, and decode
 * makes it U+FFFD, which is no white space, so trimming stops there.
 */
#include "text/pasted_cells.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <cstdint>

namespace brenvale {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length in bytes of the UTF-8 sequence that `lead` starts; 1 for a byte that starts none.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char32_t decode(std::string_view bytes) {
  const auto b = [&bytes](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
  switch (bytes.size()) {
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
      return b(0) < 0x80 ? b(0) : char32_t{0xFFFD};  // a byte that starts no sequence
  }
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point that ends `text`, with its length in bytes.
std::string_view last_sequence(std::string_view text) {
  // Steps back over at most three continuation bytes; when the lead byte found does not start a
  // sequence of exactly the length that remains, the last byte stands alone.
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && is_continuation(text[start])) --start;
  const std::string_view tail = text.substr(start);
  return sequence_length(static_cast<unsigned char>(tail[0])) == tail.size() ? tail : text.substr(text.size() - 1);
}

std::string_view first_sequence(std::string_view text) {
  const std::size_t length = sequence_length(static_cast<unsigned char>(text[0]));
  // A lead byte whose sequence is cut off by the end of the text, or broken by a byte that is no
  // continuation, is taken as one byte.
  if (length > text.size()) return text.substr(0, 1);
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(text[i])) return text.substr(0, 1);
  }
  return text.substr(0, length);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::string_view first = first_sequence(text);
    if (!is_white_space(decode(first))) break;
    text.remove_prefix(first.size());
  }
  while (!text.empty()) {
    const std::string_view last = last_sequence(text);
    if (!is_white_space(decode(last))) break;
    text.remove_suffix(last.size());
  }
  return text;
}

std::vector<PastedField> pasted_fields(std::string_view text, int first_row, int first_position, int rows,
                                       int positions) {
  std::string body;
  body.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF becomes LF and a lone CR becomes LF, including a CR that ends the text.
    if (text[i] != '\r')
      body.push_back(text[i]);
    else if (i + 1 == text.size() || text[i + 1] != '\n')
      body.push_back('\n');
  }
  // Only one final line end is dropped, so "a\n\n" still yields a second, empty line.
  if (!body.empty() && body.back() == '\n') body.pop_back();
  std::vector<PastedField> fields;
  if (body.empty()) return fields;

  std::string_view rest = body;
  for (int row = first_row; row < rows; ++row) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    for (int position = first_position; position < positions; ++position) {
      const std::size_t tab = line.find('\t');
      // A line with no tab is one field, an empty line gives one empty field, and fields beyond
      // the last shown column are dropped.
      fields.push_back({row, position, std::string(line.substr(0, tab))});
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return fields;
}

std::optional<std::string> pasted_check(std::string_view field) {
  const std::string_view flag = trim_white_space(field);
  if (equal_ignoring_case(flag, "Y")) return "Y";
  if (equal_ignoring_case(flag, "N")) return "N";
  return std::nullopt;
}

std::optional<std::string> pasted_choice(std::span<const std::string> choices, std::string_view field) {
  const std::string_view name = trim_white_space(field);
  for (const std::string& choice : choices) {
    if (equal_ignoring_case(choice, name)) return choice;
  }
  return std::nullopt;
}

}  // namespace brenvale
