// What the converter reads from its compiled configuration: the configuration image (bank.bin,
// the device with Ethernet port) or the bank image (bank1.bin and bank2.bin, merged into the
// firmware of the device without), read back field by field into plain values. The two forms
// carry different things (the bank image has no frame flags or times, the image no compile
// stamp), so each has its own model; a table's count is the size of its list.
//
// Frame references are frame numbers counted from 1, as in the table files, in both forms: the
// image stores the 0-based record index, the bank image the frame number itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compiler/j1939_id.h"

namespace brenvale {

// A J1939 identifier word ((priority x 4 + data page) x 65536 + PGN) x 256 + address, as
// j1939_identifier composes it; its fields are read back as the identifier's.
struct J1939Word {
  std::uint32_t word = 0;

  std::uint32_t priority() const { return split_j1939_id(word).priority; }
  std::uint32_t data_page() const { return split_j1939_id(word).data_page; }
  std::uint32_t pgn() const { return split_j1939_id(word).pgn_cell(); }  // PF and PS, as the tables type it
  std::uint32_t address() const { return split_j1939_id(word).source_address; }
  bool operator==(const J1939Word&) const = default;
};

// ---- configuration image ----

struct ImageSettings {
  std::uint32_t j1939_bit_rate = 0;    // bit/s
  std::uint32_t canopen_bit_rate = 0;  // bit/s
  std::array<std::uint8_t, 4> ip{};
  std::array<std::uint8_t, 4> subnet_mask{};
  std::array<std::uint8_t, 4> gateway{};  // 255.255.255.255: no gateway
  bool peer_to_peer = false;
  bool feca_filter = false;
  std::uint32_t node_id = 0;
  bool set_operational = false;
  bool network_start = false;
  bool sdo_client = false;
  bool node_guarding = false;
  bool send_node_guard_state = false;
  std::uint32_t start_delay_ms = 0;
  std::uint32_t sdo_client_timeout = 0;
  std::uint32_t node_guard_send_period_ms = 0;
  std::uint32_t data_timeout_ms = 0;
  std::uint32_t j1939_address = 0;
  std::uint32_t feca_filter_time_ms = 0;
  bool operator==(const ImageSettings&) const = default;
};

struct ReceiveFrameRecord {
  J1939Word id;  // without priority
  bool multi_frame = false;
  bool deleted = false;
  bool on_request = false;
  std::uint32_t start_byte = 0;
  std::uint32_t byte_count = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t on_request_time = 0;
  bool operator==(const ReceiveFrameRecord&) const = default;
};

struct TransmitFrameRecord {
  J1939Word id;
  bool on_request = false;
  bool on_data_change = false;
  bool on_timer = false;
  std::uint32_t data_offset = 0;
  std::uint32_t on_timer_time = 0;
  bool operator==(const TransmitFrameRecord&) const = default;
};

// An object of the SDO server: the master reads it from a receive frame or writes it into a
// transmit frame. Byte choice k names the frame byte that becomes byte k of the value.
struct SdoObjectRecord {
  std::uint32_t frame = 0;  // frame number, from 1
  std::uint32_t data_offset = 0;
  std::uint32_t index = 0;
  std::uint32_t sub_index = 0;
  std::uint32_t size = 0;  // 4, 2 or 1 bytes
  std::array<std::uint32_t, 4> byte_choices{};
  std::uint32_t send = 0;  // write objects: send the frame after a write
  bool operator==(const SdoObjectRecord&) const = default;
};

struct TpdoRecord {
  std::uint32_t cob_id = 0;
  std::uint32_t dimension = 0;
  bool on_data_change = false;
  bool on_can = false;
  bool on_timer = false;
  std::uint32_t start_byte = 0;
  std::uint32_t frame = 0;  // receive frame number, from 1
  std::uint32_t data_offset = 0;
  std::uint32_t send_timer = 0;
  bool operator==(const TpdoRecord&) const = default;
};

struct RpdoRecord {
  std::uint32_t cob_id = 0;
  std::uint32_t dimension = 0;
  std::uint32_t start_byte = 0;
  std::uint32_t frame = 0;  // transmit frame number, from 1
  bool operator==(const RpdoRecord&) const = default;
};

struct GuardedNodeRecord {
  std::uint32_t node_id = 0;
  std::uint32_t life_time_factor = 0;
  std::uint32_t guard_time = 0;
  bool operator==(const GuardedNodeRecord&) const = default;
};

struct DecodedImage {
  ImageSettings settings;
  std::vector<ReceiveFrameRecord> receive_frames;
  std::vector<TransmitFrameRecord> transmit_frames;
  std::vector<SdoObjectRecord> sdo_read;
  std::vector<SdoObjectRecord> sdo_write;
  std::vector<TpdoRecord> tpdos;
  std::vector<RpdoRecord> rpdos;
  std::vector<GuardedNodeRecord> guarded_nodes;
  // The image stores no count for the node-guarding frames: the five are in use when node
  // guarding is enabled, and empty otherwise.
  std::vector<J1939Word> node_guard_frames;
  // Read request, read answer, write request 1, write request 2, write answer.
  std::vector<J1939Word> sdo_client_frames;
  bool operator==(const DecodedImage&) const = default;
};

// ---- bank image ----

struct CompileStamp {
  std::uint32_t day = 0;
  std::uint32_t month = 0;
  std::uint32_t year = 0;  // modulo 100
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;  // even: the stamp keeps seconds divided by 2
  bool operator==(const CompileStamp&) const = default;
};

// The communication settings of bank 1, as stored (indices, not bit rates).
struct BankSettings {
  std::uint32_t j1939_bit_rate_code = 0;  // the J1939 bit-rate index plus 1
  std::uint32_t can_type = 0;
  std::uint32_t node_id = 0;
  std::uint32_t canopen_bit_rate_index = 0;
  std::uint32_t set_operational = 0;
  std::uint32_t network_start = 0;
  std::uint32_t start_delay = 0;
  std::uint32_t data_timeout = 0;
  std::uint32_t peer_to_peer = 0;
  std::uint32_t tpdo_send_method = 0;  // 1 on data change, 0 on timer
  std::uint32_t tpdo_send_time = 0;
  std::uint32_t node_guarding = 0;
  std::uint32_t send_node_guard_state = 0;
  std::uint32_t node_guard_send_period = 0;
  std::uint32_t sdo_client = 0;
  std::uint32_t sdo_client_timeout = 0;
  CompileStamp compiled;
  bool operator==(const BankSettings&) const = default;
};

struct ReceiveRow {
  std::uint32_t pgn = 0;  // as typed in the table, not an identifier word
  std::uint32_t address = 0;
  bool deleted = false;  // from the delete bitmap
  bool operator==(const ReceiveRow&) const = default;
};

struct SdoObjectRow {
  std::uint32_t frame = 0;  // frame number, from 1
  std::uint32_t index = 0;
  std::uint32_t sub_index = 0;
  std::uint32_t size = 0;
  std::array<std::uint32_t, 4> byte_choices{};
  std::uint32_t send = 0;  // write rows only
  bool operator==(const SdoObjectRow&) const = default;
};

struct PdoRow {
  std::uint32_t cob_id = 0;
  std::uint32_t dimension = 0;
  std::uint32_t frame = 0;  // frame number, from 1
  std::uint32_t start_byte = 0;
  bool operator==(const PdoRow&) const = default;
};

struct DecodedBanks {
  BankSettings settings;
  std::vector<ReceiveRow> receive_rows;
  std::vector<J1939Word> transmit_frames;  // bank 2
  std::vector<SdoObjectRow> sdo_read;
  std::vector<SdoObjectRow> sdo_write;  // bank 2
  std::vector<PdoRow> rpdos;
  std::vector<PdoRow> tpdos;
  // These three lists have no count in the bank image: they end at the first row or word that
  // still holds its pre-set 0xFF bytes.
  std::vector<GuardedNodeRecord> guarded_nodes;
  std::vector<J1939Word> node_guard_frames;
  std::vector<J1939Word> sdo_client_frames;
  bool operator==(const DecodedBanks&) const = default;
};

}  // namespace brenvale
