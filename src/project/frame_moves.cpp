/*
 * Renumbers the references other tables hold to frames when a frames table is saved with rows
 * inserted, deleted or moved. from_origins turns the origins of the saved rows into a map from old
 * to new positions. rewrite_frame_references applies that map to each referring file's loaded
 * document and serializes the result. moved_frames_question words the question for the user, and
 * save_frames_with_references writes the frames file and the rewritten files together.
 */
#include "project/frame_moves.h"

#include <sstream>

#include "project/atomic_file.h"
#include "project/xml_table.h"
#include "text/int_text.h"

namespace brenvale {

FrameMoves FrameMoves::from_origins(const std::vector<int>& origins, int opened) {
  FrameMoves moves;
  // Every frame as opened starts as gone (0); only frames that some saved row came from get a
  // position. For origins {2, 0, 1} and opened 3, frame 2 goes to 1 and frame 1 to 3, while frame
  // 3 stays 0, giving {3, 1, 0}.
  moves.moved_to.assign(static_cast<std::size_t>(std::max(opened, 0)), 0);
  for (std::size_t r = 0; r < origins.size(); ++r) {
    const int origin = origins[r];
    if (origin >= 1 && origin <= opened) moves.moved_to[static_cast<std::size_t>(origin) - 1] = static_cast<int>(r) + 1;
  }
  return moves;
}

bool FrameMoves::moves_anything() const {
  for (std::size_t i = 0; i < moved_to.size(); ++i) {
    // A gone frame (0) counts as a move too; an empty map moves nothing.
    if (moved_to[i] != static_cast<int>(i) + 1) return true;
  }
  return false;
}

namespace {

// The document in the table writer's form: the root, then the version comment.
std::string writer_text(pugi::xml_node root) {
  pugi::xml_document out;
  out.append_copy(root);
  out.append_child(pugi::node_comment).set_value(kVersionComment);
  std::ostringstream text;
  out.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return text.str();
}

}  // namespace

Result<std::vector<ReferenceRewrite>> rewrite_frame_references(const ConfigFiles& files, Table frames,
                                                               const FrameMoves& moves) {
  std::vector<ReferenceRewrite> rewrites;
  if (!moves.moves_anything()) return rewrites;
  for (const TableDescriptor& link : kTables) {
    if (!link.refers_to_frames() || link.frames != frames) continue;
    const std::filesystem::path path = files.path(link.table);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    Result<XmlDocument> document = load_xml_file(path);
    // A file that cannot be loaded ends the whole call, and the rewrites gathered before it are
    // dropped.
    if (!document) return document.error();
    int changed = 0;
    for (const pugi::xml_node row : element_children(document->root())) {
      pugi::xml_attribute reference = row.attribute(link.frame_attribute);
      if (!reference) continue;
      const std::optional<std::int32_t> frame = parse_int(reference.value());
      // A reference that does not parse, or names a frame beyond the map, keeps its number.
      if (!frame || *frame < 1 || static_cast<std::size_t>(*frame) > moves.moved_to.size()) continue;
      const int to = moves.moved_to[static_cast<std::size_t>(*frame) - 1];
      if (to == *frame) continue;
      // With the map {3, 1, 0}, a reference "2" becomes "1" and a reference "3" becomes empty.
      reference.set_value(to == 0 ? "" : std::to_string(to).c_str());
      ++changed;
    }
    if (changed > 0) rewrites.push_back({link.table, changed, writer_text(document->root())});
  }
  return rewrites;
}

std::string moved_frames_question(const Catalogue& catalogue, const std::vector<ReferenceRewrite>& rewrites) {
  // The titles of the windows that show the referring tables.
  const auto title = [](Table table) {
    switch (table) {
      case Table::kTransmitPdos:
        return 500;
      case Table::kReceivePdos:
        return 433;
      case Table::kSdoRead:
        return 451;
      // Of the tables that refer to frames, only the SDO write table reaches this case.
      default:
        return 475;
    }
  };
  std::string text = catalogue.get(kMovedFramesQuestion) + "\n";
  for (const ReferenceRewrite& rewrite : rewrites) {
    text += catalogue.get(title(rewrite.table)) + ": " + std::to_string(rewrite.rows) + "\n";
  }
  return text + catalogue.get(kMovedFramesUpdateQuestion);
}

Status save_frames_with_references(const ConfigFiles& files, Table frames, std::string_view frames_text,
                                   const std::vector<ReferenceRewrite>& rewrites) {
  // The frames file leads the set, and each referring file follows in the order of the rewrites.
  std::vector<FileWrite> set{{files.path(frames), frames_text}};
  for (const ReferenceRewrite& rewrite : rewrites) set.push_back({files.path(rewrite.table), rewrite.text});
  return write_files_atomic(set);
}

}  // namespace brenvale
