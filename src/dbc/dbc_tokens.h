// The words, strings and marks a DBC file is written in, each with the line and column where it
// starts, so that every message about the file can point at the place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvale::dbc {

enum class TokenKind {
  kWord,    // a name, a keyword or a number: a run of characters up to a blank or a mark
  kString,  // "..." with \" and \\ inside; `text` is what stands between the quotes
  kMark,    // one of : ; , | @ ( ) [ ]
  kEnd,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  std::uint32_t line = 1;
  std::uint32_t column = 1;  // in bytes from the line's start
  std::uint32_t offset = 0;  // in bytes from the text's start
  bool starts_line = false;  // nothing but blanks before it on its line
  bool escaped = false;      // a string holding a backslash, to be decoded by string_text
};

// The tokens of a text, one at a time.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  // The next token; a string without its closing quote comes back as kEnd with
  // unterminated_string() set.
  Token next();
  bool unterminated_string() const { return unterminated_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  std::uint32_t line_ = 1;
  bool unterminated_ = false;
};

// The text of a string token with \" and \\ decoded; any other backslash stays as it is.
std::string string_text(const Token& token);

}  // namespace brenvale::dbc
