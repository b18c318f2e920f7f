#include "dryrun/model_signals.h"

#include <algorithm>
#include <array>

#include "compiler/j1939_id.h"
#include "dbc/dbc_database.h"
#include "dbc/signal_names.h"

namespace brenvale {

namespace {

// The message of a receive frame: its 18-bit PGN with the data pages, and its source address.
// A bank image's PGN as typed may exceed 18 bits; it then matches no message, as it matches no
// frame on the bus.
const dbc::Message* message_of_receive_frame(const dbc::Database& db, const ModelReceiveFrame& frame) {
  return dbc::message_of(db, dbc::FrameNumbers{frame.pgn, frame.source});
}

// The message of a transmit frame: the parameter group and source address its identifier carries.
const dbc::Message* message_of_transmit_frame(const dbc::Database& db, const ModelTransmitFrame& frame) {
  const J1939Id id = split_j1939_id(frame.can_id);
  return dbc::message_of(db, dbc::FrameNumbers{id.pgn_cell_with_pages(), id.source_address});
}

std::vector<std::string> names(const dbc::Message* message, const std::vector<std::uint32_t>& bytes) {
  if (message == nullptr || bytes.empty()) return {};
  return dbc::signals_in_bytes(*message, bytes);
}

// The message bytes (from 0) of a PDO's frame bytes `start` ... (from 1) in a frame whose data
// begins at message byte `first`.
std::vector<std::uint32_t> pdo_bytes(std::uint32_t first, std::uint32_t start, std::uint32_t dimension) {
  std::vector<std::uint32_t> bytes;
  for (std::uint32_t k = 0; k < dimension; ++k) bytes.push_back(first + start - 1 + k);
  return bytes;
}

// The message bytes (from 0) of an SDO object's byte choices (frame bytes from 1; 0 chooses none).
std::vector<std::uint32_t> object_bytes(std::uint32_t first, const ModelSdoObject& object) {
  std::vector<std::uint32_t> bytes;
  for (std::size_t k = 0; k < object.size && k < object.choices.size(); ++k) {
    if (object.choices[k] > 0) bytes.push_back(first + object.choices[k] - 1);
  }
  return bytes;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

ModelSignals model_signals(const ConverterModel& model, const dbc::Database& db) {
  ModelSignals out;
  std::vector<const dbc::Message*> receive;
  for (const ModelReceiveFrame& f : model.receive_frames) receive.push_back(message_of_receive_frame(db, f));
  std::vector<const dbc::Message*> transmit;
  for (const ModelTransmitFrame& f : model.transmit_frames) transmit.push_back(message_of_transmit_frame(db, f));
  // model_of refuses a frame number that names no frame; a model built otherwise names nothing there.
  const auto received = [&](std::uint32_t frame) {
    return frame < receive.size() ? std::pair{receive[frame], model.receive_frames[frame].start_byte}
                                  : std::pair<const dbc::Message*, std::uint32_t>{nullptr, 0};
  };
  const auto sent = [&](std::uint32_t frame) { return frame < transmit.size() ? transmit[frame] : nullptr; };
  std::vector<std::vector<std::uint32_t>> filled(model.transmit_frames.size());
  const auto fill = [&](std::uint32_t frame, const std::vector<std::uint32_t>& bytes) {
    if (frame < filled.size()) filled[frame].insert(filled[frame].end(), bytes.begin(), bytes.end());
  };
  for (const ModelTpdo& p : model.tpdos) {
    const auto [message, first] = received(p.frame);
    out.tpdos.push_back(names(message, pdo_bytes(first, p.start_byte, p.dimension)));
  }
  for (const ModelRpdo& p : model.rpdos) {
    const std::vector<std::uint32_t> bytes = pdo_bytes(0, p.start_byte, p.dimension);
    out.rpdos.push_back(names(sent(p.frame), bytes));
    fill(p.frame, bytes);
  }
  for (const ModelSdoObject& o : model.sdo_read) {
    const auto [message, first] = received(o.frame);
    out.sdo_read.push_back(names(message, object_bytes(first, o)));
  }
  for (const ModelSdoObject& o : model.sdo_write) {
    const std::vector<std::uint32_t> bytes = object_bytes(0, o);
    out.sdo_write.push_back(names(sent(o.frame), bytes));
    fill(o.frame, bytes);
  }
  for (std::size_t f = 0; f < model.transmit_frames.size(); ++f)
    out.transmit_frames.push_back(names(transmit[f], filled[f]));
  return out;
}

ConfigurationSignals configuration_signals(const std::filesystem::path& folder, const ConverterModel& model) {
  Result<std::optional<dbc::Database>> db = dbc::read_configuration_signals(folder);
  if (!db) return {std::nullopt, db.error().message};
  if (!*db) return {};
  return {model_signals(model, **db), ""};
}

std::string sent_frame_signals(const SentFrame& sent, const ConverterModel& model, const ModelSignals& names) {
  const auto at = [](const std::vector<std::vector<std::string>>& lists, std::size_t i) {
    return i < lists.size() ? joined(lists[i]) : std::string();
  };
  switch (sent.origin) {
    case SentFrame::Origin::kTpdo:
      return sent.number >= 1 ? at(names.tpdos, sent.number - 1) : "";
    case SentFrame::Origin::kTransmitFrame:
      return sent.number >= 1 ? at(names.transmit_frames, sent.number - 1) : "";
    case SentFrame::Origin::kSdoServer:
      break;
  }
  if (sent.frame.length < 4) return "";
  // Upload answers (server command 2) carry a read object's value, download answers (3)
  // confirm a write object's; aborts carry no value. The first object of an index and
  // sub-index is the one that answers.
  const std::uint32_t command = sent.frame.data[0] >> 5;
  const std::uint32_t index = sent.frame.data[1] | std::uint32_t{sent.frame.data[2]} << 8;
  const std::uint32_t sub_index = sent.frame.data[3];
  if (command != 2 && command != 3) return "";
  const std::vector<ModelSdoObject>& objects = command == 2 ? model.sdo_read : model.sdo_write;
  const auto it = std::find_if(objects.begin(), objects.end(),
                               [&](const ModelSdoObject& o) { return o.index == index && o.sub_index == sub_index; });
  if (it == objects.end()) return "";
  return at(command == 2 ? names.sdo_read : names.sdo_write, static_cast<std::size_t>(it - objects.begin()));
}

}  // namespace brenvale
