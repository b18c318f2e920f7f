// The byte map of a configuration: for every J1939 frame the converter receives, which bytes each
// transmit PDO and each SDO read object takes from it; for every frame it sends, which bytes each
// receive PDO and each SDO write object fills. Built from the tables as their windows hold them
// (also while they would not pass their checks), so that the picture shows what the engineer
// typed: bytes that two maps take, and bytes of a frame that nothing uses, are what it is for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/project_store.h"
#include "project/result.h"

namespace brenvale {

enum class MapUserKind { kTpdo, kSdoRead, kRpdo, kSdoWrite };

// One PDO or SDO object and the frame bytes it uses.
struct MapUser {
  MapUserKind kind = MapUserKind::kTpdo;
  int row = 0;                // PDOs: the row of the PDO table; SDO objects: the position in the frame's list; from 1
  std::optional<int> cob_id;  // PDOs, when the cell holds a number
  std::optional<int> index;   // SDO objects
  std::optional<int> sub_index;  // SDO objects
  std::string mnemonic;          // PDOs
  // Frame bytes, counted from 1, in the order the value takes them (a PDO's from its start byte
  // on; an SDO object's by its byte choices). Bytes beyond the frame's end are left out and
  // counted in `outside`.
  std::vector<int> bytes;
  int outside = 0;
  // "EEC1.EngSpeed [rpm]" for each signal of the frame's message in those bytes, when the
  // configuration keeps the DBC database it was filled from.
  std::vector<std::string> signal_names;  // not "signals", a Qt keyword
};

// "TPDO 0x181 byte 1-2 = EEC1.EngSpeed [rpm], ...": the user's name, with its bytes and signals
// when it has signals.
std::string map_user_with_signals(const MapUser& user);

// "TPDO 0x181", "SDO read 0x2000/1", ...: how the picture and the report name a user.
std::string map_user_name(const MapUser& user);

struct FrameMap {
  bool receive = true;                                   // a frame the converter receives (else one it sends)
  int row = 0;                                           // row of the frames table, from 1
  std::string data_page, pgn, source_address, mnemonic;  // as typed
  int length = 8;                                        // at most the longest transport message
  int first_message_byte = 0;  // the byte of the message (from 0) that frame byte 1 is: a transport window's start
  std::vector<MapUser> users;

  // For byte b (from 1): the positions in `users` of the users that take it.
  std::vector<int> users_of(int byte) const;
  // Bytes that no user takes, and bytes that more than one user takes.
  std::vector<int> unused_bytes() const;
  std::vector<int> overlapping_bytes() const;
};

struct ConfigurationMap {
  std::vector<FrameMap> receive_frames;
  std::vector<FrameMap> transmit_frames;
  // PDOs and objects whose frame number names no frame of the table.
  std::vector<MapUser> unplaced;
  // Why the signal names are missing although the configuration keeps a DBC database.
  std::string signals_problem;
};

// How the pictures colour a byte ("#rrggbb"): by the colour of its user (users take the palette's
// colours in their order on the frame), red when more than one uses it, white when none does.
inline constexpr const char* kOverlapColour = "#e03131";
inline constexpr const char* kUnusedColour = "#ffffff";
const char* user_colour(std::size_t position);
const char* byte_colour(const FrameMap& frame, int byte);

// Reads the frames, PDO and SDO server tables of a configuration; an error names the first file
// that cannot be read. The signal names come from the configuration's DBC copy; a copy that
// cannot be read leaves them out and says why in `signals_problem`.
Result<ConfigurationMap> map_configuration(const ConfigFiles& files);

}  // namespace brenvale
