// Parameter groups longer than one CAN frame travel on J1939 by its transport protocol: an
// announcement (TP.CM, PGN 0xEC00: RTS to one receiver, answered with CTS, or BAM to all) and up
// to 255 data packets (TP.DT, PGN 0xEB00) of seven bytes each, numbered from 1, for messages of
// up to 1785 bytes. The reassembler follows every transfer on the bus, one per sender and
// receiver pair as the protocol allows, and hands on each message whose packets all arrived in
// order. A transfer is dropped, and counted by its reason, when either side aborts it, when a
// packet is out of order, when its announcement is not one the protocol allows, when a new
// announcement of the same pair replaces it, when it goes quiet for longer than the protocol's
// time-outs (750 ms between the packets of a broadcast, 1250 ms in a connection), or when the
// log ends before it is complete. Memory: at most one transfer per pair, 1785 bytes each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "compiler/j1939_id.h"
#include "dryrun/candump_log.h"

namespace brenvale {

// A whole parameter group: one frame's data, or a reassembled transfer's.
struct J1939Message {
  std::int64_t time_us = 0;
  std::uint32_t pgn = 0;  // 18 bits, as J1939Id::pgn
  std::uint32_t destination = 0xFF;
  std::uint32_t source = 0;
  bool reassembled = false;
  std::span<const std::uint8_t> data;
};

enum class TransferDrop {
  kAborted,          // a connection abort from either side
  kOutOfSequence,    // a data packet other than the next one expected
  kBadAnnouncement,  // a size outside 9 ... 1785 or a packet count that does not fit it
  kReplaced,         // a new announcement of the same sender and receiver
  kTimedOut,         // no frame of the transfer within its time-out
  kIncomplete,       // still open when the log ended
  kCount
};

struct TransportCounts {
  std::uint64_t reassembled = 0;
  std::array<std::uint64_t, static_cast<std::size_t>(TransferDrop::kCount)> dropped{};
  std::uint64_t stray_packets = 0;  // data packets of no open transfer
};

class TransportReassembler {
 public:
  static constexpr std::uint32_t kConnectionManagement = 0xEC00;
  static constexpr std::uint32_t kDataTransfer = 0xEB00;
  static constexpr std::size_t kMaxBytes = 1785;
  static constexpr std::int64_t kBroadcastTimeoutUs = 750000;
  static constexpr std::int64_t kConnectionTimeoutUs = 1250000;

  // Takes a frame of PGN 0xEC00 or 0xEB00. Returns true when it completed a message, which
  // `message` then holds (its data valid until the next call).
  bool take(const CanFrame& frame, const J1939Id& id, J1939Message& message);
  // Drops the transfers that have been quiet past their time-out at `time_us`; called by the
  // owner for every frame, of whatever group, so that quiet transfers are counted in time.
  void expire(std::int64_t time_us);
  // The log has ended: the transfers still open are incomplete.
  void finish();
  const TransportCounts& counts() const { return counts_; }

 private:
  struct Transfer {
    bool broadcast = false;
    std::uint32_t pgn = 0;
    std::uint32_t size = 0;
    std::uint32_t packets = 0;
    std::uint32_t next = 1;     // the packet number expected next
    std::uint32_t allowed = 0;  // connection mode: packets the last CTS allows
    std::int64_t last_us = 0;
    std::vector<std::uint8_t> data;
  };
  static std::uint32_t key(std::uint32_t source, std::uint32_t destination) { return source << 8 | destination; }
  void drop(std::uint32_t pair, TransferDrop why);
  static bool timed_out(const Transfer& t, std::int64_t time_us);

  std::unordered_map<std::uint32_t, Transfer> open_;
  std::vector<std::uint8_t> completed_;
  std::int64_t next_expiry_check_ = 0;
  TransportCounts counts_;
};

}  // namespace brenvale
