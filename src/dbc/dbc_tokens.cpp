/*
 * Decodes a string token's text: a token with no backslash is copied whole; otherwise each
 * backslash before a quote or a backslash is dropped and the next character kept.
 */
#include "dbc/dbc_tokens.h"

namespace brenvale::dbc {

std::string string_text(const Token& token) {
  if (!token.escaped) return std::string(token.text);
  std::string text;
  text.reserve(token.text.size());
  for (std::size_t i = 0; i < token.text.size(); ++i) {
    const char c = token.text[i];
    if (c == '\\' && i + 1 < token.text.size() && (token.text[i + 1] == '"' || token.text[i + 1] == '\\')) {
      text += token.text[++i];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace brenvale::dbc
