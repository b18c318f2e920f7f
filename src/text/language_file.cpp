/*
 * Turns a language file's bytes into UTF-8 and one of its lines into an index and a text. The
 * byte-order mark chooses UTF-8, UTF-16 little endian or UTF-16 big endian, and a file with no
 * mark is read as Windows-1252. Catalogue::apply_text calls parse_language_line on each line it
 * splits off.
 */
#include "text/language_file.h"

#include "text/catalogue.h"
#include "text/int_text.h"
#include "text/utf8.h"

namespace brenvale {

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // the "¶" mark in UTF-8
constexpr std::string_view kCommentMark = "/#/";

std::string decode_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  // An odd last byte is dropped, and a surrogate with no partner becomes U+FFFD.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    append_utf8(out, u);
  }
  return out;
}

// Blanks and control characters, as the line rules trim them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string decode_language_file(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
  return cp1252_to_utf8(bytes);
}

std::optional<LanguageLine> parse_language_line(std::string_view raw) {
  const std::string_view line = trim(raw);
  if (!line.starts_with("STR")) return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;

  // The character just before "=" never belongs to the index.
  if (eq < 5) return std::nullopt;
  // The index text runs from after "STR" to two characters before "=": for "STR12 = x" the "=" is
  // at 6, so substr(3, 2) gives "12".
  const std::optional<std::int32_t> index = parse_int(trim(line.substr(3, eq - 4)));
  if (!index || *index < 0 || *index >= kCatalogueSize) return std::nullopt;

  std::string_view text = trim(line.substr(eq + 1));
  if (text.empty()) return std::nullopt;
  // Everything from "/#/" on is a comment; a line whose text is only a comment sets nothing.
  if (const std::size_t comment = text.find(kCommentMark); comment != std::string_view::npos) {
    text = trim(text.substr(0, comment));
    if (text.empty()) return std::nullopt;
  }
  // Only an opening mark is dropped and the text ends at the next one, so "¶ a ¶ rest" gives " a
  // "; without marks the text has already lost its outer blanks.
  if (text.starts_with(kPilcrow)) text.remove_prefix(kPilcrow.size());
  if (const std::size_t mark = text.find(kPilcrow); mark != std::string_view::npos) text = text.substr(0, mark);
  return LanguageLine{*index, std::string(text)};
}

}  // namespace brenvale
