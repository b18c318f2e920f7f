/*
 * Brings either decoded form into one ConverterModel and refuses a configuration that cannot run.
 * Each model_of copies the records into model rows. Along the way it turns frame numbers counted
 * from 1 into indexes from 0, masks the identifiers, and notes the services the dry run leaves
 * out. Both end in checked, which tests the node ID, the PDO byte ranges and the SDO byte choices
 * against the frame lengths. A receive frame has fewer than 8 bytes only for a multi-frame record
 * of the image form; transmit frames are always taken as 8 bytes.
 */
#include "dryrun/converter_model.h"

#include "compiler/j1939_id.h"

namespace brenvale {

namespace {

// Names a record by its number from 1: TPDO index 0 is "TPDO 1".
std::string record(const char* table, std::size_t i) { return std::string(table) + " " + std::to_string(i + 1); }

std::optional<Error> check_pdo(const char* table, std::size_t i, std::uint32_t dimension, std::uint32_t start,
                               std::uint32_t frame, std::size_t frames, std::uint32_t frame_length) {
  // The frame is tested first, because frame_length means nothing for a frame that does not exist.
  if (frame >= frames) {
    return Error{record(table, i) + " names frame " + std::to_string(frame + 1) + ", which does not exist"};
  }
  if (dimension < 1 || dimension > 8) {
    return Error{record(table, i) + " has " + std::to_string(dimension) + " bytes; a PDO has 1 to 8"};
  }
  // The last byte is start + dimension - 1. Start 7 with 4 bytes ends at byte 10, so in an 8-byte
  // frame it is refused.
  if (start < 1 || start + dimension - 1 > frame_length) {
    return Error{record(table, i) + " takes bytes " + std::to_string(start) + " to " +
                 std::to_string(start + dimension - 1) + " of frame " + std::to_string(frame + 1) + ", which has " +
                 std::to_string(frame_length) + " bytes"};
  }
  return std::nullopt;
}

std::optional<Error> check_object(const char* table, std::size_t i, const ModelSdoObject& o, std::size_t frames,
                                  std::uint32_t frame_length) {
  if (o.frame >= frames) {
    return Error{record(table, i) + " names frame " + std::to_string(o.frame + 1) + ", which does not exist"};
  }
  // Only the first `size` choices are tested. A choice of 0 means no byte and can never exceed the
  // length.
  for (std::size_t k = 0; k < o.size; ++k) {
    if (o.choices[k] > frame_length) {
      return Error{record(table, i) + " (object " + std::to_string(o.index) + " sub-index " +
                   std::to_string(o.sub_index) + ") takes byte " + std::to_string(o.choices[k]) + " of frame " +
                   std::to_string(o.frame + 1) + ", which has " + std::to_string(frame_length) + " bytes"};
    }
  }
  return std::nullopt;
}

template <typename Row>
ModelSdoObject object_of(const Row& row) {
  ModelSdoObject o;
  o.index = row.index;
  o.sub_index = row.sub_index;
  o.size = row.size;
  o.choices = row.byte_choices;
  // Rows count frames from 1; the model counts them from 0.
  o.frame = row.frame - 1;
  o.send = row.send != 0;
  return o;
}

// The checks both forms share, once the model is built.
Result<ConverterModel> checked(ConverterModel m) {
  if (m.node_id < 1 || m.node_id > 127) {
    return Error{"the converter's CANopen node ID is " + std::to_string(m.node_id) +
                 "; a node ID is 1 to 127 (Set Communication)"};
  }
  for (std::size_t i = 0; i < m.tpdos.size(); ++i) {
    const ModelTpdo& p = m.tpdos[i];
    // A frame that does not exist gives length 0, but check_pdo reports the missing frame before
    // it looks at the length.
    const std::uint32_t length = p.frame < m.receive_frames.size() ? m.receive_frames[p.frame].byte_count : 0;
    if (auto e = check_pdo("TPDO", i, p.dimension, p.start_byte, p.frame, m.receive_frames.size(), length)) return *e;
  }
  for (std::size_t i = 0; i < m.rpdos.size(); ++i) {
    const ModelRpdo& p = m.rpdos[i];
    // Transmit frames are always 8 bytes, so an RPDO is measured against 8.
    if (auto e = check_pdo("RPDO", i, p.dimension, p.start_byte, p.frame, m.transmit_frames.size(), 8)) return *e;
  }
  for (std::size_t i = 0; i < m.sdo_read.size(); ++i) {
    const ModelSdoObject& o = m.sdo_read[i];
    const std::uint32_t length = o.frame < m.receive_frames.size() ? m.receive_frames[o.frame].byte_count : 0;
    if (auto e = check_object("SDO read object", i, o, m.receive_frames.size(), length)) return *e;
  }
  for (std::size_t i = 0; i < m.sdo_write.size(); ++i) {
    if (auto e = check_object("SDO write object", i, m.sdo_write[i], m.transmit_frames.size(), 8)) return *e;
  }
  return m;
}

void not_simulated_services(ConverterModel& m, bool node_guarding, std::size_t guarded_nodes, bool sdo_client) {
  if (node_guarding) {
    m.not_simulated.push_back("node guarding (" + std::to_string(guarded_nodes) +
                              " guarded nodes) and its state frames on J1939");
  }
  if (sdo_client) m.not_simulated.push_back("the SDO client and its five J1939 frames");
}

}  // namespace

Result<ConverterModel> model_of(const DecodedImage& image) {
  ConverterModel m;
  m.form = CompiledForm::kImage;
  m.node_id = image.settings.node_id;
  // Keeps the low byte of the address setting, the J1939 source address width.
  m.j1939_address = image.settings.j1939_address & 0xFF;
  std::size_t on_request = 0;
  bool cancel_data = false;
  for (const ReceiveFrameRecord& r : image.receive_frames) {
    ModelReceiveFrame f;
    // The PGN together with its data page bits, taken from the identifier word.
    f.pgn = split_j1939_id(r.id.word).pgn_cell_with_pages();
    f.source = r.id.address();
    // Only a multi-frame record narrows the window; a single frame keeps bytes 0 to 7.
    if (r.multi_frame) {
      f.start_byte = r.start_byte;
      f.byte_count = r.byte_count;
    }
    // Counted only for the note further down; the requests themselves are not simulated.
    on_request += r.on_request ? 1 : 0;
    cancel_data = cancel_data || r.deleted;
    m.receive_frames.push_back(f);
  }
  for (const TransmitFrameRecord& r : image.transmit_frames) {
    m.transmit_frames.push_back({r.id.word & 0x1FFFFFFF, r.on_request, r.on_data_change, r.on_timer, r.on_timer_time});
  }
  for (const TpdoRecord& r : image.tpdos) {
    // COB-IDs are cut to their 11 identifier bits, dropping any flag bits above them.
    m.tpdos.push_back({r.cob_id & 0x7FF, r.dimension, r.start_byte, r.frame - 1, r.on_data_change, r.on_can, r.on_timer,
                       r.send_timer});
  }
  for (const RpdoRecord& r : image.rpdos) m.rpdos.push_back({r.cob_id & 0x7FF, r.dimension, r.start_byte, r.frame - 1});
  for (const SdoObjectRecord& r : image.sdo_read) m.sdo_read.push_back(object_of(r));
  for (const SdoObjectRecord& r : image.sdo_write) m.sdo_write.push_back(object_of(r));
  not_simulated_services(m, image.settings.node_guarding, image.guarded_nodes.size(), image.settings.sdo_client);
  if (on_request > 0) {
    m.not_simulated.push_back("the J1939 requests the converter sends for " + std::to_string(on_request) +
                              " receive frames marked On Request");
  }
  // Noted when a time-out is set or any receive frame is marked deleted, which is the Cancel Data
  // option. This form gives the time-out in ms, the bank form in s.
  if (image.settings.data_timeout_ms > 0 || cancel_data) {
    m.not_simulated.push_back("the J1939 data time-out (" + std::to_string(image.settings.data_timeout_ms) +
                              " ms) and the Cancel Data option of receive frames");
  }
  return checked(std::move(m));
}

Result<ConverterModel> model_of(const DecodedBanks& banks) {
  ConverterModel m;
  m.form = CompiledForm::kBanks;
  m.node_id = banks.settings.node_id;
  bool cancel_data = false;
  for (const ReceiveRow& r : banks.receive_rows) {
    ModelReceiveFrame f;
    f.pgn = r.pgn;  // the PGN as typed: data page 0, and a value above 0x3FFFF never matches
    f.source = r.address;
    cancel_data = cancel_data || r.deleted;
    m.receive_frames.push_back(f);
  }
  // The bank image carries no sending conditions of transmit frames: they are taken to go out
  // when their data changes, the one condition that needs no period or request.
  for (const J1939Word& w : banks.transmit_frames)
    m.transmit_frames.push_back({w.word & 0x1FFFFFFF, false, true, false, 0});
  // Nor of TPDOs: every TPDO follows the converter's TPDO send method, on data change or on a
  // timer of the TPDO send time.
  const bool on_change = banks.settings.tpdo_send_method == 1;
  for (const PdoRow& r : banks.tpdos) {
    m.tpdos.push_back({r.cob_id & 0x7FF, r.dimension, r.start_byte, r.frame - 1, on_change, false, !on_change,
                       banks.settings.tpdo_send_time});
  }
  for (const PdoRow& r : banks.rpdos) m.rpdos.push_back({r.cob_id & 0x7FF, r.dimension, r.start_byte, r.frame - 1});
  for (const SdoObjectRow& r : banks.sdo_read) m.sdo_read.push_back(object_of(r));
  for (const SdoObjectRow& r : banks.sdo_write) m.sdo_write.push_back(object_of(r));
  not_simulated_services(m, banks.settings.node_guarding != 0, banks.guarded_nodes.size(),
                         banks.settings.sdo_client != 0);
  // Unlike the image form, no On Request note is made here.
  if (banks.settings.data_timeout > 0 || cancel_data) {
    m.not_simulated.push_back("the J1939 data time-out (" + std::to_string(banks.settings.data_timeout) +
                              " s) and the Cancel Data option of receive frames");
  }
  return checked(std::move(m));
}

}  // namespace brenvale
