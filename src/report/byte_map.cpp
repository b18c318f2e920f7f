/*
 * Maps which PDO and SDO objects use which bytes of each J1939 frame of a configuration.
 * map_configuration makes one FrameMap per frames-file row, then places TPDOs and SDO read objects
 * on the receive frames, and RPDOs and SDO write objects on the transmit frames. A user with no
 * valid frame number goes to unplaced, and bytes past the frame's length are only counted.
 * Afterwards, transport-protocol receive rows get their first message byte from the start-byte
 * cell. name_signals runs last because it relies on those offsets. The remaining functions render
 * the map: user names, colours by position in a frame's user list, and per-byte unused and overlap
 * queries.
 */
#include "report/byte_map.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "canopen/pdo_table.h"
#include "canopen/sdo_server_table.h"
#include "dbc/signal_names.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "text/int_text.h"
#include "text/y_flag.h"

namespace brenvale {

namespace {

// An unparsable text gives nullopt, which map_user_name shows as "?".
std::optional<int> number(std::string_view text) {
  const std::optional<std::int32_t> value = parse_int(text);
  return value ? std::optional<int>(*value) : std::nullopt;
}

std::string hex(int value, int digits) {
  char text[16];
  // Uppercase hex with at least `digits` digits: hex(0x181, 3) gives "0x181" and hex(5, 4) gives
  // "0x0005".
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// The frames of one frames file: one per row in file order, with its length by the PDO tables'
// rule, and the identifier texts from the table's cells.
template <typename Table, typename Column>
std::vector<FrameMap> frames_of(const std::vector<FrameChoice>& choices, const Table& table, bool receive,
                                Column data_page, Column pgn, Column source_address, Column mnemonic) {
  std::vector<FrameMap> frames;
  for (std::size_t r = 0; r < choices.size(); ++r) {
    FrameMap frame;
    frame.receive = receive;
    // Rows are numbered from 1. A choice beyond the table's row count keeps empty identifier
    // texts.
    frame.row = static_cast<int>(r) + 1;
    // A hand-edited NByte may say anything; no transport message carries more than this.
    frame.length = std::clamp(choices[r].length, 0, kMaxTransportBytes);
    if (static_cast<int>(r) < table.cells.row_count()) {
      const int row = static_cast<int>(r);
      frame.data_page = table.cell(row, data_page);
      frame.pgn = table.cell(row, pgn);
      frame.source_address = table.cell(row, source_address);
      frame.mnemonic = table.cell(row, mnemonic);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Places `user` on frame number `frame` (from 1), keeping only the bytes inside the frame.
void place(ConfigurationMap& map, std::vector<FrameMap>& frames, std::optional<int> frame, MapUser user) {
  // A missing frame number, one below 1 or one beyond the frame count sends the user to unplaced
  // with its bytes unchanged.
  if (!frame || *frame < 1 || *frame > static_cast<int>(frames.size())) {
    map.unplaced.push_back(std::move(user));
    return;
  }
  FrameMap& target = frames[static_cast<std::size_t>(*frame) - 1];
  std::vector<int> inside;
  // For a frame of length 8 and bytes {7, 8, 9, 10}, the user keeps {7, 8} and outside becomes 2.
  for (const int b : user.bytes) {
    if (b >= 1 && b <= target.length) {
      inside.push_back(b);
    } else {
      ++user.outside;
    }
  }
  user.bytes = std::move(inside);
  target.users.push_back(std::move(user));
}

Status add_pdos(ConfigurationMap& map, const ConfigFiles& files, PdoVariant variant) {
  const bool transmit = variant == PdoVariant::kTransmit;
  Result<PdoTable> table = open_pdo_table(variant, files);
  if (!table) return table.error();
  // The same columns in both tables; the transmit table's names serve for both.
  const int cob_id = static_cast<int>(TpdoColumn::kCobId);
  const int dimension = static_cast<int>(TpdoColumn::kDimension);
  const int start = static_cast<int>(TpdoColumn::kStartByte);
  const int frame = static_cast<int>(TpdoColumn::kFrame);
  const int mnemonic = transmit ? static_cast<int>(TpdoColumn::kMnemonic) : static_cast<int>(RpdoColumn::kMnemonic);
  // Rows are counted by the content of the COB-ID column and capped by the table's capacity.
  const int rows = table->cells.content_rows(cob_id);
  for (int r = 0; r < rows && r < table->capacity; ++r) {
    MapUser user;
    user.kind = transmit ? MapUserKind::kTpdo : MapUserKind::kRpdo;
    user.row = r + 1;
    user.cob_id = number(table->cells.cell(r, cob_id));
    user.mnemonic = table->cells.cell(r, mnemonic);
    // A missing start counts as byte 1 and a missing dimension as 0 bytes. Start 3 with dimension
    // 4 gives bytes 3, 4, 5 and 6, and at most 8 bytes are taken.
    const int first = parse_int_or(table->cells.cell(r, start), 1);
    const int count = parse_int_or(table->cells.cell(r, dimension), 0);
    for (int k = 0; k < count && k < 8; ++k) user.bytes.push_back(first + k);
    const std::optional<int> frame_number = frame_number_of_choice(table->cells.cell(r, frame));
    // TPDOs go on the receive frames and RPDOs on the transmit frames.
    place(map, transmit ? map.receive_frames : map.transmit_frames, frame_number, std::move(user));
  }
  return ok_status();
}

Status add_sdo_objects(ConfigurationMap& map, const ConfigFiles& files, SdoVariant variant) {
  const bool read = variant == SdoVariant::kRead;
  Result<SdoServerTable> table = SdoServerTable::open(variant, files);
  if (!table) return table.error();
  std::vector<FrameMap>& frames = read ? map.receive_frames : map.transmit_frames;
  // Frame index f becomes frame number f + 1. The user's row is its position inside that frame and
  // restarts at 1 for each frame.
  for (std::size_t f = 0; f < table->frames().size(); ++f) {
    const std::vector<TSDO>& objects = table->frames()[f].objects;
    for (std::size_t k = 0; k < objects.size(); ++k) {
      MapUser user;
      user.kind = read ? MapUserKind::kSdoRead : MapUserKind::kSdoWrite;
      user.row = static_cast<int>(k) + 1;
      user.index = number(objects[k].index);
      user.sub_index = number(objects[k].sub_index);
      // Each object has at most 4 byte choices. A choice is taken when its dimension enables it
      // and its byte number is above 0.
      const std::array<bool, 4> enabled = sdo_bytes_enabled(objects[k].dimension);
      for (std::size_t b = 0; b < 4; ++b) {
        if (enabled[b] && objects[k].bytes[b] > 0) user.bytes.push_back(objects[k].bytes[b]);
      }
      place(map, frames, static_cast<int>(f) + 1, std::move(user));
    }
  }
  return ok_status();
}

// Names the signals each user's bytes carry, by the configuration's DBC copy.
void name_signals(ConfigurationMap& map, const ConfigFiles& files) {
  Result<std::optional<dbc::Database>> db = dbc::read_configuration_signals(files.folder);
  // A DBC that cannot be read is recorded in signals_problem while the map is still built; with no
  // DBC copy, no names are added.
  if (!db) {
    map.signals_problem = db.error().message;
    return;
  }
  if (!*db) return;
  for (std::vector<FrameMap>* frames : {&map.receive_frames, &map.transmit_frames}) {
    for (FrameMap& frame : *frames) {
      // The message is found by the frame's identifier texts, and a frame with no matching message
      // gets no names.
      const dbc::Message* message = dbc::message_of(**db, {frame.data_page, frame.pgn, frame.source_address});
      if (message == nullptr) continue;
      for (MapUser& user : frame.users) {
        if (user.bytes.empty()) continue;
        // The bytes themselves, not the span from the lowest to the highest: an SDO object's
        // choices may skip the bytes between.
        std::vector<std::uint32_t> bytes;
        // Frame byte b becomes message byte first_message_byte + b - 1. With first_message_byte 9,
        // bytes {1, 3} become {9, 11}.
        for (const int b : user.bytes) bytes.push_back(static_cast<std::uint32_t>(frame.first_message_byte + b - 1));
        user.signal_names = dbc::signals_in_bytes(*message, bytes);
      }
    }
  }
}

}  // namespace

std::string map_user_with_signals(const MapUser& user) {
  std::string text = map_user_name(user);
  if (user.signal_names.empty()) return text;
  // A run means each byte is one more than the one before it. {3, 4, 5} gives "byte 3-5", {4}
  // gives "byte 4", and {2, 5} gives "bytes 2, 5".
  const bool run = std::adjacent_find(user.bytes.begin(), user.bytes.end(), [](int a, int b) { return b != a + 1; }) ==
                   user.bytes.end();
  if (run) {
    text += " byte " + std::to_string(user.bytes.front());
    if (user.bytes.size() > 1) text += "-" + std::to_string(user.bytes.back());
  } else {
    text += " bytes";
    for (std::size_t k = 0; k < user.bytes.size(); ++k) text += (k == 0 ? " " : ", ") + std::to_string(user.bytes[k]);
  }
  // The signal names follow " = ", separated by commas.
  for (std::size_t k = 0; k < user.signal_names.size(); ++k) text += (k == 0 ? " = " : ", ") + user.signal_names[k];
  return text;
}

std::string map_user_name(const MapUser& user) {
  // Unparsable numbers show as "?". Results look like "TPDO 0x181" or "SDO read 0x2000/1".
  const auto cob = [&] { return user.cob_id ? hex(*user.cob_id, 3) : std::string("?"); };
  const auto object = [&] {
    return (user.index ? hex(*user.index, 4) : std::string("?")) + "/" +
           (user.sub_index ? std::to_string(*user.sub_index) : std::string("?"));
  };
  switch (user.kind) {
    case MapUserKind::kTpdo:
      return "TPDO " + cob();
    case MapUserKind::kRpdo:
      return "RPDO " + cob();
    case MapUserKind::kSdoRead:
      return "SDO read " + object();
    case MapUserKind::kSdoWrite:
      return "SDO write " + object();
  }
  // Reached only for a kind not listed in the switch.
  return {};
}

const char* user_colour(std::size_t position) {
  static constexpr std::array<const char*, 10> kPalette = {"#74c0fc", "#8ce99a", "#ffd43b", "#b197fc", "#ffa8a8",
                                                           "#63e6be", "#ffc078", "#a5d8ff", "#d8f5a2", "#e599f7"};
  // Colours repeat every 10 positions.
  return kPalette[position % kPalette.size()];
}

// The colour follows the user's index in frame.users, so one user shows one colour across all of
// its bytes in that frame.
const char* byte_colour(const FrameMap& frame, int byte) {
  const std::vector<int> users = frame.users_of(byte);
  if (users.empty()) return kUnusedColour;
  if (users.size() > 1) return kOverlapColour;
  return user_colour(static_cast<std::size_t>(users[0]));
}

// A user is counted once for a byte, even if the byte appears twice in its list.
std::vector<int> FrameMap::users_of(int byte) const {
  std::vector<int> found;
  for (std::size_t u = 0; u < users.size(); ++u) {
    for (const int b : users[u].bytes) {
      if (b == byte) {
        found.push_back(static_cast<int>(u));
        break;
      }
    }
  }
  return found;
}

// Only bytes 1 to length are examined, so a frame of length 0 has none.
std::vector<int> FrameMap::unused_bytes() const {
  std::vector<int> bytes;
  for (int b = 1; b <= length; ++b) {
    if (users_of(b).empty()) bytes.push_back(b);
  }
  return bytes;
}

std::vector<int> FrameMap::overlapping_bytes() const {
  std::vector<int> bytes;
  for (int b = 1; b <= length; ++b) {
    if (users_of(b).size() > 1) bytes.push_back(b);
  }
  return bytes;
}

Result<ConfigurationMap> map_configuration(const ConfigFiles& files) {
  ConfigurationMap map;
  Result<ReceiveFrames> receive = open_receive_frames(files.path(Table::kSettings), files.path(Table::kReceiveFrames));
  if (!receive) return receive.error();
  Result<TransmitFrames> transmit =
      open_transmit_frames(files.path(Table::kSettings), files.path(Table::kTransmitFrames));
  if (!transmit) return transmit.error();
  // The flag selects the receive or transmit reading of the frames file.
  Result<std::vector<FrameChoice>> receive_choices = load_frame_choices(files.path(Table::kReceiveFrames), true);
  if (!receive_choices) return receive_choices.error();
  Result<std::vector<FrameChoice>> transmit_choices = load_frame_choices(files.path(Table::kTransmitFrames), false);
  if (!transmit_choices) return transmit_choices.error();
  map.receive_frames = frames_of(*receive_choices, *receive, true, ReceiveColumn::kDataPage, ReceiveColumn::kPgn,
                                 ReceiveColumn::kSourceAddress, ReceiveColumn::kMnemonic);
  map.transmit_frames = frames_of(*transmit_choices, *transmit, false, TransmitColumn::kDataPage, TransmitColumn::kPgn,
                                  TransmitColumn::kSourceAddress, TransmitColumn::kMnemonic);
  // The order of these calls fixes the order of users in each frame, and so their colours: on
  // receive frames, TPDOs come before SDO read objects.
  if (Status s = add_pdos(map, files, PdoVariant::kTransmit); !s) return s.error();
  if (Status s = add_sdo_objects(map, files, SdoVariant::kRead); !s) return s.error();
  if (Status s = add_pdos(map, files, PdoVariant::kReceive); !s) return s.error();
  if (Status s = add_sdo_objects(map, files, SdoVariant::kWrite); !s) return s.error();
  // Only the first kFrameTableRows frames are checked for the transport protocol. A negative start
  // byte is raised to 0.
  for (int r = 0; r < static_cast<int>(map.receive_frames.size()) && r < kFrameTableRows; ++r) {
    if (is_y(receive->cell(r, ReceiveColumn::kTransportProtocol))) {
      map.receive_frames[static_cast<std::size_t>(r)].first_message_byte =
          std::max(0, parse_int_or(receive->cell(r, ReceiveColumn::kStartByte), 0));
    }
  }
  // Signals are named last, after every first_message_byte has been set.
  name_signals(map, files);
  return map;
}

}  // namespace brenvale
