// Whether the compiled files in a configuration's bin folder still say what its tables say:
// output left stale after an edit is the classic commissioning mistake. The tables are compiled
// in memory, in the form the configuration's device receives, and both are decoded and compared
// field by field (the compile stamp of the bank image aside, which only says when).
#pragma once

#include <string>
#include <vector>

#include "project/project_store.h"

namespace brenvale {

enum class BinState {
  kCurrent,        // bin/ decodes to what the tables say now
  kStale,          // it decodes to something else
  kMissing,        // the form's files are not in bin/
  kUnreadable,     // they do not decode
  kNotCompilable,  // the tables do not compile, so there is nothing to compare with
};

struct BinFreshness {
  BinState state = BinState::kMissing;
  std::vector<std::string> files;    // the compared files, as names in bin/
  std::vector<std::string> details;  // what differs, or why nothing could be compared
};

BinFreshness bin_freshness(const ConfigFiles& files);

}  // namespace brenvale
