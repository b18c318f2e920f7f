// The 29-bit J1939 identifier: composed where the compiler packs a frame's identifier word, and
// split into its fields wherever an identifier is read back (a DBC message, a frame of a CAN log,
// a word of the compiled configuration).
//
//   bits 28-26  priority (0 is the highest)
//   bit  25     extended data page
//   bit  24     data page
//   bits 23-16  PDU format (PF)
//   bits 15-8   PDU specific (PS): the destination address when PF < 240 (PDU1),
//               the group extension otherwise (PDU2)
//   bits  7-0   source address
//
// The parameter group number (PGN) is EDP, DP, PF and PS as bits 17-0, with PS as 0 for PDU1
// groups, which are sent to one destination each. Splitting ignores the bits above 28: where they
// mean something (a DBC file's extended flag, a log's error flag) the caller deals with them first.
#pragma once

#include <cstdint>

namespace brenvale {

// A PDU format below 240 sends to one destination (PDU1); from 240 on, to all (PDU2).
constexpr bool pdu1_format(std::uint32_t pdu_format) { return pdu_format < 240; }

// The PGN of a group given with its PS byte (EDP, DP, PF and PS as bits 17-0): PS as 0 for PDU1.
constexpr std::uint32_t j1939_pgn(std::uint32_t group) {
  return pdu1_format((group >> 8) & 0xFF) ? group & ~0xFFu : group;
}

struct J1939Id {
  std::uint32_t priority = 0;
  std::uint32_t extended_data_page = 0;
  std::uint32_t data_page = 0;
  std::uint32_t pdu_format = 0;
  std::uint32_t pdu_specific = 0;
  std::uint32_t source_address = 0;
  std::uint32_t pgn = 0;             // 18 bits, PS as 0 for PDU1
  std::uint32_t destination = 0xFF;  // PDU1: PS; PDU2: global (255)

  constexpr bool pdu1() const { return pdu1_format(pdu_format); }
  // PF and PS, the 16 bits the frame tables type as the PGN (for PDU1 with the destination).
  constexpr std::uint32_t pgn_cell() const { return pdu_format << 8 | pdu_specific; }
  // The PGN cell below the two data page bits: identifier bits 25-8.
  constexpr std::uint32_t pgn_cell_with_pages() const {
    return extended_data_page << 17 | data_page << 16 | pgn_cell();
  }
  bool operator==(const J1939Id&) const = default;
};

// The fields of identifier `id` (bits above 28 ignored).
constexpr J1939Id split_j1939_id(std::uint32_t id) {
  J1939Id out;
  out.priority = (id >> 26) & 0x7;
  out.extended_data_page = (id >> 25) & 0x1;
  out.data_page = (id >> 24) & 0x1;
  out.pdu_format = (id >> 16) & 0xFF;
  out.pdu_specific = (id >> 8) & 0xFF;
  out.source_address = id & 0xFF;
  out.pgn = j1939_pgn(out.pgn_cell_with_pages());
  if (out.pdu1()) out.destination = out.pdu_specific;
  return out;
}

// The J1939 identifier word ((priority x 4 + data page) x 65536 + PGN) x 256 + address, in
// 32-bit arithmetic without masking: for values in range it is the 29-bit extended identifier.
// The PGN here is the table's PGN cell (PF and PS); the word is stored as it comes out, so a
// value out of range runs into the fields above it.
inline std::uint32_t j1939_identifier(std::int32_t priority, std::int32_t data_page, std::int32_t pgn,
                                      std::int32_t address) {
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  return ((u(priority) * 4u + u(data_page)) * 65536u + u(pgn)) * 256u + u(address);
}

}  // namespace brenvale
