// Two configurations compared by what they make the converter do, not by their files. Both sides
// are brought to the configuration image (a configuration folder through an in-memory compile, a
// bin folder or an image file through the decoder), so that "0x10" and "16", or a default left
// out and one typed in, mean the same. Frames are matched by (PGN, data page, source address),
// PDOs by COB-ID, SDO objects by (index, sub-index), guarded nodes by node ID; the k-th of
// several with one key meets the k-th on the other side. A PDO or object refers to its frame by
// that key, so a frame that moved rows changes nothing else: the move itself is listed, but as
// no change of behaviour.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "decode/decoded_configuration.h"
#include "project/result.h"

namespace brenvale {

// A configuration image with the names the engineer gave its frames, where the side has tables.
struct ConfigurationMeaning {
  DecodedImage image;
  std::vector<std::string> receive_mnemonics;   // by receive frame record
  std::vector<std::string> transmit_mnemonics;  // by transmit frame record
};

struct DiffLine {
  std::string subject;    // "TPDO 0x185", "receive frame 65265/0 (CCVS)", "settings", ...
  std::string change;     // "on-request time 1000 -> 500"
  bool behaviour = true;  // false for a move that changes nothing the device does
  // The line as shown: a move says that it changes nothing the device does.
  std::string text() const { return subject + ": " + change + (behaviour ? "" : " (same behaviour)"); }
};

std::vector<DiffLine> diff_configurations(const ConfigurationMeaning& before, const ConfigurationMeaning& after);

// One side: a configuration folder (a folder holding table files), a compiled bin folder (holding
// bank.bin) or a configuration image file. An error says why it cannot be read.
Result<ConfigurationMeaning> read_configuration_meaning(const std::filesystem::path& path);

// The meaning of a configuration folder's tables, through the compile; an error when the compile
// refuses them.
Result<ConfigurationMeaning> meaning_of_tables(const std::filesystem::path& folder);

// JSON for tools: {"same_behaviour": ..., "changes": [{"subject", "change", "behaviour"}, ...]}.
std::string diff_json(const std::vector<DiffLine>& lines);
bool same_behaviour(const std::vector<DiffLine>& lines);

}  // namespace brenvale
