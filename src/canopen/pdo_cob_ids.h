// The CAN identifiers (COB-IDs) the PDO tables give the converter's PDOs. Two PDOs on one
// identifier, or a PDO on an identifier of the node's predefined connection set, make frames on
// the CANopen bus mean two things; the tables accept them (a network may be laid out that way on
// purpose), so they are warnings, not errors.
#pragma once

#include <string>
#include <vector>

#include "project/project_store.h"

namespace brenvale {

// The identifiers of the predefined connection set that do not depend on the node: NMT and SYNC.
inline constexpr int kNmtCobId = 0x000;
inline constexpr int kSyncCobId = 0x080;
// Those of a node: base + node ID.
inline constexpr int kEmergencyCobIdBase = 0x080;
inline constexpr int kSdoResponseCobIdBase = 0x580;
inline constexpr int kSdoRequestCobIdBase = 0x600;
inline constexpr int kHeartbeatCobIdBase = 0x700;  // heartbeat and node guarding

// One warning per PDO row whose COB-ID an earlier PDO row (transmit PDOs first, then receive
// PDOs) already uses, or that is an identifier of the predefined connection set of the
// converter's node (its node ID from ParGen.xml; without a node ID from 1 to 127 only NMT and
// SYNC are compared). Each reads "<file>: row <n>: COB-ID 0x181 ...". Rows whose COB-ID is not
// an integer, and files that cannot be read, give none: the table checks report them.
std::vector<std::string> pdo_cob_id_warnings(const ConfigFiles& files);

}  // namespace brenvale
