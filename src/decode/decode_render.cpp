/*
 * Turns a decoded image or bank pair into one uniform Rendered form: a title, the file names, a
 * settings record and a list of tables, each with its capacity and its records of labelled Fields.
 * That form is then written as plain text or as JSON. The two render overloads decide what is
 * shown and how. text_of and json_of know nothing of either form, so a field added to a Record
 * appears in both outputs, under its label in the text and under its key in JSON. decoded_text and
 * decoded_json are the entry points, each pairing one render with one writer.
 */
#include "decode/decode_render.h"

#include <cstdio>
#include <variant>

#include "compiler/layout.h"

namespace brenvale {

namespace {

namespace L = layout;

// Affects only the text; JSON writes every number in decimal.
enum class Shown { kDecimal, kHex, kWord };  // kWord: 8 hexadecimal digits

struct Field {
  const char* key;    // JSON member name
  const char* label;  // words in the text
  // The alternative held decides the formatting: a number, a flag shown as yes/no or true/false,
  // or text passed through as it is.
  std::variant<std::uint64_t, bool, std::string> value;
  Shown shown = Shown::kDecimal;
};
using Record = std::vector<Field>;

struct Table {
  const char* key;
  const char* title;
  // The table's record capacity, shown beside the record count as "n of capacity".
  std::size_t capacity;
  std::vector<Record> records;
};

struct Rendered {
  const char* form_key;  // "image" or "banks"
  const char* title;
  std::vector<std::string> files;
  Record settings;
  std::vector<Table> tables;
};

// digits is a minimum width padded with zeros, and 0 means no padding: 255 gives "0xFF" with 0 and
// "0x000000FF" with 8.
std::string hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Dotted form of four bytes, first byte first.
std::string octets(const std::array<std::uint8_t, 4>& a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

Field num(const char* key, const char* label, std::uint64_t value, Shown shown = Shown::kDecimal) {
  return {key, label, value, shown};
}
Field flag(const char* key, const char* label, bool value) { return {key, label, value}; }

// The parts of an identifier word; `with_priority` where the form stores one.
void add_word(Record& r, const J1939Word& w, bool with_priority) {
  // The full word comes first, then its parts as J1939Word splits them; the receive frame records
  // of the image leave out the priority.
  r.push_back(num("identifier", "identifier", w.word, Shown::kWord));
  if (with_priority) r.push_back(num("priority", "priority", w.priority()));
  r.push_back(num("data_page", "data page", w.data_page()));
  r.push_back(num("pgn", "PGN", w.pgn(), Shown::kHex));
  r.push_back(num("source_address", "source address", w.address()));
}

Table word_table(const char* key, const char* title, std::size_t capacity, const std::vector<J1939Word>& words,
                 const char* const* names) {
  // A word table has one record for each decoded word, however many rows the capacity allows.
  Table t{key, title, capacity, {}};
  for (std::size_t i = 0; i < words.size(); ++i) {
    Record r;
    // A row gets a name only when a name list is given, and only among the first kFrameSetRows
    // rows.
    if (names != nullptr && i < L::kFrameSetRows) r.push_back({"frame", "frame", std::string(names[i])});
    add_word(r, words[i], true);
    t.records.push_back(std::move(r));
  }
  return t;
}

// Names of the SDO client frame set, in the order of its rows.
constexpr const char* kSdoClientFrameNames[] = {"read request", "read answer", "write request 1", "write request 2",
                                                "write answer"};

void add_byte_choices(Record& r, const std::array<std::uint32_t, 4>& b) {
  r.push_back(num("b1", "byte choice 1", b[0]));
  r.push_back(num("b2", "byte choice 2", b[1]));
  r.push_back(num("b3", "byte choice 3", b[2]));
  r.push_back(num("b4", "byte choice 4", b[3]));
}

Rendered render(const DecodedImage& m, const std::vector<std::string>& files) {
  // The image tables are pushed in a fixed order that both outputs keep: receive, transmit, SDO
  // read, SDO write, TPDOs, RPDOs, guarded nodes, node-guarding frames, SDO client frames.
  Rendered out{"image", "Configuration image", files, {}, {}};
  const ImageSettings& s = m.settings;
  out.settings = {
      num("j1939_bit_rate", "J1939 bit rate (bit/s)", s.j1939_bit_rate),
      num("j1939_address", "J1939 address", s.j1939_address),
      flag("peer_to_peer", "peer-to-peer", s.peer_to_peer),
      flag("feca_filter", "PGN 0xFECA filter", s.feca_filter),
      num("feca_filter_time_ms", "PGN 0xFECA filter time (ms)", s.feca_filter_time_ms),
      num("data_timeout_ms", "J1939 data time-out (ms)", s.data_timeout_ms),
      num("canopen_bit_rate", "CANopen bit rate (bit/s)", s.canopen_bit_rate),
      num("node_id", "CANopen node ID", s.node_id),
      flag("set_operational", "set operational", s.set_operational),
      flag("network_start", "network start", s.network_start),
      num("start_delay_ms", "CANopen start delay (ms)", s.start_delay_ms),
      flag("sdo_client", "SDO client", s.sdo_client),
      num("sdo_client_timeout", "SDO client time-out", s.sdo_client_timeout),
      flag("node_guarding", "node guarding", s.node_guarding),
      flag("send_node_guard_state", "send node-guarding state on J1939", s.send_node_guard_state),
      num("node_guard_send_period_ms", "node-guarding state send period (ms)", s.node_guard_send_period_ms),
      {"ip", "IP address", octets(s.ip)},
      {"subnet_mask", "subnet mask", octets(s.subnet_mask)},
      {"gateway", "gateway", octets(s.gateway)},
  };

  // The capacity comes from layout, not from the decode, so each table shows how much room is
  // left.
  Table receive{"receive_frames", "Receive frames", L::kReceiveFrames.records, {}};
  for (const ReceiveFrameRecord& f : m.receive_frames) {
    Record r;
    add_word(r, f.id, false);
    r.push_back(flag("multi_frame", "multi-frame", f.multi_frame));
    r.push_back(num("start_byte", "start byte", f.start_byte));
    r.push_back(num("byte_count", "bytes", f.byte_count));
    r.push_back(num("data_offset", "data offset", f.data_offset));
    r.push_back(flag("delete", "delete", f.deleted));
    r.push_back(flag("on_request", "on request", f.on_request));
    r.push_back(num("on_request_time", "on-request time", f.on_request_time));
    receive.records.push_back(std::move(r));
  }
  out.tables.push_back(std::move(receive));

  Table transmit{"transmit_frames", "Transmit frames", L::kTransmitFrames.records, {}};
  for (const TransmitFrameRecord& f : m.transmit_frames) {
    Record r;
    add_word(r, f.id, true);
    r.push_back(flag("on_request", "on request", f.on_request));
    r.push_back(flag("on_data_change", "on data change", f.on_data_change));
    r.push_back(flag("on_timer", "on timer", f.on_timer));
    r.push_back(num("on_timer_time", "timer", f.on_timer_time));
    r.push_back(num("data_offset", "data offset", f.data_offset));
    transmit.records.push_back(std::move(r));
  }
  out.tables.push_back(std::move(transmit));

  // false comes first, so the read table precedes the write table.
  for (const bool write : {false, true}) {
    Table t{write ? "sdo_write" : "sdo_read",
            write ? "SDO write objects" : "SDO read objects",
            (write ? L::kSdoWrite : L::kSdoRead).records,
            {}};
    for (const SdoObjectRecord& o : write ? m.sdo_write : m.sdo_read) {
      Record r;
      r.push_back(num("index", "index", o.index, Shown::kHex));
      r.push_back(num("sub_index", "sub-index", o.sub_index));
      r.push_back(num("size", "size", o.size));
      // The label names the frame table the reference points into: transmit frames for write
      // objects, receive frames for read objects.
      r.push_back(num("frame", write ? "transmit frame" : "receive frame", o.frame));
      r.push_back(num("data_offset", "data offset", o.data_offset));
      add_byte_choices(r, o.byte_choices);
      if (write) r.push_back(num("send", "send flag", o.send));
      t.records.push_back(std::move(r));
    }
    out.tables.push_back(std::move(t));
  }

  Table tpdos{"tpdos", "TPDOs", L::kTpdos.records, {}};
  for (const TpdoRecord& p : m.tpdos) {
    // TPDOs refer to receive frames and RPDOs below to transmit frames, the same pairing the
    // decode checks.
    tpdos.records.push_back({num("cob_id", "COB-ID", p.cob_id, Shown::kHex), num("dimension", "dimension", p.dimension),
                             num("frame", "receive frame", p.frame), num("start_byte", "start byte", p.start_byte),
                             num("data_offset", "data offset", p.data_offset),
                             flag("on_data_change", "on data change", p.on_data_change),
                             flag("on_can", "on CAN", p.on_can), flag("on_timer", "on timer", p.on_timer),
                             num("send_timer", "send timer", p.send_timer)});
  }
  out.tables.push_back(std::move(tpdos));

  Table rpdos{"rpdos", "RPDOs", L::kRpdos.records, {}};
  for (const RpdoRecord& p : m.rpdos) {
    rpdos.records.push_back({num("cob_id", "COB-ID", p.cob_id, Shown::kHex), num("dimension", "dimension", p.dimension),
                             num("frame", "transmit frame", p.frame), num("start_byte", "start byte", p.start_byte)});
  }
  out.tables.push_back(std::move(rpdos));

  Table nodes{"guarded_nodes", "Guarded nodes", L::kNodeGuard.records, {}};
  for (const GuardedNodeRecord& n : m.guarded_nodes) {
    nodes.records.push_back({num("node_id", "node ID", n.node_id), num("guard_time", "guard time", n.guard_time),
                             num("life_time_factor", "life time factor", n.life_time_factor)});
  }
  out.tables.push_back(std::move(nodes));
  out.tables.push_back(word_table("node_guard_frames", "Node-guarding frames", L::kNodeGuardFrames.records,
                                  m.node_guard_frames, nullptr));
  out.tables.push_back(word_table("sdo_client_frames", "SDO client frames", L::kSdoClientFrames.records,
                                  m.sdo_client_frames, kSdoClientFrameNames));
  return out;
}

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string two_digits(std::uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Rendered render(const DecodedBanks& m, const std::vector<std::string>& files) {
  Rendered out{"banks", "Bank image", files, {}, {}};
  const BankSettings& s = m.settings;
  const CompileStamp& c = s.compiled;
  // Bank settings are raw stored values, so even flags are shown as numbers rather than yes/no.
  out.settings = {
      num("j1939_bit_rate_code", "J1939 bit-rate index plus 1", s.j1939_bit_rate_code),
      num("can_type", "CAN type", s.can_type),
      num("data_timeout", "J1939 data time-out", s.data_timeout),
      num("peer_to_peer", "peer-to-peer", s.peer_to_peer),
      num("canopen_bit_rate_index", "CANopen bit-rate index", s.canopen_bit_rate_index),
      num("node_id", "CANopen node ID", s.node_id),
      num("set_operational", "set operational", s.set_operational),
      num("network_start", "network start", s.network_start),
      num("start_delay", "CANopen start delay", s.start_delay),
      num("tpdo_send_method", "TPDO send method (1 on data change, 0 on timer)", s.tpdo_send_method),
      num("tpdo_send_time", "TPDO send time", s.tpdo_send_time),
      num("node_guarding", "node guarding", s.node_guarding),
      num("send_node_guard_state", "send node-guarding state on J1939", s.send_node_guard_state),
      num("node_guard_send_period", "node-guarding state send period", s.node_guard_send_period),
      num("sdo_client", "SDO client", s.sdo_client),
      num("sdo_client_timeout", "SDO client time-out", s.sdo_client_timeout),
      {"compiled", "compiled (yy-mm-dd hh:mm:ss)",
       two_digits(c.year) + "-" + two_digits(c.month) + "-" + two_digits(c.day) + " " + two_digits(c.hour) + ":" +
           two_digits(c.minute) + ":" + two_digits(c.second)},
  };

  // Each bank region's capacity() takes the place of the image layout's record count.
  Table receive{"receive_frames", "Receive frames", L::kReceiveRows.capacity(), {}};
  for (const ReceiveRow& row : m.receive_rows) {
    receive.records.push_back({num("pgn", "PGN", row.pgn, Shown::kHex),
                               num("source_address", "source address", row.address),
                               flag("delete", "delete", row.deleted)});
  }
  out.tables.push_back(std::move(receive));
  // Transmit words are shown with their priority, as in the image.
  out.tables.push_back(
      word_table("transmit_frames", "Transmit frames", L::kTransmitWords.capacity(), m.transmit_frames, nullptr));

  for (const bool write : {false, true}) {
    Table t{write ? "sdo_write" : "sdo_read",
            write ? "SDO write objects" : "SDO read objects",
            (write ? L::kSdoWriteRows : L::kSdoReadRows).capacity(),
            {}};
    for (const SdoObjectRow& o : write ? m.sdo_write : m.sdo_read) {
      Record r;
      r.push_back(num("index", "index", o.index, Shown::kHex));
      r.push_back(num("sub_index", "sub-index", o.sub_index));
      r.push_back(num("size", "size", o.size));
      r.push_back(num("frame", write ? "transmit frame" : "receive frame", o.frame));
      add_byte_choices(r, o.byte_choices);
      if (write) r.push_back(num("send", "send flag", o.send));
      t.records.push_back(std::move(r));
    }
    out.tables.push_back(std::move(t));
  }

  // true comes first, so TPDOs precede RPDOs here, the same order as in the image.
  for (const bool transmit : {true, false}) {
    Table t{transmit ? "tpdos" : "rpdos",
            transmit ? "TPDOs" : "RPDOs",
            (transmit ? L::kTpdoRows : L::kRpdoRows).capacity(),
            {}};
    for (const PdoRow& p : transmit ? m.tpdos : m.rpdos) {
      t.records.push_back({num("cob_id", "COB-ID", p.cob_id, Shown::kHex), num("dimension", "dimension", p.dimension),
                           num("frame", transmit ? "receive frame" : "transmit frame", p.frame),
                           num("start_byte", "start byte", p.start_byte)});
    }
    out.tables.push_back(std::move(t));
  }

  Table nodes{"guarded_nodes", "Guarded nodes", L::kNodeGuardRows.capacity(), {}};
  for (const GuardedNodeRecord& n : m.guarded_nodes) {
    nodes.records.push_back({num("node_id", "node ID", n.node_id), num("guard_time", "guard time", n.guard_time),
                             num("life_time_factor", "life time factor", n.life_time_factor)});
  }
  out.tables.push_back(std::move(nodes));
  out.tables.push_back(word_table("node_guard_frames", "Node-guarding frames", L::kNodeGuardFrameWords.capacity(),
                                  m.node_guard_frames, nullptr));
  out.tables.push_back(word_table("sdo_client_frames", "SDO client frames", L::kSdoClientFrameWords.capacity(),
                                  m.sdo_client_frames, kSdoClientFrameNames));
  return out;
}

// ---- text ----

std::string value_text(const Field& f) {
  // 4096 shows as "0x00001000" as a word, "0x1000 (4096)" as hex and "4096" as decimal.
  if (const auto* n = std::get_if<std::uint64_t>(&f.value)) {
    if (f.shown == Shown::kWord) return hex(*n, 8);
    return f.shown == Shown::kHex ? hex(*n, 0) + " (" + std::to_string(*n) + ")" : std::to_string(*n);
  }
  if (const auto* b = std::get_if<bool>(&f.value)) return *b ? "yes" : "no";
  return std::get<std::string>(f.value);
}

std::string text_of(const Rendered& r) {
  std::string out = r.title;
  // The files follow the title, separated by commas, as in "Bank image: a, b".
  for (std::size_t i = 0; i < r.files.size(); ++i) out += (i == 0 ? ": " : ", ") + r.files[i];
  out += "\n\nSettings\n";
  for (const Field& f : r.settings) out += "  " + std::string(f.label) + ": " + value_text(f) + "\n";
  for (const Table& t : r.tables) {
    // Each table heading gives its record count against its capacity, such as "TPDOs: 3 of 8".
    out += "\n" + std::string(t.title) + ": " + std::to_string(t.records.size()) + " of " + std::to_string(t.capacity) +
           "\n";
    for (std::size_t i = 0; i < t.records.size(); ++i) {
      // Records are numbered from 1 in the text.
      out += "  " + std::to_string(i + 1) + ":";
      for (std::size_t k = 0; k < t.records[i].size(); ++k) {
        const Field& f = t.records[i][k];
        out += (k == 0 ? " " : ", ") + std::string(f.label) + " " + value_text(f);
      }
      out += "\n";
    }
  }
  return out;
}

// ---- JSON ----

std::string json_value(const Field& f) {
  // In JSON, numbers are decimal whatever their Shown, and flags are booleans.
  if (const auto* n = std::get_if<std::uint64_t>(&f.value)) return std::to_string(*n);
  if (const auto* b = std::get_if<bool>(&f.value)) return *b ? "true" : "false";
  return json_string(std::get<std::string>(f.value));
}

std::string json_object(const Record& record) {
  std::string out = "{";
  for (std::size_t k = 0; k < record.size(); ++k) {
    out += (k == 0 ? "" : ", ") + json_string(record[k].key) + ": " + json_value(record[k]);
  }
  return out + "}";
}

std::string json_of(const Rendered& r) {
  // The top-level members come in the order form, files, settings, then one member per table under
  // its key.
  std::string out = "{\n  \"form\": " + json_string(r.form_key) + ",\n  \"files\": [";
  for (std::size_t i = 0; i < r.files.size(); ++i) out += (i == 0 ? "" : ", ") + json_string(r.files[i]);
  out += "],\n  \"settings\": " + json_object(r.settings);
  for (const Table& t : r.tables) {
    out += ",\n  " + json_string(t.key) + ": {\"count\": " + std::to_string(t.records.size()) +
           ", \"capacity\": " + std::to_string(t.capacity) + ", \"records\": [";
    for (std::size_t i = 0; i < t.records.size(); ++i)
      out += std::string(i == 0 ? "\n    " : ",\n    ") + json_object(t.records[i]);
    // An empty table closes on the line of its opening bracket; otherwise the closing bracket goes
    // on a line of its own.
    out += t.records.empty() ? "]}" : "\n  ]}";
  }
  return out + "\n}\n";
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The unsigned copy keeps bytes of 0x80 and above out of the control range where char is
    // signed.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    } else {
      out += c;  // bytes of a file name pass through as they are
    }
  }
  return out + "\"";
}

// Each call renders from scratch; the text and JSON outputs share no state.
std::string decoded_text(const DecodedImage& image, const std::vector<std::string>& files) {
  return text_of(render(image, files));
}
std::string decoded_text(const DecodedBanks& banks, const std::vector<std::string>& files) {
  return text_of(render(banks, files));
}
std::string decoded_json(const DecodedImage& image, const std::vector<std::string>& files) {
  return json_of(render(image, files));
}
std::string decoded_json(const DecodedBanks& banks, const std::vector<std::string>& files) {
  return json_of(render(banks, files));
}

}  // namespace brenvale
