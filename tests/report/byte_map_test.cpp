// The byte map of small configurations, each written as table files, against the map expected
// as one line per frame: "<row>: <user>=<bytes> ... unused=<bytes> overlap=<bytes>".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/project_files.h"
#include "j1939/receive_frames.h"
#include "report/byte_map.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::Row;
using testing::table_xml;
using testing::TempDir;

// Joins byte numbers with commas in the order given; an empty list gives an empty string, which is
// why unused= and overlap= can end bare.
std::string byte_list(const std::vector<int>& bytes) {
  std::string text;
  for (const int b : bytes) text += (text.empty() ? "" : ",") + std::to_string(b);
  return text;
}

// One line per frame: its row, each user's name and bytes, a +N outside count only when some of
// its bytes fall past the frame's length, then the unused and overlapping bytes.
std::string describe(const std::vector<FrameMap>& frames) {
  std::string text;
  for (const FrameMap& frame : frames) {
    text += std::to_string(frame.row) + ":";
    for (const MapUser& user : frame.users) {
      text += " " + map_user_name(user) + "=" + byte_list(user.bytes);
      if (user.outside > 0) text += "+" + std::to_string(user.outside) + " outside";
    }
    text += " unused=" + byte_list(frame.unused_bytes()) + " overlap=" + byte_list(frame.overlapping_bytes()) + "\n";
  }
  return text;
}

// A receive frames row with every column filled; multi and bytes set MultiFrame and NByte, and the
// mnemonic is F followed by the PGN.
Row receive_frame(const std::string& pgn, const std::string& multi = "N", const std::string& bytes = "") {
  return {{"DP", "0"},      {"PGN", pgn},    {"ID_DEV", "0"},    {"MultiFrame", multi},  {"StartByte", "0"},
          {"NByte", bytes}, {"Delete", "N"}, {"OnRequest", "N"}, {"OnReq_Time", "1000"}, {"Mnemonic", "F" + pgn}};
}
// A transmit PDO taking dimension bytes from the 1-based offset within the frame whose 1-based row
// Frame_J1939 names: dimension 2 at offset 4 gives bytes 4 and 5.
Row pdo(const std::string& cob_id, const std::string& dimension, const std::string& offset, const std::string& frame) {
  return {{"COB-ID", cob_id},     {"Dimension", dimension}, {"Offset", offset},
          {"Frame_J1939", frame}, {"DataChange", "Y"},      {"OnCAN", "N"},
          {"OnTimer", "N"},       {"SendTimer", "100"},     {"Mnemonic", "m"}};
}
// An SDO read object naming its frame row in NrPdo; its size code decides how many of the byte
// choices B1 to B4 it takes, kept in the order listed.
Row sdo(const std::string& frame, const std::string& index, const std::string& size_code, const std::string& b1,
        const std::string& b2 = "0", const std::string& b3 = "0", const std::string& b4 = "0") {
  return {{"NrPdo", frame}, {"Index", index}, {"SubIndex", "1"}, {"Dimension", size_code},
          {"B1", b1},       {"B2", b2},       {"B3", b3},        {"B4", b4}};
}

struct ReceiveCase {
  const char* name;
  std::vector<Row> frames, tpdos, sdo_read;
  const char* expected;
  // The number of users the map could not place in any frame; only the case that expects one sets
  // it.
  std::size_t unplaced = 0;
};

TEST(ByteMap, ReceiveFramesShowWhoTakesEachByte) {
  // In the first case the object's size code 1 takes its first two choices, 5 and 4, which the PDO
  // also holds, so both overlap. The second case shows the same code dropping choices 3 and 2, and
  // the decimal index 16 printed as 0x0010.
  const std::vector<ReceiveCase> cases = {
      {"a PDO and an object share two bytes",
       {receive_frame("61444")},
       {pdo("0x181", "2", "4", "1")},
       {sdo("1", "0x2000", "1", "5", "4")},
       "1: TPDO 0x181=4,5 SDO read 0x2000/1=5,4 unused=1,2,3,6,7,8 overlap=4,5\n"},
      {"an object takes only the bytes its size allows",
       {receive_frame("61444")},
       {},
       {sdo("1", "16", "1", "5", "4", "3", "2")},
       "1: SDO read 0x0010/1=5,4 unused=1,2,3,6,7,8 overlap=\n"},
      {"a transport message is as long as its NByte; bytes past its end are counted apart",
       {receive_frame("65226", "Y", "20")},
       {pdo("0x191", "8", "15", "1")},
       {},
       "1: TPDO 0x191=15,16,17,18,19,20+2 outside unused=1,2,3,4,5,6,7,8,9,10,11,12,13,14 overlap=\n"},
      {"an NByte beyond any transport message is cut to the longest one",
       {receive_frame("65226", "Y", "2000000000")},
       {pdo("0x191", "2", "1785", "1")},
       {},
       nullptr},
      {"a PDO naming no frame is unplaced, the frame unused",
       {receive_frame("61444")},
       {pdo("0x181", "1", "1", "9")},
       {},
       "1: unused=1,2,3,4,5,6,7,8 overlap=\n",
       1},
      {"the PDO table ends at the first empty COB-ID",
       {receive_frame("61444"), receive_frame("65262")},
       {pdo("0x181", "8", "1", "2"), pdo("", "1", "1", "1"), pdo("0x182", "1", "1", "1")},
       {},
       "1: unused=1,2,3,4,5,6,7,8 overlap=\n2: TPDO 0x181=1,2,3,4,5,6,7,8 unused= overlap=\n"},
  };
  for (const ReceiveCase& c : cases) {
    // Each case writes all three tables into a fresh folder, so no case sees another's files.
    const TempDir dir;
    testing::write_text(dir / "RCobDef.xml", table_xml("COBID", c.frames));
    testing::write_text(dir / "TpdoJ1939.xml", table_xml("PDOJ1939", c.tpdos));
    testing::write_text(dir / "RInfoCob.xml", table_xml("RInfoCob", c.sdo_read));
    const Result<ConfigurationMap> map = map_configuration(ConfigFiles{dir.path()});
    ASSERT_TRUE(map.ok()) << c.name << ": " << map.error().message;
    // The oversized NByte is checked by numbers rather than text: the length is cut to
    // kMaxTransportBytes, and a 2-byte PDO at offset 1785 keeps byte 1785 with one byte outside,
    // so the bound falls at 1785.
    if (c.expected == nullptr) {
      ASSERT_EQ(map->receive_frames.size(), 1u);
      EXPECT_EQ(map->receive_frames[0].length, kMaxTransportBytes);
      EXPECT_EQ(map->receive_frames[0].users[0].bytes, std::vector<int>{1785});
      EXPECT_EQ(map->receive_frames[0].users[0].outside, 1);
    } else {
      // NByte 20 gives a 20-byte frame, so an 8-byte PDO at 15 holds 15 to 20 and counts 21 and 22
      // as outside. In the last case the empty COB-ID ends the PDO table, so the third PDO is
      // dropped and the first fills frame 2.
      EXPECT_EQ(describe(map->receive_frames), c.expected) << c.name;
    }
    // Only the PDO naming frame 9 of a one-frame table is unplaced, and its frame stays wholly
    // unused.
    EXPECT_EQ(map->unplaced.size(), c.unplaced) << c.name;
    // Only receive-side tables are written here, so no transmit frames appear.
    EXPECT_TRUE(map->transmit_frames.empty()) << c.name;
  }
}

TEST(ByteMap, TheExampleTransmitFramesAreFilledByPdosAndObjects) {
  const Result<ConfigurationMap> map = map_configuration(ConfigFiles{BRENVALE_EXAMPLES "/Truck_Demo"});
  ASSERT_TRUE(map.ok()) << map.error().message;
  // Frame 1 overlaps at byte 1 because RPDO 0x201 takes all eight bytes and the SDO write object
  // takes byte 1 too; frame 3 leaves 3 and 4 free between its two objects.
  EXPECT_EQ(describe(map->transmit_frames),
            "1: RPDO 0x201=1,2,3,4,5,6,7,8 SDO write 0x3000/1=1 unused= overlap=1\n"
            "2: RPDO 0x301=1,2,3,4 RPDO 0x401=5,6,7,8 unused= overlap=\n"
            "3: SDO write 0x3001/0=2,1 SDO write 0x3002/0=8,7,6,5 unused=3,4 overlap=\n");
  ASSERT_EQ(map->receive_frames.size(), 5u);
  EXPECT_EQ(map->receive_frames[0].mnemonic, "EEC1 engine speed and torque");
  // The fourth receive frame of the example is 20 bytes long, not the eight a single frame maps.
  EXPECT_EQ(map->receive_frames[3].length, 20);
}

TEST(ByteMap, UsersNameTheSignalsTheirBytesCarry) {
  // A receive frames row with data page, PGN, the sa value in ID_DEV, multi-frame flag, start byte
  // and byte count all chosen by the case.
  const auto frame = [](const std::string& dp, const std::string& pgn, const std::string& sa, const std::string& multi,
                        const std::string& start, const std::string& bytes) {
    return Row{{"DP", dp},       {"PGN", pgn},    {"ID_DEV", sa},     {"MultiFrame", multi},  {"StartByte", start},
               {"NByte", bytes}, {"Delete", "N"}, {"OnRequest", "N"}, {"OnReq_Time", "1000"}, {"Mnemonic", "m"}};
  };
  struct Case {
    const char* name;
    Row frame;
    std::vector<Row> tpdos;
    std::vector<std::string> expected;  // map_user_with_signals of each user of the frame
    // Last and defaulted to empty, so only the SDO case lists it; the file is written only when it
    // has rows.
    std::vector<Row> sdo_read = {};
  };
  const std::vector<Case> cases = {
      {"one signal, one without unit, two signals in one range",
       frame("0", "61444", "0", "N", "", ""),
       {pdo("0x185", "2", "4", "1"), pdo("0x186", "1", "1", "1"), pdo("0x187", "2", "3", "1")},
       {"TPDO 0x185 byte 4-5 = EEC1.EngSpeed [rpm]", "TPDO 0x186 byte 1 = EEC1.EngTorqueMode",
        "TPDO 0x187 byte 3-4 = EEC1.ActualEngPercentTorque [%], EEC1.EngSpeed [rpm]"}},
      {"bytes no signal covers", frame("0", "61444", "0", "N", "", ""), {pdo("0x185", "1", "6", "1")}, {"TPDO 0x185"}},
      {"a transport window counts from its start byte",
       frame("0", "65226", "0", "Y", "16", "4"),
       {pdo("0x185", "1", "3", "1")},
       {"TPDO 0x185 byte 3 = DM1.OccurrenceCount3"}},
      {"big-endian signals, data page 1, a destination in the PGN cell",
       frame("1", "65296", "128", "N", "", ""),
       {pdo("0x185", "1", "3", "1"), pdo("0x186", "2", "1", "1")},
       {"TPDO 0x185 byte 3 = PropB_Motor.MotorVoltage [V]", "TPDO 0x186 byte 1-2 = PropB_Motor.MotorCurrent [A]"}},
      {"another sender of the one message of its group",
       frame("0", "61444", "3", "N", "", ""),
       {pdo("0x185", "1", "5", "1")},
       {"TPDO 0x185 byte 5 = EEC1.EngSpeed [rpm]"}},
      {"an object's byte choices, not the bytes between them",
       frame("0", "61444", "0", "N", "", ""),
       {},
       {"SDO read 0x2000/1 bytes 7, 1 = EEC1.EngTorqueMode, EEC1.EngStarterMode"},
       {sdo("1", "0x2000", "1", "7", "1")}},
      {"a group the database does not describe",
       frame("0", "1234", "0", "N", "", ""),
       {pdo("0x185", "1", "1", "1")},
       {"TPDO 0x185"}},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    testing::write_text(dir / "RCobDef.xml", table_xml("COBID", {c.frame}));
    testing::write_text(dir / "TpdoJ1939.xml", table_xml("PDOJ1939", c.tpdos));
    // Without rows the SDO read file is left out, and the map still builds.
    if (!c.sdo_read.empty()) testing::write_text(dir / "RInfoCob.xml", table_xml("RInfoCob", c.sdo_read));
    // Every case maps against the same signal database, copied in as Signals.dbc.
    std::filesystem::copy_file(BRENVALE_FIXTURES "/dbc/engine.dbc", dir / "Signals.dbc");
    const Result<ConfigurationMap> map = map_configuration(ConfigFiles{dir.path()});
    ASSERT_TRUE(map.ok()) << c.name << ": " << map.error().message;
    // Each case has one frame, so all users sit on receive_frames[0]; a transport window's bytes
    // count from its start byte, and an object names its byte choices 7 and 1 rather than the
    // range between them.
    ASSERT_EQ(map->receive_frames.size(), 1u) << c.name;
    std::vector<std::string> users;
    // Each user renders as its name, its byte range and the signals it touches, with a unit in
    // brackets only when the signal has one and several signals comma-separated; with no signal
    // over its bytes, or a PGN the database lacks, only the name remains.
    for (const MapUser& user : map->receive_frames[0].users) users.push_back(map_user_with_signals(user));
    EXPECT_EQ(users, c.expected) << c.name;
    // A readable database leaves signals_problem empty even when a PGN is not described in it.
    EXPECT_EQ(map->signals_problem, "") << c.name;
  }
}

TEST(ByteMap, AnUnreadableDatabaseLeavesTheMapWithoutSignalNames) {
  const TempDir dir;
  testing::write_text(dir / "RCobDef.xml", table_xml("COBID", {receive_frame("61444")}));
  testing::write_text(dir / "TpdoJ1939.xml", table_xml("PDOJ1939", {pdo("0x181", "2", "4", "1")}));
  testing::write_text(dir / "Signals.dbc", "BO_ 2364539904 EEC1: x Engine\n");
  const Result<ConfigurationMap> map = map_configuration(ConfigFiles{dir.path()});
  ASSERT_TRUE(map.ok()) << map.error().message;
  EXPECT_EQ(map_user_with_signals(map->receive_frames[0].users[0]), "TPDO 0x181");
  EXPECT_NE(map->signals_problem.find("Signals.dbc:1:"), std::string::npos) << map->signals_problem;
}

TEST(ByteMap, UnreadableTableIsNamed) {
  const TempDir dir;
  // A frames file cut off mid-tag fails the whole map, and the error must name that file.
  testing::write_text(dir / "RCobDef.xml", "<COBID><row");
  const Result<ConfigurationMap> map = map_configuration(ConfigFiles{dir.path()});
  ASSERT_FALSE(map.ok());
  EXPECT_NE(map.error().message.find("RCobDef.xml"), std::string::npos);
}

}  // namespace
}  // namespace brenvale
