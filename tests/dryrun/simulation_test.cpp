// The rules of the dry run, one scenario each: a small converter, the frames it meets on the
// two networks, and the frames it sends, all as candump lines. Input lines on interface
// "j1939" go to the J1939 side, on "canopen" to the CANopen side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dryrun/simulation.h"

namespace brenvale {
namespace {

// A converter described record by record; flags: C on data change, N on CAN (TPDOs), R on
// request, T on timer.
struct Converter {
  ConverterModel m;
  Converter() {
    m.node_id = 5;
    m.j1939_address = 0x80;
  }
  Converter& receive(std::uint32_t pgn, std::uint32_t source, std::uint32_t start = 0, std::uint32_t count = 8) {
    m.receive_frames.push_back({pgn, source, start, count});
    return *this;
  }
  Converter& transmit(std::uint32_t id, const std::string& flags, std::uint32_t timer_ms = 0) {
    m.transmit_frames.push_back({id, has(flags, 'R'), has(flags, 'C'), has(flags, 'T'), timer_ms});
    return *this;
  }
  Converter& tpdo(std::uint32_t cob_id, std::uint32_t dimension, std::uint32_t start, std::uint32_t frame,
                  const std::string& flags, std::uint32_t timer_ms = 0) {
    m.tpdos.push_back({cob_id, dimension, start, frame, has(flags, 'C'), has(flags, 'N'), has(flags, 'T'), timer_ms});
    return *this;
  }
  Converter& rpdo(std::uint32_t cob_id, std::uint32_t dimension, std::uint32_t start, std::uint32_t frame) {
    m.rpdos.push_back({cob_id, dimension, start, frame});
    return *this;
  }
  Converter& read(std::uint32_t index, std::uint32_t sub, std::uint32_t size, std::array<std::uint32_t, 4> choices,
                  std::uint32_t frame) {
    m.sdo_read.push_back({index, sub, size, choices, frame, false});
    return *this;
  }
  Converter& write(std::uint32_t index, std::uint32_t sub, std::uint32_t size, std::array<std::uint32_t, 4> choices,
                   std::uint32_t frame, bool send) {
    m.sdo_write.push_back({index, sub, size, choices, frame, send});
    return *this;
  }
  static bool has(const std::string& flags, char c) { return flags.find(c) != std::string::npos; }
};

struct Scenario {
  const char* rule;
  ConverterModel converter;
  std::vector<std::string> in;
  std::vector<std::string> out;
};

std::vector<std::string> run(const ConverterModel& model, const std::vector<std::string>& in,
                             SimulationCounts* counts = nullptr) {
  std::vector<std::string> out;
  ConverterSimulation simulation(model, [&](const SentFrame& sent) {
    std::string line;
    append_candump_line(line, sent.frame, sent.network == Network::kJ1939 ? "j1939" : "canopen");
    line.pop_back();
    out.push_back(line);
  });
  for (const std::string& text : in) {
    LogLine line;
    std::string reason;
    EXPECT_TRUE(parse_candump_line(text, line, reason)) << text << ": " << reason;
    simulation.take(line.interface == "j1939" ? Network::kJ1939 : Network::kCanopen, line.frame);
  }
  simulation.finish();
  if (counts != nullptr) *counts = simulation.counts();
  return out;
}

void check(const std::vector<Scenario>& scenarios) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.rule);
    EXPECT_EQ(run(s.converter, s.in), s.out);
  }
}

// Receive frames 1 to 4, each with a TPDO sent on CAN (COB-ID 0x181 to 0x184) that shows which
// frames took a message.
ConverterModel matching() {
  return Converter()
      .receive(0xFEF1, 0x00)   // PDU2
      .receive(0xEF00, 0x10)   // PDU1 named without a destination
      .receive(0xEF25, 0x10)   // PDU1 named with destination 0x25
      .receive(0x1FEF1, 0x00)  // data page 1
      .tpdo(0x181, 1, 1, 0, "N")
      .tpdo(0x182, 1, 1, 1, "N")
      .tpdo(0x183, 1, 1, 2, "N")
      .tpdo(0x184, 1, 1, 3, "N")
      .m;
}

TEST(Simulation, MatchesFramesByPgnDataPageAndSource) {
  struct Case {
    const char* frame;
    std::vector<std::string> cob_ids;
  };
  const Case cases[] = {
      {"18FEF100#11", {"181"}},
      {"0CFEF100#11", {"181"}},         // the priority plays no part
      {"18FEF101#11", {}},              // another source
      {"18FEF200#11", {}},              // another PGN
      {"18EF2510#11", {"182", "183"}},  // to 0x25: both PDU1 records
      {"18EF3310#11", {"182"}},
      {"18EFFF10#11", {"182"}},  // to all
      {"19FEF100#11", {"184"}},  // data page 1
      {"1BFEF100#11", {}},       // the extended data page: no record names it
      {"123#11", {}},            // an 11-bit identifier on J1939
      {"18FEF100#R", {}},        // a remote frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    std::vector<std::string> expected;
    for (const std::string& cob : c.cob_ids) expected.push_back("(1.000000) canopen " + cob + "#11");
    EXPECT_EQ(run(matching(), {std::string("(1.000000) j1939 ") + c.frame}), expected);
  }
}

TEST(Simulation, SendsTpdosOnTheirTriggers) {
  check({
      {"on data change: when the PDO's own bytes change; on CAN: at every arrival; both: once; none: never",
       Converter()
           .receive(0xFEF1, 0)
           .tpdo(0x181, 1, 2, 0, "C")
           .tpdo(0x182, 1, 2, 0, "N")
           .tpdo(0x183, 1, 2, 0, "")
           .tpdo(0x184, 1, 2, 0, "CN")
           .m,
       {"(1.000000) j1939 18FEF100#0011", "(2.000000) j1939 18FEF100#0011", "(3.000000) j1939 18FEF100#9911",
        "(4.000000) j1939 18FEF100#0022"},
       {"(1.000000) canopen 181#11", "(1.000000) canopen 182#11", "(1.000000) canopen 184#11",
        "(2.000000) canopen 182#11", "(2.000000) canopen 184#11", "(3.000000) canopen 182#11",
        "(3.000000) canopen 184#11", "(4.000000) canopen 181#22", "(4.000000) canopen 182#22",
        "(4.000000) canopen 184#22"}},
      {"on timer: every period from the first frame of the logs, once the frame has data; period 0 never",
       Converter().receive(0xFEF1, 0).receive(0xFEF2, 0).tpdo(0x181, 1, 1, 0, "T", 100).tpdo(0x182, 1, 1, 1, "T", 0).m,
       {"(10.000000) j1939 18FEF200#01", "(10.250000) j1939 18FEF100#07", "(10.400000) j1939 18FEF100#08",
        "(10.450000) canopen 000#0100"},
       {"(10.300000) canopen 181#07", "(10.400000) canopen 181#07"}},
      {"a multi-packet frame: its window of the message; a shorter message fills what it holds",
       Converter().receive(0xFECA, 0, 2, 10).tpdo(0x191, 8, 3, 0, "N").m,
       {"(1.000000) j1939 1CECFF00#20140003FFCAFE00", "(1.010000) j1939 1CEBFF00#0101020304050607",
        "(1.020000) j1939 1CEBFF00#0208090A0B0C0D0E", "(1.030000) j1939 1CEBFF00#030F1011121314FF",
        "(1.040000) j1939 18FECA00#AABBCCDDEEFF0011"},
       {"(1.030000) canopen 191#05060708090A0B0C", "(1.040000) canopen 191#EEFF0011090A0B0C"}},
  });
}

TEST(Simulation, PlacesRpdosAndSendsTransmitFrames) {
  check({
      {"RPDOs fill their frames; on data change sends once per CANopen frame; on timer once it has data; a short "
       "RPDO is dropped",
       Converter()
           .transmit(0x18FF0080, "C")
           .transmit(0x0CFF0180, "T", 100)
           .rpdo(0x201, 2, 1, 0)
           .rpdo(0x202, 2, 3, 0)
           .rpdo(0x203, 8, 1, 1)
           .rpdo(0x201, 1, 8, 0)
           .m,
       {"(5.000000) canopen 201#AABB", "(5.050000) canopen 201#AABB", "(5.060000) canopen 202#CC",
        "(5.070000) canopen 203#0102030405060708", "(5.250000) canopen 202#CCDD"},
       {"(5.000000) j1939 18FF0080#AABB0000000000AA", "(5.100000) j1939 0CFF0180#0102030405060708",
        "(5.200000) j1939 0CFF0180#0102030405060708", "(5.250000) j1939 18FF0080#AABBCCDD000000AA"}},
      {"on request: a request (PGN 59904) to the converter or to all, once the frame has data",
       Converter()
           .transmit(0x18FF0280, "R")
           .transmit(0x0CEF2580, "R")
           .transmit(0x18FF0380, "")
           .rpdo(0x201, 8, 1, 0)
           .rpdo(0x202, 8, 1, 1)
           .rpdo(0x203, 8, 1, 2)
           .m,
       {"(1.000000) j1939 18EA8021#02FF00", "(1.100000) canopen 201#1122334455667788",
        "(1.100000) canopen 202#0102030405060708", "(1.100000) canopen 203#0102030405060708",
        "(1.200000) j1939 18EA8021#02FF00", "(1.300000) j1939 18EAFF21#02FF00", "(1.400000) j1939 18EA3321#02FF00",
        "(1.500000) j1939 18EA8021#00EF00", "(1.550000) j1939 18EA8021#25EF00",  // PDU1 asked with its PS
        "(1.600000) j1939 18EA8021#03FF00"},
       {"(1.200000) j1939 18FF0280#1122334455667788", "(1.300000) j1939 18FF0280#1122334455667788",
        "(1.500000) j1939 0CEF2580#0102030405060708", "(1.550000) j1939 0CEF2580#0102030405060708"}},
  });
}

// Node ID 5. Receive frame 1 feeds the read objects; transmit frame 1 (sent on no condition)
// and 2 (on data change) take the written ones.
ConverterModel sdo_server() {
  return Converter()
      .receive(0xFEF1, 0)
      .transmit(0x18FF0080, "")
      .transmit(0x18FF0180, "C")
      .read(0x2000, 1, 2, {3, 1, 0, 0}, 0)
      .read(0x2000, 2, 4, {1, 2, 3, 4}, 0)
      .read(0x2001, 0, 1, {8, 0, 0, 0}, 0)
      .read(0x2002, 0, 2, {0, 2, 0, 0}, 0)
      .write(0x3000, 1, 2, {2, 1, 0, 0}, 0, false)
      .write(0x3000, 2, 4, {8, 7, 6, 5}, 0, true)
      .write(0x3000, 3, 1, {1, 0, 0, 0}, 1, false)
      .m;
}

TEST(Simulation, AnswersSdoRequests) {
  struct Case {
    const char* request;  // from the client to 0x605
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      // Uploads: value byte 1 (MSB) from byte choice 1, sent little-endian.
      {"4000200100000000", {"585#4B00200101030000"}},  // 2 bytes: byte 3 (03), byte 1 (01)
      {"4000200200000000", {"585#4300200204030201"}},  // 4 bytes: bytes 1, 2, 3, 4
      {"4001200000000000", {"585#4F01200008000000"}},  // 1 byte: byte 8
      {"4002200000000000", {"585#4B02200002000000"}},  // "None" is a zero byte
      {"4000400000000000", {"585#8000400000000206"}},  // no such object
      {"4000300100000000", {"585#8000300101000106"}},  // a write object read
      // Downloads: stored into the transmit frame; the send flag sends it.
      {"2B002001BBAA0000", {"585#8000200102000106"}},  // a read object written
      {"2B003001BBAA0000", {"585#6000300100000000"}},
      {"2300300244332211", {"585#6000300200000000", "j1939 18FF0080#0000000044332211"}},
      {"2F00300311000000", {"585#6000300300000000", "j1939 18FF0180#1100000000000000"}},  // on data change
      {"2200300333000000", {"585#6000300300000000", "j1939 18FF0180#3300000000000000"}},  // size not given
      {"2B00300311000000", {"585#8000300310000706"}},  // the size given does not match
      {"2100300100000000", {"585#8000300101000405"}},  // a segmented download
      {"6000000000000000", {"585#8000000001000405"}},  // an upload segment
      {"8000300100000000", {}},                        // the client aborts
      {"40002001", {}},                                // shorter than 8 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::vector<std::string> expected;
    for (const std::string& s : c.sent) {
      expected.push_back("(2.000000) " + (s.starts_with("j1939") ? s : "canopen " + s));
    }
    EXPECT_EQ(run(sdo_server(),
                  {"(1.000000) j1939 18FEF100#0102030405060708", std::string("(2.000000) canopen 605#") + c.request}),
              expected);
  }
}

TEST(Simulation, SdoServerKeepsState) {
  check({
      {"a read object before its frame arrived: no data available",
       sdo_server(),
       {"(1.000000) canopen 605#4000200100000000"},
       {"(1.000000) canopen 585#8000200124000008"}},
      {"written bytes stay; an unchanged write sends no frame on data change; other node IDs are not the converter's",
       sdo_server(),
       {"(1.000000) canopen 605#2B003001BBAA0000", "(1.100000) canopen 605#2F00300311000000",
        "(1.200000) canopen 605#2F00300311000000", "(1.300000) canopen 606#2300300244332211",
        "(1.400000) canopen 605#2300300244332211"},
       {"(1.000000) canopen 585#6000300100000000", "(1.100000) canopen 585#6000300300000000",
        "(1.100000) j1939 18FF0180#1100000000000000", "(1.200000) canopen 585#6000300300000000",
        "(1.400000) canopen 585#6000300200000000", "(1.400000) j1939 18FF0080#BBAA000044332211"}},
  });
}

TEST(Simulation, CountsWhatItReadsAndSends) {
  SimulationCounts c;
  run(matching(),
      {"(1.000000) j1939 18FEF100#11", "(1.100000) j1939 18FEF101#11", "(1.200000) j1939 123#11",
       "(1.300000) j1939 18EF2510#11", "(1.400000) j1939 18FEF100#R", "(1.500000) canopen 185#11",
       "(1.600000) canopen 605#40"},
      &c);
  EXPECT_EQ(c.j1939_frames, 5u);
  EXPECT_EQ(c.messages_matched, 2u);
  EXPECT_EQ(c.messages_unmatched, 1u);
  EXPECT_EQ(c.j1939_standard, 1u);
  EXPECT_EQ(c.j1939_remote, 1u);
  EXPECT_EQ(c.receive_frame_updates, (std::vector<std::uint64_t>{1, 1, 1, 0}));
  EXPECT_EQ(c.tpdo_sent, (std::vector<std::uint64_t>{1, 1, 1, 0}));
  EXPECT_EQ(c.canopen_frames, 2u);
  EXPECT_EQ(c.canopen_other, 1u);
  EXPECT_EQ(c.sdo_too_short, 1u);
}

}  // namespace
}  // namespace brenvale
