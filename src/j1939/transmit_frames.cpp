/*
 * Sets up the ten columns of the transmit frames table and the functions over it: loading, row
 * checks and writing back. kColumns gives each column its header catalogue index, file attribute,
 * fallback, editor and visibility, and every TransmitFrames builds its CellTable from it.
 * open_transmit_frames reads the port from the settings file before it loads the frames file.
 * Validation walks the rows until the first one with a blank priority. Text, save and moves all
 * key rows by the priority column.
 */
#include "j1939/transmit_frames.h"

#include <array>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/int_text.h"
#include "text/y_flag.h"

namespace brenvale {

namespace {

// A short alias that keeps the check-box columns below on one line each.
constexpr CellEditor kCheck = CellEditor::kCheck;

// Column order is also the attribute order of the file.
constexpr std::array<ColumnDescriptor, static_cast<std::size_t>(TransmitColumn::kCount)> kColumns = {{
    {.header = 555, .attribute = schema::kPriority, .required = true},
    {.header = 556, .attribute = schema::kDp, .required = true, .editor = CellEditor::kList},
    {.header = 557, .attribute = schema::kPgn, .required = true},
    {.header = 558, .attribute = schema::kIdDev, .required = true},
    {.header = 707,
     .attribute = schema::kNumByte,
     .storage = CellStorage::kFixed,
     .fallback = "8",
     .always_hidden = true},
    {.header = 559, .attribute = schema::kOnRequest, .fallback = "N", .hidden_without_port = true, .editor = kCheck},
    {.header = 560, .attribute = schema::kDataChange, .fallback = "N", .hidden_without_port = true, .editor = kCheck},
    {.header = 561, .attribute = schema::kOnTimer, .fallback = "N", .hidden_without_port = true, .editor = kCheck},
    {.header = 562, .attribute = schema::kOnTimerTime, .fallback = "1000", .hidden_without_port = true},
    {.header = 563, .attribute = schema::kMnemonic, .required = true},
}};
// The build stops if names_registered_attributes rejects these attributes for
// Table::kTransmitFrames.
static_assert(names_registered_attributes(kColumns, Table::kTransmitFrames));

// Catalogue indices of the error texts, one for each check in validate_transmit_frames.
enum Message {
  kPriorityMessage = 565,
  kDataPageMessage = 566,
  kPgnMessage = 567,
  kSourceAddressMessage = 568,
  kTimeMessage = 569,
};

// Priority is the key column because a row counts as filled only when its priority cell is not
// blank.
constexpr int kKeyColumn = static_cast<int>(TransmitColumn::kPriority);

}  // namespace

std::span<const ColumnDescriptor> transmit_columns() { return kColumns; }

// The port is stored with the cells so that shown() can apply the hidden_without_port columns. A
// failed file load returns only the error.
Result<TransmitFrames> load_transmit_frames(const std::filesystem::path& file, EthernetPort port) {
  TransmitFrames table;
  table.port = port;
  if (Status loaded = table.cells.load_file(file); !loaded) return loaded.error();
  return table;
}

// If the port cannot be read, the frames file is never opened.
Result<TransmitFrames> open_transmit_frames(const std::filesystem::path& par_gen, const std::filesystem::path& file) {
  Result<EthernetPort> port = read_ethernet_port(par_gen);
  if (!port) return port.error();
  return load_transmit_frames(file, *port);
}

std::optional<RowFailure> validate_transmit_frames(const TransmitFrames& table) {
  // A cell that does not parse gives -1. Every range check below rejects it, including the timer
  // check whose lower bound is 1.
  auto number = [&](int row, TransmitColumn column) { return parse_int_or(table.cell(row, column), -1); };
  for (int r = 0; r < kFrameTableRows; ++r) {
    // Rows are reported 1-based, so r = 0 fails as row 1.
    auto fail = [&](int message) { return RowFailure{r + 1, kTransmitRowErrorPrefix, message, std::nullopt}; };
    // The first row with a blank priority ends validation as a success. Filled rows after such a
    // gap are never checked.
    if (trim_blanks(table.cell(r, TransmitColumn::kPriority)).empty()) return std::nullopt;
    const int priority = number(r, TransmitColumn::kPriority);
    // The J1939 priority takes three bits of the identifier, hence 0 to 7.
    if (priority < 0 || priority > 7) return fail(kPriorityMessage);
    // The data page must only be non-blank; its value is not checked here.
    if (trim_blanks(table.cell(r, TransmitColumn::kDataPage)).empty()) return fail(kDataPageMessage);
    const int pgn = number(r, TransmitColumn::kPgn);
    // 131071 is 0x1FFFF, the largest number that fits in 17 bits.
    if (pgn < 0 || pgn > 131071) return fail(kPgnMessage);
    const int address = number(r, TransmitColumn::kSourceAddress);
    // The source address is one byte, 0 to 255.
    if (address < 0 || address > 255) return fail(kSourceAddressMessage);
    // The interval is checked only when the on-timer flag is Y. A row with on-timer N and time
    // "abc" passes.
    if (is_y(table.cell(r, TransmitColumn::kOnTimer))) {
      const int time = number(r, TransmitColumn::kTime);
      // The interval must be from 1 to 10000000 inclusive. For example, 0 fails and 1000 passes.
      if (time < 1 || time > 10000000) return fail(kTimeMessage);
    }
  }
  return std::nullopt;
}

// Uses the same root and key column as save_transmit_frames, so the text matches what a save
// writes.
std::string transmit_frames_text(const TransmitFrames& table) {
  return table.cells.file_text(kFrameTableRoot, kKeyColumn);
}

Status save_transmit_frames(const TransmitFrames& table, const std::filesystem::path& file) {
  return table.cells.save(file, kFrameTableRoot, kKeyColumn);
}

FramesSave transmit_frames_save(const TransmitFrames& table) {
  // Bundles the table id, the moves keyed by priority and the same file text into one FramesSave.
  return {Table::kTransmitFrames, table.cells.moves(kKeyColumn), transmit_frames_text(table)};
}

}  // namespace brenvale
