/*
 * Compares two decoded configuration images and returns change lines, each flagged as to whether
 * it changes behaviour. Differ keeps references to both images and builds the receive and transmit
 * FrameLists once in its constructor. run() then walks settings, frames, PDOs, SDO objects,
 * guarded nodes and the fixed frame sets in that order, appending to one list. Frames are paired
 * by PGN, data page, address and occurrence, so a reordering shows only as a "moved" line that
 * does not count as behaviour. PDOs, SDO objects and guarded nodes are paired by COB-ID,
 * index/sub-index and node ID, and their frame references are compared through frame identity
 * rather than frame number. read_configuration_meaning accepts a table folder (compiled in
 * memory), a folder holding a compiled image, or an image file.
 */
#include "diff/config_diff.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <system_error>
#include <tuple>

#include "compiler/compile_clock.h"
#include "compiler/compiler.h"
#include "compiler/layout.h"
#include "decode/decode.h"
#include "decode/decode_render.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "project/project_store.h"
#include "project/table_registry.h"

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// Upper-case hex with a 0x prefix, zero-padded to at least `digits`; for example, hex(0x181, 3)
// gives "0x181" and hex(0x1018, 4) gives "0x1018".
std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}
std::string yes_no(bool on) { return on ? "yes" : "no"; }
std::string on_off(bool on) { return on ? "on" : "off"; }
std::string octets(const std::array<std::uint8_t, 4>& o) {
  return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." + std::to_string(o[3]);
}

// A frame's key, and which of the frames with that key it is (from 0).
struct FrameIdentity {
  // Together these three fields are the frame's key; occurrence tells apart rows that share that
  // key.
  std::uint32_t pgn = 0, data_page = 0, address = 0;
  std::size_t occurrence = 0;
  // The defaulted ordering compares pgn, data page, address, then occurrence, which lets
  // FrameIdentity key the std::map in frames().
  auto operator<=>(const FrameIdentity&) const = default;
};

// Address 0 is left out, so "65262/0" can mean either address 0 or no address, while address 3
// gives "65262/0 SA 3".
std::string key_text(const FrameIdentity& f) {
  std::string text = std::to_string(f.pgn) + "/" + std::to_string(f.data_page);
  if (f.address != 0) text += " SA " + std::to_string(f.address);
  return text;
}

// The frames of one side with their identities and names.
class FrameList {
 public:
  // occurrence counts the earlier rows with the same key, so two rows 61444/0 SA 0 get occurrences
  // 0 and 1. Rows beyond the mnemonic list, including every row when the table could not be
  // opened, get an empty name.
  FrameList(const std::vector<J1939Word>& ids, const std::vector<std::string>& mnemonics) {
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::size_t> seen;
    for (std::size_t r = 0; r < ids.size(); ++r) {
      FrameIdentity id{ids[r].pgn(), ids[r].data_page(), ids[r].address(), 0};
      id.occurrence = seen[{id.pgn, id.data_page, id.address}]++;
      identities_.push_back(id);
      names_.push_back(r < mnemonics.size() ? mnemonics[r] : std::string());
    }
  }
  std::size_t size() const { return identities_.size(); }
  const FrameIdentity& identity(std::size_t r) const { return identities_[r]; }
  // Frame number from 1; nothing for a number that names no frame.
  std::optional<FrameIdentity> numbered(std::uint32_t number) const {
    // Number 0 or a number past the end gives nothing, so two out-of-range references on the two
    // sides compare equal.
    if (number < 1 || number > identities_.size()) return std::nullopt;
    return identities_[number - 1];
  }
  std::string label(std::uint32_t number) const {
    // An out-of-range reference is still shown, for example "frame 7 (none)".
    if (number < 1 || number > identities_.size()) return "frame " + std::to_string(number) + " (none)";
    return label_of(number - 1);
  }
  std::string label_of(std::size_t r) const { return "frame " + name_of(r); }
  // "65262/0 (ET1 coolant temperature)": the key, and the mnemonic where the side has one.
  std::string name_of(std::size_t r) const {
    std::string text = key_text(identities_[r]);
    if (!names_[r].empty()) text += " (" + names_[r] + ")";
    return text;
  }

 private:
  std::vector<FrameIdentity> identities_;
  std::vector<std::string> names_;
};

// Pairs the records of two lists by key: (i, j) matched, (i, none) removed, (none, j) added.
template <typename T, typename Key>
std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> match(const std::vector<T>& a,
                                                                                     const std::vector<T>& b, Key key) {
  // Each key queues its b indices in order, and each record of a takes the earliest unclaimed one.
  // Keys [5, 5] against [5] therefore give (0, 0) and (1, none). decltype does not evaluate
  // key(a.front(), 0), so an empty a is fine. All a pairs come first in a's order, then the
  // unmatched b records in b's order.
  std::map<decltype(key(a.front(), 0)), std::deque<std::size_t>> waiting;
  for (std::size_t j = 0; j < b.size(); ++j) waiting[key(b[j], j)].push_back(j);
  std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> pairs;
  std::vector<bool> taken(b.size(), false);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // operator[] creates an empty queue for a key that b lacks, and that empty queue is what marks
    // the record as removed.
    auto& queue = waiting[key(a[i], i)];
    if (queue.empty()) {
      pairs.emplace_back(i, std::nullopt);
    } else {
      pairs.emplace_back(i, queue.front());
      taken[queue.front()] = true;
      queue.pop_front();
    }
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (!taken[j]) pairs.emplace_back(std::nullopt, j);
  }
  return pairs;
}

class Differ {
 public:
  // ra_/rb_ and ta_/tb_ are built from the same record lists in the same order, so row r of a
  // FrameList is row r of the image's frame table, which frames() relies on.
  Differ(const ConfigurationMeaning& a, const ConfigurationMeaning& b)
      : a_(a.image),
        b_(b.image),
        ra_(receive_ids(a.image), a.receive_mnemonics),
        rb_(receive_ids(b.image), b.receive_mnemonics),
        ta_(transmit_ids(a.image), a.transmit_mnemonics),
        tb_(transmit_ids(b.image), b.transmit_mnemonics) {}

  // The call order here is the order of the output lines. lines_ is moved out, so a Differ gives
  // its result only once.
  std::vector<DiffLine> run() {
    settings();
    receive_frames();
    transmit_frames();
    tpdos();
    rpdos();
    // Read objects refer to receive frames and write objects to transmit frames, which is why they
    // take different FrameLists.
    sdo_objects("SDO read object", a_.sdo_read, b_.sdo_read, ra_, rb_, false);
    sdo_objects("SDO write object", a_.sdo_write, b_.sdo_write, ta_, tb_, true);
    guarded_nodes();
    frame_set("node-guarding frame", a_.node_guard_frames, b_.node_guard_frames, {"1", "2", "3", "4", "5"});
    frame_set("SDO client", a_.sdo_client_frames, b_.sdo_client_frames,
              {"read request frame", "read answer frame", "write request frame 1", "write request frame 2",
               "write answer frame"});
    return std::move(lines_);
  }

 private:
  static std::vector<J1939Word> receive_ids(const DecodedImage& image) {
    std::vector<J1939Word> ids;
    for (const ReceiveFrameRecord& r : image.receive_frames) ids.push_back(r.id);
    return ids;
  }
  static std::vector<J1939Word> transmit_ids(const DecodedImage& image) {
    std::vector<J1939Word> ids;
    for (const TransmitFrameRecord& r : image.transmit_frames) ids.push_back(r.id);
    return ids;
  }

  // behaviour defaults to true; only the "moved" line passes false, so same_behaviour ignores pure
  // reordering.
  void add(const std::string& subject, const std::string& change, bool behaviour = true) {
    lines_.push_back({subject, change, behaviour});
  }
  // Emits a line only when the two texts differ, for example "J1939 bit rate 250 -> 500 kbit/s",
  // with the unit added after the new value only.
  void field(const std::string& subject, const std::string& name, const std::string& before, const std::string& after,
             const std::string& unit = "") {
    if (before != after) add(subject, name + " " + before + " -> " + after + unit);
  }
  void number(const std::string& subject, const std::string& name, std::uint32_t before, std::uint32_t after,
              const std::string& unit = "") {
    field(subject, name, std::to_string(before), std::to_string(after), unit);
  }

  void settings() {
    const ImageSettings& a = a_.settings;
    const ImageSettings& b = b_.settings;
    const std::string s = "settings";
    // A whole kbit/s rate prints as kbit/s: 250000 gives "250". Any other rate keeps its exact
    // bits over 1000: 83333 gives "83333/1000".
    const auto rate = [](std::uint32_t bits) {
      return bits % 1000 == 0 ? std::to_string(bits / 1000) : std::to_string(bits) + "/1000";
    };
    field(s, "J1939 bit rate", rate(a.j1939_bit_rate), rate(b.j1939_bit_rate), " kbit/s");
    number(s, "J1939 address", a.j1939_address, b.j1939_address);
    number(s, "J1939 data time-out", a.data_timeout_ms, b.data_timeout_ms, " ms");
    field(s, "peer to peer", on_off(a.peer_to_peer), on_off(b.peer_to_peer));
    field(s, "PGN 0xFECA filter", on_off(a.feca_filter), on_off(b.feca_filter));
    number(s, "PGN 0xFECA filter time", a.feca_filter_time_ms, b.feca_filter_time_ms, " ms");
    field(s, "CANopen bit rate", rate(a.canopen_bit_rate), rate(b.canopen_bit_rate), " kbit/s");
    number(s, "CANopen node ID", a.node_id, b.node_id);
    field(s, "set operational", on_off(a.set_operational), on_off(b.set_operational));
    field(s, "network start", on_off(a.network_start), on_off(b.network_start));
    number(s, "start delay", a.start_delay_ms, b.start_delay_ms, " ms");
    field(s, "SDO client", on_off(a.sdo_client), on_off(b.sdo_client));
    number(s, "SDO client time-out", a.sdo_client_timeout, b.sdo_client_timeout);
    field(s, "node guarding", on_off(a.node_guarding), on_off(b.node_guarding));
    field(s, "node-guarding state on J1939", on_off(a.send_node_guard_state), on_off(b.send_node_guard_state));
    number(s, "node-guarding state period", a.node_guard_send_period_ms, b.node_guard_send_period_ms, " ms");
    field(s, "IP address", octets(a.ip), octets(b.ip));
    field(s, "subnet mask", octets(a.subnet_mask), octets(b.subnet_mask));
    // An all-ones gateway means no gateway, and it is shown as "none" rather than as
    // 255.255.255.255.
    const std::array<std::uint8_t, 4> none{255, 255, 255, 255};
    field(s, "gateway", a.gateway == none ? "none" : octets(a.gateway), b.gateway == none ? "none" : octets(b.gateway));
  }

  template <typename Record>
  void frames(const char* kind, const std::vector<Record>& a, const std::vector<Record>& b, const FrameList& fa,
              const FrameList& fb, void (Differ::*fields)(const std::string&, const Record&, const Record&)) {
    // Same pairing as match(), but the key is the FrameIdentity of the row, which includes
    // occurrence. A matched frame is named by the after side, so its newer mnemonic is shown.
    std::map<FrameIdentity, std::deque<std::size_t>> waiting;
    for (std::size_t j = 0; j < b.size(); ++j) waiting[fb.identity(j)].push_back(j);
    std::vector<bool> taken(b.size(), false);
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string subject = std::string(kind) + " " + fa.name_of(i);
      auto& queue = waiting[fa.identity(i)];
      if (queue.empty()) {
        add(subject, "removed");
        continue;
      }
      const std::size_t j = queue.front();
      queue.pop_front();
      taken[j] = true;
      const std::string named = std::string(kind) + " " + fb.name_of(j);
      // A frame at index 1 in a and index 4 in b gives "moved from row 2 to row 5". Rows are
      // counted from 1 and the line is marked as not behaviour.
      if (i != j) add(named, "moved from row " + std::to_string(i + 1) + " to row " + std::to_string(j + 1), false);
      (this->*fields)(named, a[i], b[j]);
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (!taken[j]) add(std::string(kind) + " " + fb.name_of(j), "added");
    }
  }

  void receive_fields(const std::string& s, const ReceiveFrameRecord& a, const ReceiveFrameRecord& b) {
    field(s, "transport protocol", yes_no(a.multi_frame), yes_no(b.multi_frame));
    // Start byte and byte count are compared only when either side uses the transport protocol.
    if (a.multi_frame || b.multi_frame) {
      number(s, "start byte", a.start_byte, b.start_byte);
      number(s, "number of bytes", a.byte_count, b.byte_count);
    }
    field(s, "cancel data", yes_no(a.deleted), yes_no(b.deleted));
    field(s, "on request", yes_no(a.on_request), yes_no(b.on_request));
    number(s, "on-request time", a.on_request_time, b.on_request_time);
  }
  void transmit_fields(const std::string& s, const TransmitFrameRecord& a, const TransmitFrameRecord& b) {
    // Priority is compared only for transmit frames, because receive identifiers are stored
    // without it.
    number(s, "priority", a.id.priority(), b.id.priority());
    field(s, "on request", yes_no(a.on_request), yes_no(b.on_request));
    field(s, "on data change", yes_no(a.on_data_change), yes_no(b.on_data_change));
    field(s, "on timer", yes_no(a.on_timer), yes_no(b.on_timer));
    number(s, "timer", a.on_timer_time, b.on_timer_time, " ms");
  }

  void receive_frames() {
    frames("receive frame", a_.receive_frames, b_.receive_frames, ra_, rb_, &Differ::receive_fields);
  }
  void transmit_frames() {
    frames("transmit frame", a_.transmit_frames, b_.transmit_frames, ta_, tb_, &Differ::transmit_fields);
  }

  static std::string byte_range(std::uint32_t start, std::uint32_t count) {
    // A count of 0 or 1 gives "byte 3"; start 2 with count 4 gives "bytes 2-5".
    if (count <= 1) return "byte " + std::to_string(start);
    return "bytes " + std::to_string(start) + "-" + std::to_string(start + count - 1);
  }

  // Where a PDO's bytes are: compared by frame identity, shown with the frame's name.
  struct Place {
    // Holds no frame when the reference names no frame on that side.
    std::optional<FrameIdentity> frame;
    std::uint32_t start = 0, count = 0;
    bool operator==(const Place&) const = default;
  };

  template <typename Record>
  void pdos(const char* kind, const std::vector<Record>& a, const std::vector<Record>& b, const FrameList& fa,
            const FrameList& fb, void (Differ::*fields)(const std::string&, const Record&, const Record&)) {
    const auto where = [](const Record& r, const FrameList& list) {
      return byte_range(r.start_byte, r.dimension) + " of " + list.label(r.frame);
    };
    // PDOs are paired by COB-ID, and the subject shows it as at least three hex digits, such as
    // "TPDO 0x181".
    for (const auto& [i, j] : match(a, b, [](const Record&r, std::size_t) { return r.cob_id; })) {
      const std::string subject = std::string(kind) + " " + hex(i ? a[*i].cob_id : b[*j].cob_id, 3);
      if (!j) {
        add(subject, "removed (was " + where(a[*i], fa) + ")");
      } else if (!i) {
        add(subject, "added: " + where(b[*j], fb));
      } else {
        // Places are compared by frame identity, so a frame that only changed number, because a
        // row was inserted before it, is not reported as a change.
        const Place pa{fa.numbered(a[*i].frame), a[*i].start_byte, a[*i].dimension};
        const Place pb{fb.numbered(b[*j].frame), b[*j].start_byte, b[*j].dimension};
        if (pa != pb) add(subject, where(a[*i], fa) + " -> " + where(b[*j], fb));
        // RPDOs pass no field comparer, so only their place is compared.
        if (fields) (this->*fields)(subject, a[*i], b[*j]);
      }
    }
  }

  // Lists the set triggers in a fixed order, for example "on data change, on timer", or "none"
  // when all are off.
  static std::string triggers(const TpdoRecord& r) {
    std::string text;
    const auto put = [&](bool on, const char* name) {
      if (on) text += (text.empty() ? "" : ", ") + std::string(name);
    };
    put(r.on_data_change, "on data change");
    put(r.on_can, "on CAN");
    put(r.on_timer, "on timer");
    return text.empty() ? "none" : text;
  }
  void tpdo_fields(const std::string& s, const TpdoRecord& a, const TpdoRecord& b) {
    field(s, "sent", triggers(a), triggers(b));
    number(s, "send timer", a.send_timer, b.send_timer, " ms");
  }
  void tpdos() { pdos("TPDO", a_.tpdos, b_.tpdos, ra_, rb_, &Differ::tpdo_fields); }
  // The explicit template argument is needed because nullptr cannot deduce Record.
  void rpdos() { pdos<RpdoRecord>("RPDO", a_.rpdos, b_.rpdos, ta_, tb_, nullptr); }

  static std::vector<std::uint32_t> object_bytes(const SdoObjectRecord& r) {
    std::vector<std::uint32_t> bytes;
    // Only the first `size` choices count, at most four: size 2 with choices {3, 4, 0, 0} gives
    // [3, 4], so differences in unused choices are ignored.
    for (std::size_t k = 0; k < 4 && k < r.size; ++k) bytes.push_back(r.byte_choices[k]);
    return bytes;
  }
  static std::string object_place(const SdoObjectRecord& r, const FrameList& list) {
    std::string text;
    for (const std::uint32_t b : object_bytes(r))
      text += (text.empty() ? "" : ",") + (b == 0 ? "none" : std::to_string(b));
    return (r.size > 1 ? "bytes " : "byte ") + text + " of " + list.label(r.frame);
  }

  void sdo_objects(const char* kind, const std::vector<SdoObjectRecord>& a, const std::vector<SdoObjectRecord>& b,
                   const FrameList& fa, const FrameList& fb, bool write) {
    const auto key = [](const SdoObjectRecord& r, std::size_t) { return std::pair(r.index, r.sub_index); };
    for (const auto& [i, j] : match(a, b, key)) {
      const SdoObjectRecord& any = i ? a[*i] : b[*j];
      const std::string subject = std::string(kind) + " " + hex(any.index, 4) + "/" + std::to_string(any.sub_index);
      if (!j) {
        add(subject, "removed (was " + object_place(a[*i], fa) + ")");
      } else if (!i) {
        add(subject, "added: " + object_place(b[*j], fb));
      } else {
        const SdoObjectRecord& x = a[*i];
        const SdoObjectRecord& y = b[*j];
        number(subject, "size", x.size, y.size, " bytes");
        // A single place line is emitted when the frame identity or any used byte choice differs.
        if (fa.numbered(x.frame) != fb.numbered(y.frame) || object_bytes(x) != object_bytes(y)) {
          add(subject, object_place(x, fa) + " -> " + object_place(y, fb));
        }
        // Only write objects carry the send flag; any nonzero value counts as yes.
        if (write) field(subject, "send the frame after a write", yes_no(x.send != 0), yes_no(y.send != 0));
      }
    }
  }

  void guarded_nodes() {
    const auto key = [](const GuardedNodeRecord& r, std::size_t) { return r.node_id; };
    // Nodes are paired by node ID, so a changed ID shows as one node removed and another added.
    for (const auto& [i, j] : match(a_.guarded_nodes, b_.guarded_nodes, key)) {
      const std::string subject =
          "guarded node " + std::to_string(i ? a_.guarded_nodes[*i].node_id : b_.guarded_nodes[*j].node_id);
      if (!j) {
        add(subject, "removed");
      } else if (!i) {
        add(subject, "added: guard time " + std::to_string(b_.guarded_nodes[*j].guard_time) + " ms, life time factor " +
                         std::to_string(b_.guarded_nodes[*j].life_time_factor));
      } else {
        number(subject, "guard time", a_.guarded_nodes[*i].guard_time, b_.guarded_nodes[*j].guard_time, " ms");
        number(subject, "life time factor", a_.guarded_nodes[*i].life_time_factor,
               b_.guarded_nodes[*j].life_time_factor);
      }
    }
  }

  static std::string word_text(const J1939Word& w) {
    std::string text =
        std::to_string(w.pgn()) + "/" + std::to_string(w.data_page()) + " SA " + std::to_string(w.address());
    // Priority is printed only when nonzero, for example "61444/0 SA 0 priority 3".
    if (w.priority() != 0) text += " priority " + std::to_string(w.priority());
    return text;
  }
  // The fixed frame sets: compared role by role while both sides use them (the settings say when
  // one side turned them off).
  void frame_set(const char* kind, const std::vector<J1939Word>& a, const std::vector<J1939Word>& b,
                 const std::array<const char*, 5>& roles) {
    // Roles are compared position by position up to the shorter list. When one side's set is empty
    // (its feature is off), nothing is emitted here, and the settings line for that feature
    // reports the change.
    for (std::size_t k = 0; k < a.size() && k < b.size() && k < roles.size(); ++k) {
      if (!(a[k] == b[k])) add(std::string(kind) + " " + roles[k], word_text(a[k]) + " -> " + word_text(b[k]));
    }
  }

  // These are references into the caller's ConfigurationMeanings, which must outlive the Differ;
  // diff_configurations uses it within one call.
  const DecodedImage& a_;
  const DecodedImage& b_;
  FrameList ra_, rb_, ta_, tb_;
  std::vector<DiffLine> lines_;
};

// The mnemonics of a frames table, one per row in file order.
template <typename Table, typename Column>
std::vector<std::string> mnemonics(const Result<Table>& table, Column column) {
  // A table that failed to open yields no names, and the frames are then shown by key alone.
  std::vector<std::string> names;
  if (!table) return names;
  for (int r = 0; r < table->cells.row_count(); ++r) names.push_back(table->cell(r, column));
  return names;
}

}  // namespace

std::vector<DiffLine> diff_configurations(const ConfigurationMeaning& before, const ConfigurationMeaning& after) {
  return Differ(before, after).run();
}

// True for an empty list and for a list made only of "moved" lines.
bool same_behaviour(const std::vector<DiffLine>& lines) {
  for (const DiffLine& line : lines) {
    if (line.behaviour) return false;
  }
  return true;
}

Result<ConfigurationMeaning> meaning_of_tables(const fs::path& folder) {
  // Compiles the tables in memory and decodes the result, so a table folder and its compiled image
  // go through the same decoder. The mnemonics are read from the tables separately.
  const ConfigFiles files{folder};
  Compiler compiler;
  // The image carries no compile stamp, so any instant gives the same image.
  if (Status compiled = compiler.compile(files, fixed_clock(LocalDateTime{})); !compiled) return compiled.error();
  // The path names the image file for the decoder; no such file is read here.
  Result<DecodedImage> image = decode_image(compiler.image(), (folder / layout::kImageFileName).string());
  if (!image) return image.error();
  ConfigurationMeaning meaning;
  meaning.image = std::move(*image);
  // Opening failures of these tables are not returned as errors; they only leave the mnemonic list
  // empty.
  meaning.receive_mnemonics = mnemonics(
      open_receive_frames(files.path(Table::kSettings), files.path(Table::kReceiveFrames)), ReceiveColumn::kMnemonic);
  meaning.transmit_mnemonics =
      mnemonics(open_transmit_frames(files.path(Table::kSettings), files.path(Table::kTransmitFrames)),
                TransmitColumn::kMnemonic);
  return meaning;
}

Result<ConfigurationMeaning> read_configuration_meaning(const fs::path& path) {
  // ec absorbs filesystem errors, which makes is_directory and exists report false, so an
  // unreadable path ends at the "does not exist" message.
  std::error_code ec;
  fs::path image_file = path;
  if (fs::is_directory(path, ec)) {
    // A folder recognised as a table configuration is compiled; any other folder must hold a
    // compiled image.
    if (inspect_configuration_folder(ConfigFiles{path}) == ConfigurationFolder::kConfiguration) {
      return meaning_of_tables(path);
    }
    image_file = path / layout::kImageFileName;
    if (!fs::exists(image_file, ec)) {
      return Error{path.string() + " holds neither table files nor a compiled " + layout::kImageFileName};
    }
  } else if (!fs::exists(path, ec)) {
    return Error{path.string() + " does not exist"};
  }
  Result<DecodedImage> image = read_image_file(image_file);
  if (!image) return image.error();
  ConfigurationMeaning meaning;
  // An image alone has no mnemonics, so its frames are named by key only.
  meaning.image = std::move(*image);
  return meaning;
}

std::string diff_json(const std::vector<DiffLine>& lines) {
  // No lines give "{\n  \"same_behaviour\": true,\n  \"changes\": []\n}\n". Each line becomes an
  // object on its own line, with subject and change escaped by json_string.
  std::string out =
      std::string("{\n  \"same_behaviour\": ") + (same_behaviour(lines) ? "true" : "false") + ",\n  \"changes\": [";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    out += std::string(k == 0 ? "\n    " : ",\n    ") + "{\"subject\": " + json_string(lines[k].subject) +
           ", \"change\": " + json_string(lines[k].change) +
           ", \"behaviour\": " + (lines[k].behaviour ? "true" : "false") + "}";
  }
  // The closing bracket goes on its own line only when there were entries, so the empty list stays
  // "[]".
  out += lines.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace brenvale
