// References that follow their frames. The transmit PDO and SDO read tables name receive frames,
// the receive PDO and SDO write tables name transmit frames, by position in the frames file
// (counted from 1). When rows of a frames table are inserted or deleted, every later position
// changes; these functions find the references that would then name another frame and give the
// texts of the referring files with those references renumbered, so that the frames file and
// the referring files can be written as one set.
#pragma once

#include <string>
#include <vector>

#include "project/project_store.h"
#include "project/result.h"
#include "project/table_registry.h"
#include "text/catalogue.h"

namespace brenvale {

// Where each frame of the file as opened ends up: moved_to[n - 1] is the new position of frame n,
// 0 when the frame is gone. Frames beyond its size did not take part and keep their numbers.
struct FrameMoves {
  std::vector<int> moved_to;

  // From the row each saved row came from: origins[r] is the position as opened of the frame now
  // at position r + 1, 0 for a new row; `opened` is how many frames the file held when opened.
  static FrameMoves from_origins(const std::vector<int>& origins, int opened);
  bool moves_anything() const;
};

// A frames table about to be saved: its file text and where its frames went.
struct FramesSave {
  Table table;
  FrameMoves moves;
  std::string text;
};

// One referring file after the renumbering.
struct ReferenceRewrite {
  Table table;
  int rows = 0;      // rows whose reference changed (renumbered or emptied)
  std::string text;  // the whole new file
};

// For every table that refers to `frames`, in the registry's order: the rows whose reference
// names a frame that moved or is gone, with the file text in which those references name the
// frames' new positions (an empty text for a gone frame). Tables with no such row, and missing
// files, are left out. Only the reference attributes change; the rest of each file is written as
// the table writer writes it. A referring file that cannot be read is an error naming it.
Result<std::vector<ReferenceRewrite>> rewrite_frame_references(const ConfigFiles& files, Table frames,
                                                               const FrameMoves& moves);

// The question before the rewrite: which tables, by their window titles, with how many rows each.
inline constexpr int kMovedFramesQuestion = 1270;        // "Rows of other tables refer to frames that …"
inline constexpr int kMovedFramesUpdateQuestion = 1271;  // "Update them to keep naming the same frames?"
std::string moved_frames_question(const Catalogue& catalogue, const std::vector<ReferenceRewrite>& rewrites);

// Writes the frames file and the rewritten referring files as one set: all of them or none.
Status save_frames_with_references(const ConfigFiles& files, Table frames, std::string_view frames_text,
                                   const std::vector<ReferenceRewrite>& rewrites);

}  // namespace brenvale
