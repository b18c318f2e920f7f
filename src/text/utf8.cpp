/*
 * Encodes code points as UTF-8, checks and repairs UTF-8 text, and converts Windows-1252 to it.
 * utf8_sequence is the one validator: is_utf8 and with_replacement_characters both walk the text
 * with it, while decode_language_file builds its output with append_utf8 and cp1252_to_utf8.
 */
#include "text/utf8.h"

#include <cstring>

namespace brenvale {

// The branch is chosen by size alone; example: U+00B6 gives 0xC0 | 0x02 = 0xC2, then 0x80 | 0x36 =
// 0xB6.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    // A continuation byte, or any byte from 0xF8 up, starts no sequence.
    return 0;
  }
  // A sequence cut short by the end of the text is invalid, and this length check comes before any
  // continuation byte is read.
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  // The smallest code point each length may encode; anything below it is an overlong form, such as
  // C0 80 for U+0000.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_utf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Eight ASCII bytes at a time: files are mostly ASCII, and a DBC file is checked whole
    // before it is read (the benchmark's 8.9 MB in about 0.6 ms).
    std::uint64_t eight = 0;
    // Fewer than eight bytes before the end go through the sequence check one at a time.
    if (at + 8 <= text.size()) {
      std::memcpy(&eight, text.data() + at, 8);
      // When any of the eight bytes has its high bit set, one sequence is checked and then the
      // eight-byte test is tried again.
      if ((eight & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    std::uint32_t code = 0;
    const std::size_t length = utf8_sequence(text, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string with_replacement_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = utf8_sequence(text, at, code);
    // An invalid byte is replaced alone and the scan resumes at the next byte, so E2 82 followed
    // by "A" gives two U+FFFD and then "A".
    if (length == 0) {
      append_utf8(out, 0xFFFD);
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; unassigned bytes keep their C1 value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      append_utf8(out, kCp1252High[b - 0x80]);
    } else {
      // Bytes 0xA0 to 0xFF are the same code points in Windows-1252 and Unicode.
      append_utf8(out, b);
    }
  }
  return out;
}

}  // namespace brenvale
