#include "dbc/j1939_groups.h"

namespace brenvale::dbc {

J1939Id j1939_id(std::uint32_t id29) {
  J1939Id id;
  id.id29 = id29 & 0x1FFFFFFFu;
  id.priority = static_cast<std::uint8_t>((id29 >> 26) & 0x7);
  id.extended_data_page = static_cast<std::uint8_t>((id29 >> 25) & 0x1);
  id.data_page = static_cast<std::uint8_t>((id29 >> 24) & 0x1);
  id.pdu_format = static_cast<std::uint8_t>((id29 >> 16) & 0xFF);
  id.pdu_specific = static_cast<std::uint8_t>((id29 >> 8) & 0xFF);
  id.source_address = static_cast<std::uint8_t>(id29 & 0xFF);
  id.pgn = (std::uint32_t{id.extended_data_page} << 17) | (std::uint32_t{id.data_page} << 16) |
           (std::uint32_t{id.pdu_format} << 8) | (id.pdu1() ? 0u : id.pdu_specific);
  return id;
}

std::optional<std::uint32_t> extended_id(std::uint32_t dbc_id) {
  if ((dbc_id & 0xE0000000u) != 0x80000000u) return std::nullopt;
  return dbc_id & 0x1FFFFFFFu;
}

bool is_parameter_group(const Database& db, const Message& message) {
  if (!extended_id(message.id)) return false;
  if (attribute_text(db, ObjectKind::kNetwork, db.attributes, "ProtocolType") == "J1939") return true;
  return attribute_text(db, ObjectKind::kMessage, message.attributes, "VFrameFormat") == "J1939PG";
}

}  // namespace brenvale::dbc
