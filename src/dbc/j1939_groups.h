// The J1939 view of a DBC database: which messages are parameter groups, and the parameter
// group number, priority, data page and source address that each one's identifier carries.
#pragma once

#include <cstdint>
#include <optional>

#include "dbc/dbc_database.h"

namespace brenvale::dbc {

// The fields of a 29-bit J1939 identifier:
//
//   bits 28-26  priority (0 is the highest)
//   bit  25     extended data page
//   bit  24     data page
//   bits 23-16  PDU format (PF)
//   bits 15-8   PDU specific (PS): the destination address when PF < 240 (PDU1),
//               the group extension otherwise (PDU2)
//   bits  7-0   source address
//
// The parameter group number is EDP, DP, PF and PS as bits 17-0, with PS as 0 for PDU1 groups,
// which are sent to one destination each.
struct J1939Id {
  std::uint32_t id29 = 0;
  std::uint32_t pgn = 0;
  std::uint8_t priority = 0;
  std::uint8_t extended_data_page = 0;
  std::uint8_t data_page = 0;
  std::uint8_t pdu_format = 0;
  std::uint8_t pdu_specific = 0;
  std::uint8_t source_address = 0;
  bool pdu1() const { return pdu_format < 240; }
};

// The fields of a 29-bit identifier.
J1939Id j1939_id(std::uint32_t id29);

// The 29-bit identifier of a DBC message identifier: nothing unless bit 31 marks it extended
// (and bits 30 and 29 are clear, as they are in every identifier a CAN bus can carry).
std::optional<std::uint32_t> extended_id(std::uint32_t dbc_id);

// A message is a J1939 parameter group when its identifier is extended and either the database
// says it is a J1939 network (the network attribute ProtocolType is "J1939") or the message's
// VFrameFormat names the J1939PG frame format. VFrameFormat is looked up by name in its
// enumeration, as files list the formats in different orders.
bool is_parameter_group(const Database& db, const Message& message);

}  // namespace brenvale::dbc
