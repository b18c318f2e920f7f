// The image pass: rebuilds the configuration image that a converter with Ethernet port receives.
// It never fails on a value: every number that cannot be read takes its default, and a row that
// names no existing frame is left out, so the device only ever sees references it can follow.

#include <string_view>

#include "compiler/compile_passes.h"
#include "compiler/j1939_id.h"
#include "compiler/layout.h"
#include "project/table_registry.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

namespace L = layout;

// Bit rate in bit/s of a bit-rate index; indices outside the list give 250 kbit/s.
std::uint32_t bit_rate(std::int32_t index) {
  static constexpr std::uint32_t kRates[] = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(kRates))) return 250000;
  return kRates[index];
}

std::int32_t lenient(const RowAttributes& row, const char* name, std::int32_t fallback) {
  return parse_int_or(row.value(name), fallback);
}
std::uint32_t lenient_u(const RowAttributes& row, const char* name, std::int32_t fallback) {
  return static_cast<std::uint32_t>(lenient(row, name, fallback));
}

// Settings block (2048 bytes at image offset 0x0F400, device address 0x68000); unlisted bytes 0:
//   0x000 u32 J1939 bit rate             0x0C4 u32 RPDO records
//   0x004 u32 CANopen bit rate           0x0CC u32 TPDO records
//   0x00C u32 9600                       0x108 u32 node-guarding state send period
//   0x028 4xu8 IP address                0x118..0x130 u32 x 7 table addresses (SDO read, SDO
//   0x02C 4xu8 subnet mask                     write, TPDO, RPDO, SDO client frames, node
//   0x030 4xu8 gateway                         guarding, node-guarding frames)
//   0x034 u16 10000, 0x036 u16 10001,    0x13C u32 SDO read records   0x148 u32 RPDO records
//   0x038 u16 10001                      0x140 u32 SDO write records  0x14C u32 SDO client frames
//   0x090 u32 receive frame records      0x144 u32 TPDO records       0x154 u32 node-guarding records
//   0x094 u32 transmit frame records     0x184 u32 J1939 data time-out in ms
//   0x098 u32 J1939 options              0x18C u32 J1939 address of the converter
//   0x09C u32 CANopen node ID            0x190 u32 PGN 0xFECA filter time
//   0x0A0 u32 CANopen options            0x194 u32 x 5 0x101..0x505, 0x1A8 the same again
//   0x0A4 u32 start delay in ms          0x1BC u32 0x58C00, 0x1C0 u32 0x59C00 (frame tables)
//   0x0A8 u32 SDO client time-out        0x7FC u32 checksum: byte sum of 0x000..0x7FB
namespace settings = layout::image_settings;
namespace R = layout::receive_record;
namespace T = layout::transmit_record;
namespace O = layout::sdo_record;
namespace P = layout::tpdo_record;
namespace Q = layout::rpdo_record;
namespace G = layout::node_guard_record;

// Lenient pass that rebuilds the whole configuration image; it never fails.
class ImagePass {
 public:
  explicit ImagePass(ByteSpan image)
      : image_(image), settings_(image.subspan(L::kSettings.offset, L::kSettings.record_size)) {
    if (image.size() != L::kImageSize) std::abort();
  }

  void begin() {
    // Every table and the settings block start from their defaults at every compile.
    fill_bytes(image_, 0, image_.size(), 0);
    reset_settings();
    fill_ = {};
    receive_count_ = 0;
    transmit_count_ = 0;
    receive_offsets_.clear();
  }

  void step(Table file, const XmlDocument* document) {
    document_ = document;
    switch (file) {
      case Table::kSettings:
        communication_settings();
        break;
      case Table::kReceiveFrames:
        receive_frames();
        break;
      case Table::kTransmitFrames:
        transmit_frames();
        break;
      case Table::kSdoRead:
        sdo_records(Table::kSdoRead, L::kSdoRead, settings::kSdoReadCount, false);
        break;
      case Table::kSdoWrite:
        sdo_records(Table::kSdoWrite, L::kSdoWrite, settings::kSdoWriteCount, true);
        break;
      case Table::kTransmitPdos:
        tpdo_records();
        break;
      case Table::kReceivePdos:
        rpdo_records();
        break;
      case Table::kNodeGuard:
        node_guard_records();
        break;
      case Table::kNodeGuardFrames:
        node_guard_frames();
        break;
      case Table::kSdoClient:
        sdo_client_frames();
        break;
      case Table::kCount:
        break;
    }
    document_ = nullptr;
  }

  void finish() {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < settings::kChecksum; ++i) sum += settings_[i];
    put_u32le(settings_, settings::kChecksum, sum);
  }

  const FormFill& fill() const { return fill_; }

 private:
  // Counts the rows a table brings; returns how many of them the form holds.
  std::size_t take(Table table, std::size_t rows) {
    TableFill& fill = fill_of(fill_, table);
    fill = {rows, table_descriptor(table).capacity.image};
    return fill.held();
  }

  void put_octets(std::size_t offset, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    put_u8(settings_, offset, a);
    put_u8(settings_, offset + 1, b);
    put_u8(settings_, offset + 2, c);
    put_u8(settings_, offset + 3, d);
  }

  void reset_settings() {
    put_u32le(settings_, settings::kJ1939BitRate, 250000);
    put_u32le(settings_, settings::kCanopenBitRate, 250000);
    put_u32le(settings_, settings::kFixed9600, 9600);
    put_octets(settings::kIp, 192, 168, 2, 205);
    put_octets(settings::kSubnetMask, 255, 255, 255, 0);
    put_octets(settings::kGateway, 255, 255, 255, 255);
    put_u16le(settings_, settings::kFixedPorts, 10000);
    put_u16le(settings_, settings::kFixedPorts + 2, 10001);
    put_u16le(settings_, settings::kFixedPorts + 4, 10001);
    for (std::uint32_t k = 0; k < settings::kFixedWordCount; ++k) {
      const std::uint32_t word = (k + 1) * 0x101u;
      put_u32le(settings_, settings::kFixedWords + 4 * k, word);
      put_u32le(settings_, settings::kFixedWordsAgain + 4 * k, word);
    }
    put_u32le(settings_, settings::kReceiveFramesAddress, L::kReceiveFrames.device_address());
    put_u32le(settings_, settings::kTransmitFramesAddress, L::kTransmitFrames.device_address());
    put_u32le(settings_, settings::kSdoReadAddress, L::kSdoRead.device_address());
    put_u32le(settings_, settings::kSdoWriteAddress, L::kSdoWrite.device_address());
    put_u32le(settings_, settings::kTpdoAddress, L::kTpdos.device_address());
    put_u32le(settings_, settings::kRpdoAddress, L::kRpdos.device_address());
    put_u32le(settings_, settings::kSdoClientFramesAddress, L::kSdoClientFrames.device_address());
    put_u32le(settings_, settings::kNodeGuardAddress, L::kNodeGuard.device_address());
    put_u32le(settings_, settings::kNodeGuardFramesAddress, L::kNodeGuardFrames.device_address());
  }

  // ParGen.xml, each setting on its own with the image's own defaults.
  void communication_settings() {
    if (document_ == nullptr) return;
    const pugi::xml_node root = document_->root();
    const auto value = [&](const char* name, std::int32_t fallback) {
      return static_cast<std::uint32_t>(parse_int_or(root.child(name).text().get(), fallback));
    };
    const auto one_flag = [&](const char* name) {
      const pugi::xml_node element = root.child(name);
      return element && std::string_view(element.text().get()) == "1";
    };
    const auto octet = [&](const char* name, std::int32_t fallback) {
      return static_cast<std::uint8_t>(value(name, fallback) & 0xFFu);
    };

    put_u32le(settings_, settings::kJ1939BitRate,
              bit_rate(parse_int_or(root.child(schema::kBaudRateCan).text().get(), 5)));
    put_u32le(settings_, settings::kDataTimeout, value(schema::kTimeOutData, 0) * 1000u);
    put_u32le(settings_, settings::kJ1939Address, value(schema::kIdDevJ1939, 0));
    put_u32le(settings_, settings::kFecaFilterTime, value(schema::kFilterFecaTime, 50));
    std::uint32_t j1939_options = 0;
    if (one_flag(schema::kPeerToPeer)) j1939_options |= settings::kPeerToPeer;
    if (one_flag(schema::kEnableFilterFeca)) j1939_options |= settings::kFecaFilter;
    put_u32le(settings_, settings::kJ1939Options, j1939_options);

    put_u32le(settings_, settings::kNodeId, value(schema::kIdDevCanopen, 5));
    put_u32le(settings_, settings::kCanopenBitRate,
              bit_rate(parse_int_or(root.child(schema::kBaudCanopen).text().get(), 8)));
    std::uint32_t canopen_options = 0;
    if (one_flag(schema::kSetOpeCanopen)) canopen_options |= settings::kSetOperational;
    if (one_flag(schema::kNetStartCanopen)) canopen_options |= settings::kNetworkStart;
    if (one_flag(schema::kEnSdoClient)) canopen_options |= settings::kSdoClient;
    if (one_flag(schema::kNodeGuard)) canopen_options |= settings::kNodeGuarding;
    if (one_flag(schema::kSendNgJ1939)) canopen_options |= settings::kSendNodeGuardState;
    put_u32le(settings_, settings::kCanopenOptions, canopen_options);
    put_u32le(settings_, settings::kStartDelay, value(schema::kDelayCanopen, 10) * 1000u);
    put_u32le(settings_, settings::kSdoClientTimeout, value(schema::kToSdoClient, 10000));
    put_u32le(settings_, settings::kNodeGuardSendPeriod, value(schema::kBgSendEvery, 1000));

    put_octets(settings::kIp, octet(schema::kEthernetIp1, 192), octet(schema::kEthernetIp2, 168),
               octet(schema::kEthernetIp3, 0), octet(schema::kEthernetIp4, 5));
    put_octets(settings::kSubnetMask, octet(schema::kEthernetSm1, 255), octet(schema::kEthernetSm2, 255),
               octet(schema::kEthernetSm3, 255), octet(schema::kEthernetSm4, 0));
    put_octets(settings::kGateway, octet(schema::kEthernetGat1, 192), octet(schema::kEthernetGat2, 168),
               octet(schema::kEthernetGat3, 0), octet(schema::kEthernetGat4, 1));
    // Without an enabled gateway the device must not route: the broadcast address says "none".
    if (!one_flag(schema::kEthernetEnGat)) put_octets(settings::kGateway, 255, 255, 255, 255);
  }

  std::vector<pugi::xml_node> rows() const {
    return document_ == nullptr ? std::vector<pugi::xml_node>{} : element_children(document_->root());
  }

  // Receive frame record (16 bytes):
  //   0  u32 identifier word from DP, PGN, ID_DEV (no priority)
  //   4  u8  flags: bit 0 multi-frame, bit 1 delete, bit 2 on request
  //   5  u8  0
  //   6  u16 start byte (multi-frame), else 0
  //   8  u16 number of data bytes (multi-frame), else 8
  //   10 u16 data offset: sum of the data bytes of the earlier records
  //   12 u32 on-request time
  void receive_frames() {
    const std::vector<pugi::xml_node> rows = this->rows();
    receive_count_ = take(Table::kReceiveFrames, rows.size());
    receive_offsets_.assign(receive_count_, 0);
    std::uint32_t data_offset = 0;
    for (std::size_t r = 0; r < receive_count_; ++r) {
      const RowAttributes row(rows[r]);
      const std::size_t at = L::kReceiveFrames.record(r);
      put_u32le(image_, at + R::kIdentifier,
                j1939_identifier(0, lenient(row, schema::kDp, 0), lenient(row, schema::kPgn, 0),
                                 lenient(row, schema::kIdDev, 0)));
      const bool multi_frame = y_flag(row, schema::kMultiFrame);
      std::uint32_t flags = 0;
      if (multi_frame) flags |= R::kMultiFrame;
      if (y_flag(row, schema::kDelete)) flags |= R::kDelete;
      if (y_flag(row, schema::kOnRequest)) flags |= R::kOnRequest;
      put_u8(image_, at + R::kFlags, flags);
      const std::uint32_t start = multi_frame ? lenient_u(row, schema::kStartByte, 0) : 0u;
      const std::uint32_t bytes = multi_frame ? lenient_u(row, schema::kNByte, 0) & 0xFFFFu : R::kSingleFrameBytes;
      put_u16le(image_, at + R::kStartByte, start);
      put_u16le(image_, at + R::kByteCount, bytes);
      put_u16le(image_, at + R::kDataOffset, data_offset);
      receive_offsets_[r] = static_cast<std::uint16_t>(data_offset);
      data_offset += bytes;
      put_u32le(image_, at + R::kOnRequestTime, lenient_u(row, schema::kOnReqTime, 0));
    }
    put_u32le(settings_, settings::kReceiveFrameCount, static_cast<std::uint32_t>(receive_count_));
  }

  // Transmit frame record (12 bytes):
  //   0  u32 identifier word from Priority, DP, PGN, ID_DEV
  //   4  u8  flags: bit 0 on request, bit 1 on data change, bit 2 on timer
  //   5  u8  0
  //   6  u16 data offset = 8 x record index
  //   8  u32 on-timer time
  void transmit_frames() {
    const std::vector<pugi::xml_node> rows = this->rows();
    transmit_count_ = take(Table::kTransmitFrames, rows.size());
    for (std::size_t r = 0; r < transmit_count_; ++r) {
      const RowAttributes row(rows[r]);
      const std::size_t at = L::kTransmitFrames.record(r);
      put_u32le(image_, at + T::kIdentifier,
                j1939_identifier(lenient(row, schema::kPriority, 0), lenient(row, schema::kDp, 0),
                                 lenient(row, schema::kPgn, 0), lenient(row, schema::kIdDev, 0)));
      std::uint32_t flags = 0;
      if (y_flag(row, schema::kOnRequest)) flags |= T::kOnRequest;
      if (y_flag(row, schema::kDataChange)) flags |= T::kOnDataChange;
      if (y_flag(row, schema::kOnTimer)) flags |= T::kOnTimer;
      put_u8(image_, at + T::kFlags, flags);
      put_u16le(image_, at + T::kDataOffset, static_cast<std::uint32_t>(T::kFrameBytes * r));
      put_u32le(image_, at + T::kOnTimerTime, lenient_u(row, schema::kOnTimerTime, 0));
    }
    put_u32le(settings_, settings::kTransmitFrameCount, static_cast<std::uint32_t>(transmit_count_));
  }

  // The 0-based frame record a row refers to, when that frame exists.
  static std::optional<std::size_t> frame_of(pugi::xml_node row, const char* name, std::size_t frame_count) {
    const std::int64_t f = static_cast<std::int64_t>(parse_int_or(row.attribute(name).value(), -1)) - 1;
    if (f < 0 || f >= static_cast<std::int64_t>(frame_count)) return std::nullopt;
    return static_cast<std::size_t>(f);
  }

  // The rows of `table` that name an existing frame of the frames table they refer to, with that
  // frame's record index.
  std::vector<std::pair<pugi::xml_node, std::size_t>> linked_rows(Table table) const {
    const char* attribute = table_descriptor(table).frame_attribute;
    const std::size_t frame_count = frames_of(table) == Table::kReceiveFrames ? receive_count_ : transmit_count_;
    std::vector<std::pair<pugi::xml_node, std::size_t>> linked;
    if (frame_count == 0) return linked;
    for (const pugi::xml_node row : rows()) {
      if (const std::optional<std::size_t> f = frame_of(row, attribute, frame_count)) linked.emplace_back(row, *f);
    }
    return linked;
  }

  // SDO read record (16 bytes) and SDO write record (20 bytes):
  //   0  u16 frame record index (0-based)      8  u16 B1     16 u8  Send_SDO (write only)
  //   2  u16 that frame's data offset          10 u16 B2     17 u8  0
  //   4  u16 object index                      12 u16 B3     18 u16 0
  //   6  u8  sub-index                         14 u16 B4
  //   7  u8  object size (4, 2, 1)
  void sdo_records(Table table, const L::Section& section, std::size_t count_offset, bool write_table) {
    const auto linked = linked_rows(table);
    const std::size_t held = take(table, linked.size());
    for (std::size_t k = 0; k < held; ++k) {
      const auto& [node, f] = linked[k];
      const RowAttributes row(node);
      const std::size_t at = section.record(k);
      put_u16le(image_, at + O::kFrame, static_cast<std::uint32_t>(f));
      put_u16le(image_, at + O::kDataOffset,
                write_table ? static_cast<std::uint32_t>(L::transmit_record::kFrameBytes * f) : receive_offsets_[f]);
      put_u16le(image_, at + O::kIndex, lenient_u(row, schema::kIndex, 0));
      put_u8(image_, at + O::kSubIndex, lenient_u(row, schema::kSubIndex, 0));
      put_u8(image_, at + O::kSize, object_size(lenient(row, schema::kDimension, 0)));
      put_u16le(image_, at + O::kByteChoices, lenient_u(row, schema::kB1, 0));
      put_u16le(image_, at + O::kByteChoices + 2, lenient_u(row, schema::kB2, 0));
      put_u16le(image_, at + O::kByteChoices + 4, lenient_u(row, schema::kB3, 0));
      put_u16le(image_, at + O::kByteChoices + 6, lenient_u(row, schema::kB4, 0));
      if (write_table) put_u8(image_, at + O::kSendFlag, lenient_u(row, schema::kSendSdo, 0));
    }
    put_u32le(settings_, count_offset, static_cast<std::uint32_t>(held));
  }

  // TPDO record (16 bytes), for transmit PDOs whose receive frame exists:
  //   0  u16 COB-ID                       6  u16 receive frame record index
  //   2  u8  dimension, unconverted       8  u16 that frame's data offset
  //   3  u8  flags: bit 0 data change,    10 u16 0
  //          bit 1 on CAN, bit 2 timer    12 u32 send timer
  //   4  u16 start byte (Offset)
  void tpdo_records() {
    const auto linked = linked_rows(Table::kTransmitPdos);
    const std::size_t held = take(Table::kTransmitPdos, linked.size());
    for (std::size_t k = 0; k < held; ++k) {
      const auto& [node, f] = linked[k];
      const RowAttributes row(node);
      const std::size_t at = L::kTpdos.record(k);
      put_u16le(image_, at + P::kCobId, lenient_u(row, schema::kCobId, 0));
      put_u8(image_, at + P::kDimension, lenient_u(row, schema::kDimension, 0));
      std::uint32_t flags = 0;
      if (y_flag(row, schema::kDataChange)) flags |= P::kOnDataChange;
      if (y_flag(row, schema::kOnCan)) flags |= P::kOnCan;
      if (y_flag(row, schema::kOnTimer)) flags |= P::kOnTimer;
      put_u8(image_, at + P::kFlags, flags);
      put_u16le(image_, at + P::kStartByte, lenient_u(row, schema::kOffset, 0));
      put_u16le(image_, at + P::kFrame, static_cast<std::uint32_t>(f));
      put_u16le(image_, at + P::kDataOffset, receive_offsets_[f]);
      put_u32le(image_, at + P::kSendTimer, lenient_u(row, schema::kSendTimer, 0));
    }
    put_u32le(settings_, settings::kTpdoCountAgain, static_cast<std::uint32_t>(held));
    put_u32le(settings_, settings::kTpdoCount, static_cast<std::uint32_t>(held));
  }

  // RPDO record (8 bytes), for receive PDOs whose transmit frame exists:
  //   0  u16 COB-ID    2 u8 dimension    3 u8 0    4 u16 start byte    6 u16 transmit frame record
  void rpdo_records() {
    const auto linked = linked_rows(Table::kReceivePdos);
    const std::size_t held = take(Table::kReceivePdos, linked.size());
    for (std::size_t k = 0; k < held; ++k) {
      const auto& [node, f] = linked[k];
      const RowAttributes row(node);
      const std::size_t at = L::kRpdos.record(k);
      put_u16le(image_, at + Q::kCobId, lenient_u(row, schema::kCobId, 0));
      put_u8(image_, at + Q::kDimension, lenient_u(row, schema::kDimension, 0));
      put_u16le(image_, at + Q::kStartByte, lenient_u(row, schema::kOffset, 0));
      put_u16le(image_, at + Q::kFrame, static_cast<std::uint32_t>(f));
    }
    put_u32le(settings_, settings::kRpdoCountAgain, static_cast<std::uint32_t>(held));
    put_u32le(settings_, settings::kRpdoCount, static_cast<std::uint32_t>(held));
  }

  bool canopen_option(std::uint32_t bit) const { return (get_u32le(settings_, settings::kCanopenOptions) & bit) != 0; }

  // The rows under the root element of this name; none when the document has no such root.
  std::vector<pugi::xml_node> named_rows(Table table) const {
    const char* root_name = table_descriptor(table).root;
    return document_ == nullptr ? std::vector<pugi::xml_node>{} : element_children(document_->element(root_name));
  }

  // Node-guarding record (4 bytes): 0 u8 node ID, 1 u8 life time factor, 2 u16 guard time.
  void node_guard_records() {
    if (!canopen_option(settings::kNodeGuarding) || document_ == nullptr) return;
    const std::vector<pugi::xml_node> rows = named_rows(Table::kNodeGuard);
    const std::size_t held = take(Table::kNodeGuard, rows.size());
    for (std::size_t k = 0; k < held; ++k) {
      const std::size_t at = L::kNodeGuard.record(k);
      const RowAttributes row(rows[k]);
      put_u8(image_, at + G::kNodeId, lenient_u(row, schema::kNodeId, 0));
      put_u8(image_, at + G::kLifeTimeFactor, lenient_u(row, schema::kLifeTimeFactor, 0));
      put_u16le(image_, at + G::kGuardTime, lenient_u(row, schema::kGuardTime, 0));
    }
    put_u32le(settings_, settings::kNodeGuardCount, static_cast<std::uint32_t>(held));
  }

  // Frame records of the node-guarding and SDO client frame tables (16 bytes): 0 u32 identifier
  // word, 4..15 zero. Only the first five rows are read; a missing row leaves its record 0.
  void frame_records(const std::vector<pugi::xml_node>& rows, const L::Section& section, bool all_with_priority) {
    for (std::size_t k = 0; k < L::kFrameSetRows && k < rows.size(); ++k) {
      const RowAttributes row(rows[k]);
      // The SDO client's three request frames carry no priority of their own.
      const bool with_priority = all_with_priority || k == 1 || k == 4;
      const std::int32_t priority = with_priority ? lenient(row, schema::kPriority, 0) : 0;
      put_u32le(image_, section.record(k) + L::kFrameRecordIdentifier,
                j1939_identifier(priority, lenient(row, schema::kDataPage, 0), lenient(row, schema::kPgn, 0),
                                 lenient(row, schema::kSa, 0)));
    }
  }

  void node_guard_frames() {
    if (!canopen_option(settings::kNodeGuarding) || document_ == nullptr) return;
    frame_records(named_rows(Table::kNodeGuardFrames), L::kNodeGuardFrames, true);
  }

  void sdo_client_frames() {
    if (!canopen_option(settings::kSdoClient) || document_ == nullptr) return;
    frame_records(named_rows(Table::kSdoClient), L::kSdoClientFrames, false);
    put_u32le(settings_, settings::kSdoClientFrameCount, static_cast<std::uint32_t>(L::kFrameSetRows));
  }

  ByteSpan image_;
  ByteSpan settings_;
  const XmlDocument* document_ = nullptr;
  FormFill fill_{};
  std::size_t receive_count_ = 0;
  std::size_t transmit_count_ = 0;
  std::vector<std::uint16_t> receive_offsets_;
};

}  // namespace

Result<FormFill> run_image_pass(ByteSpan image, ProjectDocuments& documents, bool unparsed_as_missing) {
  // Its own order: the settings first, then the tables.
  static constexpr Table kOrder[] = {
      Table::kSettings,     Table::kReceiveFrames, Table::kTransmitFrames, Table::kSdoRead,         Table::kSdoWrite,
      Table::kTransmitPdos, Table::kReceivePdos,   Table::kNodeGuard,      Table::kNodeGuardFrames, Table::kSdoClient};
  ImagePass pass(image);
  pass.begin();
  for (const Table file : kOrder) {
    Result<const XmlDocument*> document = documents.get(file);
    if (!document) {
      if (!unparsed_as_missing) return document.error();
      document = static_cast<const XmlDocument*>(nullptr);
    }
    pass.step(file, *document);
  }
  pass.finish();
  return pass.fill();
}

}  // namespace brenvale
