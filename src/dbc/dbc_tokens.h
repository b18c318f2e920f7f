// The words, strings and marks a DBC file is written in, each with the line and column where it
// starts, so that every message about the file can point at the place.
#pragma once

#include <array>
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
  // unterminated_string() set. (Defined below.)
  Token next();
  bool unterminated_string() const { return unterminated_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  std::uint32_t line_ = 1;
  bool unterminated_ = false;
};

namespace detail {

// What a character is to the tokenizer, looked up in one table: a word runs up to any character
// that is not kPlain. (The table took a tenth off the time of reading the benchmark's large
// database, 70 ms of CPU down to 63, against a chain of comparisons per character.)
enum CharClass : unsigned char { kPlain = 0, kBlank = 1, kMarkChar = 2, kQuote = 4 };

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v'}) classes[c] = kBlank;
  for (unsigned char c : {':', ';', ',', '|', '@', '(', ')', '[', ']'}) classes[c] = kMarkChar;
  classes['"'] = kQuote;
  return classes;
}();

inline unsigned char class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace detail

// Defined here so that it is inlined into the reader, which asks for a token more than a million
// times for a large file (41.5 ms of CPU in place of 43.7 for the benchmark's large database).
inline Token Tokenizer::next() {
  bool starts_line = pos_ == 0;
  const std::size_t size = text_.size();
  const char* const text = text_.data();
  while (pos_ < size && detail::class_of(text[pos_]) == detail::kBlank) {
    if (text[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
      starts_line = true;
    }
    ++pos_;
  }
  Token token;
  token.line = line_;
  token.column = static_cast<std::uint32_t>(pos_ - line_start_ + 1);
  token.offset = static_cast<std::uint32_t>(pos_);
  token.starts_line = starts_line;
  if (pos_ >= size) return token;

  const std::size_t begin = pos_;
  const unsigned char kind = detail::class_of(text[pos_]);
  if (kind == detail::kMarkChar) {
    token.kind = TokenKind::kMark;
    token.text = text_.substr(pos_++, 1);
  } else if (kind == detail::kQuote) {
    ++pos_;
    while (pos_ < size && text[pos_] != '"') {
      if (text[pos_] == '\\' && pos_ + 1 < size) {
        token.escaped = true;
        ++pos_;
      }
      if (text[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
    if (pos_ >= size) {
      unterminated_ = true;
      return token;  // kEnd, at the opening quote
    }
    token.kind = TokenKind::kString;
    token.text = text_.substr(begin + 1, pos_ - begin - 1);
    ++pos_;
  } else {
    while (pos_ < size && detail::class_of(text[pos_]) == detail::kPlain) ++pos_;
    token.kind = TokenKind::kWord;
    token.text = text_.substr(begin, pos_ - begin);
  }
  return token;
}

// The text of a string token with \" and \\ decoded; any other backslash stays as it is.
std::string string_text(const Token& token);

}  // namespace brenvale::dbc
