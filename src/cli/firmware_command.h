// brenvale-cli firmware: the firmware file of a converter without Ethernet port, made from a
// configuration's compiled banks 1 and 2 and a master firmware, as the update window makes it.
// The window shows its fixed texts; the command names the paths and says what to do.
#pragma once

#include <string>
#include <vector>

#include "update/firmware_merge.h"

namespace brenvale::cli {

struct FirmwareOptions {
  std::string project_dir;
  std::string master;
  bool quiet = false;
};

// 0 when both banks were merged, with a one-line summary on stdout unless quiet; 1 with the
// reasons on standard error otherwise.
int run_firmware(const FirmwareOptions& options);

// The lines that explain a failed merge of `job`, made from `options` as the user typed them:
// what is wrong, where, and what to do (the merge's last line, what it left on the disk, follows
// them). A missing master stops the merge before it looks at the configuration, so then the
// configuration's own problem, if any, is named too. Empty for a failure without words of its
// own here, which the window's message then explains.
std::vector<std::string> firmware_failure_lines(const FirmwareOptions& options, const FirmwareJob& job,
                                                const FirmwareMergeResult& result);

}  // namespace brenvale::cli
