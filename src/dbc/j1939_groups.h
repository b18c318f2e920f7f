// The J1939 view of a DBC database: which messages are parameter groups, and the 29-bit
// identifier each one carries (split by compiler/j1939_id.h).
#pragma once

#include <cstdint>
#include <optional>

#include "dbc/dbc_database.h"

namespace brenvale::dbc {

// The 29-bit identifier of a DBC message identifier: nothing unless bit 31 marks it extended
// (and bits 30 and 29 are clear, as they are in every identifier a CAN bus can carry).
std::optional<std::uint32_t> extended_id(std::uint32_t dbc_id);

// A message is a J1939 parameter group when its identifier is extended and either the database
// says it is a J1939 network (the network attribute ProtocolType is "J1939") or the message's
// VFrameFormat names the J1939PG frame format. VFrameFormat is looked up by name in its
// enumeration, as files list the formats in different orders.
bool is_parameter_group(const Database& db, const Message& message);

}  // namespace brenvale::dbc
