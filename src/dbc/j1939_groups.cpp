/*
 * Decides which DBC messages are J1939 parameter groups; extended_id must accept the identifier
 * before the attributes are checked.
 */
#include "dbc/j1939_groups.h"

namespace brenvale::dbc {

std::optional<std::uint32_t> extended_id(std::uint32_t dbc_id) {
  // For example, 0x98FEF100 passes and gives 0x18FEF100, while 0x18FEF100 fails because bit 31 is
  // clear.
  if ((dbc_id & 0xE0000000u) != 0x80000000u) return std::nullopt;
  return dbc_id & 0x1FFFFFFFu;
}

bool is_parameter_group(const Database& db, const Message& message) {
  if (!extended_id(message.id)) return false;
  if (attribute_text(db, ObjectKind::kNetwork, db.attributes, "ProtocolType") == "J1939") return true;
  return attribute_text(db, ObjectKind::kMessage, message.attributes, "VFrameFormat") == "J1939PG";
}

}  // namespace brenvale::dbc
