/*
 * Generates a random but valid configuration folder from a seed. Draw wraps a seeded std::mt19937
 * and turns its raw output into ranges, flags and number spellings; each table builder draws its
 * rows from it. write_generated_configuration picks the shape first: variant, then empty, full or
 * mixed. It then writes ParGen.xml and the tables in a fixed order, because every draw advances
 * the one shared generator. Frames are drawn before the rows that refer to them. Receive-frame
 * lengths bound the transmit PDOs, and the receive and transmit frame counts bound the frame
 * numbers of the SDO rows.
 */
#include "support/generated_configuration.h"

#include <random>
#include <string>
#include <vector>

#include "canopen/frame_line.h"
#include "compiler/layout.h"
#include "compiler/project_files.h"
#include "j1939/receive_frames.h"
#include "settings/ethernet_port.h"

namespace brenvale::testing {

namespace {

namespace L = layout;

// The most rows of each table that both forms hold.
constexpr std::size_t smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }
// Each limit is the smaller of one form's record count and the other's row capacity. With 100
// records and a capacity of 64, at most 64 rows are generated.
constexpr std::size_t kMaxReceive = smaller(L::kReceiveFrames.records, L::kReceiveRows.capacity());
constexpr std::size_t kMaxTransmit = smaller(L::kTransmitFrames.records, L::kTransmitWords.capacity());
constexpr std::size_t kMaxSdoRead = smaller(L::kSdoRead.records, L::kSdoReadRows.capacity());
constexpr std::size_t kMaxSdoWrite = smaller(L::kSdoWrite.records, L::kSdoWriteRows.capacity());
constexpr std::size_t kMaxTpdo = smaller(L::kTpdos.records, L::kTpdoRows.capacity());
constexpr std::size_t kMaxRpdo = smaller(L::kRpdos.records, L::kRpdoRows.capacity());
constexpr std::size_t kMaxNodes = smaller(L::kNodeGuard.records, L::kNodeGuardRows.capacity());

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : rng_(seed) {}
  // lo..hi, both included.
  std::uint32_t in(std::uint32_t lo, std::uint32_t hi) {
    // A plain modulo of the engine's output, whose sequence is fixed by the standard, instead of a
    // distribution. For in(9, 12), the draw is rng % 4 + 9.
    return lo + static_cast<std::uint32_t>(rng_() % (hi - lo + 1));
  }
  bool chance(std::uint32_t percent) { return in(1, 100) <= percent; }
  // Half the time "N". Otherwise "Y", but lower-case "y" one time in ten, so about 45% "Y", 5% "y"
  // and 50% "N".
  std::string yn() { return chance(50) ? (chance(90) ? "Y" : "y") : "N"; }
  // A number as the editors store it: decimal, or hexadecimal after "0x" or "$".
  std::string text(std::uint32_t value) {
    // Sixteen bytes hold "0x", eight hex digits and the terminator.
    char hex[16];
    // One chance in six each for "0x" upper case and "$" lower case, four in six for decimal. For
    // 255 that gives "0xFF", "$ff" or "255".
    switch (in(0, 5)) {
      case 0:
        std::snprintf(hex, sizeof hex, "0x%X", value);
        return hex;
      case 1:
        std::snprintf(hex, sizeof hex, "$%x", value);
        return hex;
      default:
        return std::to_string(value);
    }
  }
  // The empty and full shapes fix the count. Otherwise 15% give no rows, 70% give 1 to min(most,
  // 12), and 15% give 1 to most. With most 40 and kind 50, the count is 1 to 12.
  std::size_t rows(const GeneratedShape& shape, std::size_t most) {
    if (shape.empty) return 0;
    if (shape.full) return most;
    const std::uint32_t kind = in(0, 99);
    if (kind < 15) return 0;
    if (kind < 85) return in(1, static_cast<std::uint32_t>(smaller(most, 12)));
    return in(1, static_cast<std::uint32_t>(most));
  }

 private:
  std::mt19937 rng_;
};

std::string flag01(Draw& d) { return d.chance(50) ? "1" : "0"; }

std::string settings(Draw& d, const GeneratedShape& shape) {
  return par_gen_xml({
      {"Select_Device", shape.with_port ? kDeviceWithPort : kDeviceWithoutPort},
      {"BaudRateCAN", std::to_string(d.in(0, 8))},
      {"CANType", std::to_string(d.in(0, 1))},
      {"TimeOut_Data", std::to_string(d.in(0, 255))},
      {"Peer_to_Peer", flag01(d)},
      {"IDDev_J1939", d.text(d.in(0, 239))},
      {"Enable_Filter_FECA", flag01(d)},
      {"Filter_FECA_Time", std::to_string(d.in(1, 100000))},
      {"IDDev_CANopen", std::to_string(d.in(1, 127))},
      {"Baud_CANopen", std::to_string(d.in(0, 8))},
      {"Set_Ope_CANopen", flag01(d)},
      {"Net_Start_CANopen", flag01(d)},
      {"Delay_CANopen", std::to_string(d.in(0, 255))},
      {"Sent_TPDO", flag01(d)},
      {"Sent_TPDO_Time", std::to_string(d.in(1, 60000))},
      {"NodeGuard", flag01(d)},
      {"Send_NG_J1939", flag01(d)},
      {"BG_Send_Every", std::to_string(d.in(1, 60000))},
      {"EN_SDO_Client", flag01(d)},
      {"TO_SDO_Client", std::to_string(d.in(0, 100000))},
      {"Ethernet_IP1", std::to_string(d.in(0, 255))},
      {"Ethernet_IP2", std::to_string(d.in(0, 255))},
      {"Ethernet_IP3", std::to_string(d.in(0, 255))},
      {"Ethernet_IP4", std::to_string(d.in(0, 255))},
      {"Ethernet_SM1", "255"},
      {"Ethernet_SM2", "255"},
      {"Ethernet_SM3", std::to_string(d.chance(50) ? 255 : 0)},
      {"Ethernet_SM4", "0"},
      {"Ethernet_GAT1", std::to_string(d.in(0, 255))},
      {"Ethernet_GAT2", std::to_string(d.in(0, 255))},
      {"Ethernet_GAT3", std::to_string(d.in(0, 255))},
      {"Ethernet_GAT4", std::to_string(d.in(0, 255))},
      {"Ethernet_EN_GAT", flag01(d)},
  });
}

// Receive frames within the converter's 2000 bytes of receive data; some multi-packet. `lengths`
// gets the data length of each frame.
std::vector<Row> receive_rows(Draw& d, std::size_t n, std::vector<std::uint32_t>& lengths) {
  std::vector<Row> rows;
  // Bytes still free if every frame took 8. Each multi-packet frame of `bytes` uses bytes - 8
  // more, taken from this.
  std::uint32_t room = kMaxReceiveBytes - static_cast<std::uint32_t>(8 * n);  // if every frame were single
  for (std::size_t i = 0; i < n; ++i) {
    Row row = receive_frame(d.text(d.in(0, 65535)), d.text(d.in(0, 255)));
    row = set(row, "DP", std::to_string(d.in(0, 1)));
    // A multi-packet frame is tried only while room is left, about one frame in seven.
    const bool multi = room >= 1 && d.chance(15);
    if (multi) {
      // From 9 up to 8 plus the smaller of room and kMaxTransportBytes - 8, so the frame fits both
      // the remaining room and one transport message.
      const std::uint32_t bytes = d.in(9, 8 + (room < kMaxTransportBytes - 8 ? room : kMaxTransportBytes - 8));
      // The start is chosen so that start + bytes never exceeds kMaxTransportBytes.
      const std::uint32_t start = d.in(0, kMaxTransportBytes - bytes);
      // Only the excess over the 8 bytes already reserved is taken. A frame of 20 bytes takes 12.
      room -= bytes - 8;
      lengths.push_back(bytes);
      row = set(set(set(row, "MultiFrame", "Y"), "StartByte", d.text(start)), "NByte", d.text(bytes));
    } else {
      // Single frames: the editor leaves the start and length empty, or keeps what was typed.
      row = set(set(set(row, "MultiFrame", "N"), "StartByte", d.chance(50) ? "" : "3"), "NByte",
                d.chance(50) ? "" : "20");
      // A single frame's data length is 8.
      lengths.push_back(8);
    }
    row = set(set(row, "Delete", d.yn()), "OnRequest", d.yn());
    row = set(row, "OnReq_Time", std::to_string(d.in(2, 10000000)));
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> transmit_rows(Draw& d, std::size_t n) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < n; ++i) {
    // One PGN in ten is drawn up to 131071, so values above 65535 also occur.
    rows.push_back(transmit_frame(std::to_string(d.in(0, 7)), std::to_string(d.in(0, 1)),
                                  d.text(d.chance(90) ? d.in(0, 65535) : d.in(0, 131071)), d.text(d.in(0, 255)), d.yn(),
                                  d.yn(), d.yn(), std::to_string(d.in(1, 10000000))));
  }
  return rows;
}

// Each object its own index (indices the data sheet keeps for itself left out); sub-index 0
// and 255 have a meaning of their own in CANopen.
std::vector<Row> sdo_rows(Draw& d, std::size_t n, std::size_t frames, bool write) {
  std::vector<Row> rows;
  // With no frames to refer to, no rows are made, whatever n is.
  if (frames == 0) return rows;
  // Indices run consecutively from 0x3000 for write objects and 0x2100 for read objects, one per
  // row, so no two objects share an index.
  const std::uint32_t first_index = write ? 0x3000 : 0x2100;
  for (std::size_t i = 0; i < n; ++i) {
    Row row = sdo_object(std::to_string(d.in(1, static_cast<std::uint32_t>(frames))),
                         d.text(first_index + static_cast<std::uint32_t>(i)), d.text(d.in(1, 254)),
                         std::to_string(d.in(0, 2)), std::to_string(d.in(1, 8)), std::to_string(d.in(0, 8)),
                         std::to_string(d.in(0, 8)), std::to_string(d.in(0, 8)));
    // Only write objects carry the Send_SDO column.
    if (write) row = with(row, "Send_SDO", std::to_string(d.in(0, 1)));
    rows.push_back(row);
  }
  return rows;
}

// PDOs whose bytes (start byte and dimension) lie inside their frame of `lengths` bytes.
std::vector<Row> pdo_rows(Draw& d, std::size_t n, const std::vector<std::uint32_t>& lengths, bool transmit) {
  std::vector<Row> rows;
  // With no frames, no PDOs are made.
  if (lengths.empty()) return rows;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t frame = d.in(1, static_cast<std::uint32_t>(lengths.size()));
    // The dimension is at most 8 and at most the chosen frame's length.
    const std::uint32_t dimension = d.in(1, 8 < lengths[frame - 1] ? 8 : lengths[frame - 1]);
    // The start is 1-based: 1 to length - dimension + 1, so the last byte stays inside the frame.
    // A 20-byte frame with dimension 8 gives a start from 1 to 13.
    const std::uint32_t start = d.in(1, lengths[frame - 1] - dimension + 1);
    Row row = {{"COB-ID", d.text(d.in(0x181, 0x57F))},
               {"Dimension", std::to_string(dimension)},
               {"Offset", std::to_string(start)},
               {"Frame_J1939", std::to_string(frame)}};
    if (transmit) {
      row = with(with(with(with(row, "DataChange", d.yn()), "OnCAN", d.yn()), "OnTimer", d.yn()), "SendTimer",
                 std::to_string(d.in(1, 65535)));
    }
    // Mnemonic is appended last, after the transmit-only columns.
    row.emplace_back("Mnemonic", "generated");
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> frame_rows(Draw& d, bool sdo_client) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < L::kFrameSetRows; ++i) {
    // The SDO client's three request frames are written with priority 0 by their editor.
    const bool request = sdo_client && i != 1 && i != 4;
    rows.push_back(frame_row(request ? "0" : std::to_string(d.in(0, 7)), std::to_string(d.in(0, 1)),
                             d.text(d.in(0, 65535)), d.text(d.in(0, kMaxSourceAddress))));
  }
  return rows;
}

}  // namespace

GeneratedShape write_generated_configuration(const std::filesystem::path& folder, std::uint32_t seed) {
  Draw d(seed);
  GeneratedShape shape;
  // Each hardware variant half the time.
  shape.with_port = d.chance(50);
  // One seed in ten gives every table empty, one in ten every table full, and the rest mixed
  // sizes.
  const std::uint32_t kind = d.in(0, 9);
  shape.empty = kind == 0;
  shape.full = kind == 1;

  const auto write = [&](const char* name, const std::string& text) { write_text(folder / name, text); };
  // An empty table is a file without rows or no file at all.
  const auto write_rows = [&](const char* name, const char* root, const std::vector<Row>& rows) {
    // An empty table is left out half the time. The coin is drawn only for empty tables, so
    // non-empty ones do not advance the generator here.
    if (rows.empty() && d.chance(50)) return;
    write(name, table_xml(root, rows));
  };

  // ParGen.xml is always written, first, before any table draws.
  write("ParGen.xml", settings(d, shape));
  std::vector<std::uint32_t> receive_lengths;
  const std::vector<Row> receive = receive_rows(d, d.rows(shape, kMaxReceive), receive_lengths);
  const std::vector<Row> transmit = transmit_rows(d, d.rows(shape, kMaxTransmit));
  // Transmit frames are single 8-byte frames, so RPDOs stay within 8 bytes.
  const std::vector<std::uint32_t> transmit_lengths(transmit.size(), 8);
  write_rows("RCobDef.xml", "COBID", receive);
  write_rows("TCobDef.xml", "COBID", transmit);
  write_rows("RInfoCob.xml", "RInfoCob", sdo_rows(d, d.rows(shape, kMaxSdoRead), receive.size(), false));
  write_rows("TInfoCob.xml", "DefineSDOServerTraJ1939",
             sdo_rows(d, d.rows(shape, kMaxSdoWrite), transmit.size(), true));
  write_rows("TpdoJ1939.xml", "PDOJ1939", pdo_rows(d, d.rows(shape, kMaxTpdo), receive_lengths, true));
  write_rows("pdoJ1939.xml", "Define_RPDO", pdo_rows(d, d.rows(shape, kMaxRpdo), transmit_lengths, false));

  std::vector<Row> nodes;
  const std::size_t node_count = d.rows(shape, kMaxNodes);
  for (std::size_t i = 0; i < node_count; ++i) {
    nodes.push_back(node(std::to_string(d.in(1, 127)), d.text(d.in(1, 65535)), std::to_string(d.in(1, 255))));
  }
  write_rows("NodeGuard.xml", "Node_Guarding", nodes);
  // These frame sets always have rows. The files are skipped only for the empty shape, and then
  // only half the time; the coin is drawn only in that case.
  if (!shape.empty || d.chance(50)) write("NG_J1939_Frame.xml", table_xml("NG_J1939_Frames", frame_rows(d, false)));
  if (!shape.empty || d.chance(50)) write("SDOClient.xml", table_xml("J1939_Frames_SDOClient", frame_rows(d, true)));
  // The shape is returned so a test can tell which variant and sizes were chosen.
  return shape;
}

}  // namespace brenvale::testing
