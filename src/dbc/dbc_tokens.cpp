#include "dbc/dbc_tokens.h"

namespace brenvale::dbc {

namespace {

bool is_mark(char c) {
  switch (c) {
    case ':':
    case ';':
    case ',':
    case '|':
    case '@':
    case '(':
    case ')':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

Token Tokenizer::next() {
  bool starts_line = pos_ == 0;
  while (pos_ < text_.size() && is_blank(text_[pos_])) {
    if (text_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
      starts_line = true;
    }
    ++pos_;
  }
  Token token;
  token.line = line_;
  token.column = static_cast<std::uint32_t>(pos_ - line_start_ + 1);
  token.starts_line = starts_line;
  if (pos_ >= text_.size()) return token;

  const std::size_t begin = pos_;
  const char c = text_[pos_];
  if (is_mark(c)) {
    token.kind = TokenKind::kMark;
    token.text = text_.substr(pos_++, 1);
  } else if (c == '"') {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
        token.escaped = true;
        ++pos_;
      }
      if (text_[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) {
      unterminated_ = true;
      return token;  // kEnd, at the opening quote
    }
    token.kind = TokenKind::kString;
    token.text = text_.substr(begin + 1, pos_ - begin - 1);
    ++pos_;
  } else {
    while (pos_ < text_.size() && !is_blank(text_[pos_]) && !is_mark(text_[pos_]) && text_[pos_] != '"') ++pos_;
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
