/*
 * Describes the columns of the two PDO tables and builds PdoTable objects on them. open_pdo_table
 * reads the frame choices, then the Ethernet-port setting, then the table file. validate_pdo_table
 * runs the checks of the variant, and the text and save functions write the cells under the root
 * element of the variant with the COB-ID as key column. The frame choices serve twice: as the list
 * a frame cell picks from, and through chosen_frame_length as the byte limit in the transmit
 * checks.
 */
#include "canopen/pdo_table.h"

#include <algorithm>
#include <array>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/ascii_case.h"
#include "text/int_text.h"
#include "text/y_flag.h"

namespace brenvale {

namespace {

constexpr CellEditor kCheck = CellEditor::kCheck;

// Column order is also the attribute order of the files.
constexpr std::array<ColumnDescriptor, static_cast<std::size_t>(TpdoColumn::kCount)> kTpdoColumns = {{
    {.header = 503, .attribute = schema::kCobId, .required = true},
    {.header = 504, .attribute = schema::kDimension, .required = true},
    {.header = 505, .attribute = schema::kOffset, .fallback = "1"},
    {.header = 506,
     .attribute = schema::kFrameJ1939,
     .storage = CellStorage::kFrameNumber,
     .editor = CellEditor::kList},
    {.header = 507, .attribute = schema::kDataChange, .hidden_without_port = true, .editor = kCheck},
    {.header = 571, .attribute = schema::kOnCan, .hidden_without_port = true, .editor = kCheck},
    {.header = 508, .attribute = schema::kOnTimer, .hidden_without_port = true, .editor = kCheck},
    {.header = 509, .attribute = schema::kSendTimer, .hidden_without_port = true},
    {.header = 510, .attribute = schema::kMnemonic, .required = true},
}};

// The build stops unless names_registered_attributes holds for these columns and
// Table::kTransmitPdos; the receive columns get the same check below.
static_assert(names_registered_attributes(kTpdoColumns, Table::kTransmitPdos));

constexpr std::array<ColumnDescriptor, static_cast<std::size_t>(RpdoColumn::kCount)> kRpdoColumns = {{
    {.header = 436, .attribute = schema::kCobId, .required = true},
    {.header = 437, .attribute = schema::kDimension, .required = true},
    {.header = 438, .attribute = schema::kOffset, .fallback = "1"},
    {.header = 439,
     .attribute = schema::kFrameJ1939,
     .storage = CellStorage::kFrameNumber,
     .editor = CellEditor::kList},
    {.header = 440, .attribute = schema::kMnemonic, .required = true},
}};
static_assert(names_registered_attributes(kRpdoColumns, Table::kReceivePdos));

constexpr int kKeyColumn = 0;  // COB-ID in both tables
// The largest 11-bit CAN identifier, 2047.
constexpr int kMaxCobId = 0x7FF;
constexpr int kMaxSendTimer_ms = 1000000;

// Checks rows in order and returns at the first failure. A row whose COB-ID is blank ends the
// check with success, so rows after it are never looked at. Numbers that do not parse become -1
// and so fail their range check. RowFailure rows are 1-based (r + 1).
std::optional<RowFailure> validate_transmit(const PdoTable& t) {
  auto cell = [&](int r, TpdoColumn c) -> const std::string& { return t.cells.cell(r, static_cast<int>(c)); };
  for (int r = 0; r < t.capacity; ++r) {
    auto fail = [&](int message, std::optional<int> number = std::nullopt) {
      return RowFailure{r + 1, kTpdoRowErrorPrefix, message, number};
    };
    if (trim_blanks(cell(r, TpdoColumn::kCobId)).empty()) return std::nullopt;
    const int cob_id = parse_int_or(cell(r, TpdoColumn::kCobId), -1);
    if (cob_id < 0 || cob_id > kMaxCobId) return fail(516);
    const int dimension = parse_int_or(cell(r, TpdoColumn::kDimension), -1);
    if (dimension < 1 || dimension > 8) return fail(517);
    // The byte range is limited by the chosen frame. With length 8, start 6 and dimension 4 the
    // PDO would end at byte 9, so 519 fails. Start 9 would already fail 518, which passes the
    // length along for its message.
    const int length = chosen_frame_length(t.frames, cell(r, TpdoColumn::kFrame));
    const int start = parse_int_or(cell(r, TpdoColumn::kStartByte), -1);
    if (start < 1 || start > length) return fail(518, length);
    // Widened: a frame length read from the file may be any 32-bit value.
    if (static_cast<long long>(start) + dimension - 1 > length) return fail(519);
    // The timer is checked only while the OnTimer column is shown for this port; when the column
    // is hidden, a Y in it is ignored.
    if (t.cells.column_shown(static_cast<int>(TpdoColumn::kOnTimer), t.port)) {
      if (is_y_any_case(cell(r, TpdoColumn::kOnTimer))) {
        const int period_ms = parse_int_or(cell(r, TpdoColumn::kSendTimer), -1);
        if (period_ms < 1 || period_ms > kMaxSendTimer_ms) return fail(520);
      }
    }
  }
  return std::nullopt;
}

// Uses the same order and stop rule as validate_transmit. dimension + start > 9 means the end byte
// start + dimension - 1 lies beyond 8: start 7 with dimension 3 ends at byte 9 and fails 449.
std::optional<RowFailure> validate_receive(const PdoTable& t) {
  auto number = [&](int r, RpdoColumn c) { return parse_int_or(t.cells.cell(r, static_cast<int>(c)), -1); };
  for (int r = 0; r < t.capacity; ++r) {
    auto fail = [&](int message) { return RowFailure{r + 1, kRpdoRowErrorPrefix, message, std::nullopt}; };
    if (trim_blanks(t.cells.cell(r, static_cast<int>(RpdoColumn::kCobId))).empty()) return std::nullopt;
    const int cob_id = number(r, RpdoColumn::kCobId);
    if (cob_id < 0 || cob_id > kMaxCobId) return fail(446);
    const int dimension = number(r, RpdoColumn::kDimension);
    if (dimension < 1 || dimension > 8) return fail(447);
    const int start = number(r, RpdoColumn::kStartByte);
    if (start < 1 || start > 8) return fail(448);
    // Every transmit frame carries 8 bytes.
    if (dimension + start > 9) return fail(449);
  }
  return std::nullopt;
}

// The registry root of the variant's table file; both pdo_table_text and save_pdo_table use it, so
// text and file agree.
const char* root_name(PdoVariant variant) { return table_descriptor(pdo_table_file(variant)).root; }

}  // namespace

Table pdo_table_file(PdoVariant variant) {
  return variant == PdoVariant::kTransmit ? Table::kTransmitPdos : Table::kReceivePdos;
}

// Takes from the configuration the settings file, the frames table that frames_of gives for this
// PDO table, and the table file itself.
Result<PdoTable> open_pdo_table(PdoVariant variant, const ConfigFiles& files) {
  const Table table = pdo_table_file(variant);
  return open_pdo_table(variant, files.path(Table::kSettings), files.path(*frames_of(table)), files.path(table));
}

std::span<const ColumnDescriptor> tpdo_columns() { return kTpdoColumns; }
std::span<const ColumnDescriptor> rpdo_columns() { return kRpdoColumns; }

// Positions are 1-based, so a second row with PGN "0xFF00" and ID_DEV "0x03" becomes
// "2;0xFF00;0x03;". An error while checking for the file counts as no file and gives an empty
// list. The first row without PGN or ID_DEV stops the load and names its file and row.
Result<std::vector<FrameChoice>> load_frame_choices(const std::filesystem::path& frames_file,
                                                    bool multi_frame_lengths) {
  std::vector<FrameChoice> choices;
  std::error_code ec;
  if (!std::filesystem::exists(frames_file, ec)) return choices;
  Result<XmlDocument> document = load_xml_file(frames_file);
  if (!document) return document.error();
  const std::vector<pugi::xml_node> rows = element_children(document->root());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const std::optional<std::string> pgn = attribute(rows[i], schema::kPgn);
    if (!pgn) return missing_attribute(frames_file, n, schema::kPgn);
    const std::optional<std::string> address = attribute(rows[i], schema::kIdDev);
    if (!address) return missing_attribute(frames_file, n, schema::kIdDev);
    FrameChoice choice{std::to_string(n) + ";" + *pgn + ";" + *address + ";", 8};
    // Only transmit PDOs pass multi_frame_lengths; for receive PDOs every choice keeps 8 bytes.
    if (multi_frame_lengths && is_y(attribute(rows[i], schema::kMultiFrame).value_or(""))) {
      choice.length = parse_int_or(attribute(rows[i], schema::kNByte).value_or(""), 8);
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

int chosen_frame_length(const std::vector<FrameChoice>& frames, std::string_view cell) {
  if (trim_blanks(cell).empty()) return 8;
  // Linear search in file order; the first matching choice wins.
  for (const FrameChoice& choice : frames) {
    if (equal_ignoring_case(choice.text, cell)) return choice.length;
  }
  return 8;
}

// capacity is declared before cells in PdoTable, so it is initialized first and can size cells;
// reordering those members would size the cells from an uninitialized value.
PdoTable::PdoTable(PdoVariant v, EthernetPort p)
    : variant(v),
      port(p),
      capacity(has_ethernet_port(p) ? kPdoCapacityWithPort : kPdoCapacityWithoutPort),
      cells(v == PdoVariant::kTransmit ? tpdo_columns() : rpdo_columns(), capacity) {}

// Each step returns its error unchanged. The frames are stored before load_file runs and are
// passed to it, because the frame column is stored as a frame number.
Result<PdoTable> open_pdo_table(PdoVariant variant, const std::filesystem::path& par_gen,
                                const std::filesystem::path& frames_file, const std::filesystem::path& table_file) {
  Result<std::vector<FrameChoice>> frames = load_frame_choices(frames_file, variant == PdoVariant::kTransmit);
  if (!frames) return frames.error();
  Result<EthernetPort> port = read_ethernet_port(par_gen);
  if (!port) return port.error();
  PdoTable table(variant, *port);
  table.frames = std::move(*frames);
  if (Status loaded = table.cells.load_file(table_file, table.frames); !loaded) return loaded.error();
  return table;
}

std::optional<RowFailure> validate_pdo_table(const PdoTable& table) {
  return table.variant == PdoVariant::kTransmit ? validate_transmit(table) : validate_receive(table);
}

std::string pdo_table_text(const PdoTable& table) {
  return table.cells.file_text(root_name(table.variant), kKeyColumn);
}

Status save_pdo_table(const PdoTable& table, const std::filesystem::path& file) {
  return table.cells.save(file, root_name(table.variant), kKeyColumn);
}

}  // namespace brenvale
