/*
 * Reads the PDO and server SDO tables of a configuration into the summaries and object lists that
 * a data sheet is built from. Each table is an XML file whose root elements are rows, counted from
 * 1 by position. load_if_present turns a missing file into no rows and a file that cannot be
 * loaded into one refusal. Every problem found is appended to the caller's refusals list and
 * reading goes on, so one run reports them all. Each Result form wraps the same reader and returns
 * the refusals as one joined error when there are any.
 */
#include "eds/eds_inputs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/int_text.h"
#include "text/quoted_value.h"

namespace brenvale {

namespace {

// A missing file is an empty table; a file that exists but cannot be read is refused.
std::optional<XmlDocument> load_if_present(const std::filesystem::path& path, std::vector<Error>& refusals) {
  // exists reports failure through ec instead of throwing. Only a definite absence counts as an
  // empty table; a failed check falls through to the load, which then either succeeds or is
  // refused.
  std::error_code ec;
  const bool present = std::filesystem::exists(path, ec);
  if (!present && !ec) return std::nullopt;
  Result<XmlDocument> document = load_xml_file(path);
  if (!document) {
    refusals.push_back(document.error());
    return std::nullopt;
  }
  return std::move(document).value();
}

// Rows are taken by position among the root's elements, whatever their name.
template <typename Visit>
void for_each_row(pugi::xml_node root, Visit visit) {
  // Pre-incremented, so the first element is row 1, matching RowOrigin's count from 1.
  int row = 0;
  for (pugi::xml_node node : element_children(root)) visit(node, ++row);
}

// Any code other than the 1- and 2-byte codes is described as 4 bytes, as kSize4Bytes is.
const char* size_text(std::uint8_t code) {
  switch (code) {
    case kSize1Byte:
      return "1 byte";
    case kSize2Bytes:
      return "2 bytes";
    default:
      return "4 bytes";
  }
}

std::string hex4(unsigned value) {
  char buffer[8];
  // Masking to 16 bits keeps the text at four digits, which fits the buffer with its terminator.
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFFu);
  return buffer;
}

std::string object_name(std::uint16_t index, std::uint8_t sub) {
  return "Server SDO object 0x" + hex4(index) + " sub-index " + std::to_string(sub);
}

// The entries that no data sheet strict readers accept can hold.
void refuse_undescribable_entries(const std::vector<SDO_Index>& objects, std::vector<Error>& refusals) {
  for (const SDO_Index& object : objects) {
    for (const SDO_Sub_Type& entry : object.Sub_Indexs) {
      if (entry.Sub == 255) {
        refusals.push_back({row_prefix(entry.origin) + object_name(object.Index, entry.Sub) +
                            " cannot be described in an EDS: CANopen keeps sub-index 255 for the description "
                            "of an object's structure; use a sub-index from 0 to 254"});
      }
      // A lone sub-index 0 of any size passes, because server_sdo_sections writes it as the object
      // itself. Only next to other entries must it be the one-byte highest sub-index.
      if (entry.Sub == 0 && entry.Quantity != kSize1Byte && object.Sub_Indexs.size() > 1) {
        refusals.push_back({row_prefix(entry.origin) + object_name(object.Index, entry.Sub) + " has " +
                            size_text(entry.Quantity) +
                            ", but in an object with other sub-indices sub-index 0 holds the highest "
                            "sub-index, one byte (UNSIGNED8); give it the size 1 byte or use another sub-index"});
      }
    }
  }
}

}  // namespace

std::string row_prefix(const RowOrigin& origin) {
  // Entries not read from a file have an empty path and get no prefix.
  if (origin.file.empty()) return {};
  return origin.file.string() + ": row " + std::to_string(origin.row) + ": ";
}

std::vector<PdoSummary> read_pdo_summaries(const std::filesystem::path& pdo_file, std::vector<Error>& refusals) {
  std::vector<PdoSummary> list;
  const std::optional<XmlDocument> document = load_if_present(pdo_file, refusals);
  if (!document) return list;

  int taken = 0;
  for_each_row(document->root(), [&](pugi::xml_node node, int row) {
    // Rows past kMaxEdsPdos are skipped before their attributes are checked, so they are never
    // refused.
    if (taken == static_cast<int>(kMaxEdsPdos)) return;
    ++taken;
    const std::optional<std::string> cob_id = attribute(node, schema::kCobId);
    // A missing attribute is refused, but the row still yields a summary with fallback values, so
    // the list holds one summary per row taken.
    if (!cob_id) refusals.push_back(missing_attribute(pdo_file, row, schema::kCobId));
    const std::optional<std::string> dimension = attribute(node, schema::kDimension);
    if (!dimension) refusals.push_back(missing_attribute(pdo_file, row, schema::kDimension));
    PdoSummary pdo;
    pdo.cob_id = static_cast<std::uint16_t>(parse_int_or(cob_id.value_or(""), 0x201));
    // The value is cut to its low byte before the limit of 8 applies. Dimension 260 becomes 4,
    // while 300 becomes 44 and then 8.
    pdo.length = std::min<std::uint8_t>(static_cast<std::uint8_t>(parse_int_or(dimension.value_or(""), 8)), 8);
    list.push_back(pdo);
  });
  return list;
}

Result<std::vector<PdoSummary>> read_pdo_summaries(const std::filesystem::path& pdo_file) {
  std::vector<Error> refusals;
  std::vector<PdoSummary> list = read_pdo_summaries(pdo_file, refusals);
  // Any refusal discards the whole list.
  if (!refusals.empty()) return joined_errors(refusals);
  return list;
}

PdoSummaries read_pdo_summaries(const ConfigFiles& files, std::vector<Error>& refusals) {
  PdoSummaries summaries;
  // Both files add to the same refusals, receive PDOs first.
  summaries.receive = read_pdo_summaries(files.path(Table::kReceivePdos), refusals);
  summaries.transmit = read_pdo_summaries(files.path(Table::kTransmitPdos), refusals);
  return summaries;
}

std::vector<SDO_Index> read_server_sdo_objects(const std::filesystem::path& read_file,
                                               const std::filesystem::path& write_file, std::vector<Error>& refusals) {
  std::vector<SDO_Index> objects;
  // Stored positions stay valid because entries are only appended while reading; any sorting
  // happens after this function returns.
  std::map<std::pair<std::uint16_t, std::uint8_t>, std::size_t> seen;  // -> position in its index's entries

  // readonly is true for the read table and false for the write table. The read table is taken
  // first, so its rows set each object's order and origin.
  auto read_table = [&](const std::filesystem::path& path, bool readonly) {
    const std::optional<XmlDocument> document = load_if_present(path, refusals);
    if (!document) return;

    for_each_row(document->root(), [&](pugi::xml_node node, int row) {
      std::int32_t numbers[3] = {};
      const char* const names[3] = {schema::kIndex, schema::kSubIndex, schema::kDimension};
      bool readable = true;
      for (int k = 0; k < 3; ++k) {
        const std::optional<std::string> text = attribute(node, names[k]);
        const std::optional<std::int32_t> value = text ? parse_int(*text) : std::nullopt;
        if (!text) refusals.push_back(missing_attribute(path, row, names[k]));
        if (text && !value) refusals.push_back(not_a_number(path, row, names[k], *text));
        readable = readable && value.has_value();
        numbers[k] = value.value_or(0);
      }
      // The row is dropped only after all three attributes have been checked, so each bad one is
      // named.
      if (!readable) return;
      // The casts keep the low 16 and 8 bits: an Index of 0x12000 becomes 0x2000.
      const auto index = static_cast<std::uint16_t>(numbers[0]);
      SDO_Sub_Type entry;
      entry.Sub = static_cast<std::uint8_t>(numbers[1]);
      entry.Quantity = static_cast<std::uint8_t>(numbers[2]);
      entry.Readonly = readonly;
      entry.origin = {path, row};

      // Linear search by index. A new object takes the row that first names the index as its
      // origin.
      auto object = std::find_if(objects.begin(), objects.end(), [&](const SDO_Index& o) { return o.Index == index; });
      if (object == objects.end()) {
        objects.push_back(SDO_Index{index, {}, entry.origin});
        object = objects.end() - 1;
      }

      // For a known pair, emplace leaves the map as it is and returns the position stored by the
      // first row.
      const auto [known, is_new] = seen.emplace(std::make_pair(index, entry.Sub), object->Sub_Indexs.size());
      if (is_new) {
        object->Sub_Indexs.push_back(entry);
        return;
      }
      SDO_Sub_Type& first = object->Sub_Indexs[known->second];
      // The first row's size wins. The later row is refused and leaves the entry unchanged.
      if (first.Quantity != entry.Quantity) {
        refusals.push_back({row_prefix(entry.origin) + object_name(index, entry.Sub) +
                            " has two sizes: " + size_text(entry.Quantity) + " (size code " +
                            std::to_string(entry.Quantity) + ") here and " + size_text(first.Quantity) +
                            " (size code " + std::to_string(first.Quantity) + ") in " +
                            first.origin.file.filename().string() + " row " + std::to_string(first.origin.row) +
                            "; one object has one data type, so give both the same size or use another sub-index"});
        return;
      }
      // The entry is read-only only if every row naming it is. Sub-index 1 of 0x2000 in the read
      // table and again in the write table gives one read-write entry.
      first.Readonly = first.Readonly && entry.Readonly;
    });
  };

  read_table(read_file, true);
  read_table(write_file, false);
  // Runs after both tables, so the sub-index 0 rule sees each object's final entry count. Refused
  // entries stay in the returned list.
  refuse_undescribable_entries(objects, refusals);
  return objects;
}

Result<std::vector<SDO_Index>> read_server_sdo_objects(const std::filesystem::path& read_file,
                                                       const std::filesystem::path& write_file) {
  std::vector<Error> refusals;
  std::vector<SDO_Index> objects = read_server_sdo_objects(read_file, write_file, refusals);
  if (!refusals.empty()) return joined_errors(refusals);
  return objects;
}

void sort_by_sub_index(std::vector<SDO_Index>& objects) {
  for (SDO_Index& object : objects) {
    std::stable_sort(object.Sub_Indexs.begin(), object.Sub_Indexs.end(),
                     [](const SDO_Sub_Type& a, const SDO_Sub_Type& b) { return a.Sub < b.Sub; });
  }
}

}  // namespace brenvale
