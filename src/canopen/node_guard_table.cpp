/*
 * Loads, validates and saves the node-guard table kept in two XML files. Loading starts from
 * default_node_guard_table and overlays whatever each file holds, so absent files or rows keep
 * their defaults. Only the rows before the first empty Node ID count as the list: validation
 * checks those, then each frame, and reports the first failure as a catalogue text index. Saving
 * builds both XML texts first and then hands them together to write_files_atomic.
 */
#include "canopen/node_guard_table.h"

#include <system_error>

#include "project/atomic_file.h"
#include "project/xml_table.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// "Error in Frame J1939 1. PGN must be ..."; each frame has its PGN text and then its SA text,
// frame after frame.
constexpr int kFirstFrameText = 423;

// The error_code overload does not throw; an error reads as false, so an unreadable path is
// treated as a missing file.
bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

Status load_nodes(const std::filesystem::path& path, NodeGuardTable& table) {
  // A missing file is not an error; the table keeps its defaults.
  if (!file_exists(path)) return ok_status();
  Result<XmlDocument> document = load_xml_file(path);
  if (!document) return document.error();

  pugi::xml_node root = document->element(kNodeGuardRoot);
  // A file with another root still holds the user's rows; keeping them in view means the next
  // save does not drop them unseen.
  if (!root) root = document->root();
  // The loop indexes table.rows by i, so it relies on this returning at most kGuardedNodeRows
  // rows.
  const std::vector<pugi::xml_node> rows = element_children(root, kGuardedNodeRows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const GuardedNodeColumn& column : kGuardedNodeColumns) {
      // A missing attribute leaves the field empty; an empty Node ID ends the list.
      table.rows[i].*column.field = attribute(rows[i], column.attribute).value_or("");
    }
  }
  return ok_status();
}

Status load_frames(const std::filesystem::path& path, NodeGuardTable& table) {
  if (!file_exists(path)) return ok_status();
  Result<XmlDocument> document = load_xml_file(path);
  if (!document) return document.error();

  const std::vector<pugi::xml_node> rows =
      element_children(document->element(kNodeGuardFramesRoot), kNodeGuardFrameCount);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A rejected row leaves that frame with its default from default_node_guard_table.
    if (std::optional<FrameLine> line = read_frame_line(rows[i], true, kNodeGuardDataPageChoices)) {
      table.frames[i] = std::move(*line);
    }
  }
  return ok_status();
}

void fill_nodes(XmlWriter& writer, const NodeGuardTable& table) {
  // Rows after the first empty Node ID are not written. For example, with rows 1, 2 and 4 filled,
  // count is 2 and row 4 is dropped.
  const int count = guarded_node_count(table);
  for (int r = 0; r < count; ++r) {
    const GuardedNode& node = table.rows[static_cast<std::size_t>(r)];
    writer.add_row({{kGuardedNodeColumns[0].attribute, node.*kGuardedNodeColumns[0].field},
                    {kGuardedNodeColumns[1].attribute, node.*kGuardedNodeColumns[1].field},
                    {kGuardedNodeColumns[2].attribute, node.*kGuardedNodeColumns[2].field},
                    {kGuardedNodeColumns[3].attribute, node.*kGuardedNodeColumns[3].field}});
  }
}

void fill_frames(XmlWriter& writer, const NodeGuardTable& table) {
  // The frame's list position is stored as its priority.
  for (const FrameLine& line : table.frames) add_frame_row(writer, line, line.priority);
}

}  // namespace

NodeGuardTable default_node_guard_table() {
  NodeGuardTable table;
  // Frame at index i gets default number i + 1, so the frames run from 1 to 5.
  for (int i = 0; i < kNodeGuardFrameCount; ++i) table.frames[static_cast<std::size_t>(i)] = default_frame_line(i + 1);
  return table;
}

int guarded_node_count(const NodeGuardTable& table) {
  int count = 0;
  while (count < kGuardedNodeRows && !table.rows[static_cast<std::size_t>(count)].node_id.empty()) ++count;
  return count;
}

Result<NodeGuardTable> load_node_guard_table(const std::filesystem::path& nodes_path,
                                             const std::filesystem::path& frames_path) {
  // Defaults come first, so whatever a file lacks keeps its default value.
  NodeGuardTable table = default_node_guard_table();
  // Nodes load before frames; the first error is returned and the frames file is then not read.
  if (Status s = load_nodes(nodes_path, table); !s) return s.error();
  if (Status s = load_frames(frames_path, table); !s) return s.error();
  return table;
}

std::optional<NodeGuardFailure> validate_node_guard_table(const NodeGuardTable& table) {
  const int count = guarded_node_count(table);
  for (int r = 0; r < count; ++r) {
    const GuardedNode& node = table.rows[static_cast<std::size_t>(r)];
    for (const GuardedNodeColumn& column : kGuardedNodeColumns) {
      // The mnemonic column has text_index 0 and is never range-checked.
      if (column.text_index == 0) continue;
      // For example, a Node ID of "128" is above 127 and gives {NodeRow, r + 1, 420}; an empty or
      // non-integer field parses to -1 and fails the low bound of 1.
      const int value = parse_int_or(node.*column.field, -1);
      if (value < column.low || value > column.high) {
        return NodeGuardFailure{NodeGuardFailure::Place::NodeRow, r + 1, column.text_index};
      }
    }
  }
  for (int i = 0; i < kNodeGuardFrameCount; ++i) {
    const FrameLine& line = table.frames[static_cast<std::size_t>(i)];
    if (!pgn_in_range(line.pgn))
      return NodeGuardFailure{NodeGuardFailure::Place::Frame, i + 1, kFirstFrameText + 2 * i};
    if (!source_address_in_range(line.sa)) {
      return NodeGuardFailure{NodeGuardFailure::Place::Frame, i + 1, kFirstFrameText + 2 * i + 1};
    }
  }
  return std::nullopt;
}

std::string failure_text(const Catalogue& catalogue, const NodeGuardFailure& failure) {
  if (failure.place == NodeGuardFailure::Place::NodeRow) {
    return row_error(catalogue, kRowErrorPrefix, failure.number, failure.text_index);
  }
  return catalogue.get(failure.text_index);
}

std::string node_guard_xml(const NodeGuardTable& table) {
  XmlWriter writer(kNodeGuardRoot);
  fill_nodes(writer, table);
  return writer.text();
}

std::string node_guard_frames_xml(const NodeGuardTable& table) {
  XmlWriter writer(kNodeGuardFramesRoot);
  fill_frames(writer, table);
  return writer.text();
}

Status save_node_guard_table(const std::filesystem::path& nodes_path, const std::filesystem::path& frames_path,
                             const NodeGuardTable& table) {
  // The pair must stay consistent: both files are replaced, or neither.
  const std::string nodes_text = node_guard_xml(table);
  const std::string frames_text = node_guard_frames_xml(table);
  const FileWrite pair[] = {{nodes_path, nodes_text}, {frames_path, frames_text}};
  return write_files_atomic(pair);
}

}  // namespace brenvale
