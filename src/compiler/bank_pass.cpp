// The bank pass: fills banks 1 and 2 of the firmware form from the table files. Every value it
// needs is converted strictly, because a converter without Ethernet port would otherwise run
// with a number nobody typed; the first value that cannot be converted stops the compile.
//
// The bank buffers live for the whole run. A compile writes only its pre-sets and its rows; every
// other byte keeps what an earlier compile left there.
//
// Bank 1                                           Bank 2
//   offset  size    pre-set        content           offset  size    content
//   0       6 x n   0xFF 0..4095   receive rows      0       4 x n   transmit words
//   1000    9 x n   (0xFF)         SDO read rows     1000    10 x n  SDO write rows
//   4096    256     0x00           reserved
//   15500   5 x n   -              RPDO rows
//   15600   5 x n   -              TPDO rows
//   15700   4 x n   0xFF ..15899   node-guarding rows
//   15850   4 x n   (0xFF)         node-guarding frame words
//   16000   36      -              communication settings (only with ParGen.xml)
//   16100   32      -              delete bitmap (only with ParGen.xml)
//   16200   4 x n   0xFF ..16299   SDO client frame words

#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_passes.h"
#include "compiler/j1939_id.h"
#include "compiler/layout.h"
#include "project/table_registry.h"
#include "text/int_text.h"
#include "text/quoted_value.h"
#include "text/y_flag.h"

namespace brenvale {

bool y_flag(const RowAttributes& row, const char* name) { return is_y_any_case(row.value(name)); }

namespace {

namespace L = layout;
namespace B = layout::bank_settings;

// The order in which the bank pass reads the tables.
constexpr Table kBankPassOrder[] = {
    Table::kReceiveFrames, Table::kTransmitFrames, Table::kSdoRead,         Table::kSdoWrite,  Table::kReceivePdos,
    Table::kTransmitPdos,  Table::kNodeGuard,      Table::kNodeGuardFrames, Table::kSdoClient, Table::kSettings};

// Carries the first conversion failure out of the nested row loops to the pass boundary.
struct StrictFailure {
  Error error;
};

// A value that cannot be converted: collected when the pass gathers every such value (it then
// counts as 0), else the end of the step.
// The frame column of the PDO windows, named by the window's title and the column's header.
const TableCell kTpdoFrameCell{500, 0, 506, {}};
const TableCell kRpdoFrameCell{433, 0, 439, {}};

std::int32_t refuse(Error error, std::vector<Error>* collected) {
  if (collected == nullptr) throw StrictFailure{std::move(error)};
  collected->push_back(std::move(error));
  return 0;
}

// Reads the attributes of one row of one file, strictly or with a fallback.
class RowReader {
 public:
  RowReader(const std::filesystem::path& file, pugi::xml_node row, std::size_t index, std::vector<Error>* collected)
      : file_(file), row_(row), index_(index), collected_(collected) {}

  std::int32_t strict(const char* name) const { return strict(name, {}); }
  // The same, saying `missing_reason` (after "<file>: row <n>: ") when the row has no such value,
  // and naming the cell in the words of `window` (its title and the column's header).
  std::int32_t strict(const char* name, std::string_view missing_reason, const TableCell& window = {}) const {
    const char* text = row_.find(name);
    if (!text && !missing_reason.empty()) {
      std::optional<TableCell> cell;
      if (window.table_title != 0) {
        cell = TableCell{window.table_title, static_cast<int>(index_ + 1), window.column_header, file_.string()};
      }
      return refuse(
          Error{file_.string() + ": row " + std::to_string(index_ + 1) + ": " + std::string(missing_reason), cell},
          collected_);
    }
    if (!text) return refuse(missing_attribute(file_, static_cast<int>(index_ + 1), name), collected_);
    const std::optional<std::int32_t> value = parse_int(text);
    if (!value) return refuse(not_a_number(file_, static_cast<int>(index_ + 1), name, text), collected_);
    return *value;
  }
  std::int32_t lenient(const char* name, std::int32_t fallback) const {
    return parse_int_or(row_.value(name), fallback);
  }
  bool y_flag(const char* name) const { return brenvale::y_flag(row_, name); }

 private:
  const std::filesystem::path& file_;
  RowAttributes row_;
  std::size_t index_;
  std::vector<Error>* collected_;
};

// Reads the settings of ParGen.xml: each one the text of the first child of the root with its name.
class SettingsReader {
 public:
  SettingsReader(std::filesystem::path file, pugi::xml_node root, std::vector<Error>* collected)
      : file_(std::move(file)), root_(root), collected_(collected) {}

  std::int32_t strict(const char* name) const {
    const pugi::xml_node element = root_.child(name);
    if (!element)
      return refuse(Error{file_.string() + ": the setting " + std::string(name) + " is missing"}, collected_);
    const char* text = element.text().get();
    const std::optional<std::int32_t> value = parse_int(text);
    if (!value) {
      return refuse(
          Error{file_.string() + ": the setting " + std::string(name) + " " + quoted_value(text) + " is not a number"},
          collected_);
    }
    return *value;
  }
  std::int32_t lenient(const char* name, std::int32_t fallback) const {
    return parse_int_or(root_.child(name).text().get(), fallback);
  }

 private:
  std::filesystem::path file_;
  pugi::xml_node root_;
  std::vector<Error>* collected_;
};

// Strict pass over the bank buffers. Writes its pre-sets and rows and leaves every other byte as
// it was. A step fails on the first value it cannot convert; bytes written before stay written.
// Given `collected`, the pass instead adds each such value's error to it, takes 0 for the value
// and goes on, so that one pass names every value a compile would stop at.
class BankPass {
 public:
  BankPass(ByteSpan bank1, ByteSpan bank2, std::vector<Error>* collected)
      : bank1_(bank1), bank2_(bank2), collected_(collected) {
    if (bank1.size() != L::kBankSize || bank2.size() != L::kBankSize) std::abort();
  }

  void begin() {
    fill_bytes(bank1_, 0, L::kReservedOffset, L::kUnwrittenByte);
    fill_bytes(bank1_, L::kReservedOffset, L::kReservedSize, 0x00);
    deletes_ = {};
    fill_ = {};
  }

  Status step(Table file, const XmlDocument* document, const std::filesystem::path& path) {
    try {
      document_ = document;
      path_ = &path;
      switch (file) {
        case Table::kReceiveFrames:
          receive_rows();
          break;
        case Table::kTransmitFrames:
          transmit_words();
          break;
        case Table::kSdoRead:
          sdo_rows(Table::kSdoRead, bank1_, L::kSdoReadRows, false);
          break;
        case Table::kSdoWrite:
          sdo_rows(Table::kSdoWrite, bank2_, L::kSdoWriteRows, true);
          break;
        case Table::kReceivePdos:
          pdo_rows(Table::kReceivePdos, L::kRpdoRows, kRpdoFrameCell);
          break;
        case Table::kTransmitPdos:
          pdo_rows(Table::kTransmitPdos, L::kTpdoRows, kTpdoFrameCell);
          break;
        case Table::kNodeGuard:
          fill_bytes(bank1_, L::kNodeGuardRows.offset, L::kNodeGuardFrameWords.limit - L::kNodeGuardRows.offset,
                     L::kUnwrittenByte);
          node_guard_rows();
          break;
        case Table::kNodeGuardFrames:
          frame_words(Table::kNodeGuardFrames, L::kNodeGuardFrameWords);
          break;
        case Table::kSdoClient:
          fill_bytes(bank1_, L::kSdoClientFrameWords.offset,
                     L::kSdoClientFrameWords.limit - L::kSdoClientFrameWords.offset, L::kUnwrittenByte);
          frame_words(Table::kSdoClient, L::kSdoClientFrameWords);
          break;
        case Table::kSettings:
          communication_settings();
          break;
        case Table::kCount:
          break;
      }
    } catch (const StrictFailure& failure) {
      return failure.error;
    }
    return ok_status();
  }

  // Compile date and time, always.
  void stamp(const LocalDateTime& when) {
    put_u16le(bank1_, B::kCompileDate, pack_compile_date(when));
    put_u16le(bank1_, B::kCompileTime, pack_compile_time(when));
  }

  const FormFill& fill() const { return fill_; }

 private:
  std::vector<pugi::xml_node> rows() const {
    return document_ == nullptr ? std::vector<pugi::xml_node>{} : element_children(document_->root());
  }

  // Counts the rows a table brings; returns how many of them the form holds.
  std::size_t take(Table table, std::size_t rows) {
    TableFill& fill = fill_of(fill_, table);
    fill = {rows, table_descriptor(table).capacity.bank};
    return fill.held();
  }

  // Receive row (6 bytes at 6 x i):
  //   0  u32  PGN as typed (not an identifier word)
  //   4  u8   source address (ID_DEV)
  //   5  u8   row index i
  void receive_rows() {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(Table::kReceiveFrames, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t pgn = row.strict(schema::kPgn);
      const std::int32_t address = row.strict(schema::kIdDev);
      if (i >= held) continue;
      const std::size_t at = L::kReceiveRows.row(i);
      put_u32le(bank1_, at + L::receive_row::kPgn, static_cast<std::uint32_t>(pgn));
      put_u8(bank1_, at + L::receive_row::kAddress, static_cast<std::uint32_t>(address));
      put_u8(bank1_, at + L::receive_row::kRowIndex, static_cast<std::uint32_t>(i));
      if (row.y_flag(schema::kDelete)) deletes_[i / 8] = static_cast<std::uint8_t>(deletes_[i / 8] | (1u << (i % 8)));
    }
  }

  // Transmit word (bank 2, u32 at 4 x i): identifier word with priority.
  void transmit_words() {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(Table::kTransmitFrames, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t priority = row.strict(schema::kPriority);
      const std::int32_t data_page = row.strict(schema::kDp);
      const std::int32_t pgn = row.strict(schema::kPgn);
      const std::int32_t address = row.strict(schema::kIdDev);
      if (i < held) put_u32le(bank2_, L::kTransmitWords.row(i), j1939_identifier(priority, data_page, pgn, address));
    }
  }

  // SDO read row (bank 1, 9 bytes at 1000 + 9 x i) and SDO write row (bank 2, 10 bytes at
  // 1000 + 10 x i):
  //   0  u16  object index            5  u8  byte choice 1 (B1)
  //   2  u8   sub-index               6  u8  byte choice 2 (B2)
  //   3  u8   object size (4, 2, 1)   7  u8  byte choice 3 (B3)
  //   4  u8   frame number (NrPdo)    8  u8  byte choice 4 (B4)
  //                                   9  u8  send flag (Send_SDO), write rows only
  void sdo_rows(Table table, ByteSpan bank, const L::BankRegion& region, bool send_flag) {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(table, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t index = row.strict(schema::kIndex);
      const std::int32_t sub_index = row.strict(schema::kSubIndex);
      const std::int32_t size_code = row.strict(schema::kDimension);
      const std::int32_t frame = row.strict(schema::kNrPdo);
      const std::int32_t b1 = row.strict(schema::kB1);
      const std::int32_t b2 = row.strict(schema::kB2);
      const std::int32_t b3 = row.strict(schema::kB3);
      const std::int32_t b4 = row.strict(schema::kB4);
      const std::int32_t send = send_flag ? row.strict(schema::kSendSdo) : 0;
      if (i >= held) continue;
      const std::size_t at = region.row(i);
      namespace O = L::sdo_row;
      put_u16le(bank, at + O::kIndex, static_cast<std::uint32_t>(index));
      put_u8(bank, at + O::kSubIndex, static_cast<std::uint32_t>(sub_index));
      put_u8(bank, at + O::kSize, object_size(size_code));
      put_u8(bank, at + O::kFrame, static_cast<std::uint32_t>(frame));
      put_u8(bank, at + O::kByteChoices, static_cast<std::uint32_t>(b1));
      put_u8(bank, at + O::kByteChoices + 1, static_cast<std::uint32_t>(b2));
      put_u8(bank, at + O::kByteChoices + 2, static_cast<std::uint32_t>(b3));
      put_u8(bank, at + O::kByteChoices + 3, static_cast<std::uint32_t>(b4));
      if (send_flag) put_u8(bank, at + O::kSendFlag, static_cast<std::uint32_t>(send));
    }
  }

  // RPDO row (5 bytes at 15500 + 5 x i) and TPDO row (5 bytes at 15600 + 5 x i):
  //   0  u16  COB-ID
  //   2  u8   dimension, unconverted
  //   3  u8   frame number (Frame_J1939, 1-based)
  //   4  u8   start byte (Offset; 1 when it cannot be read)
  void pdo_rows(Table table, const L::BankRegion& region, const TableCell& frame_cell) {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(table, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t cob_id = row.strict(schema::kCobId);
      const std::int32_t dimension = row.strict(schema::kDimension);
      // The PDO windows leave the attribute out when no frame is chosen.
      static const std::string kNoFrame =
          std::string("no J1939 frame is chosen (the row has no attribute ") + schema::kFrameJ1939 + ")";
      const std::int32_t frame = row.strict(schema::kFrameJ1939, kNoFrame, frame_cell);
      const std::int32_t start = row.lenient(schema::kOffset, 1);
      if (i >= held) continue;
      const std::size_t at = region.row(i);
      put_u16le(bank1_, at + L::pdo_row::kCobId, static_cast<std::uint32_t>(cob_id));
      put_u8(bank1_, at + L::pdo_row::kDimension, static_cast<std::uint32_t>(dimension));
      put_u8(bank1_, at + L::pdo_row::kFrame, static_cast<std::uint32_t>(frame));
      put_u8(bank1_, at + L::pdo_row::kStartByte, static_cast<std::uint32_t>(start));
    }
  }

  // Node-guarding row (4 bytes at 15700 + 4 x i); bytes after the last row stay 0xFF:
  //   0  u8   node ID
  //   1  u16  guard time
  //   3  u8   life time factor
  void node_guard_rows() {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(Table::kNodeGuard, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t node_id = row.strict(schema::kNodeId);
      const std::int32_t guard_time = row.strict(schema::kGuardTime);
      const std::int32_t life_time_factor = row.strict(schema::kLifeTimeFactor);
      if (i >= held) continue;
      const std::size_t at = L::kNodeGuardRows.row(i);
      put_u8(bank1_, at + L::node_guard_row::kNodeId, static_cast<std::uint32_t>(node_id));
      put_u16le(bank1_, at + L::node_guard_row::kGuardTime, static_cast<std::uint32_t>(guard_time));
      put_u8(bank1_, at + L::node_guard_row::kLifeTimeFactor, static_cast<std::uint32_t>(life_time_factor));
    }
  }

  // Node-guarding and SDO client frame words (u32 at the region's offset + 4 x i): the
  // identifier word of each row with its own priority; words after the last row stay 0xFFFFFFFF.
  void frame_words(Table table, const L::BankRegion& region) {
    const std::filesystem::path& file = *path_;
    const std::vector<pugi::xml_node> rows = this->rows();
    const std::size_t held = take(table, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RowReader row(file, rows[i], i, collected_);
      const std::int32_t priority = row.strict(schema::kPriority);
      const std::int32_t data_page = row.strict(schema::kDataPage);
      const std::int32_t pgn = row.strict(schema::kPgn);
      const std::int32_t address = row.strict(schema::kSa);
      if (i < held) put_u32le(bank1_, region.row(i), j1939_identifier(priority, data_page, pgn, address));
    }
  }

  // Communication settings (bank 1, only when ParGen.xml exists):
  //   16000 u8  BaudRateCAN + 1        strict     16020 u16 compile date (always)
  //   16001 u8  CANType                strict     16022 u16 compile time (always)
  //   16002 u8  IDDev_CANopen          strict     16024 u8  RPDO rows
  //   16003 u8  Baud_CANopen           strict     16025 u8  TPDO rows
  //   16004 u8  Set_Ope_CANopen        strict     16026 u8  Sent_TPDO            else 1
  //   16005 u8  Net_Start_CANopen      strict     16027 u16 Sent_TPDO_Time       else 1000
  //   16006 u8  Delay_CANopen          strict     16029 u8  NodeGuard            else 0
  //   16007 u8  TimeOut_Data           else 0     16030 u8  Send_NG_J1939        else 0
  //   16008 u16 1                                 16031 u16 BG_Send_Every        else 1000
  //   16010 u8  Peer_to_Peer           else 0     16033 u8  EN_SDO_Client        else 0
  //   16011 --  never written                     16034 u16 TO_SDO_Client        else 10000
  //   16012 u16 receive rows                      16100 32 bytes: delete bitmap, bit i of
  //   16014 u16 transmit words                          receive row i (byte i div 8, bit i mod 8)
  //   16016 u16 SDO read rows
  //   16018 u16 SDO write rows
  void communication_settings() {
    if (document_ == nullptr) return;
    const SettingsReader s(*path_, document_->root(), collected_);
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    put_u8(bank1_, B::kJ1939BitRateCode, u(s.strict(schema::kBaudRateCan)) + 1u);
    put_u8(bank1_, B::kCanType, u(s.strict(schema::kCanType)));
    put_u8(bank1_, B::kNodeId, u(s.strict(schema::kIdDevCanopen)));
    put_u8(bank1_, B::kCanopenBitRate, u(s.strict(schema::kBaudCanopen)));
    put_u8(bank1_, B::kSetOperational, u(s.strict(schema::kSetOpeCanopen)));
    put_u8(bank1_, B::kNetworkStart, u(s.strict(schema::kNetStartCanopen)));
    put_u8(bank1_, B::kStartDelay, u(s.strict(schema::kDelayCanopen)));
    put_u8(bank1_, B::kDataTimeout, u(s.lenient(schema::kTimeOutData, 0)));
    put_u16le(bank1_, B::kFixedOne, 1);
    put_u8(bank1_, B::kPeerToPeer, u(s.lenient(schema::kPeerToPeer, 0)));
    put_u8(bank1_, B::kTpdoSendMethod, u(s.lenient(schema::kSentTpdo, 1)));
    put_u16le(bank1_, B::kTpdoSendTime, u(s.lenient(schema::kSentTpdoTime, 1000)));
    put_u8(bank1_, B::kNodeGuarding, u(s.lenient(schema::kNodeGuard, 0)));
    put_u8(bank1_, B::kSendNodeGuardState, u(s.lenient(schema::kSendNgJ1939, 0)));
    put_u16le(bank1_, B::kNodeGuardSendPeriod, u(s.lenient(schema::kBgSendEvery, 1000)));
    put_u8(bank1_, B::kSdoClient, u(s.lenient(schema::kEnSdoClient, 0)));
    put_u16le(bank1_, B::kSdoClientTimeout, u(s.lenient(schema::kToSdoClient, 10000)));

    for (std::size_t i = 0; i < L::kDeleteBitmapSize; ++i) put_u8(bank1_, L::kDeleteBitmapOffset + i, deletes_[i]);
    const auto held = [this](Table t) { return static_cast<std::uint32_t>(fill_of(fill_, t).held()); };
    put_u16le(bank1_, B::kReceiveRowCount, held(Table::kReceiveFrames));
    put_u16le(bank1_, B::kTransmitWordCount, held(Table::kTransmitFrames));
    put_u16le(bank1_, B::kSdoReadRowCount, held(Table::kSdoRead));
    put_u16le(bank1_, B::kSdoWriteRowCount, held(Table::kSdoWrite));
    put_u8(bank1_, B::kRpdoRowCount, held(Table::kReceivePdos));
    put_u8(bank1_, B::kTpdoRowCount, held(Table::kTransmitPdos));
  }

  ByteSpan bank1_;
  ByteSpan bank2_;
  std::vector<Error>* collected_;
  const XmlDocument* document_ = nullptr;
  const std::filesystem::path* path_ = nullptr;
  std::array<std::uint8_t, L::kDeleteBitmapSize> deletes_{};
  FormFill fill_{};
};

}  // namespace

Result<FormFill> run_bank_pass(ByteSpan bank1, ByteSpan bank2, ProjectDocuments& documents, const LocalDateTime& when,
                               std::vector<Error>* collected) {
  BankPass pass(bank1, bank2, collected);
  pass.begin();
  for (const Table file : kBankPassOrder) {
    Result<const XmlDocument*> document = documents.get(file);
    if (!document) {
      // A file that cannot be parsed stops the compile, or is named and counts as missing.
      if (collected == nullptr) return document.error();
      collected->push_back(document.error());
      document = static_cast<const XmlDocument*>(nullptr);
    }
    if (Status done = pass.step(file, *document, documents.path(file)); !done) return done.error();
  }
  pass.stamp(when);
  return pass.fill();
}

}  // namespace brenvale
