// The first failing check of every table window, as `check` reports it: the catalogue text, the
// row number joined without separators, and the checks in the order the windows run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::TempDir;
using testing::write_text;

// Every generated table and settings file ends with this XML comment after its root element, so
// each file has the same trailing comment.
const std::string kComment = "<!--SW_VERSION = 2.001-->";
using Attributes = std::vector<std::pair<std::string, std::string>>;
using Overrides = std::map<std::string, std::string>;

// Builds a table file as one root element holding one self-closing row element per entry, with the
// attributes in the given order; rows("COBID", {{{"DP", "0"}}}) gives <COBID><row DP="0"/></COBID>
// followed by kComment.
std::string rows(const std::string& root, const std::vector<Attributes>& table) {
  std::string text = "<" + root + ">";
  for (const Attributes& row : table) {
    text += "<row";
    // Values go in unescaped, so a case can pass an entity such as "&#9;", which the XML reader
    // turns into a tab inside the cell.
    for (const auto& [name, value] : row) text += " " + name + "=\"" + value + "\"";
    text += "/>";
  }
  return text + "</" + root + ">" + kComment;
}

// Builds a settings file with each setting as its own child element, in the fixed order below;
// changed replaces the value of a listed setting, so par_gen(kWith, {{"IDDev_J1939", "240"}})
// writes <IDDev_J1939>240</IDDev_J1939>. A key in changed that is not among the defaults is never
// written.
std::string par_gen(const std::string& device, const Overrides& changed = {}) {
  // The cases that expect empty output from par_gen(kWith) or par_gen(kWithout) with only harmless
  // changes show that these defaults pass the settings checks, so a case that changes one setting
  // sees only that setting's message.
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {"Select_Device", device},   {"BaudRateCAN", "5"},       {"CANType", "1"},
      {"TimeOut_Data", "10"},      {"Peer_to_Peer", "0"},      {"IDDev_J1939", "1"},
      {"Enable_Filter_FECA", "0"}, {"Filter_FECA_Time", "50"}, {"IDDev_CANopen", "1"},
      {"Baud_CANopen", "5"},       {"Set_Ope_CANopen", "0"},   {"Net_Start_CANopen", "0"},
      {"Delay_CANopen", "0"},      {"Sent_TPDO", "1"},         {"Sent_TPDO_Time", "1000"},
      {"NodeGuard", "0"},          {"Send_NG_J1939", "0"},     {"BG_Send_Every", "1000"},
      {"EN_SDO_Client", "0"},      {"TO_SDO_Client", "10000"}, {"Ethernet_IP1", "192"},
      {"Ethernet_IP2", "168"},     {"Ethernet_IP3", "0"},      {"Ethernet_IP4", "5"},
      {"Ethernet_SM1", "255"},     {"Ethernet_SM2", "255"},    {"Ethernet_SM3", "255"},
      {"Ethernet_SM4", "0"},       {"Ethernet_GAT1", "192"},   {"Ethernet_GAT2", "168"},
      {"Ethernet_GAT3", "0"},      {"Ethernet_GAT4", "1"},     {"Ethernet_EN_GAT", "0"}};
  std::string text = "<Par_Gen>";
  for (const auto& [name, value] : defaults) {
    // A changed value wins over the default; the lookup is by exact setting name.
    const auto over = changed.find(name);
    text += "<" + name + ">" + (over == changed.end() ? value : over->second) + "</" + name + ">";
  }
  return text + "</Par_Gen>" + kComment;
}
// The two device texts; the case with kWith plus a trailing space shows that only an exact match
// counts as with port, and any other text is treated as without port.
const std::string kWith = "Device With Ethernet Port";
const std::string kWithout = "Device Without Ethernet Port";

// A receive-frame row whose DP, PGN, MultiFrame, StartByte, NByte, OnRequest and OnReq_Time can be
// overridden; ID_DEV, Delete and Mnemonic are fixed, and other keys in o are ignored.
Attributes receive_frame(Overrides o = {}) {
  // count is tested before operator[], so the lookup never adds a key; o is a by-value parameter,
  // which lets the non-const operator[] be used on it.
  auto v = [&](const std::string& k, const std::string& d) { return o.count(k) ? o[k] : d; };
  return {{"DP", v("DP", "0")},
          {"PGN", v("PGN", "65262")},
          {"ID_DEV", "0"},
          {"MultiFrame", v("MultiFrame", "N")},
          {"StartByte", v("StartByte", "0")},
          {"NByte", v("NByte", "8")},
          {"Delete", "N"},
          {"OnRequest", v("OnRequest", "N")},
          {"OnReq_Time", v("OnReq_Time", "1000")},
          {"Mnemonic", "m"}};
}

// A transmit-frame row whose Priority, PGN, OnTimer and OnTimer_Time can be overridden; the rest
// is fixed.
Attributes transmit_frame(Overrides o = {}) {
  auto v = [&](const std::string& k, const std::string& d) { return o.count(k) ? o[k] : d; };
  return {{"Priority", v("Priority", "6")},
          {"DP", "0"},
          {"PGN", v("PGN", "65262")},
          {"ID_DEV", "0"},
          {"NumByte", "8"},
          {"OnRequest", "N"},
          {"DataChange", "N"},
          {"OnTimer", v("OnTimer", "N")},
          {"OnTimer_Time", v("OnTimer_Time", "1000")},
          {"Mnemonic", "m"}};
}

// A transmit-PDO row whose COB-ID, Dimension, Offset, OnTimer and SendTimer can be overridden.
// Frame_J1939 appears only when the case gives it, so tpdo() has no frame, and the cases built
// from it expect one "no J1939 frame is chosen" line per row.
Attributes tpdo(Overrides o = {}) {
  auto v = [&](const std::string& k, const std::string& d) { return o.count(k) ? o[k] : d; };
  Attributes row = {{"COB-ID", v("COB-ID", "0x181")}, {"Dimension", v("Dimension", "1")}, {"Offset", v("Offset", "1")}};
  // When present, Frame_J1939 sits right after Offset.
  if (o.count("Frame_J1939")) row.push_back({"Frame_J1939", o["Frame_J1939"]});
  row.insert(row.end(), {{"DataChange", "Y"},
                         {"OnCAN", "N"},
                         {"OnTimer", v("OnTimer", "N")},
                         {"SendTimer", v("SendTimer", "0")},
                         {"Mnemonic", "m"}});
  return row;
}

// A receive-PDO row with the fixed COB-ID 0x201 and no Frame_J1939, so every row draws the
// no-frame message, and a second row draws the warning that its COB-ID repeats the first row's.
Attributes rpdo(const std::string& dimension, const std::string& offset) {
  return {{"COB-ID", "0x201"}, {"Dimension", dimension}, {"Offset", offset}, {"Mnemonic", "m"}};
}

// One J1939 frame row, as used by the SDO client table and the node-guarding frame table.
Attributes frame_line(const std::string& pgn, const std::string& sa) {
  return {{"Priority", "0"}, {"DataPage", "0"}, {"PGN", pgn}, {"SA", sa}, {"Mnemonic", ""}};
}

// One node-guarding row.
Attributes node(const std::string& id, const std::string& guard, const std::string& factor) {
  return {{"NodeID", id}, {"GuardTime", guard}, {"LifeTimeFactor", factor}, {"Mnemonic", ""}};
}

// One scenario: the files written into an otherwise empty project and the exact standard output
// that check must produce.
struct Case {
  const char* name;
  // The file name maps to its full text; a file that is not listed does not exist in the project.
  std::map<std::string, std::string> files;
  std::string expected;  // the whole output of `check`; empty when nothing is found
};

// Each group of cases targets one window and fails its first check. Window messages come first,
// then the compile's own refusals in row order, then warnings. So "transmit PDOs: COB-ID texts"
// lists the window error for row 4, then rows 1 to 4 from the compile, then the two duplicate
// warnings.
std::vector<Case> cases() {
  // A frame every frame check accepts.
  const Attributes ok_frame = frame_line("0x0001", "0x01");
  // The same frame with a source address of 254, one above the limit of 253 that the messages
  // name.
  const Attributes bad_sa = frame_line("0x0001", "254");
  // Worked limits: StartByte 1 plus NByte 1785 gives 1786, above 1785. NByte 1000 plus 1001 gives
  // 2001, above 2000. A multi-frame receive row with NByte 20 lets a PDO start byte go up to 20,
  // but the lower-case "y" gives only 8. "0x7FF", "$7FF" and " 2047" all read as 2047, while "12 "
  // with a trailing space is no number. The node-guarding window reports node row 2 before its bad
  // frames, and a bad fifth frame is reported under NodeGuard.xml.
  return {
      {"settings: J1939 address with port",
       {{"ParGen.xml", par_gen(kWith, {{"IDDev_J1939", "240"}})}},
       "ParGen.xml: Error J1939!! ID Device must between 0 and 239 seconds\n"},
      {"settings: FECA time checked with the filter off",
       {{"ParGen.xml", par_gen(kWith, {{"Filter_FECA_Time", "0"}})}},
       "ParGen.xml: Error J1939!! Filter FECA Time must between 1 and 100000 milliseconds\n"},
      {"settings: empty timeout counts as -1",
       {{"ParGen.xml", par_gen(kWith, {{"TimeOut_Data", ""}})}},
       "ParGen.xml: Error J1939!! TimeOut Data must between 0 and 255 seconds\n"},
      {"settings: hidden IP byte without port", {{"ParGen.xml", par_gen(kWithout, {{"Ethernet_IP1", "300"}})}}, ""},
      {"settings: TPDO time on timer without port",
       {{"ParGen.xml", par_gen(kWithout, {{"Sent_TPDO", "0"}, {"Sent_TPDO_Time", "0"}})}},
       "ParGen.xml: Error CANopen!! TPDO Send Time must be between 1 and 60000 ms\n"},
      {"settings: a device text that is neither variant counts as without port",
       {{"ParGen.xml", par_gen(kWith + " ", {{"IDDev_J1939", "999"}, {"Sent_TPDO", "0"}, {"Sent_TPDO_Time", "0"}})}},
       "ParGen.xml: Error CANopen!! TPDO Send Time must be between 1 and 60000 ms\n"},
      {"settings: node-guarding time only when sent on J1939",
       {{"ParGen.xml", par_gen(kWith, {{"NodeGuard", "1"}, {"BG_Send_Every", "0"}, {"Delay_CANopen", "999"}})}},
       ""},
      {"settings: SDO client timeout",
       {{"ParGen.xml", par_gen(kWith, {{"EN_SDO_Client", "1"}, {"TO_SDO_Client", "100001"}})}},
       "ParGen.xml: Error CANopen!! SDO Client TimeOut must be between 0 and 100000\n"},
      {"settings: gateway byte",
       {{"ParGen.xml", par_gen(kWith, {{"Ethernet_EN_GAT", "1"}, {"Ethernet_GAT3", "256"}})}},
       "ParGen.xml: Error Ethernet!! Gateway 3 must between 0 and 255\n"},
      {"settings: hexadecimal numbers",
       {{"ParGen.xml", par_gen(kWith, {{"IDDev_CANopen", "$7F"}, {"TimeOut_Data", "0xFF"}})}},
       ""},

      {"receive frames: start plus bytes",
       {{"RCobDef.xml", rows("COBID", {receive_frame(),
                                       receive_frame({{"MultiFrame", "Y"}, {"StartByte", "1"}, {"NByte", "1785"}})})}},
       "RCobDef.xml: Error in row 2!! Start Byte plus Number Bytes must be between 0 and 1785\n"},
      {"receive frames: total above 2000 bytes",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"MultiFrame", "Y"}, {"NByte", "1000"}}),
                                       receive_frame({{"MultiFrame", "Y"}, {"NByte", "1001"}})})}},
       "RCobDef.xml: Error in row 2!! The Configuration use more of 2000 bytes\n"},
      {"receive frames: request time 1",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"OnRequest", "Y"}, {"OnReq_Time", "1"}})})}},
       "RCobDef.xml: Error in row 1!! Time(ms) must be between 0 and 10000000\n"},
      {"receive frames: blank data page with port",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"DP", " "}})})}},
       "RCobDef.xml: Error in row 1!! DataPage must be 0 or 1\n"},
      {"receive frames: hidden columns are not checked without port",
       {{"ParGen.xml", par_gen(kWithout)},
        {"RCobDef.xml",
         rows("COBID",
              {receive_frame(
                  {{"DP", ""}, {"OnRequest", "Y"}, {"OnReq_Time", "1"}, {"MultiFrame", "Y"}, {"NByte", "0"}})})}},
       ""},

      {"transmit frames: timer checked although hidden",
       {{"ParGen.xml", par_gen(kWithout)},
        {"TCobDef.xml", rows("COBID", {transmit_frame({{"OnTimer", "Y"}, {"OnTimer_Time", "0"}})})}},
       "TCobDef.xml: Error in row 1!! Time(ms) must be between 0 and 10000000ms\n"},
      {"transmit frames: PGN 131072",
       {{"TCobDef.xml", rows("COBID", {transmit_frame(), transmit_frame({{"PGN", "131072"}})})}},
       "TCobDef.xml: Error in row 2!! PGN must be between 0x00000 and 0x1FFFF\n"},
      {"transmit frames: priority 8",
       {{"TCobDef.xml", rows("COBID", {transmit_frame({{"Priority", "8"}})})}},
       "TCobDef.xml: Error in row 1!! Priority must be between 0 and 7\n"},

      {"transmit PDOs: start byte names the frame length",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"MultiFrame", "Y"}, {"NByte", "20"}})})},
        {"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"Frame_J1939", "1"}, {"Offset", "21"}})})}},
       "TpdoJ1939.xml: Error in row 1!! Start Byte must be between 1 and 20\n"},
      {"transmit PDOs: dimension past the frame",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"MultiFrame", "Y"}, {"NByte", "20"}})})},
        {"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"Frame_J1939", "1"}, {"Offset", "18"}, {"Dimension", "4"}})})}},
       "TpdoJ1939.xml: Error in row 1!! Dimension and Start Byte are not correct together\n"},
      {"transmit PDOs: lower-case multi-frame flag gives 8 bytes",
       {{"RCobDef.xml", rows("COBID", {receive_frame({{"MultiFrame", "y"}, {"NByte", "20"}})})},
        {"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"Frame_J1939", "1"}, {"Offset", "9"}})})}},
       "TpdoJ1939.xml: Error in row 1!! Start Byte must be between 1 and 8\n"},
      {"transmit PDOs: send timer with a lower-case y",
       {{"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"OnTimer", "y"}, {"SendTimer", "0"}})})}},
       "TpdoJ1939.xml: Error in row 1!! Send Timer must be between 1 and 1000000 ms\n"
       "TpdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"},
      // The window takes a row without a frame; the compile does not.
      {"transmit PDOs: send timer hidden without port",
       {{"ParGen.xml", par_gen(kWithout)},
        {"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"OnTimer", "Y"}, {"SendTimer", "0"}})})}},
       "TpdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"},
      {"transmit PDOs: COB-ID texts",
       {{"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"COB-ID", "0x7FF"}}), tpdo({{"COB-ID", "$7FF"}}),
                                            tpdo({{"COB-ID", " 2047"}}), tpdo({{"COB-ID", "12 "}})})}},
       "TpdoJ1939.xml: Error in row 4!! COB-ID must be between 0x000 and 0x7FF\n"
       "TpdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "TpdoJ1939.xml: row 2: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "TpdoJ1939.xml: row 3: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "TpdoJ1939.xml: row 4: COB-ID \"12 \" is not a number\n"
       "TpdoJ1939.xml: row 4: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "warning: TpdoJ1939.xml: row 2: COB-ID 0x7FF is also the COB-ID of TpdoJ1939.xml row 1\n"
       "warning: TpdoJ1939.xml: row 3: COB-ID 0x7FF is also the COB-ID of TpdoJ1939.xml row 1\n"},
      {"transmit PDOs: a COB-ID cell holding a tab does not end the table",
       {{"TpdoJ1939.xml", rows("PDOJ1939", {tpdo({{"COB-ID", "&#9;"}}), tpdo()})}},
       "TpdoJ1939.xml: Error in row 1!! COB-ID must be between 0x000 and 0x7FF\n"
       "TpdoJ1939.xml: row 1: COB-ID \"\t\" is not a number\n"
       "TpdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "TpdoJ1939.xml: row 2: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"},

      {"receive PDOs: dimension and start byte",
       {{"pdoJ1939.xml", rows("Define_RPDO", {rpdo("8", "1"), rpdo("8", "2")})}},
       "pdoJ1939.xml: Error in row 2!! Dimension and Start Byte are not correct together\n"
       "pdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "pdoJ1939.xml: row 2: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "warning: pdoJ1939.xml: row 2: COB-ID 0x201 is also the COB-ID of pdoJ1939.xml row 1\n"},
      {"receive PDOs: start byte 9",
       {{"pdoJ1939.xml", rows("Define_RPDO", {rpdo("1", "9")})}},
       "pdoJ1939.xml: Error in row 1!! Start Byte must be between 1 and 8\n"
       "pdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"},

      {"SDO client: third frame's address",
       {{"SDOClient.xml", rows("J1939_Frames_SDOClient", {ok_frame, ok_frame, bad_sa, ok_frame, ok_frame})}},
       "SDOClient.xml: Error in Request SDO Write (1/2)!! Source Address must be between 0 and 253\n"},
      {"SDO client: PGN that is no number",
       {{"SDOClient.xml",
         rows("J1939_Frames_SDOClient", {frame_line("abc", "1"), ok_frame, ok_frame, ok_frame, ok_frame})}},
       "SDOClient.xml: Error in Request SDO Read!! PGN must be between 0x0000 and 0xFFFF\n"
       "SDOClient.xml: row 1: PGN \"abc\" is not a number\n"},

      {"node guarding: node row before any frame",
       {{"NodeGuard.xml", rows("Node_Guarding", {node("1", "100", "3"), node("128", "100", "3")})},
        {"NG_J1939_Frame.xml", rows("NG_J1939_Frames", {bad_sa, bad_sa, bad_sa, bad_sa, bad_sa})}},
       "NodeGuard.xml: Error in row 2!! Node ID must be between 1 and 127\n"},
      {"node guarding: life time factor 256",
       {{"NodeGuard.xml", rows("Node_Guarding", {node("1", "1", "255"), node("1", "1", "256")})}},
       "NodeGuard.xml: Error in row 2!! Life Time Factor must be between 1 and 255\n"},
      {"node guarding: fifth frame's address",
       {{"NG_J1939_Frame.xml", rows("NG_J1939_Frames", {ok_frame, ok_frame, ok_frame, ok_frame, bad_sa})}},
       "NodeGuard.xml: Error in Frame J1939 5. Source Address must be between 0 and 253\n"},
  };
}

// Runs every case in a fresh project and compares the whole output and exit code of a quiet check.
TEST(CliCheck, FirstFailingCheckOfEveryWindow) {
  // SCOPED_TRACE adds the case name to any failure, so a mismatch points at its scenario.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir project;
    // Each project gets an empty bin folder beside the case's files.
    std::filesystem::create_directory(project / "bin");
    for (const auto& [name, text] : c.files) write_text(project / name, text);
    // The check runs with --quiet on the project folder.
    const auto result = run_command(std::string(BRENVALE_CLI) + " check --quiet " + project.path().string());
    // The whole output is compared, so any extra line, missing line or change in order fails the
    // case.
    EXPECT_EQ(result.out, c.expected);
    // Warnings alone leave the exit code 0.
    EXPECT_EQ(result.exit_code, c.expected.empty() || c.expected.starts_with("warning: ") ? 0 : 1);
  }
}

}  // namespace
}  // namespace brenvale
