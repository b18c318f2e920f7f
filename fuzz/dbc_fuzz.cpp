// The DBC reader: any text either reads or is refused with a message that points at a line and
// column inside the text; warnings point at a line inside it and stay within their bound; and a
// file with Windows line ends (CR LF) reads like the same file with LF alone.
#include <algorithm>
#include <charconv>
#include <string>

#include "compiler/j1939_id.h"
#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"
#include "fuzz_support.h"
#include "text/utf8.h"

using namespace brenvale;

namespace {

constexpr std::string_view kFile = "fuzz.dbc";

// The line and column a "fuzz.dbc:L:C: ..." or "fuzz.dbc:L: ..." message names (column 0 when
// it names none).
bool place(std::string_view message, std::size_t& line, std::size_t& column) {
  if (message.substr(0, kFile.size() + 1) != std::string(kFile) + ":") return false;
  message.remove_prefix(kFile.size() + 1);
  auto [end, ec] = std::from_chars(message.data(), message.data() + message.size(), line);
  if (ec != std::errc() || end == message.data() + message.size()) return false;
  column = 0;
  if (*end == ':' && end + 1 < message.data() + message.size() && end[1] != ' ') {
    auto [end2, ec2] = std::from_chars(end + 1, message.data() + message.size(), column);
    if (ec2 != std::errc()) return false;
    end = end2;
  }
  return *end == ':';
}

std::size_t line_length(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line; ++n) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  return (end == std::string_view::npos ? text.size() : end) - start;
}

std::string shape(const Result<dbc::Database>& db) {
  if (!db) return db.error().message.substr(0, db.error().message.find(": "));
  std::string s = std::to_string(db->messages.size()) + " messages";
  for (const dbc::Message& m : db->messages) s += " " + std::to_string(m.signals.size());
  return s;
}

// Calls `visit` with every name and text of a database.
template <typename Visit>
void for_each_text(const dbc::Database& db, Visit visit) {
  visit(db.version), visit(db.comment);
  for (const dbc::Node& n : db.nodes) visit(n.name), visit(n.comment);
  for (const dbc::ValueTable& t : db.value_tables) {
    visit(t.name);
    for (const dbc::ValueDescription& d : t.descriptions) visit(d.text);
  }
  for (const dbc::AttributeDefinition& d : db.definitions) {
    visit(d.name);
    for (const std::string_view e : d.entries) visit(e);
    if (d.default_value) visit(d.default_value->text);
  }
  for (const dbc::Attribute& a : db.attributes) visit(a.name), visit(a.value.text);
  for (const dbc::Message& m : db.messages) {
    visit(m.name), visit(m.sender), visit(m.comment);
    for (const dbc::Attribute& a : m.attributes) visit(a.name), visit(a.value.text);
    for (const dbc::Signal& s : m.signals) {
      visit(s.name), visit(s.unit), visit(s.comment);
      for (const std::string_view r : s.receivers) visit(r);
      for (const dbc::ValueDescription& d : s.values) visit(d.text);
      for (const dbc::Attribute& a : s.attributes) visit(a.name), visit(a.value.text);
    }
  }
}

// The bytes of every name and text of a database, summed, so that each is read.
std::size_t viewed_bytes(const dbc::Database& db) {
  std::size_t sum = 0;
  for_each_text(db, [&sum](std::string_view text) {
    for (const char c : text) sum += static_cast<unsigned char>(c);
  });
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const Result<dbc::Database> db = dbc::parse_dbc(std::string(text), kFile);

  std::size_t line = 0;
  std::size_t column = 0;
  if (!db) {
    const std::string& message = db.error().message;
    fuzz::require(place(message, line, column) && column > 0, "an error names line and column", message);
    fuzz::require(line >= 1 && line <= lines, "an error's line is in the file", message);
    fuzz::require(column <= line_length(text, line) + 1, "an error's column is on its line", message);
  } else {
    fuzz::require(db->warnings.size() <= dbc::kMaxWarnings + 1, "warnings stay within their bound");
    for (std::size_t i = 0; i < std::min(db->warnings.size(), dbc::kMaxWarnings); ++i) {
      fuzz::require(place(db->warnings[i], line, column) && line >= 1 && line <= lines, "a warning names a line",
                    db->warnings[i]);
    }
    for (const dbc::Message& m : db->messages) {
      fuzz::require(!m.name.empty() && !dbc::long_name(m).empty(), "a message has a name");
      if (dbc::is_parameter_group(*db, m)) {
        const J1939Id id = split_j1939_id(*dbc::extended_id(m.id));
        fuzz::require(id.pgn <= 0x3FFFF && (!id.pdu1() || (id.pgn & 0xFF) == 0), "a PGN has 18 bits, PDU1 without PS");
      }
      for (const dbc::Signal& s : m.signals) fuzz::require(!s.name.empty(), "a signal has a name");
    }
    for_each_text(*db, [](std::string_view text) {
      fuzz::require(is_utf8(text), "every name and text is UTF-8", std::string(text));
    });
    // Names and texts are views into the text the database keeps: a copy that outlives the
    // reading must still see them (the sanitizer reports a view into freed memory).
    const dbc::Database kept = *dbc::parse_dbc(std::string(text), kFile);
    fuzz::require(viewed_bytes(kept) == viewed_bytes(*db), "a kept copy sees the same names and texts");
  }

  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    std::string crlf;
    crlf.reserve(text.size() + lines);
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    fuzz::require(shape(dbc::parse_dbc(crlf, kFile)) == shape(db), "CR LF reads like LF", shape(db));
  }
  return 0;
}
