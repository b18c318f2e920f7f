// J1939 transport protocol reassembly: broadcast (BAM) and connection mode (RTS/CTS)
// transfers, and each reason a transfer is dropped for, as scenarios of frames on the bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dryrun/j1939_transport.h"

namespace brenvale {
namespace {

// Holds what one run of the reassembler yields: each finished message as a line of text, and the
// counters read after finish(), so the counters include transfers that were still open when the
// log ended.
struct Outcome {
  std::vector<std::string> messages;  // "PGN source destination: data"
  TransportCounts counts;
};

// Feeds candump lines to one reassembler in order and gathers the messages it completes; a line
// that fails to parse is reported but is still processed.
Outcome reassemble(const std::vector<std::string>& lines) {
  TransportReassembler tp;
  Outcome out;
  for (const std::string& text : lines) {
    LogLine line;
    std::string reason;
    EXPECT_TRUE(parse_candump_line(text, line, reason)) << text << ": " << reason;
    // Expiry runs before the PGN filter, so any frame, even one that is not part of a transfer,
    // moves the clock on; this is how "quiet until another frame shows the time-out" drops the
    // broadcast at 3.0 s.
    tp.expire(line.frame.time_us);
    const J1939Id id = split_j1939_id(line.frame.id);
    // Only connection management and data transfer frames go to take(); every other frame only
    // serves as a time mark.
    if (id.pgn != TransportReassembler::kConnectionManagement && id.pgn != TransportReassembler::kDataTransfer)
      continue;
    J1939Message m;
    if (tp.take(line.frame, id, m)) {
      char head[48];
      // Five hex digits hold a data page bit above the 16-bit PGN, so page 1's 0x1FF00 prints as
      // "1FF00" and page 0's 0xFECA as "0FECA".
      std::snprintf(head, sizeof head, "%05X %02X %02X:", m.pgn, m.source, m.destination);
      std::string data;
      for (const std::uint8_t b : m.data) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", b);
        data += h;
      }
      out.messages.push_back(head + data);
    }
  }
  // Transfers still open at the end are dropped here, which is what counts kIncomplete in "the log
  // ends first".
  tp.finish();
  out.counts = tp.counts();
  return out;
}

// A broadcast of 20 bytes 01 ... 14 of PGN 0xFECA from address 00, its packets at `at` + 10 ms each.
const std::vector<std::string> kBam = {
    "(1.000000) can0 1CECFF00#20140003FFCAFE00",
    "(1.010000) can0 1CEBFF00#0101020304050607",
    "(1.020000) can0 1CEBFF00#0208090A0B0C0D0E",
    "(1.030000) can0 1CEBFF00#030F1011121314FF",
};
// The announcement 20 14 00 03 FF CA FE 00 gives size 0x0014 = 20 bytes in 3 packets, with PGN CA
// FE 00 read low byte first as 0x0FECA; the last packet's trailing FF lies past byte 20 and is not
// part of the message.
const char* kBamMessage = "0FECA 00 FF:0102030405060708090A0B0C0D0E0F1011121314";

TEST(Transport, ReassemblesOrDropsEachTransfer) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    TransferDrop drop;  // the one reason counted, kCount for none
    std::uint64_t stray;
  };
  // Worked limits: 0x06FA = 1786 bytes is one more than 255 packets of 7 bytes; 20 bytes need
  // ceil(20/7) = 3 packets, so an announced 4 is rejected; kBam[1] at 1.010 s and a packet at
  // 1.760 s are exactly 750 ms apart and still count, while 1.760001 s is too late.
  const std::vector<Case> cases = {
      {"broadcast", kBam, {kBamMessage}, TransferDrop::kCount, 0},
      {"connection mode, two clear-to-send windows",
       {"(1.000000) can0 1CEC8000#10100003FF00EF00",  // RTS: 16 bytes, 3 packets of PGN 0xEF00 to 0x80
        "(1.001000) can0 1CEC0080#11020100FF00EF00",  // CTS: 2 packets from 1
        "(1.002000) can0 1CEB8000#01A1A2A3A4A5A6A7", "(1.003000) can0 1CEB8000#02B1B2B3B4B5B6B7",
        "(1.004000) can0 1CEC0080#11010300FF00EF00",  // CTS: 1 packet from 3
        "(1.005000) can0 1CEB8000#03C1C2FFFFFFFFFF",
        "(1.006000) can0 1CEC0080#13100003FF00EF00"},  // end of message acknowledgement
       {"0EF00 00 80:A1A2A3A4A5A6A7B1B2B3B4B5B6B7C1C2"},
       TransferDrop::kCount,
       0},
      {"connection mode, data before clear to send",
       {"(1.000000) can0 1CEC8000#10100003FF00EF00", "(1.002000) can0 1CEB8000#01A1A2A3A4A5A6A7"},
       {},
       TransferDrop::kOutOfSequence,
       0},
      {"a packet skipped", {kBam[0], kBam[2], kBam[3]}, {}, TransferDrop::kOutOfSequence, 1},
      {"aborted by the receiver",
       {"(1.000000) can0 1CEC8000#10100003FF00EF00", "(1.001000) can0 1CEC0080#FF03FFFFFF00EF00",
        "(1.002000) can0 1CEB8000#01A1A2A3A4A5A6A7"},
       {},
       TransferDrop::kAborted,
       1},
      {"aborted by the sender",
       {"(1.000000) can0 1CEC8000#10100003FF00EF00", "(1.001000) can0 1CEC8000#FF01FFFFFF00EF00"},
       {},
       TransferDrop::kAborted,
       0},
      {"more than 1785 bytes", {"(1.000000) can0 1CECFF00#20FA0600FFCAFE00"}, {}, TransferDrop::kBadAnnouncement, 0},
      {"a packet count that does not fit the size",
       {"(1.000000) can0 1CECFF00#20140004FFCAFE00"},
       {},
       TransferDrop::kBadAnnouncement,
       0},
      {"replaced by a new broadcast",
       {kBam[0], kBam[1], "(1.015000) can0 1CECFF00#20140003FFCAFE00", "(1.016000) can0 1CEBFF00#0101020304050607",
        kBam[2], kBam[3]},
       {kBamMessage},
       TransferDrop::kReplaced,
       0},
      {"750 ms between packets still in time",
       {kBam[0], kBam[1], "(1.760000) can0 1CEBFF00#0208090A0B0C0D0E", "(1.770000) can0 1CEBFF00#030F1011121314FF"},
       {kBamMessage},
       TransferDrop::kCount,
       0},
      {"a packet later than 750 ms",
       {kBam[0], kBam[1], "(1.760001) can0 1CEBFF00#0208090A0B0C0D0E"},
       {},
       TransferDrop::kTimedOut,
       1},
      {"quiet until another frame shows the time-out",
       {kBam[0], kBam[1], "(3.000000) can0 18FEF100#0102030405060708"},
       {},
       TransferDrop::kTimedOut,
       0},
      {"the log ends first", {kBam[0], kBam[1]}, {}, TransferDrop::kIncomplete, 0},
      {"a packet of no transfer", {kBam[1]}, {}, TransferDrop::kCount, 1},
      {"two senders at once",
       {kBam[0], "(1.001000) can0 1CECFF01#20090002FF00FF00", kBam[1], "(1.011000) can0 1CEBFF01#0111111111111111",
        kBam[2], "(1.021000) can0 1CEBFF01#0222222222222222", kBam[3]},
       {"0FF00 01 FF:111111111111112222", kBamMessage},
       TransferDrop::kCount,
       0},
      {"data page 1 in the announcement",
       {"(1.000000) can0 1CECFF00#20090002FF00FF01", "(1.001000) can0 1CEBFF00#0111111111111111",
        "(1.002000) can0 1CEBFF00#0222222222222222"},
       {"1FF00 00 FF:111111111111112222"},
       TransferDrop::kCount,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = reassemble(c.lines);
    EXPECT_EQ(o.messages, c.messages);
    EXPECT_EQ(o.counts.reassembled, c.messages.size());
    // Every drop reason is checked: the named one must be counted exactly once and all others
    // zero, and kCount names no reason, so all must be zero.
    for (std::size_t d = 0; d < static_cast<std::size_t>(TransferDrop::kCount); ++d) {
      EXPECT_EQ(o.counts.dropped[d], static_cast<std::size_t>(c.drop) == d ? 1u : 0u) << "reason " << d;
    }
    EXPECT_EQ(o.counts.stray_packets, c.stray);
  }
}

}  // namespace
}  // namespace brenvale
