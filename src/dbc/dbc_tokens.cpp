#include "dbc/dbc_tokens.h"

#include <array>

namespace brenvale::dbc {

namespace {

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

unsigned char class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace

Token Tokenizer::next() {
  bool starts_line = pos_ == 0;
  const std::size_t size = text_.size();
  const char* const text = text_.data();
  while (pos_ < size && class_of(text[pos_]) == kBlank) {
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
  const unsigned char kind = class_of(text[pos_]);
  if (kind == kMarkChar) {
    token.kind = TokenKind::kMark;
    token.text = text_.substr(pos_++, 1);
  } else if (kind == kQuote) {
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
    while (pos_ < size && class_of(text[pos_]) == kPlain) ++pos_;
    token.kind = TokenKind::kWord;
    token.text = text_.substr(begin, pos_ - begin);
  }
  return token;
}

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
