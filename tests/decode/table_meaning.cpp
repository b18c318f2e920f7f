/*
 * Works out, from a configuration's table files alone, the models that decoding its compile must
 * give back: image_meaning for the image form and banks_meaning for the two-bank form. load turns
 * an XML file into a list of row elements. TableRow reads a row's attributes as text, numbers or Y
 * flags, and Settings reads the child elements of ParGen.xml. bit_rate, size_of, word and linked
 * apply the compile's conversions. image_meaning builds receive and transmit frames before SDO
 * objects and PDOs, because those take frame counts and data offsets from the lists already built.
 * A table file that is absent gives no rows, so its list stays empty.
 */
#include "decode/table_meaning.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/xml_table.h"
#include "text/int_text.h"

namespace brenvale::testing {

namespace {

// One row of a table file: its attributes by name.
class TableRow {
 public:
  // The row is a pugi node handle into a document it does not own, so the LoadedTable that
  // produced it must stay alive while the row is read.
  explicit TableRow(pugi::xml_node node) : node_(node) {}
  std::string text(const char* name) const { return node_.attribute(name).value(); }
  // An attribute that parse_int_or does not accept gives `fallback`. A negative result wraps in
  // the cast: -1 becomes 0xFFFFFFFF, which callers masking with & 0xFF read as 255.
  std::uint32_t number(const char* name, std::int32_t fallback = 0) const {
    return static_cast<std::uint32_t>(parse_int_or(text(name), fallback));
  }
  // A number the strict pass needs; the tables compiled here always hold it.
  std::uint32_t required(const char* name) const {
    // A missing or unparsable value records a non-fatal failure that names the attribute and its
    // text, then continues with 0 so the rest of the comparison still runs.
    const std::optional<std::int32_t> value = parse_int(text(name));
    EXPECT_TRUE(value.has_value()) << name << " \"" << text(name) << "\"";
    return static_cast<std::uint32_t>(value.value_or(0));
  }
  // Only a one-character "Y" or "y" counts as yes; "Yes", "N" and an empty or missing attribute
  // are all false.
  bool yes(const char* name) const {
    const std::string t = text(name);
    return t.size() == 1 && std::toupper(static_cast<unsigned char>(t[0])) == 'Y';
  }

 private:
  pugi::xml_node node_;
};

// `exists` is false when the file is absent or fails to load. `document` keeps the parsed XML
// alive because `rows` are handles into it.
struct LoadedTable {
  bool exists = false;
  std::optional<XmlDocument> document;
  std::vector<pugi::xml_node> rows;
};

// With `root_name`, the rows are the children of that named element; without it, the children of
// the document root. Only element nodes are kept, so comments and text between rows are skipped.
// An absent file is not a failure and gives no rows, but a file that exists and fails to load
// fails the test.
LoadedTable load(const std::filesystem::path& path, const char* root_name = nullptr) {
  LoadedTable table;
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing.
  if (!std::filesystem::exists(path, ec)) return table;
  Result<XmlDocument> loaded = load_xml_file(path);
  EXPECT_TRUE(loaded.ok()) << path;
  if (!loaded) return table;
  table.exists = true;
  table.document.emplace(std::move(*loaded));
  const pugi::xml_node root = root_name ? table.document->element(root_name) : table.document->root();
  for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling()) {
    if (row.type() == pugi::node_element) table.rows.push_back(row);
  }
  return table;
}

// The settings of ParGen.xml by element name.
class Settings {
 public:
  // Without the file, root_ is a null node, so exists() is false and every child lookup reads as
  // empty text.
  explicit Settings(const LoadedTable& table) : root_(table.exists ? table.document->root() : pugi::xml_node()) {}
  bool exists() const { return static_cast<bool>(root_); }
  std::string text(const char* name) const { return root_.child(name).text().get(); }
  std::uint32_t number(const char* name, std::int32_t fallback) const {
    return static_cast<std::uint32_t>(parse_int_or(text(name), fallback));
  }
  // True only for the exact text "1"; "0", "true" or a missing element are all false.
  bool one(const char* name) const { return root_.child(name) && text(name) == "1"; }

 private:
  pugi::xml_node root_;
};

// Index 5 gives 250000 and index 8 gives 1000000. Any index of 9 or more, including a negative
// fallback wrapped to a large number, also gives 250000.
std::uint32_t bit_rate(std::uint32_t index) {
  const std::uint32_t rates[] = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
  return index < 9 ? rates[index] : 250000;
}

// Dimension code 0 means 4 bytes, 1 means 2 bytes, and any other code 1 byte.
std::uint32_t size_of(std::uint32_t code) { return code == 0 ? 4 : code == 1 ? 2 : 1; }

// Packs priority above data page, then a 16-bit PGN, then an 8-bit source address. For example,
// priority 6, dp 0, PGN 61444 and SA 0 give ((24*65536)+61444)*256 = 0x18F00400.
J1939Word word(std::uint32_t priority, std::uint32_t dp, std::uint32_t pgn, std::uint32_t sa) {
  return {((priority * 4 + dp) * 65536 + pgn) * 256 + sa};
}

// The frame number a row names, when such a frame exists.
std::optional<std::uint32_t> linked(const TableRow& row, const char* name, std::size_t frames) {
  const std::int32_t f = parse_int_or(row.text(name), -1);
  if (f < 1 || static_cast<std::size_t>(f) > frames) return std::nullopt;
  return static_cast<std::uint32_t>(f);
}

}  // namespace

DecodedImage image_meaning(const ConfigFiles& files) {
  DecodedImage m;
  const LoadedTable par_gen = load(files.path(Table::kSettings));
  const Settings s(par_gen);
  ImageSettings& out = m.settings;
  // Without ParGen.xml the image keeps its reset values.
  out.j1939_bit_rate = 250000;
  out.canopen_bit_rate = 250000;
  out.ip = {192, 168, 2, 205};
  out.subnet_mask = {255, 255, 255, 0};
  out.gateway = {255, 255, 255, 255};
  if (s.exists()) {
    out.j1939_bit_rate = bit_rate(s.number("BaudRateCAN", 5));
    out.canopen_bit_rate = bit_rate(s.number("Baud_CANopen", 8));
    out.data_timeout_ms = s.number("TimeOut_Data", 0) * 1000;
    out.peer_to_peer = s.one("Peer_to_Peer");
    out.feca_filter = s.one("Enable_Filter_FECA");
    out.j1939_address = s.number("IDDev_J1939", 0);
    out.feca_filter_time_ms = s.number("Filter_FECA_Time", 50);
    out.node_id = s.number("IDDev_CANopen", 5);
    out.set_operational = s.one("Set_Ope_CANopen");
    out.network_start = s.one("Net_Start_CANopen");
    out.sdo_client = s.one("EN_SDO_Client");
    out.node_guarding = s.one("NodeGuard");
    out.send_node_guard_state = s.one("Send_NG_J1939");
    out.start_delay_ms = s.number("Delay_CANopen", 10) * 1000;
    out.sdo_client_timeout = s.number("TO_SDO_Client", 10000);
    out.node_guard_send_period_ms = s.number("BG_Send_Every", 1000);
    // Reads the elements prefix1 to prefix4 and keeps the low byte of each, so a stored 300
    // becomes 44.
    const auto octets = [&](const char* prefix, std::array<std::uint32_t, 4> fallback) {
      std::array<std::uint8_t, 4> a{};
      for (int k = 0; k < 4; ++k) {
        const std::string name = prefix + std::to_string(k + 1);
        a[k] = static_cast<std::uint8_t>(s.number(name.c_str(), static_cast<std::int32_t>(fallback[k])) & 0xFF);
      }
      return a;
    };
    out.ip = octets("Ethernet_IP", {192, 168, 0, 5});
    out.subnet_mask = octets("Ethernet_SM", {255, 255, 255, 0});
    // A disabled gateway reads as all 255, whatever the Ethernet_GAT elements hold.
    out.gateway = s.one("Ethernet_EN_GAT") ? octets("Ethernet_GAT", {192, 168, 0, 1})
                                           : std::array<std::uint8_t, 4>{255, 255, 255, 255};
  }

  // Each receive frame's data starts where the previous one ended: 8 bytes for a single frame,
  // NByte for a multi-frame one. Frames single, multi with NByte 20, then single get offsets 0, 8
  // and 28.
  std::uint32_t offset = 0;
  for (const pugi::xml_node node : load(files.path(Table::kReceiveFrames)).rows) {
    const TableRow row(node);
    ReceiveFrameRecord f;
    // Receive identifiers are built with priority 0, so a Priority attribute on these rows has no
    // effect.
    f.id = word(0, row.number("DP"), row.number("PGN"), row.number("ID_DEV"));
    f.multi_frame = row.yes("MultiFrame");
    f.deleted = row.yes("Delete");
    f.on_request = row.yes("OnRequest");
    f.start_byte = f.multi_frame ? row.number("StartByte") & 0xFFFF : 0;
    f.byte_count = f.multi_frame ? row.number("NByte") & 0xFFFF : 8;
    f.data_offset = offset;
    offset += f.byte_count;
    f.on_request_time = row.number("OnReq_Time");
    m.receive_frames.push_back(f);
  }
  std::uint32_t index = 0;
  for (const pugi::xml_node node : load(files.path(Table::kTransmitFrames)).rows) {
    const TableRow row(node);
    TransmitFrameRecord f;
    f.id = word(row.number("Priority"), row.number("DP"), row.number("PGN"), row.number("ID_DEV"));
    f.on_request = row.yes("OnRequest");
    f.on_data_change = row.yes("DataChange");
    f.on_timer = row.yes("OnTimer");
    // Transmit frames get fixed 8-byte slots by row position, so the third frame's data starts at
    // 16.
    f.data_offset = 8 * index++;
    f.on_timer_time = row.number("OnTimer_Time");
    m.transmit_frames.push_back(f);
  }
  // The first pass builds read objects, linked to receive frames. The second builds write objects,
  // linked to transmit frames. A write object's offset is 8*(frame-1), which matches the transmit
  // slots. A read object takes its receive frame's accumulated offset. Rows naming no existing
  // frame are dropped.
  for (const bool write : {false, true}) {
    const std::size_t frames = write ? m.transmit_frames.size() : m.receive_frames.size();
    for (const pugi::xml_node node : load(write ? files.path(Table::kSdoWrite) : files.path(Table::kSdoRead)).rows) {
      const TableRow row(node);
      const std::optional<std::uint32_t> frame = linked(row, "NrPdo", frames);
      if (!frame) continue;
      SdoObjectRecord o;
      o.frame = *frame;
      o.data_offset = write ? 8 * (*frame - 1) : m.receive_frames[*frame - 1].data_offset;
      o.index = row.number("Index") & 0xFFFF;
      o.sub_index = row.number("SubIndex") & 0xFF;
      o.size = size_of(row.number("Dimension"));
      o.byte_choices = {row.number("B1") & 0xFFFF, row.number("B2") & 0xFFFF, row.number("B3") & 0xFFFF,
                        row.number("B4") & 0xFFFF};
      if (write) o.send = row.number("Send_SDO") & 0xFF;
      (write ? m.sdo_write : m.sdo_read).push_back(o);
    }
  }
  // TPDOs link to receive frames and carry that frame's data offset. The RPDOs below link to
  // transmit frames and carry no offset of their own.
  for (const pugi::xml_node node : load(files.path(Table::kTransmitPdos)).rows) {
    const TableRow row(node);
    const std::optional<std::uint32_t> frame = linked(row, "Frame_J1939", m.receive_frames.size());
    if (!frame) continue;
    m.tpdos.push_back({row.number("COB-ID") & 0xFFFF, row.number("Dimension") & 0xFF, row.yes("DataChange"),
                       row.yes("OnCAN"), row.yes("OnTimer"), row.number("Offset") & 0xFFFF, *frame,
                       m.receive_frames[*frame - 1].data_offset, row.number("SendTimer")});
  }
  for (const pugi::xml_node node : load(files.path(Table::kReceivePdos)).rows) {
    const TableRow row(node);
    const std::optional<std::uint32_t> frame = linked(row, "Frame_J1939", m.transmit_frames.size());
    if (!frame) continue;
    m.rpdos.push_back(
        {row.number("COB-ID") & 0xFFFF, row.number("Dimension") & 0xFF, row.number("Offset") & 0xFFFF, *frame});
  }
  // Node guarding lists appear only when the setting is on, so they are absent without ParGen.xml.
  // The frames are always padded to five: a missing row gives a zero word, and rows past the fifth
  // are ignored.
  if (out.node_guarding) {
    for (const pugi::xml_node node : load(files.path(Table::kNodeGuard), "Node_Guarding").rows) {
      const TableRow row(node);
      m.guarded_nodes.push_back(
          {row.number("NodeID") & 0xFF, row.number("LifeTimeFactor") & 0xFF, row.number("GuardTime") & 0xFFFF});
    }
    const LoadedTable frames = load(files.path(Table::kNodeGuardFrames), "NG_J1939_Frames");
    for (std::size_t k = 0; k < 5; ++k) {
      if (k >= frames.rows.size()) {
        m.node_guard_frames.push_back({0});
        continue;
      }
      const TableRow row(frames.rows[k]);
      m.node_guard_frames.push_back(
          word(row.number("Priority"), row.number("DataPage"), row.number("PGN"), row.number("SA")));
    }
  }
  // Client frames need both the setting and the file, and are padded to five like the node guard
  // frames.
  const LoadedTable client = load(files.path(Table::kSdoClient), "J1939_Frames_SDOClient");
  if (out.sdo_client && client.exists) {
    for (std::size_t k = 0; k < 5; ++k) {
      if (k >= client.rows.size()) {
        m.sdo_client_frames.push_back({0});
        continue;
      }
      const TableRow row(client.rows[k]);
      // Only the two answers carry a priority in the image.
      const std::uint32_t priority = (k == 1 || k == 4) ? row.number("Priority") : 0;
      m.sdo_client_frames.push_back(word(priority, row.number("DataPage"), row.number("PGN"), row.number("SA")));
    }
  }
  return m;
}

// Unlike image_meaning, settings are kept as stored codes, and a missing element with fallback -1
// wraps to 255 after the mask. The CAN bit rate code is stored plus one: index 5 gives 6, and a
// missing element gives 0xFFFFFFFF + 1 = 0.
DecodedBanks banks_meaning(const ConfigFiles& files, const LocalDateTime& compiled) {
  DecodedBanks m;
  const LoadedTable par_gen = load(files.path(Table::kSettings));
  const Settings s(par_gen);
  BankSettings& out = m.settings;
  if (s.exists()) {
    out.j1939_bit_rate_code = (s.number("BaudRateCAN", -1) + 1) & 0xFF;
    out.can_type = s.number("CANType", -1) & 0xFF;
    out.node_id = s.number("IDDev_CANopen", -1) & 0xFF;
    out.canopen_bit_rate_index = s.number("Baud_CANopen", -1) & 0xFF;
    out.set_operational = s.number("Set_Ope_CANopen", -1) & 0xFF;
    out.network_start = s.number("Net_Start_CANopen", -1) & 0xFF;
    out.start_delay = s.number("Delay_CANopen", -1) & 0xFF;
    out.data_timeout = s.number("TimeOut_Data", 0) & 0xFF;
    out.peer_to_peer = s.number("Peer_to_Peer", 0) & 0xFF;
    out.tpdo_send_method = s.number("Sent_TPDO", 1) & 0xFF;
    out.tpdo_send_time = s.number("Sent_TPDO_Time", 1000) & 0xFFFF;
    out.node_guarding = s.number("NodeGuard", 0) & 0xFF;
    out.send_node_guard_state = s.number("Send_NG_J1939", 0) & 0xFF;
    out.node_guard_send_period = s.number("BG_Send_Every", 1000) & 0xFFFF;
    out.sdo_client = s.number("EN_SDO_Client", 0) & 0xFF;
    out.sdo_client_timeout = s.number("TO_SDO_Client", 10000) & 0xFFFF;
  }
  // The stamp keeps a two-digit year and rounds seconds down to even, so kStamp (2025, 37 s) gives
  // year 25 and second 36.
  out.compiled = {static_cast<std::uint32_t>(compiled.day),        static_cast<std::uint32_t>(compiled.month),
                  static_cast<std::uint32_t>(compiled.year % 100), static_cast<std::uint32_t>(compiled.hour),
                  static_cast<std::uint32_t>(compiled.minute),     static_cast<std::uint32_t>(compiled.second / 2 * 2)};

  // The bank counts are written with the settings; without ParGen.xml every list reads empty.
  const bool counted = s.exists();
  // These lists take raw column values through `required`. They do not check frame links, so a row
  // naming a frame that does not exist still appears. A PDO's Offset alone is optional and falls
  // back to 1.
  if (counted) {
    for (const pugi::xml_node node : load(files.path(Table::kReceiveFrames)).rows) {
      const TableRow row(node);
      m.receive_rows.push_back({row.required("PGN"), row.required("ID_DEV") & 0xFF, row.yes("Delete")});
    }
    for (const pugi::xml_node node : load(files.path(Table::kTransmitFrames)).rows) {
      const TableRow row(node);
      m.transmit_frames.push_back(
          word(row.required("Priority"), row.required("DP"), row.required("PGN"), row.required("ID_DEV")));
    }
    for (const bool write : {false, true}) {
      for (const pugi::xml_node node : load(write ? files.path(Table::kSdoWrite) : files.path(Table::kSdoRead)).rows) {
        const TableRow row(node);
        SdoObjectRow o;
        o.index = row.required("Index") & 0xFFFF;
        o.sub_index = row.required("SubIndex") & 0xFF;
        o.size = size_of(row.required("Dimension"));
        o.frame = row.required("NrPdo") & 0xFF;
        // Byte choices are cut to 8 bits here, while the image keeps 16.
        o.byte_choices = {row.required("B1") & 0xFF, row.required("B2") & 0xFF, row.required("B3") & 0xFF,
                          row.required("B4") & 0xFF};
        if (write) o.send = row.required("Send_SDO") & 0xFF;
        (write ? m.sdo_write : m.sdo_read).push_back(o);
      }
    }
    for (const bool transmit : {false, true}) {
      for (const pugi::xml_node node :
           load(transmit ? files.path(Table::kTransmitPdos) : files.path(Table::kReceivePdos)).rows) {
        const TableRow row(node);
        (transmit ? m.tpdos : m.rpdos)
            .push_back({row.required("COB-ID") & 0xFFFF, row.required("Dimension") & 0xFF,
                        row.required("Frame_J1939") & 0xFF, row.number("Offset", 1) & 0xFF});
      }
    }
  }
  // Node guarding and the SDO client frames have no count: every row is there, enabled or not.
  for (const pugi::xml_node node : load(files.path(Table::kNodeGuard)).rows) {
    const TableRow row(node);
    // Unlike image_meaning, these rows are read without a named root and whatever the node
    // guarding setting says.
    m.guarded_nodes.push_back(
        {row.required("NodeID") & 0xFF, row.required("LifeTimeFactor") & 0xFF, row.required("GuardTime") & 0xFFFF});
  }
  // Both frame lists take every row as it stands, with no padding to five and no enable check.
  for (const bool client : {false, true}) {
    for (const pugi::xml_node node :
         load(client ? files.path(Table::kSdoClient) : files.path(Table::kNodeGuardFrames)).rows) {
      const TableRow row(node);
      (client ? m.sdo_client_frames : m.node_guard_frames)
          .push_back(word(row.required("Priority"), row.required("DataPage"), row.required("PGN"), row.required("SA")));
    }
  }
  return m;
}

}  // namespace brenvale::testing
