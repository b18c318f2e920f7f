/*
 * Turns chosen J1939 parameter groups of a DBC file into rows of the receive and transmit frame
 * tables. import_dbc reads and parses the file and resolves each GroupChoice to exactly one
 * message through find_group. It then appends rows with append_rows, which builds FrameRows with
 * frame_row, checks room, fills a copy of the table and validates it. Finally it hands the changed
 * tables and the DBC bytes to replace_files_in_folder in one call, so any error before that
 * returns with nothing written. frame_row_cells yields the cells of new rows without opening a
 * table, and parse_group_choice and group_matches serve the text a user types.
 */
#include "dbc/dbc_import.h"

#include <charconv>

#include "compiler/j1939_id.h"
#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"
#include "dbc/signal_names.h"
#include "project/atomic_file.h"
#include "project/input_file.h"
#include "project/table_registry.h"

namespace brenvale::dbc {

namespace {

// A decimal number, or a hexadecimal one after "0x"/"0X"; nothing else (no sign, no blanks).
std::optional<std::uint32_t> parse_number(std::string_view text) {
  int base = 10;
  // The size > 2 test needs a digit after the prefix. "0x" alone stays base 10, stops at the 'x'
  // and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // A partial parse such as "12ab" leaves end short of the text and is refused. A value above
  // 4294967295 fails with an out-of-range error, and from_chars accepts no sign for unsigned
  // values.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string hex(std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  // Writes from the last digit toward the first, four bits at a time, dropping digits beyond
  // `digits`. hex(0xFECA, 5) gives "0x0FECA".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return "0x" + text;
}

std::string where(std::string_view file, const Message& message) {
  return std::string(file) + ":" + std::to_string(message.line) + ": message " + std::string(message.name);
}

std::string describe(const Message& message) {
  // Used to list candidates when a choice matches several messages, so each line shows the source
  // address that would single the message out.
  const J1939Id id = split_j1939_id(message.id);
  return std::string(message.name) + " (source address " + std::to_string(id.source_address) + ", line " +
         std::to_string(message.line) + ")";
}

constexpr std::uint32_t kMaxFrameBytes = 8;

Status room_for(std::string_view table_file, int first, std::size_t count) {
  // `first` counts the rows that already hold content. The new rows fit while first + count stays
  // within kFrameTableRows, and the singular "frame" is written only when first is 1.
  if (first + static_cast<int>(count) <= kFrameTableRows) return ok_status();
  return Error{std::string(table_file) + " holds " + std::to_string(first) + (first == 1 ? " frame; " : " frames; ") +
               std::to_string(count) + " more would exceed its " + std::to_string(kFrameTableRows) + " rows"};
}

// Appends rows after the content of any frame table; `fill` writes one row's cells.
template <typename Table, typename Fill, typename Validate>
Status append_rows(Table& table, int key_column, const Database& db, std::string_view file,
                   const std::vector<const Message*>& messages, FrameDirection direction, const Catalogue& catalogue,
                   std::string_view table_file, Fill fill, Validate validate) {
  // All messages become FrameRows before the table is touched, so one unsuitable message refuses
  // the whole import.
  std::vector<FrameRow> rows;
  for (const Message* message : messages) {
    Result<FrameRow> row = frame_row(db, file, *message, direction);
    if (!row) return row.error();
    rows.push_back(std::move(*row));
  }
  // New rows start right after the rows that have content in the key column: the PGN for receive
  // frames, the priority for transmit frames.
  const int first = table.cells.content_rows(key_column);
  if (Status room = room_for(table_file, first, rows.size()); !room) return room.error();
  // Filling and validating a copy means the caller's table is replaced only when the whole result
  // passes; on any error it keeps its old content.
  Table changed = table;
  for (std::size_t i = 0; i < rows.size(); ++i) fill(changed, first + static_cast<int>(i), rows[i]);
  if (const std::optional<RowFailure> failure = validate(changed)) {
    return Error{std::string(table_file) + " after the import: " + failure_text(catalogue, *failure)};
  }
  table = std::move(changed);
  return ok_status();
}

void fill_receive(ReceiveFrames& t, int r, const FrameRow& row) {
  // A message longer than one frame becomes a transport-protocol row. A 20-byte message gets "Y",
  // start byte 0 and 20 bytes, while an 8-byte one gets "N" and empty start and count cells.
  const bool multi = row.length > kMaxFrameBytes;
  t.set_cell(r, ReceiveColumn::kDataPage, std::to_string(row.data_page));
  t.set_cell(r, ReceiveColumn::kPgn, std::to_string(row.pgn_cell));
  t.set_cell(r, ReceiveColumn::kSourceAddress, std::to_string(row.source_address));
  t.set_cell(r, ReceiveColumn::kTransportProtocol, multi ? "Y" : "N");
  t.set_cell(r, ReceiveColumn::kStartByte, multi ? "0" : "");
  t.set_cell(r, ReceiveColumn::kNumBytes, multi ? std::to_string(row.length) : "");
  // Cancel data and on-request stay off, with the time cell at 1000 for every imported receive
  // row.
  t.set_cell(r, ReceiveColumn::kCancelData, "N");
  t.set_cell(r, ReceiveColumn::kOnRequest, "N");
  t.set_cell(r, ReceiveColumn::kTime, "1000");
  t.set_cell(r, ReceiveColumn::kMnemonic, row.mnemonic);
}

void fill_transmit(TransmitFrames& t, int r, const FrameRow& row) {
  t.set_cell(r, TransmitColumn::kPriority, std::to_string(row.priority));
  t.set_cell(r, TransmitColumn::kDataPage, std::to_string(row.data_page));
  t.set_cell(r, TransmitColumn::kPgn, std::to_string(row.pgn_cell));
  t.set_cell(r, TransmitColumn::kSourceAddress, std::to_string(row.source_address));
  // Transmit rows always get 8 bytes. frame_row refuses longer messages in this direction, and
  // shorter ones are still written with 8.
  t.set_cell(r, TransmitColumn::kNumByte, "8");
  t.set_cell(r, TransmitColumn::kOnRequest, "N");
  t.set_cell(r, TransmitColumn::kDataChange, "N");
  // The timer is on only when frame_row accepted a cycle time. Otherwise the time cell falls back
  // to 1000 ms.
  t.set_cell(r, TransmitColumn::kOnTimer, row.cycle_ms ? "Y" : "N");
  t.set_cell(r, TransmitColumn::kTime, std::to_string(row.cycle_ms.value_or(1000)));
  t.set_cell(r, TransmitColumn::kMnemonic, row.mnemonic);
}

// The cells a fresh table of `Table` gets from the messages, row by row.
template <typename Table, typename Fill>
Result<std::vector<std::vector<std::string>>> cells_of(const Database& db, std::string_view file,
                                                       const std::vector<const Message*>& messages,
                                                       FrameDirection direction, int filled_rows,
                                                       std::string_view table_file, Fill fill) {
  // filled_rows counts toward the room check only. The cells produced still start at row 0 of a
  // fresh table.
  if (Status room = room_for(table_file, filled_rows, messages.size()); !room) return room.error();
  Table table;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    Result<FrameRow> row = frame_row(db, file, *messages[i], direction);
    if (!row) return row.error();
    fill(table, static_cast<int>(i), *row);
  }
  // Reads every column of each row back, so the caller gets exactly the texts fill wrote, empty
  // cells included, in column order.
  std::vector<std::vector<std::string>> rows(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    for (int c = 0; c < table.cells.column_count(); ++c) rows[i].push_back(table.cells.cell(static_cast<int>(i), c));
  }
  return rows;
}

}  // namespace

Result<GroupChoice> parse_group_choice(std::string_view text) {
  GroupChoice choice;
  choice.text = std::string(text);
  // Accepts "PGN" or "PGN/ADDRESS". Without a slash, substr(0, npos) takes the whole text, and
  // "0xFECA/3" gives pgn 65226 and source address 3.
  const std::size_t slash = text.find('/');
  const std::optional<std::uint32_t> pgn = parse_number(text.substr(0, slash));
  // J1939 group numbers have 18 bits, so 0x3FFFF is the largest.
  if (!pgn || *pgn > 0x3FFFF) {
    return Error{"\"" + choice.text + "\" is no parameter group number (0 to 262143, or 0x0 to 0x3FFFF)"};
  }
  choice.pgn = *pgn;
  if (slash != std::string_view::npos) {
    const std::optional<std::uint32_t> address = parse_number(text.substr(slash + 1));
    if (!address || *address > 255) {
      return Error{"\"" + choice.text + "\": the source address after \"/\" must be 0 to 255 (or 0x0 to 0xFF)"};
    }
    choice.source_address = static_cast<std::uint8_t>(*address);
  }
  return choice;
}

Result<const Message*> find_group(const Database& db, std::string_view file, const GroupChoice& choice) {
  std::vector<const Message*> found;
  for (const Message& message : db.messages) {
    // Only messages with a 29-bit identifier can carry a PGN; any other message is skipped.
    const std::optional<std::uint32_t> id29 = extended_id(message.id);
    if (!id29) continue;
    const J1939Id id = split_j1939_id(*id29);
    if (id.pgn != choice.pgn) continue;
    // Without a source address every message of the PGN matches, so a group sent by several nodes
    // needs the "/ADDRESS" form.
    if (choice.source_address && id.source_address != *choice.source_address) continue;
    found.push_back(&message);
  }
  const std::string group =
      "PGN " + std::to_string(choice.pgn) + " (" + hex(choice.pgn, 5) + ")" +
      (choice.source_address ? " from source address " + std::to_string(*choice.source_address) : std::string());
  if (found.empty()) return Error{std::string(file) + ": no message carries " + group};
  // Several matches give an error that lists each candidate with its source address, so the user
  // can choose again with PGN/SOURCE_ADDRESS.
  if (found.size() > 1) {
    std::string list;
    for (const Message* message : found) list += "\n  " + describe(*message);
    return Error{std::string(file) + ": " + std::to_string(found.size()) + " messages carry " + group +
                 "; choose one with " + std::to_string(choice.pgn) + "/SOURCE_ADDRESS:" + list};
  }
  // A matching identifier is not enough: the one message found must also count as a parameter
  // group, as the error text explains.
  if (!is_parameter_group(db, *found.front())) {
    return Error{where(file, *found.front()) +
                 " is not a J1939 parameter group (neither the network's ProtocolType "
                 "nor the message's VFrameFormat says J1939)"};
  }
  return found.front();
}

std::vector<const Message*> parameter_groups(const Database& db) {
  std::vector<const Message*> groups;
  for (const Message& message : db.messages) {
    if (is_parameter_group(db, message)) groups.push_back(&message);
  }
  return groups;
}

bool group_matches(const Message& message, std::string_view search) {
  auto lower = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  while (!search.empty() && search.front() == ' ') search.remove_prefix(1);
  while (!search.empty() && search.back() == ' ') search.remove_suffix(1);
  if (search.empty()) return true;
  // Only ASCII letters are folded to lower case. The search is a substring test against the
  // decimal PGN, its hex forms with 4 and 5 digits, and the short name, so "feca" finds PGN 65226
  // through "0xfeca".
  const std::string wanted = lower(std::string(search));
  const std::uint32_t pgn = split_j1939_id(message.id).pgn;
  for (const std::string& text :
       {std::to_string(pgn), lower(hex(pgn, 4)), lower(hex(pgn, 5)), lower(std::string(message.name))}) {
    if (text.find(wanted) != std::string::npos) return true;
  }
  return false;
}

Result<FrameRow> frame_row(const Database& db, std::string_view file, const Message& message,
                           FrameDirection direction) {
  if (!is_parameter_group(db, message)) return Error{where(file, message) + " is not a J1939 parameter group"};
  // The extended data page is refused because the tables hold only the data page and the PGN cell.
  const J1939Id id = split_j1939_id(*extended_id(message.id));
  if (id.extended_data_page != 0) {
    return Error{where(file, message) + " uses the extended data page, which the frame tables cannot hold"};
  }
  // Transmit rows are single frames of at most 8 bytes. Receive rows may run up to
  // kMaxTransportBytes, and fill_receive turns them into transport-protocol rows.
  if (direction == FrameDirection::kTransmit && message.size > kMaxFrameBytes) {
    return Error{where(file, message) + " has " + std::to_string(message.size) +
                 " bytes; the converter sends frames of 8 bytes, not transport-protocol messages"};
  }
  if (direction == FrameDirection::kReceive && message.size > static_cast<std::uint32_t>(kMaxTransportBytes)) {
    return Error{where(file, message) + " has " + std::to_string(message.size) +
                 " bytes; the transport protocol carries at most " + std::to_string(kMaxTransportBytes)};
  }
  FrameRow row;
  row.priority = id.priority;
  row.data_page = id.data_page;
  row.pgn_cell = static_cast<std::uint16_t>(id.pgn_cell());
  row.source_address = id.source_address;
  row.length = message.size;
  row.mnemonic = std::string(long_name(message));
  // GenMsgCycleTime, whether the message's own value or the definition's default, is kept only
  // when it is numeric and within 1 to 10000000. The cast drops any fraction, so 100.7 becomes
  // 100, and any other value leaves cycle_ms empty.
  if (const std::optional<Value> cycle =
          attribute_value(db, ObjectKind::kMessage, message.attributes, "GenMsgCycleTime");
      cycle && !cycle->is_text && cycle->number >= 1 && cycle->number <= 10000000) {
    row.cycle_ms = static_cast<std::uint32_t>(cycle->number);
  }
  return row;
}

Status append_receive_rows(ReceiveFrames& table, const Database& db, std::string_view file,
                           const std::vector<const Message*>& messages, const Catalogue& catalogue) {
  return append_rows(table, static_cast<int>(ReceiveColumn::kPgn), db, file, messages, FrameDirection::kReceive,
                     catalogue, table_descriptor(Table::kReceiveFrames).file, fill_receive, validate_receive_frames);
}

Status append_transmit_rows(TransmitFrames& table, const Database& db, std::string_view file,
                            const std::vector<const Message*>& messages, const Catalogue& catalogue) {
  return append_rows(table, static_cast<int>(TransmitColumn::kPriority), db, file, messages, FrameDirection::kTransmit,
                     catalogue, table_descriptor(Table::kTransmitFrames).file, fill_transmit, validate_transmit_frames);
}

// Gives the cells that new rows would have without opening, changing or writing a table;
// filled_rows serves only the room check.
Result<std::vector<std::vector<std::string>>> frame_row_cells(const Database& db, std::string_view file,
                                                              const std::vector<const Message*>& messages,
                                                              FrameDirection direction, int filled_rows) {
  if (direction == FrameDirection::kReceive) {
    return cells_of<ReceiveFrames>(db, file, messages, direction, filled_rows,
                                   table_descriptor(Table::kReceiveFrames).file, fill_receive);
  }
  return cells_of<TransmitFrames>(db, file, messages, direction, filled_rows,
                                  table_descriptor(Table::kTransmitFrames).file, fill_transmit);
}

Result<ImportSummary> import_dbc(const std::filesystem::path& folder, const std::filesystem::path& dbc_file,
                                 const std::vector<GroupChoice>& receive, const std::vector<GroupChoice>& transmit,
                                 const Catalogue& catalogue) {
  // The file is read under a size cap and parsed whole. Every choice is then resolved before any
  // table is opened, so a bad choice ends the import with no file written.
  Result<std::string> bytes = read_input_file(dbc_file, kMaxDbcFileBytes);
  if (!bytes) return bytes.error();
  const std::string file = dbc_file.string();
  Result<Database> db = parse_dbc(*bytes, file);
  if (!db) return db.error();
  // Stops at the first choice that matches no message, matches several, or matches one that is no
  // parameter group.
  auto chosen = [&](const std::vector<GroupChoice>& choices) -> Result<std::vector<const Message*>> {
    std::vector<const Message*> messages;
    for (const GroupChoice& choice : choices) {
      Result<const Message*> message = find_group(*db, file, choice);
      if (!message) return message.error();
      messages.push_back(*message);
    }
    return messages;
  };
  Result<std::vector<const Message*>> receive_messages = chosen(receive);
  if (!receive_messages) return receive_messages.error();
  Result<std::vector<const Message*>> transmit_messages = chosen(transmit);
  if (!transmit_messages) return transmit_messages.error();

  const std::filesystem::path settings = table_path(folder, Table::kSettings);
  std::vector<std::string> texts;
  std::vector<FileWrite> writes;
  texts.reserve(2);
  // A table is opened and rewritten only when groups were chosen for it; an empty list leaves its
  // file as it is.
  if (!receive.empty()) {
    const std::filesystem::path path = table_path(folder, Table::kReceiveFrames);
    Result<ReceiveFrames> table = open_receive_frames(settings, path);
    if (!table) return table.error();
    if (Status appended = append_receive_rows(*table, *db, file, *receive_messages, catalogue); !appended) {
      return appended.error();
    }
    texts.push_back(receive_frames_text(*table));
    writes.push_back({path, texts.back()});
  }
  if (!transmit.empty()) {
    const std::filesystem::path path = table_path(folder, Table::kTransmitFrames);
    Result<TransmitFrames> table = open_transmit_frames(settings, path);
    if (!table) return table.error();
    if (Status appended = append_transmit_rows(*table, *db, file, *transmit_messages, catalogue); !appended) {
      return appended.error();
    }
    texts.push_back(transmit_frames_text(*table));
    writes.push_back({path, texts.back()});
  }
  // The database goes with the configuration, so that the byte maps can name the signals.
  writes.push_back({folder / kSignalsFile, *bytes});
  // Every write goes in one call, including the DBC bytes exactly as read. The summary counts
  // chosen groups for each direction.
  if (Status written = replace_files_in_folder(folder, writes); !written) return written.error();
  return ImportSummary{static_cast<int>(receive.size()), static_cast<int>(transmit.size())};
}

}  // namespace brenvale::dbc
