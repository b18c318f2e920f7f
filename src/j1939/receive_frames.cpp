/*
 * Describes the receive frames table's columns and wraps a CellTable for it. Opening reads the
 * Ethernet-port setting first, then the rows. Validation walks the rows in order and returns the
 * first failure, and saving writes the rows up to the first blank PGN. The port decides which
 * columns are shown, and with them which checks run. receive_frames_save bundles the table id, the
 * row moves and the file text for the window's reference rewrite.
 */
#include "j1939/receive_frames.h"

#include <array>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/int_text.h"
#include "text/y_flag.h"

namespace brenvale {

namespace {

// A short name keeps the descriptor initialisers compact.
constexpr CellEditor kCheck = CellEditor::kCheck;

// Column order is also the attribute order of the file.
constexpr std::array<ColumnDescriptor, static_cast<std::size_t>(ReceiveColumn::kCount)> kColumns = {{
    {.header = 529,
     .attribute = schema::kDp,
     .fallback = "0",
     .hidden_without_port = true,
     .editor = CellEditor::kList},
    {.header = 530, .attribute = schema::kPgn, .required = true},
    {.header = 531, .attribute = schema::kIdDev, .required = true},
    {.header = 532, .attribute = schema::kMultiFrame, .hidden_without_port = true, .editor = kCheck},
    {.header = 533, .attribute = schema::kStartByte, .hidden_without_port = true},
    {.header = 534, .attribute = schema::kNByte, .hidden_without_port = true},
    {.header = 535, .attribute = schema::kDelete, .required = true, .editor = kCheck},
    {.header = 536, .attribute = schema::kOnRequest, .fallback = "N", .hidden_without_port = true, .editor = kCheck},
    {.header = 537, .attribute = schema::kOnReqTime, .fallback = "1000", .hidden_without_port = true},
    {.header = 538, .attribute = schema::kMnemonic, .required = true},
}};
// The build fails unless names_registered_attributes accepts these attributes for the receive
// frames table.
static_assert(names_registered_attributes(kColumns, Table::kReceiveFrames));

// Catalogue indices of the check texts, in the order the checks run.
enum Message {
  kDataPageMessage = 540,
  kPgnMessage = 541,
  kSourceAddressMessage = 542,
  kStartByteMessage = 543,
  kStartPlusBytesMessage = 544,
  kTotalMessage = 545,
  kTimeMessage = 546,
};

// Content ends at the first row with a blank PGN, for saving, moves and validation alike.
constexpr int kKeyColumn = static_cast<int>(ReceiveColumn::kPgn);

}  // namespace

std::span<const ColumnDescriptor> receive_columns() { return kColumns; }

Result<ReceiveFrames> load_receive_frames(const std::filesystem::path& file, EthernetPort port) {
  // The port is set before loading, so a missing file still gives a table with the port known.
  ReceiveFrames table;
  table.port = port;
  if (Status loaded = table.cells.load_file(file); !loaded) return loaded.error();
  return table;
}

Result<ReceiveFrames> open_receive_frames(const std::filesystem::path& par_gen, const std::filesystem::path& file) {
  Result<EthernetPort> port = read_ethernet_port(par_gen);
  if (!port) return port.error();
  return load_receive_frames(file, *port);
}

std::optional<RowFailure> validate_receive_frames(const ReceiveFrames& table) {
  // Unparsable or empty text gives -1, which every range check below refuses.
  auto number = [&](int row, ReceiveColumn column) { return parse_int_or(table.cell(row, column), -1); };
  int total_bytes = 0;
  for (int r = 0; r < kFrameTableRows; ++r) {
    auto fail = [&](int message) { return RowFailure{r + 1, kReceiveRowErrorPrefix, message, std::nullopt}; };
    // Validation stops at the first blank PGN, as content_rows does, so rows below it are never
    // checked.
    if (trim_blanks(table.cell(r, ReceiveColumn::kPgn)).empty()) return std::nullopt;
    if (table.shown(ReceiveColumn::kDataPage) && trim_blanks(table.cell(r, ReceiveColumn::kDataPage)).empty()) {
      return fail(kDataPageMessage);
    }
    const int pgn = number(r, ReceiveColumn::kPgn);
    if (pgn < 0 || pgn > 65535) return fail(kPgnMessage);
    const int address = number(r, ReceiveColumn::kSourceAddress);
    if (address < 0 || address > 255) return fail(kSourceAddressMessage);

    // A plain frame counts 8 bytes and a transport-protocol frame counts its byte count; without a
    // port that column is hidden and every frame counts 8.
    int length = 8;
    if (table.shown(ReceiveColumn::kTransportProtocol) && is_y(table.cell(r, ReceiveColumn::kTransportProtocol))) {
      const int start = number(r, ReceiveColumn::kStartByte);
      const int bytes = number(r, ReceiveColumn::kNumBytes);
      if (start < 0 || start > kMaxTransportBytes) return fail(kStartByteMessage);
      // Start and length must fit within 1785 bytes: a start of 1000 allows 1 to 785 bytes.
      if (bytes < 1 || bytes > kMaxTransportBytes - start) return fail(kStartPlusBytesMessage);
      length = bytes;
    }
    total_bytes += length;
    // Example: a 1785-byte transport frame plus 26 plain frames gives 1993; the next plain frame
    // reaches 2001 and fails on its own row.
    if (total_bytes > kMaxReceiveBytes) return fail(kTotalMessage);

    if (table.shown(ReceiveColumn::kOnRequest) && is_y(table.cell(r, ReceiveColumn::kOnRequest))) {
      const int time = number(r, ReceiveColumn::kTime);
      // The time is checked only when the on-request column is shown and set to Y.
      if (time < 2 || time > 10000000) return fail(kTimeMessage);
    }
  }
  return std::nullopt;
}

std::string receive_frames_text(const ReceiveFrames& table) {
  return table.cells.file_text(kFrameTableRoot, kKeyColumn);
}

Status save_receive_frames(const ReceiveFrames& table, const std::filesystem::path& file) {
  return table.cells.save(file, kFrameTableRoot, kKeyColumn);
}

FramesSave receive_frames_save(const ReceiveFrames& table) {
  return {Table::kReceiveFrames, table.cells.moves(kKeyColumn), receive_frames_text(table)};
}

}  // namespace brenvale
