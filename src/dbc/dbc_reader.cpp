#include "dbc/dbc_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "dbc/dbc_tokens.h"
#include "project/input_file.h"
#include "text/quoted_value.h"
#include "text/utf8.h"

namespace brenvale::dbc {

namespace {

// The statements read. A statement of the format that is not read is skipped up to its ';' or
// up to the next line that starts with one of these or with one of kSkippedKeywords.
constexpr std::string_view kReadKeywords[] = {"VERSION", "NS_", "BS_",     "BU_",         "VAL_TABLE_", "BO_",
                                              "SG_",     "CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_",        "VAL_"};
constexpr std::string_view kSkippedKeywords[] = {
    "BO_TX_BU_",   "SIG_GROUP_",  "SIG_VALTYPE_",    "SIGTYPE_VALTYPE_", "EV_",           "ENVVAR_DATA_",
    "SGTYPE_",     "SGTYPE_VAL_", "BA_DEF_SGTYPE_",  "BA_SGTYPE_",       "SIG_TYPE_REF_", "SG_MUL_VAL_",
    "BA_DEF_REL_", "BA_REL_",     "BA_DEF_DEF_REL_", "BU_SG_REL_",       "BU_EV_REL_",    "BU_BO_REL_",
    "CAT_DEF_",    "CAT_",        "FILTER",          "NS_DESC_"};

// Whether a word is the short keyword or mark `expected`, compared byte by byte: string_view's ==
// calls memcmp for these few bytes, and most statements are told apart and aimed at their object
// by such words (39.6 ms of CPU in place of 41.5 for the benchmark's large database).
template <std::size_t N>
bool is_word(std::string_view word, const char (&expected)[N]) {
  if (word.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (word[i] != expected[i]) return false;
  }
  return true;
}

bool is_keyword(std::string_view word) {
  for (std::string_view k : kReadKeywords) {
    if (k == word) return true;
  }
  for (std::string_view k : kSkippedKeywords) {
    if (k == word) return true;
  }
  return false;
}

// Whether a decimal number (no sign) is 1 or more in magnitude, for a number beyond the range of
// a double: the place of its first significant digit and its exponent tell.
bool beyond_one(std::string_view digits) {
  const std::size_t e = digits.find_first_of("eE");
  const std::string_view mantissa = digits.substr(0, e);
  std::string_view exponent = e == std::string_view::npos ? std::string_view{} : digits.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  // Digits before the point, counted from the first significant one; negative after the point.
  const long long place =
      first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
  long long power = 0;
  const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
  if (error == std::errc::result_out_of_range) return exponent[0] != '-';
  return place + power > 0;
}

// A reading error; caught once, in parse_dbc, and returned as its Error.
struct Failure {
  Error error;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view without_bom(std::string_view text) { return text.starts_with(kUtf8Bom) ? text.substr(3) : text; }

struct SignalKey {
  std::size_t message;
  std::string_view name;
  bool operator==(const SignalKey&) const = default;
};

struct SignalKeyHash {
  std::size_t operator()(const SignalKey& key) const {
    return std::hash<std::string_view>{}(key.name) ^ (key.message * 0x9E3779B97F4A7C15ull);
  }
};

class Parser {
 public:
  Parser(std::shared_ptr<TextStore> store, std::string_view file)
      : store_(std::move(store)), text_(without_bom(store_->file_text)), tokens_(text_), file_(file) {
    advance();
  }

  Database run() {
    while (current_.kind != TokenKind::kEnd) statement();
    check_end();
    close_message();
    if (warnings_beyond_ > 0) {
      db_.warnings.push_back(file_ + ": " + std::to_string(warnings_beyond_) + " more warnings");
    }
    db_.text_store = std::move(store_);
    return std::move(db_);
  }

 private:
  // --- tokens ---------------------------------------------------------------------------------

  void advance() { current_ = tokens_.next(); }

  void check_end() {
    if (current_.kind == TokenKind::kEnd && tokens_.unterminated_string()) {
      fail(current_, "a string opened here has no closing quote");
    }
  }

  [[noreturn]] void fail(const Token& at, const std::string& what) {
    throw Failure{
        Error{file_ + ":" + std::to_string(at.line) + ":" + std::to_string(character_column(at)) + ": " + what}};
  }

  // The column of a token in characters, as an editor shows it: the bytes before it on its line
  // that start a UTF-8 sequence, counted. (A file read as Windows-1252 has one byte a
  // character, so this is the column in its own bytes.)
  std::uint32_t character_column(const Token& at) const {
    const std::string_view line = text_.substr(at.offset - (at.column - 1), at.column - 1);
    std::uint32_t column = 1;
    for (const char c : line) column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return column;
  }

  // How the current token is named in a message.
  std::string found() {
    check_end();
    switch (current_.kind) {
      case TokenKind::kEnd:
        return "the end of the file";
      case TokenKind::kString:
        return "the string " + quoted_value(current_.text);
      default:
        return quoted_value(current_.text);
    }
  }

  [[noreturn]] void expected(const std::string& what) { fail(current_, "expected " + what + ", found " + found()); }

  void warn(std::uint32_t line, const std::string& what) {
    if (db_.warnings.size() < kMaxWarnings) {
      db_.warnings.push_back(file_ + ":" + std::to_string(line) + ": " + what);
    } else {
      ++warnings_beyond_;
    }
  }

  bool at_mark(char c) const { return current_.kind == TokenKind::kMark && current_.text[0] == c; }

  void expect_mark(char c) {
    if (!at_mark(c)) expected(std::string("'") + c + "'");
    advance();
  }

  std::string_view expect_word(const char* what) {
    if (current_.kind != TokenKind::kWord) expected(what);
    const std::string_view word = current_.text;
    advance();
    return word;
  }

  // The text of a string token: a view of the file's text, or of its decoded copy where it
  // holds escapes.
  std::string_view text_of(const Token& token) {
    if (!token.escaped) return token.text;
    return store_->decoded.emplace_back(string_text(token));
  }

  std::string_view expect_string(const char* what) {
    if (current_.kind != TokenKind::kString) expected(what);
    const std::string_view text = text_of(current_);
    advance();
    return text;
  }

  // A decimal number such as -40, 0.125 or 1E-005, read the same in every locale. Where
  // `beyond_is_infinite`, a number too large for a double stands for infinity: the range of a
  // signal of hundreds of bits is written out in full, e.g. [0|4.4462416477094E+481].
  double expect_number(const char* what, bool beyond_is_infinite = false) {
    if (current_.kind != TokenKind::kWord) expected(what);
    std::string_view text = current_.text;
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.')) expected(what);
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size()) expected(what);
    if (error == std::errc::result_out_of_range) {
      // Either too large, or so small that it is zero for every purpose here.
      if (!beyond_one(digits)) {
        value = 0;
      } else if (beyond_is_infinite) {
        value = negative ? -HUGE_VAL : HUGE_VAL;
      } else {
        fail(current_, std::string(what) + " " + quoted_value(current_.text) + " is too large");
      }
    } else if (error != std::errc()) {
      expected(what);
    }
    advance();
    return value;
  }

  std::uint32_t expect_u32(const char* what) {
    if (current_.kind != TokenKind::kWord) expected(what);
    const std::string_view text = current_.text;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) expected(what);
    advance();
    return value;
  }

  bool at_u32() const {
    if (current_.kind != TokenKind::kWord) return false;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(current_.text.data(), current_.text.data() + current_.text.size(), value);
    return error == std::errc() && end == current_.text.data() + current_.text.size();
  }

  void expect_end_of_statement() { expect_mark(';'); }

  // Past the statement the current token stands in, keeping nothing of it.
  void skip_statement(const std::string& why) {
    warn(current_.line, why);
    advance();
    while (current_.kind != TokenKind::kEnd) {
      if (at_mark(';')) {
        advance();
        return;
      }
      if (current_.kind == TokenKind::kWord && current_.starts_line && is_keyword(current_.text)) return;
      advance();
    }
    check_end();
  }

  // --- statements -----------------------------------------------------------------------------

  void statement() {
    if (current_.kind != TokenKind::kWord) expected("a keyword such as BO_ or SG_");
    const std::string_view keyword = current_.text;
    if (!is_word(keyword, "SG_")) close_message();
    // The statements of every message first, as a file is mostly made of them (8% less parsing
    // time for the benchmark's large database than the order of the format's description).
    if (is_word(keyword, "SG_")) return signal();
    if (is_word(keyword, "BA_")) return attribute();
    if (is_word(keyword, "BO_")) return message();
    if (is_word(keyword, "CM_")) return comment();
    if (is_word(keyword, "VAL_")) return value_descriptions();
    if (is_word(keyword, "VERSION")) return version();
    if (is_word(keyword, "NS_")) return new_symbols();
    if (is_word(keyword, "BS_")) return bit_timing();
    if (is_word(keyword, "BU_")) return nodes();
    if (is_word(keyword, "VAL_TABLE_")) return value_table();
    if (is_word(keyword, "BA_DEF_")) return attribute_definition();
    if (is_word(keyword, "BA_DEF_DEF_")) return attribute_default();
    for (std::string_view k : kSkippedKeywords) {
      if (k == keyword) return skip_statement(std::string(keyword) + " is not read; skipped");
    }
    skip_statement("unknown keyword " + quoted_value(keyword) + "; skipped");
  }

  void version() {
    advance();
    db_.version = expect_string("the version string");
  }

  // NS_ : and the list of keywords the file uses, indented on the lines below.
  void new_symbols() {
    advance();
    expect_mark(':');
    while (current_.kind == TokenKind::kWord && !(current_.starts_line && current_.column == 1)) advance();
  }

  // BS_: with an optional baud rate and timing registers that CAN FD and J1939 files leave empty.
  void bit_timing() {
    advance();
    expect_mark(':');
    while (current_.kind != TokenKind::kEnd && !current_.starts_line) advance();
    check_end();
  }

  void nodes() {
    advance();
    expect_mark(':');
    while (current_.kind == TokenKind::kWord && !current_.starts_line) {
      const std::string_view name = current_.text;
      if (name != kNoNode) {
        if (node_index_.count(name)) fail(current_, "node " + quoted_value(name) + " is listed twice");
        node_index_.emplace(name, db_.nodes.size());
        db_.nodes.push_back(Node{name, {}, {}});
      }
      advance();
    }
  }

  std::vector<ValueDescription> descriptions() {
    std::vector<ValueDescription> list;
    while (!at_mark(';')) {
      const double value = expect_number("a value or ';'");
      list.push_back(ValueDescription{value, expect_string("the text of the value")});
    }
    advance();
    return list;
  }

  void value_table() {
    advance();
    const std::string_view name = expect_word("the name of the value table");
    db_.value_tables.push_back(ValueTable{name, descriptions()});
  }

  // BO_ 2364539904 EEC1: 8 Engine
  void message() {
    const std::uint32_t line = current_.line;
    advance();
    const Token id_token = current_;
    const std::uint32_t id = expect_u32("the message identifier (a number of at most 4294967295)");
    const std::string_view name = expect_word("the message name");
    expect_mark(':');
    const std::uint32_t size = expect_u32("the message length in bytes");
    const std::string_view sender = expect_word("the sending node");
    const auto [it, added] = message_index_.emplace(id, db_.messages.size());
    if (!added) {
      fail(id_token, "message identifier " + std::to_string(id) + " is used again (first on line " +
                         std::to_string(db_.messages[it->second].line) + ")");
    }
    Message m;
    m.id = id;
    m.name = name;
    m.size = size;
    if (sender != kNoNode) m.sender = sender;
    m.line = line;
    db_.messages.push_back(std::move(m));
    message_open_ = true;
  }

  //  SG_ EngSpeed m3 : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX,Gauge
  void signal() {
    if (!message_open_) fail(current_, "a signal (SG_) stands only in the lines after its message (BO_)");
    advance();
    const std::size_t message_index = db_.messages.size() - 1;
    Signal s;
    const Token name_token = current_;
    const std::string_view name = expect_word("the signal name");
    s.name = name;
    if (current_.kind == TokenKind::kWord) multiplexing(s);
    expect_mark(':');
    s.start_bit = expect_u32("the start bit");
    expect_mark('|');
    s.length = expect_u32("the length in bits");
    expect_mark('@');
    byte_order_and_sign(s);
    expect_mark('(');
    s.factor = expect_number("the factor");
    expect_mark(',');
    s.offset = expect_number("the offset");
    expect_mark(')');
    expect_mark('[');
    s.minimum = expect_number("the minimum", true);
    expect_mark('|');
    s.maximum = expect_number("the maximum", true);
    expect_mark(']');
    s.unit = expect_string("the unit (a string)");
    while (current_.kind == TokenKind::kWord && !current_.starts_line) {
      if (current_.text != kNoNode) s.receivers.push_back(current_.text);
      advance();
      if (!at_mark(',') || current_.starts_line) break;
      advance();
    }
    Message& m = db_.messages[message_index];
    const bool added = index_signal(message_index, name);
    // Real databases hold such pairs (a name cut to 32 characters loses what told them apart);
    // both are kept, and comments, attributes and values go to the first.
    if (!added) {
      warn(name_token.line, "message " + quoted_value(m.name) + " has a second signal named " + quoted_value(name) +
                                "; comments, attributes and values that name it go to the first");
    }
    open_signals_.push_back(std::move(s));
  }

  // The signals of the open message gather in one vector that keeps its room from message to
  // message, and move into the message in one allocation of the right size when it closes (in
  // place of a vector per message grown step by step: 43.5 ms of CPU down to 42.1 for the
  // benchmark's large database, and 25.3 MB of memory down to 23.7).
  void close_message() {
    if (!message_open_) return;
    std::vector<Signal>& signals = db_.messages.back().signals;
    signals.reserve(open_signals_.size());
    std::move(open_signals_.begin(), open_signals_.end(), std::back_inserter(signals));
    open_signals_.clear();
    message_open_ = false;
  }

  // The signals of a message read so far.
  std::vector<Signal>& signals_of(std::size_t message) {
    return message_open_ && message + 1 == db_.messages.size() ? open_signals_ : db_.messages[message].signals;
  }

  // M, m<value> or m<value>M.
  void multiplexing(Signal& s) {
    const std::string_view word = current_.text;
    if (is_word(word, "M")) {
      s.multiplexing = Multiplexing::kMultiplexor;
    } else {
      std::string_view digits = word.size() > 1 && word[0] == 'm' ? word.substr(1) : std::string_view{};
      const bool also_multiplexor = !digits.empty() && digits.back() == 'M';
      if (also_multiplexor) digits.remove_suffix(1);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), s.multiplex_value);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        expected("':' or a multiplexing mark (M, m<value> or m<value>M)");
      }
      s.multiplexing = also_multiplexor ? Multiplexing::kMultiplexedMultiplexor : Multiplexing::kMultiplexed;
    }
    advance();
  }

  // 1+ / 0- (little-endian unsigned, big-endian signed, ...), the sign maybe apart.
  void byte_order_and_sign(Signal& s) {
    const char* what = "the byte order and sign (1+, 1-, 0+ or 0-)";
    if (current_.kind != TokenKind::kWord) expected(what);
    std::string_view word = current_.text;
    const char order = word[0];
    if (order != '0' && order != '1') expected(what);
    if (word.size() == 1) {
      advance();
      if (current_.kind != TokenKind::kWord) expected(what);
      word = current_.text;
    } else {
      word.remove_prefix(1);
    }
    if (!is_word(word, "+") && !is_word(word, "-")) expected(what);
    s.byte_order = order == '1' ? ByteOrder::kLittleEndian : ByteOrder::kBigEndian;
    s.is_signed = is_word(word, "-");
    advance();
  }

  static constexpr std::size_t kNoMessage = SIZE_MAX;

  // The index of the message of an identifier, or kNoMessage.
  // The statements after the messages name them in runs (the attributes of one message's
  // signals, one after another), so the last one found is tried first: 44 ms of CPU down to 42
  // for the benchmark's large database.
  std::size_t message_at(std::uint32_t id) {
    if (last_found_ < db_.messages.size() && db_.messages[last_found_].id == id) return last_found_;
    const auto it = message_index_.find(id);
    if (it == message_index_.end()) return kNoMessage;
    last_found_ = it->second;
    return it->second;
  }

  // Signals by name. Most messages have a few signals; a scan of those took a quarter off the
  // time of reading the benchmark's large database (97 ms of CPU down to 75) against one hash
  // table of all signals, whose lookups miss the cache. A message of more signals gets a hash
  // table, so that many comments on a message of many signals cost no square time.
  static constexpr std::size_t kScannedSignals = 32;

  Signal* find_signal(std::size_t message, std::string_view name) {
    std::vector<Signal>& signals = signals_of(message);
    if (signals.size() <= kScannedSignals) {
      for (Signal& s : signals) {
        if (s.name == name) return &s;
      }
      return nullptr;
    }
    const auto it = signal_index_.find(SignalKey{message, name});
    return it == signal_index_.end() ? nullptr : &signals[it->second];
  }

  // Makes the signal about to be added as the message's last findable by name; false when the
  // message has one of that name already (which stays the one found).
  bool index_signal(std::size_t message, std::string_view name) {
    const std::vector<Signal>& signals = signals_of(message);
    if (signals.size() < kScannedSignals) return find_signal(message, name) == nullptr;
    if (signals.size() == kScannedSignals) {
      for (std::size_t i = 0; i < signals.size(); ++i) signal_index_.emplace(SignalKey{message, signals[i].name}, i);
    }
    return signal_index_.emplace(SignalKey{message, name}, signals.size()).second;
  }

  // The object a CM_ or BA_ names; nullptr (after a warning) when the file does not define it.
  struct Target {
    ObjectKind kind = ObjectKind::kNetwork;
    Node* node = nullptr;
    Message* message = nullptr;
    Signal* signal = nullptr;
    bool missing = false;
  };

  // After the keyword: nothing (the network), BU_ name, BO_ id or SG_ id name. False for EV_.
  bool target(Target& t, const char* statement) {
    if (current_.kind != TokenKind::kWord) return true;
    const std::string_view kind = current_.text;
    const std::uint32_t line = current_.line;
    if (is_word(kind, "BU_")) {
      advance();
      const std::string_view name = expect_word("the node name");
      t.kind = ObjectKind::kNode;
      const auto it = node_index_.find(name);
      if (it != node_index_.end()) {
        t.node = &db_.nodes[it->second];
      } else {
        t.missing = true;
        warn(line, std::string(statement) + " names node " + quoted_value(name) + ", which BU_ does not list; skipped");
      }
    } else if (is_word(kind, "BO_") || is_word(kind, "SG_")) {
      advance();
      const std::uint32_t id = expect_u32("the message identifier");
      t.kind = is_word(kind, "BO_") ? ObjectKind::kMessage : ObjectKind::kSignal;
      const std::size_t index = message_at(id);
      if (index != kNoMessage) t.message = &db_.messages[index];
      if (t.kind == ObjectKind::kSignal) {
        const std::string_view name = expect_word("the signal name");
        if (t.message) t.signal = find_signal(index, name);
        if (!t.signal) {
          t.missing = true;
          warn(line, std::string(statement) + " names signal " + quoted_value(name) + " of message " +
                         std::to_string(id) + ", which the file does not define; skipped");
        }
      } else if (!t.message) {
        t.missing = true;
        warn(line, std::string(statement) + " names message " + std::to_string(id) +
                       ", which the file does not define; skipped");
      }
    } else if (is_word(kind, "EV_")) {
      return false;
    }
    return true;
  }

  void comment() {
    advance();
    Target t;
    if (!target(t, "CM_")) return skip_statement("CM_ EV_ (an environment variable's comment) is not read; skipped");
    const std::string_view text = expect_string("the comment (a string)");
    expect_end_of_statement();
    if (t.missing) return;
    switch (t.kind) {
      case ObjectKind::kNetwork:
        db_.comment = text;
        break;
      case ObjectKind::kNode:
        t.node->comment = text;
        break;
      case ObjectKind::kMessage:
        t.message->comment = text;
        break;
      case ObjectKind::kSignal:
        t.signal->comment = text;
        break;
    }
  }

  // BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","J1939PG";
  void attribute_definition() {
    advance();
    AttributeDefinition d;
    if (current_.kind == TokenKind::kWord) {
      const std::string_view kind = current_.text;
      if (kind == "BU_") {
        d.object = ObjectKind::kNode;
      } else if (kind == "BO_") {
        d.object = ObjectKind::kMessage;
      } else if (kind == "SG_") {
        d.object = ObjectKind::kSignal;
      } else if (kind == "EV_") {
        return skip_statement("BA_DEF_ EV_ (an environment variable's attribute) is not read; skipped");
      } else {
        expected("BU_, BO_, SG_, EV_ or the attribute name");
      }
      advance();
    }
    const Token name_token = current_;
    d.name = expect_string("the attribute name (a string)");
    const std::string_view type = expect_word("the attribute type (INT, HEX, FLOAT, STRING or ENUM)");
    if (type == "INT" || type == "HEX" || type == "FLOAT") {
      d.type = type == "INT" ? AttributeType::kInt : type == "HEX" ? AttributeType::kHex : AttributeType::kFloat;
      d.minimum = expect_number("the smallest value", true);
      d.maximum = expect_number("the largest value", true);
    } else if (type == "STRING") {
      d.type = AttributeType::kString;
    } else if (type == "ENUM") {
      d.type = AttributeType::kEnum;
      while (current_.kind == TokenKind::kString) {
        d.entries.push_back(text_of(current_));
        advance();
        if (!at_mark(',')) break;
        advance();
      }
    } else {
      fail(name_token, "attribute " + quoted_value(d.name) + " has type " + quoted_value(type) +
                           "; the types are INT, HEX, FLOAT, STRING and ENUM");
    }
    expect_end_of_statement();
    for (std::size_t i : definitions_named(d.name)) {
      if (db_.definitions[i].object == d.object)
        fail(name_token, "attribute " + quoted_value(d.name) + " is defined twice");
    }
    definition_index_[d.name].push_back(db_.definitions.size());
    db_.definitions.push_back(std::move(d));
  }

  const std::vector<std::size_t>& definitions_named(std::string_view name) {
    static const std::vector<std::size_t> none;
    const auto it = definition_index_.find(name);
    return it == definition_index_.end() ? none : it->second;
  }

  Value value(const char* what) {
    Value v;
    if (current_.kind == TokenKind::kString) {
      v.is_text = true;
      v.text = text_of(current_);
      advance();
    } else {
      v.number = expect_number(what);
    }
    return v;
  }

  // BA_DEF_DEF_ "VFrameFormat" "StandardCAN";
  void attribute_default() {
    const std::uint32_t line = current_.line;
    advance();
    const std::string_view name = expect_string("the attribute name (a string)");
    Value v = value("the default value (a number or a string)");
    expect_end_of_statement();
    const std::vector<std::size_t>& defined = definitions_named(name);
    if (defined.empty())
      warn(line, "BA_DEF_DEF_ gives a default to attribute " + quoted_value(name) +
                     ", which BA_DEF_ does not define; skipped");
    for (std::size_t i : defined) db_.definitions[i].default_value = v;
  }

  // BA_ "VFrameFormat" BO_ 2364539904 3;
  void attribute() {
    advance();
    const std::string_view name = expect_string("the attribute name (a string)");
    Target t;
    if (!target(t, "BA_")) return skip_statement("BA_ EV_ (an environment variable's attribute) is not read; skipped");
    Value v = value("the attribute value (a number or a string)");
    expect_end_of_statement();
    if (t.missing) return;
    // Appended even when the object has the attribute already: the last one counts, and a file
    // that sets one attribute a million times costs no more than a million attributes.
    Attribute a{name, v};
    switch (t.kind) {
      case ObjectKind::kNetwork:
        db_.attributes.push_back(std::move(a));
        break;
      case ObjectKind::kNode:
        t.node->attributes.push_back(std::move(a));
        break;
      case ObjectKind::kMessage:
        t.message->attributes.push_back(std::move(a));
        break;
      case ObjectKind::kSignal:
        t.signal->attributes.push_back(std::move(a));
        break;
    }
  }

  // VAL_ 2364539904 EngStarterMode 0 "start not requested" 1 "active" ;
  void value_descriptions() {
    const std::uint32_t line = current_.line;
    advance();
    if (!at_u32()) return skip_statement("VAL_ of an environment variable is not read; skipped");
    Signal* signal = nullptr;
    const std::uint32_t id = expect_u32("the message identifier");
    const std::string_view name = expect_word("the signal name");
    if (const std::size_t index = message_at(id); index != kNoMessage) signal = find_signal(index, name);
    std::vector<ValueDescription> list = descriptions();
    if (signal) {
      signal->values = std::move(list);
    } else {
      warn(line, "VAL_ names signal " + quoted_value(name) + " of message " + std::to_string(id) +
                     ", which the file does not define; skipped");
    }
  }

  std::shared_ptr<TextStore> store_;
  std::string_view text_;  // what is read: the file's text after a byte-order mark
  Tokenizer tokens_;
  Token current_;
  std::string file_;
  Database db_;
  std::size_t warnings_beyond_ = 0;
  bool message_open_ = false;         // the last statement was a BO_ or one of its SG_
  std::vector<Signal> open_signals_;  // the signals of the open message
  std::size_t last_found_ = kNoMessage;
  std::unordered_map<std::uint32_t, std::size_t> message_index_;
  std::unordered_map<SignalKey, std::size_t, SignalKeyHash> signal_index_;
  std::unordered_map<std::string_view, std::size_t> node_index_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> definition_index_;
};

}  // namespace

Result<Database> parse_dbc(std::string text, std::string_view file) {
  auto store = std::make_shared<TextStore>();
  // Database editors on Windows write their code page as often as UTF-8 (and DBC files have no
  // place to say which): a file that is not UTF-8 is read as Windows-1252, so that a unit such as
  // "°C" reads the same from either. A file whose byte-order mark says UTF-8 has its stray bytes
  // replaced. Either way every name and text of a database is UTF-8, and so is what the import
  // writes into the tables.
  if (!is_utf8(text)) {
    const bool marked = without_bom(text).size() < text.size();
    text = marked ? with_replacement_characters(text) : cp1252_to_utf8(text);
  }
  store->file_text = std::move(text);
  try {
    return Parser(std::move(store), file).run();
  } catch (Failure& failure) {
    return std::move(failure.error);
  }
}

Result<Database> read_dbc_file(const std::filesystem::path& path) {
  Result<std::string> text = read_input_file(path, kMaxDbcFileBytes);
  if (!text) return text.error();
  return parse_dbc(std::move(*text), path.string());
}

}  // namespace brenvale::dbc
