/*
 * Follows J1939 transport transfers frame by frame. Control frames on 0xEC00 open, pace or abort a
 * transfer kept per sender and receiver pair, and data frames on 0xEB00 fill its buffer in order
 * until the last packet completes the message. Ending a transfer counts its reason: drop counts it
 * only if the transfer was still open, while expire and finish count what they remove. A completed
 * message's data points into one buffer that the next completion overwrites.
 */
#include "dryrun/j1939_transport.h"

namespace brenvale {

namespace {

// Values of a control frame's first data byte.
constexpr std::uint8_t kRts = 16;
constexpr std::uint8_t kCts = 17;
constexpr std::uint8_t kEndOfMessageAck = 19;
constexpr std::uint8_t kBam = 32;
constexpr std::uint8_t kAbort = 255;

// A control frame names its group's PGN in bytes 5 to 7, little-endian, masked to 18 bits.
std::uint32_t pgn_at(const CanFrame& frame) {
  return (frame.data[5] | frame.data[6] << 8 | frame.data[7] << 16) & 0x3FFFFu;
}

}  // namespace

// Dropping a pair with no open transfer counts nothing, so an abort of an unknown transfer leaves
// the counts as they are.
void TransportReassembler::drop(std::uint32_t pair, TransferDrop why) {
  if (open_.erase(pair) > 0) ++counts_.dropped[static_cast<std::size_t>(why)];
}

bool TransportReassembler::take(const CanFrame& frame, const J1939Id& id, J1939Message& message) {
  if (id.pgn == kConnectionManagement) {
    if (frame.length < 8) return false;  // no control frame of the protocol is shorter
    const std::uint8_t control = frame.data[0];
    if (control == kRts || control == kBam) {
      const bool broadcast = control == kBam;
      // A BAM is keyed with destination 0xFF, so it is tracked apart from an RTS that the same
      // sender addresses to one receiver.
      const std::uint32_t pair = key(id.source_address, broadcast ? 0xFF : id.destination);
      if (const auto old = open_.find(pair); old != open_.end()) {
        drop(pair, timed_out(old->second, frame.time_us) ? TransferDrop::kTimedOut : TransferDrop::kReplaced);
      }
      const std::uint32_t size = frame.data[1] | frame.data[2] << 8;
      const std::uint32_t packets = frame.data[3];
      // Example: size 20 needs (20 + 6) / 7 = 3 packets, so an announcement of 2 or 4 is refused;
      // under 9 bytes a message fits one frame.
      if (size < 9 || size > kMaxBytes || packets != (size + 6) / 7) {
        ++counts_.dropped[static_cast<std::size_t>(TransferDrop::kBadAnnouncement)];
        return false;
      }
      Transfer& t = open_[pair];
      t.broadcast = broadcast;
      t.pgn = pgn_at(frame);
      t.size = size;
      t.packets = packets;
      t.next = 1;
      // A broadcast may send every packet unasked; a connection sends none until a CTS allows
      // them.
      t.allowed = broadcast ? packets : 0;
      t.last_us = frame.time_us;
      // A short last packet leaves 0xFF padding, which is cut off at completion.
      t.data.assign(std::size_t{packets} * 7, 0xFF);
      return false;
    }
    if (control == kCts) {  // from the receiver (source) to the sender (destination)
      const auto it = open_.find(key(id.destination, id.source_address));
      if (it == open_.end() || it->second.broadcast) return false;
      if (timed_out(it->second, frame.time_us)) {
        drop(it->first, TransferDrop::kTimedOut);
        return false;
      }
      it->second.allowed = frame.data[1];
      // A CTS that allows zero packets holds the transfer without moving the expected packet
      // number.
      if (frame.data[1] > 0) it->second.next = frame.data[2];
      it->second.last_us = frame.time_us;
      return false;
    }
    if (control == kAbort) {  // from either side
      const std::uint32_t a = key(id.source_address, id.destination);
      const std::uint32_t b = key(id.destination, id.source_address);
      // An abort may come from either side, so the pair is tried both ways; only one transfer is
      // dropped.
      if (open_.count(a) > 0) {
        drop(a, TransferDrop::kAborted);
      } else {
        drop(b, TransferDrop::kAborted);
      }
      return false;
    }
    (void)kEndOfMessageAck;  // the receiver's acknowledgement adds nothing: the data is complete
    return false;
  }

  // A data packet: sequence number, then seven bytes.
  const std::uint32_t pair = key(id.source_address, id.destination);
  // A BAM's data packets carry destination 0xFF, which matches the key the BAM opened.
  auto it = open_.find(pair);
  if (it != open_.end() && timed_out(it->second, frame.time_us)) {
    drop(pair, TransferDrop::kTimedOut);
    it = open_.end();
  }
  if (it == open_.end()) {
    ++counts_.stray_packets;
    return false;
  }
  Transfer& t = it->second;
  const std::uint32_t sequence = frame.length > 0 ? frame.data[0] : 0;
  // An empty frame gives sequence 0, which never matches, since numbering starts at 1.
  if (sequence != t.next || t.allowed == 0 || sequence > t.packets || frame.length < 2) {
    drop(pair, TransferDrop::kOutOfSequence);
    return false;
  }
  // Example: data byte i = 1 of packet 3 lands at index (3 - 1) * 7 + 0 = 14.
  for (std::size_t i = 1; i < frame.length; ++i) t.data[(sequence - 1) * 7 + (i - 1)] = frame.data[i];
  t.last_us = frame.time_us;
  ++t.next;
  --t.allowed;
  if (sequence < t.packets) return false;

  // Example: size 20 fills 21 buffered bytes, and only the first 20 are handed on.
  completed_.assign(t.data.begin(), t.data.begin() + t.size);
  message.time_us = frame.time_us;
  message.pgn = t.pgn;
  message.destination = t.broadcast ? 0xFF : id.destination;
  message.source = id.source_address;
  message.reassembled = true;
  message.data = completed_;
  open_.erase(it);
  ++counts_.reassembled;
  return true;
}

bool TransportReassembler::timed_out(const Transfer& t, std::int64_t time_us) {
  // The comparison is strict, so a gap of exactly 750 ms still counts as in time.
  return time_us - t.last_us > (t.broadcast ? kBroadcastTimeoutUs : kConnectionTimeoutUs);
}

void TransportReassembler::expire(std::int64_t time_us) {
  if (open_.empty() || time_us < next_expiry_check_) return;
  // The sweep only frees memory: each transfer's own time-out is checked exactly when its next
  // frame comes, so a look every 50 ms of log time is enough.
  next_expiry_check_ = time_us + 50000;
  for (auto it = open_.begin(); it != open_.end();) {
    if (timed_out(it->second, time_us)) {
      it = open_.erase(it);
      ++counts_.dropped[static_cast<std::size_t>(TransferDrop::kTimedOut)];
    } else {
      ++it;
    }
  }
}

void TransportReassembler::finish() {
  // Transfers still open at the end of the log were never completed, so each one counts as
  // incomplete.
  counts_.dropped[static_cast<std::size_t>(TransferDrop::kIncomplete)] += open_.size();
  open_.clear();
}

}  // namespace brenvale
