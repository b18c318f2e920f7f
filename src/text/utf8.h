// UTF-8, the encoding of every text the configurator keeps, and the Windows code page that older
// files come in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brenvale {

// Appends the UTF-8 sequence of a code point.
void append_utf8(std::string& out, char32_t code);

// The UTF-8 sequence at `at`: its length, with its code point in `code`; 0 when the bytes there
// are no valid sequence (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, or beyond U+10FFFF).
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code);

// Whether the whole text is valid UTF-8.
bool is_utf8(std::string_view text);

// The text with each byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string with_replacement_characters(std::string_view text);

// Windows-1252 (what Windows programs write when they name no encoding) as UTF-8. The five
// bytes that code page leaves unassigned keep their C1 control value.
std::string cp1252_to_utf8(std::string_view bytes);

}  // namespace brenvale
