/*
 * Checks pdo_cob_id_warnings, which reads the node ID from ParGen.xml and the COB-IDs of the
 * transmit (TpdoJ1939.xml) and receive (pdoJ1939.xml) PDO files. It then reports each COB-ID that
 * hits NMT, SYNC, the node's own predefined identifiers or another PDO. Each case writes only the
 * files it needs into a fresh temporary folder and compares the whole list of warnings, in order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canopen/pdo_cob_ids.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::TempDir;
using testing::write_text;

// Builds a PDO file with one row per COB-ID text, placed in the attribute exactly as given; the
// other attributes are fixed.
std::string pdo_file(const char* root, const std::vector<std::string>& cob_ids) {
  std::string text = std::string("<") + root + ">";
  for (const std::string& cob_id : cob_ids) {
    text += "<row COB-ID=\"" + cob_id + "\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"1\" Mnemonic=\"\"/>";
  }
  return text + "</" + root + "><!--SW_VERSION = 2.001-->";
}

// One scenario: an empty transmit or receive list means that file is not written at all.
struct Case {
  const char* name;
  const char* node_id;  // IDDev_CANopen; nullptr: no ParGen.xml
  std::vector<std::string> transmit;
  std::vector<std::string> receive;
  std::vector<std::string> expected;
};

TEST(PdoCobIds, CollisionsWithEachOtherAndThePredefinedConnectionSet) {
  // COB-IDs may be written as 0x hex, $ hex or decimal: "1797" is 0x705 and "386" is 0x182.
  // Warnings always print three hex digits. Transmit rows are reported before receive rows, and
  // within a row the predefined-set hit comes before the duplicate. Node ID 0, or no ParGen.xml,
  // leaves only NMT and SYNC to check. Texts with blanks, a character reference or nothing at all
  // are not parsed, so the last "0x181" has no other row to clash with.
  const Case cases[] = {
      {"the standard PDO identifiers of node 1", "1", {"0x181", "0x281", "0x381", "0x481"}, {"0x201", "0x301"}, {}},
      {"NMT and SYNC",
       "1",
       {"0", "$80"},
       {},
       {"TpdoJ1939.xml: row 1: COB-ID 0x000 is the network management (NMT) COB-ID",
        "TpdoJ1939.xml: row 2: COB-ID 0x080 is the SYNC COB-ID"}},
      {"the node's own identifiers",
       "5",
       {"0x085", "0x585"},
       {"0x605", "1797", "0x606"},
       {"TpdoJ1939.xml: row 1: COB-ID 0x085 is the emergency (EMCY) COB-ID of node 5 (0x080 + node ID 5)",
        "TpdoJ1939.xml: row 2: COB-ID 0x585 is the SDO response COB-ID of node 5 (0x580 + node ID 5)",
        "pdoJ1939.xml: row 1: COB-ID 0x605 is the SDO request COB-ID of node 5 (0x600 + node ID 5)",
        "pdoJ1939.xml: row 2: COB-ID 0x705 is the heartbeat and node-guarding COB-ID of node 5 (0x700 + node ID 5)"}},
      {"another node's identifiers are free", "5", {"0x086", "0x701"}, {}, {}},
      {"PDOs on one identifier, in both directions and as different texts",
       "1",
       {"0x182", "386", "0x183"},
       {"$183", "0x202"},
       {"TpdoJ1939.xml: row 2: COB-ID 0x182 is also the COB-ID of TpdoJ1939.xml row 1",
        "pdoJ1939.xml: row 1: COB-ID 0x183 is also the COB-ID of TpdoJ1939.xml row 3"}},
      {"both at once",
       "3",
       {"0x083"},
       {"0x083"},
       {"TpdoJ1939.xml: row 1: COB-ID 0x083 is the emergency (EMCY) COB-ID of node 3 (0x080 + node ID 3)",
        "pdoJ1939.xml: row 1: COB-ID 0x083 is the emergency (EMCY) COB-ID of node 3 (0x080 + node ID 3)",
        "pdoJ1939.xml: row 1: COB-ID 0x083 is also the COB-ID of TpdoJ1939.xml row 1"}},
      {"no ParGen.xml: NMT and SYNC only",
       nullptr,
       {"0x085", "0x080"},
       {},
       {"TpdoJ1939.xml: row 2: COB-ID 0x080 is the SYNC COB-ID"}},
      {"a node ID that is none: NMT and SYNC only",
       "0",
       {"0x080", "0x580"},
       {},
       {"TpdoJ1939.xml: row 1: COB-ID 0x080 is the SYNC COB-ID"}},
      {"texts that are no integer are left to the table checks", "1", {"0x181 ", "&#9;0x181", "", "0x181"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // With no node_id, ParGen.xml is missing and no node-specific identifiers apply.
    if (c.node_id) {
      write_text(dir / "ParGen.xml",
                 std::string("<Par_Gen><IDDev_CANopen>") + c.node_id + "</IDDev_CANopen></Par_Gen>");
    }
    if (!c.transmit.empty()) write_text(dir / "TpdoJ1939.xml", pdo_file("PDOJ1939", c.transmit));
    if (!c.receive.empty()) write_text(dir / "pdoJ1939.xml", pdo_file("Define_RPDO", c.receive));
    // The folder holds only the files this case wrote.
    EXPECT_EQ(pdo_cob_id_warnings(ConfigFiles{dir.path()}), c.expected);
  }
}

// Files that cannot be parsed are skipped rather than failing: the broken ParGen.xml means 0x085
// is not flagged as an EMCY COB-ID, and the broken transmit file adds no rows, but the receive
// file is still checked against NMT and SYNC.
TEST(PdoCobIds, UnreadableFilesGiveNoWarning) {
  TempDir dir;
  write_text(dir / "ParGen.xml", "<Par_Gen><IDDev_CANopen>5");
  write_text(dir / "TpdoJ1939.xml", "<PDOJ1939><row COB-ID='0x080'/>");
  write_text(dir / "pdoJ1939.xml", pdo_file("Define_RPDO", {"0x085", "0x080"}));
  EXPECT_EQ(pdo_cob_id_warnings(ConfigFiles{dir.path()}),
            std::vector<std::string>{"pdoJ1939.xml: row 2: COB-ID 0x080 is the SYNC COB-ID"});
}

}  // namespace
}  // namespace brenvale
