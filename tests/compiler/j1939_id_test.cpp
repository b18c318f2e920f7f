// The J1939 identifier: its fields as a DBC message, a CAN log and the compiled configuration
// read them, and the identifier word the compiler composes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "compiler/j1939_id.h"

namespace brenvale {

void PrintTo(const J1939Id& id, std::ostream* os) {
  *os << std::hex << "{priority " << id.priority << ", EDP " << id.extended_data_page << ", DP " << id.data_page
      << ", PF " << id.pdu_format << ", PS " << id.pdu_specific << ", SA " << id.source_address << ", PGN " << id.pgn
      << ", destination " << id.destination << "}";
}

namespace {

TEST(J1939Identifier, SplitsIntoItsFields) {
  struct Case {
    std::uint32_t id;
    J1939Id fields;  // priority, EDP, DP, PF, PS, SA, PGN, destination
    std::uint32_t cell_with_pages;
  };
  const Case cases[] = {
      {0x0CF00400, {3, 0, 0, 0xF0, 0x04, 0x00, 61444, 0xFF}, 0x0F004},  // EEC1 from the engine
      {0x18FEEE00, {6, 0, 0, 0xFE, 0xEE, 0x00, 65262, 0xFF}, 0x0FEEE},  // ET1
      {0x18FEF100, {6, 0, 0, 0xFE, 0xF1, 0x00, 0x0FEF1, 0xFF}, 0x0FEF1},
      // PDU1: PS is the destination and no part of the PGN.
      {0x18EF2180, {6, 0, 0, 0xEF, 0x21, 0x80, 0xEF00, 0x21}, 0x0EF21},
      {0x18EF2510, {6, 0, 0, 0xEF, 0x25, 0x10, 0xEF00, 0x25}, 0x0EF25},
      {0x18EAFFF9, {6, 0, 0, 0xEA, 0xFF, 0xF9, 0xEA00, 0xFF}, 0x0EAFF},  // request, to everyone
      // The last PDU1 format and the first PDU2 format.
      {0x00EF1234, {0, 0, 0, 239, 0x12, 0x34, 0xEF00, 0x12}, 0x0EF12},
      {0x00F01234, {0, 0, 0, 240, 0x12, 0x34, 0xF012, 0xFF}, 0x0F012},
      // The data pages.
      {0x19FF1080, {6, 0, 1, 0xFF, 0x10, 0x80, 0x1FF10, 0xFF}, 0x1FF10},
      {0x19FEF100, {6, 0, 1, 0xFE, 0xF1, 0x00, 0x1FEF1, 0xFF}, 0x1FEF1},
      {0x1AFEF100, {6, 1, 0, 0xFE, 0xF1, 0x00, 0x2FEF1, 0xFF}, 0x2FEF1},
      {0x1BEFFF01, {6, 1, 1, 0xEF, 0xFF, 0x01, 0x3EF00, 0xFF}, 0x3EFFF},
      {0x1BEAFF21, {6, 1, 1, 0xEA, 0xFF, 0x21, 0x3EA00, 0xFF}, 0x3EAFF},
      {0x00000000, {0, 0, 0, 0, 0, 0, 0, 0}, 0},  // TSC1 in canmatrix's J1939 database
      {0x1FFFFFFF, {7, 1, 1, 0xFF, 0xFF, 0xFF, 0x3FFFF, 0xFF}, 0x3FFFF},
      // Bits above 28 (a DBC file's extended flag, a word written out of range) are ignored.
      {0x8CF00400, {3, 0, 0, 0xF0, 0x04, 0x00, 61444, 0xFF}, 0x0F004},
      {0xE0EF2180, {0, 0, 0, 0xEF, 0x21, 0x80, 0xEF00, 0x21}, 0x0EF21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    const J1939Id id = split_j1939_id(c.id);
    EXPECT_EQ(id, c.fields);
    EXPECT_EQ(id.pgn_cell_with_pages(), c.cell_with_pages);
    EXPECT_EQ(id.pgn_cell(), c.cell_with_pages & 0xFFFF);
  }
}

// What the compiler writes, and what reading the word back gives.
TEST(J1939Identifier, ComposesTheWordAndReadsItBack) {
  struct Fields {
    std::uint32_t priority, data_page, pgn_cell, address;
  };
  struct Case {
    std::int32_t priority, data_page, pgn, address;
    std::uint32_t word;
    Fields read_back;
  };
  const Case cases[] = {
      {3, 0, 61444, 0, 0x0CF00400, {3, 0, 61444, 0}},  // EEC1 from the engine
      {6, 0, 65262, 0, 0x18FEEE00, {6, 0, 65262, 0}},  // ET1
      {0, 1, 65262, 3, 0x01FEEE03, {0, 1, 65262, 3}},  // data page without priority
      {7, 1, 65535, 255, 0x1DFFFFFF, {7, 1, 65535, 255}},
      {0, 0, 131071, 0, 0x01FFFF00, {0, 1, 65535, 0}},  // a PGN above 16 bits runs into the data page bit, unmasked
      {8, 0, 0, 0, 0x20000000, {0, 0, 0, 0}},           // out-of-range priority is not masked either
      {0, 0, -1, 0, 0xFFFFFF00, {7, 1, 65535, 0}},      // 32-bit arithmetic
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.priority << " " << c.data_page << " " << c.pgn << " " << c.address);
    const std::uint32_t word = j1939_identifier(c.priority, c.data_page, c.pgn, c.address);
    EXPECT_EQ(word, c.word);
    const J1939Id id = split_j1939_id(word);
    EXPECT_EQ(id.priority, c.read_back.priority);
    EXPECT_EQ(id.data_page, c.read_back.data_page);
    EXPECT_EQ(id.pgn_cell(), c.read_back.pgn_cell);
    EXPECT_EQ(id.source_address, c.read_back.address);
  }
}

}  // namespace
}  // namespace brenvale
