/*
 * Decodes the two compiled forms back into records: ImageDecoder reads one configuration image,
 * and BankDecoder reads the pair of bank files, each by the offsets in compiler/layout.h. Every
 * field is read through a FieldReader. The reader checks the whole file's size first and turns
 * each inconsistency into a Refusal exception that names the file, the offset and the field.
 * decode_image and decode_banks catch that exception and return it as the Result's error, so the
 * first refusal ends the decode. Each decoder fills its tables in a fixed order, because later
 * tables check their frame references and data offsets against frame tables already read.
 * read_image_file and read_bank_files read the files first, capped at the form's size.
 */
#include "decode/decode.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "compiler/layout.h"
#include "project/input_file.h"

namespace brenvale {

namespace {

namespace L = layout;
namespace B = layout::bank_settings;

// Carries the first refusal out of the nested table loops to the boundary of the decode.
struct Refusal {
  // The message is already worded by refusal_at, so the catch sites return it unchanged.
  Error error;
};

// Gives the offset in decimal and then in hexadecimal, so 300 reads "300 (0x12C)".
std::string offset_text(std::size_t offset) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%zX", offset);
  return std::to_string(offset) + " (" + hex + ")";
}

std::string number(std::size_t n) { return std::to_string(n); }

// "<file>, offset <n> (0x..), <field>: <reason>"
Error refusal_at(const std::string& file, std::size_t offset, const std::string& field, const std::string& reason) {
  return Error{file + ", offset " + offset_text(offset) + ", " + field + ": " + reason};
}

// The fields of one file; every read lies inside it, as its size was checked first.
class FieldReader {
 public:
  // file_ is a reference, so the string passed in must outlive the reader.
  FieldReader(ConstByteSpan bytes, const std::string& file) : bytes_(bytes), file_(file) {}

  std::uint32_t u8(std::size_t at) const { return get_u8(bytes_, at); }
  std::uint32_t u16(std::size_t at) const { return get_u16le(bytes_, at); }
  std::uint32_t u32(std::size_t at) const { return get_u32le(bytes_, at); }
  // True when `count` bytes from `at` all equal `value`; a count of 0 gives true. Bank regions
  // without a count use it to find their first unwritten row.
  bool all_bytes(std::size_t at, std::size_t count, std::uint8_t value) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (bytes_[at + i] != value) return false;
    }
    return true;
  }

  // Throws instead of returning, so the nested table loops need no error paths; the decode entry
  // points catch the Refusal.
  [[noreturn]] void refuse(std::size_t at, const std::string& field, const std::string& reason) const {
    throw Refusal{refusal_at(file_, at, field, reason)};
  }

  // A count read at `at`, refused when larger than `capacity`.
  std::size_t count(std::size_t at, std::uint32_t value, std::size_t capacity, const std::string& field) const {
    // A count equal to the capacity passes, and so does 0, which leaves the table empty.
    if (value > capacity) {
      refuse(at, field, "is " + number(value) + ", but the table holds at most " + number(capacity) + " records");
    }
    return value;
  }

  // A frame reference `frame` (from 1) read at `at`, refused when it names none of `frames`.
  std::uint32_t frame(std::size_t at, std::uint32_t frame, std::size_t frames, const std::string& field,
                      const char* table) const {
    // References count from 1, so 0 is refused as well as any number past the table, and with no
    // frames every reference is refused. Example: 5 against 3 frames gives "names frame 5, but the
    // receive frame table holds frames 1 to 3".
    if (frame < 1 || frame > frames) {
      refuse(at, field,
             "names frame " + number(frame) + ", but the " + table + " holds " +
                 (frames == 0 ? std::string("no frames") : "frames 1 to " + number(frames)));
    }
    return frame;
  }

  // An object size, one of 4, 2 or 1.
  std::uint32_t object_size(std::size_t at, const std::string& field) const {
    // Read as one byte, so the check covers the whole stored value.
    const std::uint32_t size = u8(at);
    if (size != 4 && size != 2 && size != 1)
      refuse(at, field, "is " + number(size) + ", not an object size (4, 2 or 1)");
    return size;
  }

  // The size check every decode starts with.
  void size_is(std::size_t expected, const char* form) const {
    // Only an exact match passes; larger files are refused as well as smaller ones.
    if (bytes_.size() == expected) return;
    // The reported offset is where the two sizes part. For a 10-byte file against 12 expected it
    // is 10, the first missing byte; for a 14-byte file it is 12, the first byte too many.
    const std::size_t at = bytes_.size() < expected ? bytes_.size() : expected;
    refuse(at, "file size",
           "the file holds " + number(bytes_.size()) + " bytes, but " + form + " is exactly " + number(expected) +
               " bytes");
  }

 private:
  ConstByteSpan bytes_;
  const std::string& file_;
};

// The loops count records from 0, but the names count from 1: record_field("TPDO", 2, "frame")
// gives "TPDO 3 frame".
std::string record_field(const char* what, std::size_t index, const char* field) {
  return std::string(what) + " " + number(index + 1) + " " + field;
}

// ---- configuration image ----

class ImageDecoder {
 public:
  ImageDecoder(ConstByteSpan bytes, const std::string& file) : in_(bytes, file) {}

  // The order matters. The settings block supplies the counts and the node_guarding flag, and the
  // SDO and PDO tables check their references against the receive and transmit frames read before
  // them.
  DecodedImage decode() {
    in_.size_is(L::kImageSize, "a configuration image");
    settings_block();
    receive_frames();
    transmit_frames();
    sdo_objects(L::kSdoRead, L::image_settings::kSdoReadCount, "SDO read", false, out_.sdo_read);
    sdo_objects(L::kSdoWrite, L::image_settings::kSdoWriteCount, "SDO write", true, out_.sdo_write);
    tpdos();
    rpdos();
    node_guarding();
    return std::move(out_);
  }

 private:
  using Sec = L::Section;
  // Every settings field is an offset within the settings section; kS turns it into a file offset.
  static constexpr std::size_t kS = L::kSettings.offset;

  // Every setting is read as a 32-bit little-endian word.
  std::uint32_t setting(std::size_t field) const { return in_.u32(kS + field); }

  void settings_block() {
    namespace I = L::image_settings;
    std::uint32_t sum = 0;
    // The checksum is the byte sum of everything in the settings block before the checksum field,
    // kept in 32 bits; bytes 1, 2 and 255 add up to 258.
    for (std::size_t i = 0; i < I::kChecksum; ++i) sum += in_.u8(kS + i);
    if (setting(I::kChecksum) != sum) {
      in_.refuse(kS + I::kChecksum, "settings checksum",
                 "is " + number(setting(I::kChecksum)) + ", but the settings bytes add up to " + number(sum));
    }
    // The converter finds its tables through these addresses; the decode reads each table where
    // the compiler puts it, so an address elsewhere would show a table the device never reads.
    const struct {
      std::size_t field;
      const Sec& table;
      const char* name;
    } kAddresses[] = {
        {I::kReceiveFramesAddress, L::kReceiveFrames, "receive frame table address"},
        {I::kTransmitFramesAddress, L::kTransmitFrames, "transmit frame table address"},
        {I::kSdoReadAddress, L::kSdoRead, "SDO read table address"},
        {I::kSdoWriteAddress, L::kSdoWrite, "SDO write table address"},
        {I::kTpdoAddress, L::kTpdos, "TPDO table address"},
        {I::kRpdoAddress, L::kRpdos, "RPDO table address"},
        {I::kSdoClientFramesAddress, L::kSdoClientFrames, "SDO client frame table address"},
        {I::kNodeGuardAddress, L::kNodeGuard, "node-guarding table address"},
        {I::kNodeGuardFramesAddress, L::kNodeGuardFrames, "node-guarding frame table address"},
    };
    // Each stored table address must equal the device address that layout gives the table; one
    // wrong address refuses the whole image.
    for (const auto& address : kAddresses) {
      if (setting(address.field) != address.table.device_address()) {
        in_.refuse(
            kS + address.field, address.name,
            "is " + hex(setting(address.field)) + ", but the table lies at " + hex(address.table.device_address()));
      }
    }

    // From here the block is only copied out; none of the values below are range-checked.
    ImageSettings& s = out_.settings;
    s.j1939_bit_rate = setting(I::kJ1939BitRate);
    s.canopen_bit_rate = setting(I::kCanopenBitRate);
    // The IP address, subnet mask and gateway are four bytes each, read byte by byte in file
    // order.
    for (std::size_t k = 0; k < 4; ++k) {
      s.ip[k] = static_cast<std::uint8_t>(in_.u8(kS + I::kIp + k));
      s.subnet_mask[k] = static_cast<std::uint8_t>(in_.u8(kS + I::kSubnetMask + k));
      s.gateway[k] = static_cast<std::uint8_t>(in_.u8(kS + I::kGateway + k));
    }
    // The option words carry several flags, each tested with its own bit mask from layout.
    const std::uint32_t j1939 = setting(I::kJ1939Options);
    s.peer_to_peer = (j1939 & I::kPeerToPeer) != 0;
    s.feca_filter = (j1939 & I::kFecaFilter) != 0;
    s.node_id = setting(I::kNodeId);
    const std::uint32_t canopen = setting(I::kCanopenOptions);
    s.set_operational = (canopen & I::kSetOperational) != 0;
    s.network_start = (canopen & I::kNetworkStart) != 0;
    s.sdo_client = (canopen & I::kSdoClient) != 0;
    s.node_guarding = (canopen & I::kNodeGuarding) != 0;
    s.send_node_guard_state = (canopen & I::kSendNodeGuardState) != 0;
    s.start_delay_ms = setting(I::kStartDelay);
    s.sdo_client_timeout = setting(I::kSdoClientTimeout);
    s.node_guard_send_period_ms = setting(I::kNodeGuardSendPeriod);
    s.data_timeout_ms = setting(I::kDataTimeout);
    s.j1939_address = setting(I::kJ1939Address);
    s.feca_filter_time_ms = setting(I::kFecaFilterTime);
  }

  // Used for the table addresses; it adds no zero padding, so 4096 shows as 0x1000.
  static std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
  }

  // Every table count lives in the settings block and is refused when it exceeds the table's
  // record capacity.
  std::size_t count(std::size_t field, const Sec& table, const char* name) const {
    return in_.count(kS + field, setting(field), table.records, name);
  }

  // A count stored twice, whose copies must agree.
  std::size_t twin_count(std::size_t field, std::size_t again, const Sec& table, const char* name) const {
    // The first copy is checked against the capacity first, so the second copy is only ever
    // compared with an in-range value.
    const std::size_t n = count(field, table, name);
    if (setting(again) != n) {
      in_.refuse(kS + again, std::string(name) + " (second copy)",
                 "is " + number(setting(again)) + ", but the first copy at offset " + offset_text(kS + field) + " is " +
                     number(n));
    }
    return n;
  }

  void receive_frames() {
    namespace R = L::receive_record;
    const std::size_t n = count(L::image_settings::kReceiveFrameCount, L::kReceiveFrames, "receive frame count");
    std::uint32_t sum = 0;  // the data offsets are u16: they wrap as the compiler's sum does
    for (std::size_t r = 0; r < n; ++r) {
      const std::size_t at = L::kReceiveFrames.record(r);
      ReceiveFrameRecord f;
      f.id.word = in_.u32(at + R::kIdentifier);
      const std::uint32_t flags = in_.u8(at + R::kFlags);
      f.multi_frame = (flags & R::kMultiFrame) != 0;
      f.deleted = (flags & R::kDelete) != 0;
      f.on_request = (flags & R::kOnRequest) != 0;
      f.start_byte = in_.u16(at + R::kStartByte);
      f.byte_count = in_.u16(at + R::kByteCount);
      f.data_offset = in_.u16(at + R::kDataOffset);
      f.on_request_time = in_.u32(at + R::kOnRequestTime);
      // Each frame's data offset is the sum of the byte counts before it, so byte counts 8, 12 and
      // 4 need offsets 0, 8 and 20. The comparison uses the low 16 bits of the running sum.
      if (f.data_offset != (sum & 0xFFFFu)) {
        in_.refuse(
            at + R::kDataOffset, record_field("receive frame", r, "data offset"),
            "is " + number(f.data_offset) + ", but the frames before it hold " + number(sum & 0xFFFFu) + " bytes");
      }
      // Added after the check, so the first frame must have offset 0.
      sum += f.byte_count;
      out_.receive_frames.push_back(f);
    }
  }

  void transmit_frames() {
    namespace T = L::transmit_record;
    const std::size_t n = count(L::image_settings::kTransmitFrameCount, L::kTransmitFrames, "transmit frame count");
    for (std::size_t r = 0; r < n; ++r) {
      const std::size_t at = L::kTransmitFrames.record(r);
      TransmitFrameRecord f;
      f.id.word = in_.u32(at + T::kIdentifier);
      const std::uint32_t flags = in_.u8(at + T::kFlags);
      f.on_request = (flags & T::kOnRequest) != 0;
      f.on_data_change = (flags & T::kOnDataChange) != 0;
      f.on_timer = (flags & T::kOnTimer) != 0;
      f.data_offset = in_.u16(at + T::kDataOffset);
      f.on_timer_time = in_.u32(at + T::kOnTimerTime);
      // Each transmit frame has a fixed data size, so frame r (from 0) starts at kFrameBytes × r,
      // cut to 16 bits like the stored field.
      const std::uint32_t expected = static_cast<std::uint32_t>(T::kFrameBytes * r) & 0xFFFFu;
      if (f.data_offset != expected) {
        in_.refuse(
            at + T::kDataOffset, record_field("transmit frame", r, "data offset"),
            "is " + number(f.data_offset) + ", but frame " + number(r + 1) + " starts at byte " + number(expected));
      }
      out_.transmit_frames.push_back(f);
    }
  }

  // The data offset of frame number `frame` (checked to exist) of the receive or transmit table.
  std::uint32_t frame_data_offset(std::uint32_t frame, bool transmit) const {
    // Frames count from 1, hence frame - 1 as the vector index.
    return transmit ? out_.transmit_frames[frame - 1].data_offset : out_.receive_frames[frame - 1].data_offset;
  }

  void data_offset_is(std::size_t at, std::uint32_t value, std::uint32_t frame, bool transmit,
                      const std::string& field) const {
    // An SDO object or TPDO must point at its frame's data by the same offset that the frame table
    // holds; any other value is refused.
    const std::uint32_t expected = frame_data_offset(frame, transmit);
    if (value != expected) {
      in_.refuse(at, field,
                 "is " + number(value) + ", but " + (transmit ? "transmit" : "receive") + " frame " + number(frame) +
                     " has data offset " + number(expected));
    }
  }

  void sdo_objects(const Sec& table, std::size_t count_field, const char* name, bool write,
                   std::vector<SdoObjectRecord>& out) {
    namespace O = L::sdo_record;
    const std::size_t n = count(count_field, table, (std::string(name) + " count").c_str());
    // Write objects refer to transmit frames and read objects to receive frames, both decoded
    // earlier in decode().
    const std::size_t frames = write ? out_.transmit_frames.size() : out_.receive_frames.size();
    const char* frame_table = write ? "transmit frame table" : "receive frame table";
    const std::string what = std::string(name) + " object";
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t at = table.record(k);
      SdoObjectRecord o;
      // The file stores the frame counted from 0. Adding 1 gives the number from 1 that
      // FieldReader::frame checks, so a stored 0 is frame 1; a u16 plus 1 fits in 32 bits.
      o.frame = in_.frame(at + O::kFrame, in_.u16(at + O::kFrame) + 1u, frames, record_field(what.c_str(), k, "frame"),
                          frame_table);
      o.data_offset = in_.u16(at + O::kDataOffset);
      // Checked after the frame reference, because frame_data_offset indexes by that frame.
      data_offset_is(at + O::kDataOffset, o.data_offset, o.frame, write, record_field(what.c_str(), k, "data offset"));
      o.index = in_.u16(at + O::kIndex);
      o.sub_index = in_.u8(at + O::kSubIndex);
      o.size = in_.object_size(at + O::kSize, record_field(what.c_str(), k, "object size"));
      // The byte choices are stored as consecutive 16-bit words.
      for (std::size_t b = 0; b < O::kByteChoiceCount; ++b) o.byte_choices[b] = in_.u16(at + O::kByteChoices + 2 * b);
      // Only write objects carry a send flag; for read objects it is not read.
      if (write) o.send = in_.u8(at + O::kSendFlag);
      out.push_back(o);
    }
  }

  void tpdos() {
    namespace P = L::tpdo_record;
    namespace I = L::image_settings;
    // The TPDO and RPDO counts are each stored twice, and the two copies must agree.
    const std::size_t n = twin_count(I::kTpdoCount, I::kTpdoCountAgain, L::kTpdos, "TPDO count");
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t at = L::kTpdos.record(k);
      TpdoRecord p;
      p.cob_id = in_.u16(at + P::kCobId);
      p.dimension = in_.u8(at + P::kDimension);
      const std::uint32_t flags = in_.u8(at + P::kFlags);
      p.on_data_change = (flags & P::kOnDataChange) != 0;
      p.on_can = (flags & P::kOnCan) != 0;
      p.on_timer = (flags & P::kOnTimer) != 0;
      p.start_byte = in_.u16(at + P::kStartByte);
      // TPDOs take their data from receive frames, so the reference is checked against that table;
      // like SDO frames, it is stored counted from 0.
      p.frame = in_.frame(at + P::kFrame, in_.u16(at + P::kFrame) + 1u, out_.receive_frames.size(),
                          record_field("TPDO", k, "frame"), "receive frame table");
      p.data_offset = in_.u16(at + P::kDataOffset);
      data_offset_is(at + P::kDataOffset, p.data_offset, p.frame, false, record_field("TPDO", k, "data offset"));
      p.send_timer = in_.u32(at + P::kSendTimer);
      out_.tpdos.push_back(p);
    }
  }

  void rpdos() {
    namespace P = L::rpdo_record;
    namespace I = L::image_settings;
    const std::size_t n = twin_count(I::kRpdoCount, I::kRpdoCountAgain, L::kRpdos, "RPDO count");
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t at = L::kRpdos.record(k);
      RpdoRecord p;
      p.cob_id = in_.u16(at + P::kCobId);
      p.dimension = in_.u8(at + P::kDimension);
      p.start_byte = in_.u16(at + P::kStartByte);
      // RPDOs refer to transmit frames; unlike TPDOs, they store no data offset to check.
      p.frame = in_.frame(at + P::kFrame, in_.u16(at + P::kFrame) + 1u, out_.transmit_frames.size(),
                          record_field("RPDO", k, "frame"), "transmit frame table");
      out_.rpdos.push_back(p);
    }
  }

  void node_guarding() {
    namespace G = L::node_guard_record;
    namespace I = L::image_settings;
    const std::size_t n = count(I::kNodeGuardCount, L::kNodeGuard, "node-guarding count");
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t at = L::kNodeGuard.record(k);
      // Guarded nodes are copied without any check beyond the count.
      out_.guarded_nodes.push_back(
          {in_.u8(at + G::kNodeId), in_.u8(at + G::kLifeTimeFactor), in_.u16(at + G::kGuardTime)});
    }
    // The node-guarding frame set has no count field. It is read only when the settings flag is
    // on, and then in full (kFrameSetRows records); otherwise the list stays empty.
    if (out_.settings.node_guarding) {
      for (std::size_t k = 0; k < L::kFrameSetRows; ++k) {
        out_.node_guard_frames.push_back({in_.u32(L::kNodeGuardFrames.record(k) + L::kFrameRecordIdentifier)});
      }
    }
    // SDO client frames have their own count and are read whatever the sdo_client flag says.
    const std::size_t frames = count(I::kSdoClientFrameCount, L::kSdoClientFrames, "SDO client frame count");
    for (std::size_t k = 0; k < frames; ++k) {
      out_.sdo_client_frames.push_back({in_.u32(L::kSdoClientFrames.record(k) + L::kFrameRecordIdentifier)});
    }
  }

  FieldReader in_;
  DecodedImage out_;
};

// ---- bank image ----

class BankDecoder {
 public:
  // b1_ reads bank 1 and b2_ bank 2; each refusal names the file of the reader that found it.
  BankDecoder(ConstByteSpan bank1, const std::string& file1, ConstByteSpan bank2, const std::string& file2)
      : b1_(bank1, file1), b2_(bank2, file2) {}

  DecodedBanks decode() {
    b1_.size_is(L::kBankSize, "a bank");
    b2_.size_is(L::kBankSize, "a bank");
    // As in the image, the order matters: the receive rows and transmit words must be read before
    // the SDO and PDO rows check their frame references.
    settings();
    receive_rows();
    transmit_words();
    sdo_rows(b1_, L::kSdoReadRows, B::kSdoReadRowCount, "SDO read", false, out_.sdo_read);
    sdo_rows(b2_, L::kSdoWriteRows, B::kSdoWriteRowCount, "SDO write", true, out_.sdo_write);
    // The caller reads the PDO row counts as single bytes and passes them in. RPDOs are checked
    // against the transmit frames (true) and TPDOs against the receive rows (false).
    pdo_rows(L::kRpdoRows, b1_.u8(B::kRpdoRowCount), B::kRpdoRowCount, "RPDO", true, out_.rpdos);
    pdo_rows(L::kTpdoRows, b1_.u8(B::kTpdoRowCount), B::kTpdoRowCount, "TPDO", false, out_.tpdos);
    guarded_nodes();
    frame_words(L::kNodeGuardFrameWords, out_.node_guard_frames);
    frame_words(L::kSdoClientFrameWords, out_.sdo_client_frames);
    return std::move(out_);
  }

 private:
  // Bank settings are stored as bytes and 16-bit words and are copied without checks.
  void settings() {
    BankSettings& s = out_.settings;
    s.j1939_bit_rate_code = b1_.u8(B::kJ1939BitRateCode);
    s.can_type = b1_.u8(B::kCanType);
    s.node_id = b1_.u8(B::kNodeId);
    s.canopen_bit_rate_index = b1_.u8(B::kCanopenBitRate);
    s.set_operational = b1_.u8(B::kSetOperational);
    s.network_start = b1_.u8(B::kNetworkStart);
    s.start_delay = b1_.u8(B::kStartDelay);
    s.data_timeout = b1_.u8(B::kDataTimeout);
    s.peer_to_peer = b1_.u8(B::kPeerToPeer);
    s.tpdo_send_method = b1_.u8(B::kTpdoSendMethod);
    s.tpdo_send_time = b1_.u16(B::kTpdoSendTime);
    s.node_guarding = b1_.u8(B::kNodeGuarding);
    s.send_node_guard_state = b1_.u8(B::kSendNodeGuardState);
    s.node_guard_send_period = b1_.u16(B::kNodeGuardSendPeriod);
    s.sdo_client = b1_.u8(B::kSdoClient);
    s.sdo_client_timeout = b1_.u16(B::kSdoClientTimeout);
    const std::uint32_t date = b1_.u16(B::kCompileDate);
    const std::uint32_t time = b1_.u16(B::kCompileTime);
    // The compile stamp is packed into two 16-bit words: date bits 15-11, 10-7 and 6-0, then time
    // bits 4-0, 10-5 and 15-11, the last doubled, filling CompileStamp's members in declaration
    // order. Time bits 15-11 holding 29 give 58.
    s.compiled = {date >> 11, (date >> 7) & 0xFu, date & 0x7Fu, time & 0x1Fu, (time >> 5) & 0x3Fu, (time >> 11) * 2};
  }

  // Counts are held against region.capacity(), and " count" is appended to the name for the
  // message.
  std::size_t count(FieldReader& in, std::size_t at, std::uint32_t value, const L::BankRegion& region,
                    const char* name) const {
    return in.count(at, value, region.capacity(), std::string(name) + " count");
  }

  void receive_rows() {
    namespace R = L::receive_row;
    // The receive row count is a 16-bit field in bank 1.
    const std::size_t n = count(b1_, B::kReceiveRowCount, b1_.u16(B::kReceiveRowCount), L::kReceiveRows, "receive row");
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = L::kReceiveRows.row(i);
      ReceiveRow row;
      row.pgn = b1_.u32(at + R::kPgn);
      row.address = b1_.u8(at + R::kAddress);
      // Each row stores its own index in one byte, which is compared with the low 8 bits of its
      // position, so row 256 must hold 0.
      if (b1_.u8(at + R::kRowIndex) != (i & 0xFFu)) {
        b1_.refuse(
            at + R::kRowIndex, record_field("receive row", i, "row index"),
            "is " + number(b1_.u8(at + R::kRowIndex)) + ", but the row is number " + number(i) + " counted from 0");
      }
      // Deleted flags live apart from the rows, in a bitmap with one bit per row, lowest bit
      // first: row 10 is bit 2 of the bitmap's second byte.
      row.deleted = ((b1_.u8(L::kDeleteBitmapOffset + i / 8) >> (i % 8)) & 1u) != 0;
      out_.receive_rows.push_back(row);
    }
  }

  void transmit_words() {
    const std::size_t n =
        count(b1_, B::kTransmitWordCount, b1_.u16(B::kTransmitWordCount), L::kTransmitWords, "transmit word");
    // The count is in bank 1, but the words themselves are in bank 2.
    for (std::size_t i = 0; i < n; ++i) out_.transmit_frames.push_back({b2_.u32(L::kTransmitWords.row(i))});
  }

  void sdo_rows(FieldReader& in, const L::BankRegion& region, std::size_t count_at, const char* name, bool write,
                std::vector<SdoObjectRow>& out) {
    namespace O = L::sdo_row;
    // The row count is always read from bank 1, but the rows are read through `in`, which decode()
    // sets to bank 1 for read rows and bank 2 for write rows.
    const std::size_t n = count(b1_, count_at, b1_.u16(count_at), region, (std::string(name) + " row").c_str());
    const std::size_t frames = write ? out_.transmit_frames.size() : out_.receive_rows.size();
    const char* frame_table = write ? "transmit frame list" : "receive frame list";
    const std::string what = std::string(name) + " row";
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = region.row(i);
      SdoObjectRow o;
      o.index = in.u16(at + O::kIndex);
      o.sub_index = in.u8(at + O::kSubIndex);
      o.size = in.object_size(at + O::kSize, record_field(what.c_str(), i, "object size"));
      // Bank rows store the frame already counted from 1, in one byte, so there is no + 1 here as
      // there is in the image.
      o.frame =
          in.frame(at + O::kFrame, in.u8(at + O::kFrame), frames, record_field(what.c_str(), i, "frame"), frame_table);
      // Bank byte choices are single bytes, unlike the 16-bit ones of the image.
      for (std::size_t b = 0; b < o.byte_choices.size(); ++b) o.byte_choices[b] = in.u8(at + O::kByteChoices + b);
      if (write) o.send = in.u8(at + O::kSendFlag);
      out.push_back(o);
    }
  }

  void pdo_rows(const L::BankRegion& region, std::uint32_t stored, std::size_t count_at, const char* name,
                bool transmit, std::vector<PdoRow>& out) {
    namespace P = L::pdo_row;
    // The capacity and frame checks match those of the SDO rows.
    const std::size_t n = count(b1_, count_at, stored, region, (std::string(name) + " row").c_str());
    const std::size_t frames = transmit ? out_.transmit_frames.size() : out_.receive_rows.size();
    const char* frame_table = transmit ? "transmit frame list" : "receive frame list";
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = region.row(i);
      PdoRow p;
      p.cob_id = b1_.u16(at + P::kCobId);
      p.dimension = b1_.u8(at + P::kDimension);
      p.frame = b1_.frame(at + P::kFrame, b1_.u8(at + P::kFrame), frames, record_field(name, i, "frame"), frame_table);
      p.start_byte = b1_.u8(at + P::kStartByte);
      out.push_back(p);
    }
  }

  void guarded_nodes() {
    namespace G = L::node_guard_row;
    const L::BankRegion& region = L::kNodeGuardRows;
    // This region has no count. Rows are taken until the first one whose bytes are all
    // kUnwrittenByte, so a full region yields capacity() rows, and rows after a gap are never
    // read.
    for (std::size_t i = 0; i < region.capacity(); ++i) {
      const std::size_t at = region.row(i);
      if (b1_.all_bytes(at, region.row_size, L::kUnwrittenByte)) break;
      out_.guarded_nodes.push_back(
          {b1_.u8(at + G::kNodeId), b1_.u8(at + G::kLifeTimeFactor), b1_.u16(at + G::kGuardTime)});
    }
  }

  // Uses the same end rule as guarded_nodes, for regions of 32-bit identifier words.
  void frame_words(const L::BankRegion& region, std::vector<J1939Word>& out) {
    for (std::size_t i = 0; i < region.capacity(); ++i) {
      const std::size_t at = region.row(i);
      if (b1_.all_bytes(at, region.row_size, L::kUnwrittenByte)) break;
      out.push_back({b1_.u32(at)});
    }
  }

  FieldReader b1_;
  FieldReader b2_;
  DecodedBanks out_;
};

// Reads a whole file of the form's size; a larger file is refused before it is read.
Result<std::vector<std::uint8_t>> read_form_file(const std::filesystem::path& path, std::size_t form_size,
                                                 const char* form) {
  InputFile file;
  InputError error;
  // try_open is given the form size as its limit. A file over it reports kTooLarge, which is
  // reworded as a refusal at offset form_size so that it reads like the decode's own size check.
  if (!InputFile::try_open(path, form_size, file, error)) {
    if (error.failure == InputFailure::kTooLarge) {
      return refusal_at(path.string(), form_size, "file size",
                        error.reason + ", but " + form + " is exactly " + number(form_size) + " bytes");
    }
    return error.to_error(path);
  }
  std::vector<std::uint8_t> bytes(form_size + 1);
  std::size_t got = 0;
  // got may be smaller than the buffer; a short file is then refused by size_is.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size(), got)) {
    return InputError{InputFailure::kCannotRead, "a read failed"}.to_error(path);
  }
  bytes.resize(got);  // one byte more than the form shows a file that grew: the size check refuses it
  return bytes;
}

}  // namespace

// Any Refusal thrown during the decode becomes the Result's error, and the partly filled tables
// are dropped with the decoder.
Result<DecodedImage> decode_image(ConstByteSpan bytes, const std::string& file) {
  try {
    return ImageDecoder(bytes, file).decode();
  } catch (const Refusal& refusal) {
    return refusal.error;
  }
}

}  // namespace brenvale

namespace brenvale {

Result<DecodedBanks> decode_banks(ConstByteSpan bank1, const std::string& bank1_file, ConstByteSpan bank2,
                                  const std::string& bank2_file) {
  try {
    return BankDecoder(bank1, bank1_file, bank2, bank2_file).decode();
  } catch (const Refusal& refusal) {
    return refusal.error;
  }
}

// A read error returns before decoding; otherwise the path's string is the name used in every
// message.
Result<DecodedImage> read_image_file(const std::filesystem::path& file) {
  Result<std::vector<std::uint8_t>> bytes = read_form_file(file, layout::kImageSize, "a configuration image");
  if (!bytes) return bytes.error();
  return decode_image(*bytes, file.string());
}

// Bank 1 is read first; if that fails, bank 2 is never opened.
Result<DecodedBanks> read_bank_files(const std::filesystem::path& bank1, const std::filesystem::path& bank2) {
  Result<std::vector<std::uint8_t>> first = read_form_file(bank1, layout::kBankSize, "a bank");
  if (!first) return first.error();
  Result<std::vector<std::uint8_t>> second = read_form_file(bank2, layout::kBankSize, "a bank");
  if (!second) return second.error();
  return decode_banks(*first, bank1.string(), *second, bank2.string());
}

}  // namespace brenvale
