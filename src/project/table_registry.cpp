#include "project/table_registry.h"

namespace brenvale {

namespace {

constexpr bool in_table_order() {
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    if (kTables[i].table != static_cast<Table>(i)) return false;
  }
  return true;
}
static_assert(in_table_order(), "kTables is indexed by Table");

// A row refers to a frames table, never to a table that refers on.
constexpr bool links_end_at_frames() {
  for (const TableDescriptor& d : kTables) {
    if (d.refers_to_frames() && table_descriptor(d.frames).refers_to_frames()) return false;
  }
  return true;
}
static_assert(links_end_at_frames());

}  // namespace

std::filesystem::path table_path(const std::filesystem::path& folder, Table table) {
  return folder / table_descriptor(table).file;
}

}  // namespace brenvale
