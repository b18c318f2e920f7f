/*
 * Collects COB-ID warnings for the two PDO tables. pdo_cob_id_warnings gets the node ID through
 * node_id, then walks the transmit table and then the receive table row by row. For each row,
 * predefined_use names any predefined-connection-set identifier the row hits, and a map from
 * COB-ID to its first file and row catches repeats. hex3 formats every identifier in the text.
 */
#include "canopen/pdo_cob_ids.h"

#include <cstdio>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "settings/settings_record.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// At least three hex digits, upper case: 5 gives "0x005" and 0x181 gives "0x181".
std::string hex3(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%03X", static_cast<unsigned>(value));
  return buffer;
}

// The converter's CANopen node ID, when ParGen.xml gives a usable one.
std::optional<int> node_id(const std::filesystem::path& par_gen) {
  std::error_code ec;
  // A missing file, or an error while checking for it, counts as no node ID, just like an
  // unreadable file.
  if (!std::filesystem::exists(par_gen, ec)) return std::nullopt;
  const Result<SettingsRecord> settings = load_settings(par_gen);
  if (!settings) return std::nullopt;
  const std::optional<std::int32_t> id = parse_int(settings->number(Setting::kIdDevCanopen));
  if (!id || *id < 1 || *id > 127) return std::nullopt;
  return *id;
}

// What an identifier of the predefined connection set is for, or nothing.
std::optional<std::string> predefined_use(int cob_id, std::optional<int> node) {
  if (cob_id == kNmtCobId) return std::string("the network management (NMT) COB-ID");
  if (cob_id == kSyncCobId) return std::string("the SYNC COB-ID");
  if (!node) return std::nullopt;
  struct NodeCobId {
    int base;
    const char* use;
  };
  static constexpr NodeCobId kNodeCobIds[] = {
      {kEmergencyCobIdBase, "the emergency (EMCY) COB-ID"},
      {kSdoResponseCobIdBase, "the SDO response COB-ID"},
      {kSdoRequestCobIdBase, "the SDO request COB-ID"},
      {kHeartbeatCobIdBase, "the heartbeat and node-guarding COB-ID"},
  };
  // Each node identifier is base plus node ID, so node 1 gives 0x081, 0x581, 0x601 and 0x701. SYNC
  // (0x080) is tested first, and emergency identifiers start at 0x081 for node IDs of 1 or more,
  // so the two never clash.
  for (const NodeCobId& id : kNodeCobIds) {
    if (cob_id == id.base + *node) {
      return std::string(id.use) + " of node " + std::to_string(*node) + " (" + hex3(id.base) + " + node ID " +
             std::to_string(*node) + ")";
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> pdo_cob_id_warnings(const ConfigFiles& files) {
  const std::optional<int> node = node_id(files.path(Table::kSettings));
  std::vector<std::string> warnings;
  std::map<int, std::pair<std::string, int>> first_use;  // COB-ID -> file name and row

  for (const std::filesystem::path& path : {files.path(Table::kTransmitPdos), files.path(Table::kReceivePdos)}) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    const Result<XmlDocument> document = load_xml_file(path);
    if (!document) continue;
    const std::string file = path.filename().string();
    int row = 0;
    for (pugi::xml_node node_row = document->root().first_child(); node_row; node_row = node_row.next_sibling()) {
      if (node_row.type() != pugi::node_element) continue;
      // The row is counted before its COB-ID is parsed, so row numbers follow element order even
      // past skipped rows; only non-element children are left uncounted.
      ++row;
      const std::optional<std::int32_t> cob_id = parse_int(node_row.attribute(schema::kCobId).value());
      if (!cob_id) continue;
      const std::string at = file + ": row " + std::to_string(row) + ": COB-ID " + hex3(*cob_id) + " is ";
      // One row can give two warnings: one for a predefined identifier and one for a repeat.
      if (const std::optional<std::string> use = predefined_use(*cob_id, node)) warnings.push_back(at + *use);
      // emplace keeps the first row that used a COB-ID, so with three rows on 0x181 the second and
      // third both name the first.
      const auto [earlier, first] = first_use.emplace(*cob_id, std::make_pair(file, row));
      if (!first) {
        warnings.push_back(at + "also the COB-ID of " + earlier->second.first + " row " +
                           std::to_string(earlier->second.second));
      }
    }
  }
  return warnings;
}

}  // namespace brenvale
