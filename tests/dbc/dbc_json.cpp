// Prints what the DBC reader makes of a file as JSON, in the shape compare_with_canmatrix.py
// prints canmatrix's view of the same file, so that the two can be compared message by message.
// Names are the full names (a long-name attribute's where there is one), as canmatrix gives them.
// Runs under the process's own locale (LC_ALL and friends), which must not change any number.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "compiler/j1939_id.h"
#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"

using namespace brenvale::dbc;

namespace {

void put_text(std::string_view text) {
  std::putchar('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      std::printf("\\%c", c);
    } else if (c < 0x20 || c >= 0x7F) {
      std::printf("\\u%04x", c);  // bytes above ASCII as Latin-1 characters
    } else {
      std::putchar(c);
    }
  }
  std::putchar('"');
}

void put_number(double value) {
  if (std::isinf(value)) {
    std::printf(value < 0 ? "-Infinity" : "Infinity");  // as Python's json reads it
  } else {
    std::printf("%.17g", value);
  }
}

void put_values(const std::vector<ValueDescription>& values) {
  std::putchar('{');
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s\"%.17g\": ", i ? ", " : "", values[i].value);
    put_text(values[i].text);
  }
  std::putchar('}');
}

void put_signal(const Signal& s) {
  std::printf("{\"name\": ");
  put_text(long_name(s));
  std::printf(", \"start_bit\": %u, \"length\": %u, \"little_endian\": %s, \"signed\": %s, \"factor\": ", s.start_bit,
              s.length, s.byte_order == ByteOrder::kLittleEndian ? "true" : "false", s.is_signed ? "true" : "false");
  put_number(s.factor);
  std::printf(", \"offset\": ");
  put_number(s.offset);
  std::printf(", \"min\": ");
  put_number(s.minimum);
  std::printf(", \"max\": ");
  put_number(s.maximum);
  std::printf(", \"unit\": ");
  put_text(s.unit);
  std::printf(", \"receivers\": [");
  for (std::size_t i = 0; i < s.receivers.size(); ++i) {
    if (i) std::printf(", ");
    put_text(s.receivers[i]);
  }
  std::printf("], \"multiplex\": ");
  switch (s.multiplexing) {
    case Multiplexing::kNone:
      std::printf("null");
      break;
    case Multiplexing::kMultiplexor:
      std::printf("\"Multiplexor\"");
      break;
    case Multiplexing::kMultiplexed:
      std::printf("%u", s.multiplex_value);
      break;
    case Multiplexing::kMultiplexedMultiplexor:
      std::printf("\"%uM\"", s.multiplex_value);
      break;
  }
  std::printf(", \"values\": ");
  put_values(s.values);
  std::printf(", \"comment\": ");
  put_text(s.comment);
  std::putchar('}');
}

void put_message(const Database& db, const Message& m) {
  std::printf("{\"id\": %u, \"name\": ", m.id);
  put_text(long_name(m));
  const bool pg = is_parameter_group(db, m);
  std::printf(", \"parameter_group\": %s", pg ? "true" : "false");
  if (const auto id29 = extended_id(m.id)) {
    const brenvale::J1939Id j = brenvale::split_j1939_id(*id29);
    std::printf(", \"pgn\": %u, \"priority\": %u, \"source\": %u", j.pgn, j.priority, j.source_address);
  }
  std::printf(", \"size\": %u, \"sender\": ", m.size);
  put_text(m.sender);
  std::printf(", \"comment\": ");
  put_text(m.comment);
  std::printf(", \"signals\": [");
  for (std::size_t i = 0; i < m.signals.size(); ++i) {
    std::printf(i ? ",\n    " : "\n    ");
    put_signal(m.signals[i]);
  }
  std::printf("]}");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc != 2) {
    std::fprintf(stderr, "usage: dbc_json FILE.dbc\n");
    return 2;
  }
  const brenvale::Result<Database> db = read_dbc_file(argv[1]);
  if (!db) {
    std::fprintf(stderr, "%s\n", db.error().message.c_str());
    return 1;
  }
  std::printf("{\"messages\": [");
  for (std::size_t i = 0; i < db->messages.size(); ++i) {
    std::printf(i ? ",\n  " : "\n  ");
    put_message(*db, db->messages[i]);
  }
  std::printf("],\n \"warnings\": [");
  for (std::size_t i = 0; i < db->warnings.size(); ++i) {
    if (i) std::printf(",\n  ");
    put_text(db->warnings[i]);
  }
  std::printf("]}\n");
  return 0;
}
