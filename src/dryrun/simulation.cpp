#include "dryrun/simulation.h"

#include <algorithm>
#include <limits>

#include "compiler/j1939_id.h"

namespace brenvale {

namespace {

constexpr std::uint64_t kAnyDestination = std::uint64_t{1} << 40;
constexpr std::uint32_t kRequestPgn = 0xEA00;

bool is_pdu1(std::uint32_t pgn) { return pdu1_format((pgn >> 8) & 0xFF); }

std::uint64_t receiver_key(std::uint32_t pgn, std::uint32_t source) {
  return std::uint64_t{pgn} << 8 | (source & 0xFF);
}

}  // namespace

ConverterSimulation::ConverterSimulation(const ConverterModel& model, Sink sink)
    : model_(model), sink_(std::move(sink)) {
  receive_.resize(model.receive_frames.size());
  tpdos_of_frame_.resize(model.receive_frames.size());
  for (std::uint32_t i = 0; i < model.receive_frames.size(); ++i) {
    const ModelReceiveFrame& f = model.receive_frames[i];
    receive_[i].data.assign(f.byte_count, 0);
    // A PDU1 group named with a zero low byte takes every destination; with another low byte,
    // that destination only.
    const bool any_destination = is_pdu1(f.pgn) && (f.pgn & 0xFF) == 0;
    receivers_[receiver_key(f.pgn, f.source) | (any_destination ? kAnyDestination : 0)].push_back(i);
  }
  transmit_.resize(model.transmit_frames.size());
  touched_.assign(model.transmit_frames.size(), 0);
  tpdo_.resize(model.tpdos.size());
  for (std::uint32_t i = 0; i < model.tpdos.size(); ++i) tpdos_of_frame_[model.tpdos[i].frame].push_back(i);
  // The first object of an index and sub-index answers: the editors let no table hold two.
  for (std::uint32_t i = 0; i < model.sdo_read.size(); ++i) {
    read_objects_.emplace(model.sdo_read[i].index << 8 | model.sdo_read[i].sub_index, i);
  }
  for (std::uint32_t i = 0; i < model.sdo_write.size(); ++i) {
    write_objects_.emplace(model.sdo_write[i].index << 8 | model.sdo_write[i].sub_index, i);
  }
  counts_.receive_frame_updates.assign(model.receive_frames.size(), 0);
  counts_.rpdo_received.assign(model.rpdos.size(), 0);
  counts_.tpdo_sent.assign(model.tpdos.size(), 0);
  counts_.transmit_sent.assign(model.transmit_frames.size(), 0);
}

// ---- time ----

void ConverterSimulation::start_timers(std::int64_t time_us) {
  started_ = true;
  // A period of 0 never fires. The first send comes one period after the first frame of the logs.
  for (std::uint32_t i = 0; i < model_.tpdos.size(); ++i) {
    const ModelTpdo& p = model_.tpdos[i];
    if (p.on_timer && p.timer_ms > 0) timers_.push_back({time_us + p.timer_ms * 1000LL, p.timer_ms * 1000LL, true, i});
  }
  for (std::uint32_t i = 0; i < model_.transmit_frames.size(); ++i) {
    const ModelTransmitFrame& f = model_.transmit_frames[i];
    if (f.on_timer && f.timer_ms > 0) timers_.push_back({time_us + f.timer_ms * 1000LL, f.timer_ms * 1000LL, false, i});
  }
  earliest_timer_us_ = std::numeric_limits<std::int64_t>::max();
  for (const Timer& t : timers_) earliest_timer_us_ = std::min(earliest_timer_us_, t.next_us);
}

// Fires every timer due at or before `time_us`, in time order (TPDOs before transmit frames at
// the same instant, each in table order): a frame at a given time sees the sends due then.
void ConverterSimulation::advance(std::int64_t time_us) {
  while (earliest_timer_us_ <= time_us) {
    Timer* due = nullptr;
    for (Timer& t : timers_) {
      if (due == nullptr || t.next_us < due->next_us) due = &t;
    }
    const bool known = due->tpdo ? receive_[model_.tpdos[due->index].frame].known : transmit_[due->index].known;
    if (known) {
      fire(*due);
      due->next_us += due->period_us;
    } else {
      // Nothing to send until the data first arrives, and it arrives with a frame after `time_us`.
      due->next_us += ((time_us - due->next_us) / due->period_us + 1) * due->period_us;
    }
    earliest_timer_us_ = std::numeric_limits<std::int64_t>::max();
    for (const Timer& t : timers_) earliest_timer_us_ = std::min(earliest_timer_us_, t.next_us);
  }
}

void ConverterSimulation::fire(Timer& timer) {
  if (timer.tpdo) {
    send_tpdo(timer.index, timer.next_us);
  } else {
    send_transmit_frame(timer.index, timer.next_us);
  }
}

void ConverterSimulation::take(Network network, const CanFrame& frame) {
  if (!started_) start_timers(frame.time_us);
  advance(frame.time_us);
  if (network == Network::kJ1939) {
    j1939(frame);
  } else {
    canopen(frame);
  }
}

void ConverterSimulation::take_error_frame(Network network) {
  ++(network == Network::kJ1939 ? counts_.j1939_error_frames : counts_.canopen_error_frames);
}

void ConverterSimulation::finish() {
  transport_.finish();
  counts_.transport = transport_.counts();
}

// ---- sending ----

void ConverterSimulation::send(Network network, SentFrame::Origin origin, std::uint32_t number, const CanFrame& frame) {
  SentFrame sent;
  sent.network = network;
  sent.origin = origin;
  sent.number = number;
  sent.frame = frame;
  sink_(sent);
}

void ConverterSimulation::send_tpdo(std::uint32_t i, std::int64_t time_us) {
  const ModelTpdo& p = model_.tpdos[i];
  CanFrame frame;
  frame.time_us = time_us;
  frame.id = p.cob_id;
  frame.length = static_cast<std::uint8_t>(p.dimension);
  const std::vector<std::uint8_t>& data = receive_[p.frame].data;
  std::copy_n(data.begin() + (p.start_byte - 1), p.dimension, frame.data.begin());
  ++counts_.tpdo_sent[i];
  send(Network::kCanopen, SentFrame::Origin::kTpdo, i + 1, frame);
}

void ConverterSimulation::send_transmit_frame(std::uint32_t i, std::int64_t time_us) {
  CanFrame frame;
  frame.time_us = time_us;
  frame.id = model_.transmit_frames[i].can_id;
  frame.extended = true;
  frame.length = 8;
  frame.data = transmit_[i].data;
  ++counts_.transmit_sent[i];
  send(Network::kJ1939, SentFrame::Origin::kTransmitFrame, i + 1, frame);
}

// ---- J1939 ----

void ConverterSimulation::j1939(const CanFrame& frame) {
  ++counts_.j1939_frames;
  transport_.expire(frame.time_us);
  if (frame.remote) {
    ++counts_.j1939_remote;
    return;
  }
  if (!frame.extended) {
    ++counts_.j1939_standard;
    return;
  }
  const J1939Id id = split_j1939_id(frame.id);
  J1939Message m;
  if (id.pgn == TransportReassembler::kConnectionManagement || id.pgn == TransportReassembler::kDataTransfer) {
    ++counts_.transport_frames;
    if (transport_.take(frame, id, m)) message(m);
    return;
  }
  m.time_us = frame.time_us;
  m.pgn = id.pgn;
  m.destination = id.destination;
  m.source = id.source_address;
  m.data = std::span<const std::uint8_t>(frame.data.data(), frame.length);
  message(m);
}

void ConverterSimulation::message(const J1939Message& m) {
  // The receive frames that take the message, in table order: those named with this group's
  // PGN (for PDU1, with this destination in its low byte), and for PDU1 those named with a zero
  // low byte, which take any destination.
  static const std::vector<std::uint32_t> kNone;
  const auto list = [&](std::uint64_t key) -> const std::vector<std::uint32_t>& {
    const auto it = receivers_.find(key);
    return it == receivers_.end() ? kNone : it->second;
  };
  const bool pdu1 = is_pdu1(m.pgn);
  const std::vector<std::uint32_t>& exact = list(receiver_key(pdu1 ? m.pgn | m.destination : m.pgn, m.source));
  const std::vector<std::uint32_t>& any = pdu1 ? list(receiver_key(m.pgn, m.source) | kAnyDestination) : kNone;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < exact.size() || b < any.size()) {
    const bool from_exact = b >= any.size() || (a < exact.size() && exact[a] < any[b]);
    update(from_exact ? exact[a++] : any[b++], m);
  }
  ++(exact.empty() && any.empty() ? counts_.messages_unmatched : counts_.messages_matched);
  if (m.pgn == kRequestPgn) request(m);
}

// The receive frame takes the bytes of its window that the message holds (a shorter message
// leaves the rest as they were); its TPDOs on CAN go out, and those on data change when their
// bytes changed.
void ConverterSimulation::update(std::uint32_t r, const J1939Message& m) {
  ++counts_.receive_frame_updates[r];
  const ModelReceiveFrame& f = model_.receive_frames[r];
  ReceiveState& state = receive_[r];
  for (std::uint32_t k = 0; k < f.byte_count && f.start_byte + k < m.data.size(); ++k) {
    state.data[k] = m.data[f.start_byte + k];
  }
  state.known = true;
  for (const std::uint32_t t : tpdos_of_frame_[r]) {
    const ModelTpdo& p = model_.tpdos[t];
    TpdoState& s = tpdo_[t];
    const auto bytes = state.data.begin() + (p.start_byte - 1);
    const bool changed = !s.has_last || !std::equal(s.last.begin(), s.last.begin() + p.dimension, bytes);
    std::copy_n(bytes, p.dimension, s.last.begin());
    s.has_last = true;
    if (p.on_can || (p.on_change && changed)) send_tpdo(t, m.time_us);
  }
}

// A request (PGN 59904) for a transmit frame marked On Request, to the converter or to all,
// sends that frame.
void ConverterSimulation::request(const J1939Message& m) {
  bool answered = false;
  const bool to_converter = m.destination == 0xFF || !model_.j1939_address || m.destination == *model_.j1939_address;
  if (m.data.size() >= 3 && to_converter) {
    const std::uint32_t wanted = j1939_pgn((m.data[0] | m.data[1] << 8 | m.data[2] << 16) & 0x3FFFF);
    for (std::uint32_t i = 0; i < model_.transmit_frames.size(); ++i) {
      const ModelTransmitFrame& f = model_.transmit_frames[i];
      if (f.on_request && transmit_[i].known && split_j1939_id(f.can_id).pgn == wanted) {
        send_transmit_frame(i, m.time_us);
        answered = true;
      }
    }
  }
  ++(answered ? counts_.requests_answered : counts_.requests_unanswered);
}

// ---- CANopen ----

void ConverterSimulation::canopen(const CanFrame& frame) {
  ++counts_.canopen_frames;
  if (frame.remote) {
    ++counts_.canopen_remote;
    return;
  }
  if (frame.extended) {
    ++counts_.canopen_extended;
    return;
  }
  bool taken = false;
  if (frame.id == 0x600 + model_.node_id) {
    taken = true;
    sdo_request(frame);
  }
  // The RPDOs of this COB-ID place their bytes; then each transmit frame they touched is sent
  // once when it is sent on data change and its bytes changed.
  changed_.clear();
  for (std::uint32_t i = 0; i < model_.rpdos.size(); ++i) {
    const ModelRpdo& p = model_.rpdos[i];
    if (p.cob_id != frame.id) continue;
    taken = true;
    ++counts_.rpdo_received[i];
    if (frame.length < p.dimension) {
      ++counts_.rpdo_too_short;
      continue;
    }
    TransmitState& t = transmit_[p.frame];
    const bool differs = !t.known || !std::equal(frame.data.begin(), frame.data.begin() + p.dimension,
                                                 t.data.begin() + (p.start_byte - 1));
    std::copy_n(frame.data.begin(), p.dimension, t.data.begin() + (p.start_byte - 1));
    t.known = true;
    if (differs && !touched_[p.frame]) {
      touched_[p.frame] = 1;
      changed_.push_back(p.frame);
    }
  }
  for (const std::uint32_t f : changed_) {
    touched_[f] = 0;
    if (model_.transmit_frames[f].on_change) send_transmit_frame(f, frame.time_us);
  }
  if (!taken) ++counts_.canopen_other;
}

void ConverterSimulation::sdo_abort(std::int64_t time_us, std::uint32_t index, std::uint32_t sub_index,
                                    std::uint32_t code) {
  CanFrame answer;
  answer.time_us = time_us;
  answer.id = 0x580 + model_.node_id;
  answer.length = 8;
  answer.data = {0x80,
                 static_cast<std::uint8_t>(index),
                 static_cast<std::uint8_t>(index >> 8),
                 static_cast<std::uint8_t>(sub_index),
                 static_cast<std::uint8_t>(code),
                 static_cast<std::uint8_t>(code >> 8),
                 static_cast<std::uint8_t>(code >> 16),
                 static_cast<std::uint8_t>(code >> 24)};
  ++counts_.sdo_aborts[code];
  ++counts_.sdo_responses;
  send(Network::kCanopen, SentFrame::Origin::kSdoServer, index, answer);
}

// Expedited SDO transfers: the objects hold at most 4 bytes. Value byte k (1 the most
// significant) is frame byte choice k; on the bus the value is little-endian, so byte k of an
// n-byte value travels at data byte 4 + n - k.
void ConverterSimulation::sdo_request(const CanFrame& frame) {
  if (frame.length < 8) {
    ++counts_.sdo_too_short;
    return;
  }
  const std::uint32_t command = frame.data[0] >> 5;
  const std::uint32_t index = frame.data[1] | frame.data[2] << 8;
  const std::uint32_t sub_index = frame.data[3];
  const std::uint32_t key = index << 8 | sub_index;
  const std::int64_t now = frame.time_us;
  if (command == 4) {  // the client aborts: nothing to answer
    ++counts_.sdo_client_aborts;
    return;
  }
  CanFrame answer;
  answer.time_us = now;
  answer.id = 0x580 + model_.node_id;
  answer.length = 8;
  answer.data = {0,
                 static_cast<std::uint8_t>(index),
                 static_cast<std::uint8_t>(index >> 8),
                 static_cast<std::uint8_t>(sub_index),
                 0,
                 0,
                 0,
                 0};
  if (command == 2) {  // upload
    ++counts_.sdo_uploads;
    const auto it = read_objects_.find(key);
    if (it == read_objects_.end()) {
      sdo_abort(now, index, sub_index, write_objects_.count(key) > 0 ? kSdoWriteOnly : kSdoNoObject);
      return;
    }
    const ModelSdoObject& o = model_.sdo_read[it->second];
    const ReceiveState& source = receive_[o.frame];
    if (!source.known) {
      sdo_abort(now, index, sub_index, kSdoNoData);
      return;
    }
    answer.data[0] = static_cast<std::uint8_t>(0x43 | (4 - o.size) << 2);
    for (std::uint32_t k = 1; k <= o.size; ++k) {
      const std::uint32_t choice = o.choices[k - 1];
      answer.data[4 + o.size - k] = choice == 0 ? 0 : source.data[choice - 1];
    }
    ++counts_.sdo_responses;
    send(Network::kCanopen, SentFrame::Origin::kSdoServer, index, answer);
    return;
  }
  if (command != 1) {  // segments and block transfers
    sdo_abort(now, index, sub_index, kSdoUnknownCommand);
    return;
  }
  ++counts_.sdo_downloads;
  const auto it = write_objects_.find(key);
  if (it == write_objects_.end()) {
    sdo_abort(now, index, sub_index, read_objects_.count(key) > 0 ? kSdoReadOnly : kSdoNoObject);
    return;
  }
  const ModelSdoObject& o = model_.sdo_write[it->second];
  const bool expedited = (frame.data[0] & 0x02) != 0;
  const bool size_given = (frame.data[0] & 0x01) != 0;
  if (!expedited) {
    sdo_abort(now, index, sub_index, kSdoUnknownCommand);
    return;
  }
  if (size_given && 4u - ((frame.data[0] >> 2) & 0x3u) != o.size) {
    sdo_abort(now, index, sub_index, kSdoLengthMismatch);
    return;
  }
  TransmitState& target = transmit_[o.frame];
  bool changed = !target.known;
  for (std::uint32_t k = 1; k <= o.size; ++k) {
    const std::uint32_t choice = o.choices[k - 1];
    if (choice == 0) continue;
    const std::uint8_t byte = frame.data[4 + o.size - k];
    changed = changed || target.data[choice - 1] != byte;
    target.data[choice - 1] = byte;
  }
  target.known = true;
  answer.data[0] = 0x60;
  ++counts_.sdo_responses;
  send(Network::kCanopen, SentFrame::Origin::kSdoServer, index, answer);
  if (o.send || (changed && model_.transmit_frames[o.frame].on_change)) send_transmit_frame(o.frame, now);
}

}  // namespace brenvale
