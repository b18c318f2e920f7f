// The candump log lines a dry run reads and writes: what each form of line means, what is
// refused and why, and a reader that keeps to its buffer whatever the length of the log.
#include <gtest/gtest.h>

#include <string>

#include "dryrun/candump_log.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::TempDir;

// Writes each data byte as two uppercase hex digits with no separator, so a whole frame compares
// against one string. For a remote frame the loop never runs, so "1FFFFFFF#R4" gives "" even
// though its length is 4.
std::string hex(const CanFrame& f) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < f.length && !f.remote; ++i) {
    out += kHex[f.data[i] >> 4];
    out += kHex[f.data[i] & 0xF];
  }
  return out;
}

TEST(CandumpLine, ReadsEachFormOfFrame) {
  struct Case {
    const char* line;
    LineKind kind;
    std::int64_t time_us;
    const char* interface;
    std::uint32_t id;
    bool extended;
    bool remote;
    int length;
    const char* data;
  };
  const Case cases[] = {
      {"(1436509052.249713) can0 18FEF100#0102030405060708", LineKind::kFrame, 1436509052249713, "can0", 0x18FEF100,
       true, false, 8, "0102030405060708"},
      {"(0.000001) vcan1 123#", LineKind::kFrame, 1, "vcan1", 0x123, false, false, 0, ""},
      {"(1.5) can0 7ff#aBcD", LineKind::kFrame, 1500000, "can0", 0x7FF, false, false, 2, "ABCD"},
      {"(2.000000) can0 601#40.00.20.01", LineKind::kFrame, 2000000, "can0", 0x601, false, false, 4, "40002001"},
      {"(2.000000) can0 123#R", LineKind::kFrame, 2000000, "can0", 0x123, false, true, 0, ""},
      {"(2.000000) can0 1FFFFFFF#R4", LineKind::kFrame, 2000000, "can0", 0x1FFFFFFF, true, true, 4, ""},
      {"(2.000000) can0 123#1122334455667788_C", LineKind::kFrame, 2000000, "can0", 0x123, false, false, 8,
       "1122334455667788"},
      {"(3.000000) can0 20000080#0000000000000000", LineKind::kErrorFrame, 3000000, "can0", 0x80, true, false, 8,
       "0000000000000000"},
      {"(3.000000) can0 0CF00400#F07D R", LineKind::kFrame, 3000000, "can0", 0x0CF00400, true, false, 2, "F07D"},
      {"(3.000000) can0 123#R T", LineKind::kFrame, 3000000, "can0", 0x123, false, true, 0, ""},
      {"(3.000000) can0 00000001#01\r", LineKind::kFrame, 3000000, "can0", 1, true, false, 1, "01"},
      {"", LineKind::kEmpty, 0, "", 0, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogLine line;
    std::string reason;
    // The parse must succeed for every case, including the empty line.
    ASSERT_TRUE(parse_candump_line(c.line, line, reason)) << reason;
    EXPECT_EQ(line.kind, c.kind);
    // An empty line gives kEmpty and no frame, so none of its fields are checked.
    if (c.kind == LineKind::kEmpty) continue;
    EXPECT_EQ(line.frame.time_us, c.time_us);
    EXPECT_EQ(line.interface, c.interface);
    EXPECT_EQ(line.frame.id, c.id);
    EXPECT_EQ(line.frame.extended, c.extended);
    EXPECT_EQ(line.frame.remote, c.remote);
    EXPECT_EQ(line.frame.length, c.length);
    // Compared through hex(), so a remote frame's data bytes are never compared, only its length.
    EXPECT_EQ(hex(line.frame), c.data);
  }
}

// Each case must be refused, and its reason must contain the listed words. Only a part of the
// message is checked, not the whole. Identifiers must be exactly 3 or 8 digits, so both "12" and
// "1234" are refused. A dot may separate byte pairs but may not lead them ("#.11").
TEST(CandumpLine, RefusesWhatIsNoFrameWithTheReason) {
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"1.000000 can0 123#11", "starts with the time"},
      {"(1) can0 123#11", "seconds, a point"},
      {"(1.) can0 123#11", "seconds, a point"},
      {"(1.0000001) can0 123#11", "more than six decimals"},
      {"(1.000000 can0 123#11", "ends with \")\""},
      {"(1.000000)can0 123#11", "a blank follows the time"},
      {"(1.000000) can0", "(TIME) INTERFACE IDENTIFIER#DATA"},
      {"(1.000000) can0 123#11 X", "nothing after the data but R or T"},
      {"(1.000000) can0 123#11 RT", "nothing after the data but R or T"},
      {"(1.000000) can0 12#11", "3 hexadecimal digits"},
      {"(1.000000) can0 1234#11", "3 hexadecimal digits"},
      {"(1.000000) can0 800#11", "larger than 7FF"},
      {"(1.000000) can0 40000000#11", "larger than 1FFFFFFF"},
      {"(1.000000) can0 12G#11", "not hexadecimal"},
      {"(1.000000) can0 123", "IDENTIFIER#DATA"},
      {"(1.000000) can0 123#112", "pairs of hexadecimal digits"},
      {"(1.000000) can0 123#1G", "pairs of hexadecimal digits"},
      {"(1.000000) can0 123#112233445566778899", "more than 8 data bytes"},
      {"(1.000000) can0 123##311", "CAN FD"},
      {"(1.000000) can0 123#R9", "length digit 0 to 8"},
      {"(1.000000) can0 123#.11", "pairs of hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogLine line;
    std::string reason;
    EXPECT_FALSE(parse_candump_line(c.line, line, reason));
    // find() checks for a part of the reason, so the full wording can grow without breaking these
    // cases.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// A parsed line written back must come out byte for byte the same, plus "\n". Times get six
// decimals, standard identifiers three digits and extended ones eight, hex is uppercase, no data
// is "#" and a remote frame is "#R".
TEST(CandumpLine, WritesWhatItReads) {
  const char* lines[] = {
      "(1436509052.249713) j1939 18FEF100#0102030405060708",
      "(0.000000) canopen 000#",
      "(12.000010) canopen 7FF#R",
      "(99999.999999) x 1FFFFFFF#FF",
  };
  for (const char* text : lines) {
    LogLine line;
    std::string reason;
    ASSERT_TRUE(parse_candump_line(text, line, reason)) << reason;
    std::string out;
    // The interface is passed back separately, because it lives in the LogLine, not in the frame.
    append_candump_line(out, line.frame, line.interface);
    EXPECT_EQ(out, std::string(text) + "\n");
  }
}

// The reader counts the frames before a bad line, then stops. Its error reads "path:LINE: reason",
// with lines counted from 1. CR LF endings, empty lines and a last line with no end are read
// without error, and an empty file gives no frames and an empty message.
TEST(CandumpReader, NamesTheFileAndLineOfAMalformedLine) {
  struct Case {
    const char* content;
    const char* error;  // after the file name; "" when the file reads
    int frames;
  };
  const Case cases[] = {
      {"(1.000000) can0 123#11\n(2.000000) can0 123#11\n", "", 2},
      {"(1.000000) can0 123#11\r\n\n(2.000000) can0 123#11", "", 2},  // CR LF, an empty line, no last line end
      {"", "", 0},
      {"(1.000000) can0 123#11\n(2.000000) can0 123#1\n(3.000000) can0 123#11\n",
       ":2: the data bytes are pairs of hexadecimal digits", 1},
      {"(1.000000) can0 123#11\nhello\n", ":2: a line starts with the time in parentheses, \"(1.000000)\"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const TempDir dir;
    testing::write_text(dir / "in.log", c.content);
    auto reader = CandumpReader::open(dir / "in.log");
    ASSERT_TRUE(reader.ok());
    LogLine line;
    int frames = 0;
    while (reader->next(line)) ++frames;
    EXPECT_EQ(frames, c.frames);
    // *c.error is false for the empty string, the case where no error message is expected.
    EXPECT_EQ(reader->error().message, *c.error ? (dir / "in.log").string() + c.error : "");
  }
}

// Lines cross the reader's buffer; a line longer than any frame's is refused before it is held.
TEST(CandumpReader, StreamsALogLargerThanItsBuffer) {
  const TempDir dir;
  std::string content;
  constexpr int kLines = 40000;  // about 2 MB, twice the buffer
  for (int i = 0; i < kLines; ++i) {
    CanFrame f;
    f.time_us = i;
    f.id = 0x18FEF100;
    f.extended = true;
    f.length = 8;
    // The first byte follows i (wrapping at 256), so a line dropped or repeated where a buffer
    // refill splits it shows up in the check below.
    f.data = {static_cast<std::uint8_t>(i), 2, 3, 4, 5, 6, 7, 8};
    append_candump_line(content, f, "can0");
  }
  // The 400-digit line comes last, as line kLines + 1. It is longer than 256 characters, so it
  // must be refused after every earlier line has been read.
  testing::write_text(dir / "big.log", content + "(1.000000) can0 123#" + std::string(400, '1') + "\n");
  auto reader = CandumpReader::open(dir / "big.log");
  ASSERT_TRUE(reader.ok());
  LogLine line;
  int frames = 0;
  bool in_order = true;
  while (reader->next(line)) {
    // Both the time and the first byte must equal the running count, so any reordering across the
    // buffer boundary turns in_order false for good.
    in_order = in_order && line.frame.time_us == frames && line.frame.data[0] == static_cast<std::uint8_t>(frames);
    ++frames;
  }
  EXPECT_EQ(frames, kLines);
  EXPECT_TRUE(in_order);
  // The long line is numbered 40001, which shows that line counting stays right across buffer
  // refills.
  EXPECT_EQ(reader->error().message,
            (dir / "big.log").string() + ":" + std::to_string(kLines + 1) + ": the line is longer than 256 characters");
}

}  // namespace
}  // namespace brenvale
