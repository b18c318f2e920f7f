// import-dbc: the rows it appends to the frame tables, and every refusal leaving both tables as
// they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbc/dbc_import.h"
#include "dbc/dbc_reader.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_cli;
using testing::TempDir;
using testing::write_text;

// Fixture path built from the BRENVALE_FIXTURES macro; the same database file is read by the
// reader tests.
const std::string kEngine = std::string(BRENVALE_FIXTURES) + "/dbc/engine.dbc";
// An empty table with its version comment and no space between them; both table files start from
// this text in every case.
const std::string kEmpty = "<COBID></COBID><!--SW_VERSION = 2.001-->";
// What follows the rows in a written table, so an expected file is "<COBID>" + rows + kTail, and
// no rows gives exactly kEmpty.
const std::string kTail = "</COBID><!--SW_VERSION = 2.001-->";

// Two engines send EEC1; the database is a J1939 network.
const std::string kTwoSenders = R"(VERSION ""
BU_: E0 E1
BO_ 2364539904 EEC1_E0: 8 E0
 SG_ EngSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX
BO_ 2364539905 EEC1_E1: 8 E1
 SG_ EngSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX
BO_ 2600468224 EXT_DP: 8 E0
BO_ 2566782976 BIG: 1785 E0
BA_DEF_ "ProtocolType" STRING;
BA_ "ProtocolType" "J1939";
)";

// Each Folder is a new temporary folder holding exactly three files, both empty tables and the
// two-sender database; RefusesAndWritesNothing counts on those three entries.
struct Folder {
  TempDir dir;
  Folder() {
    write_text(dir / "RCobDef.xml", kEmpty);
    write_text(dir / "TCobDef.xml", kEmpty);
    write_text(dir / "two.dbc", kTwoSenders);
  }
  std::string path() const { return dir.path().string(); }
};

TEST(ImportDbc, AppendsTheRowsTheWindowsWouldHold) {
  struct Case {
    std::string dbc;  // "two" for the database above, else engine.dbc
    std::string groups;
    std::string receive_rows;
    std::string transmit_rows;
  };
  // Groups are given as command-line arguments, a PGN in decimal or 0x hexadecimal, optionally
  // followed by /SOURCE_ADDRESS; hexadecimal comes back in decimal, so 0xFEEE is 65262 and 0x1FF10
  // becomes DP 1 with PGN 65296 (0xFF10).
  const std::vector<Case> cases = {
      // A single frame, and a 20-byte group that arrives over the transport protocol, taken whole.
      {"", "--receive 61444 0xFECA",
       R"(<row DP="0" PGN="61444" ID_DEV="0" MultiFrame="N" StartByte="" NByte="" Delete="N" OnRequest="N" OnReq_Time="1000" Mnemonic="EEC1"/>)"
       R"(<row DP="0" PGN="65226" ID_DEV="0" MultiFrame="Y" StartByte="0" NByte="20" Delete="N" OnRequest="N" OnReq_Time="1000" Mnemonic="DM1"/>)",
       ""},
      // Priority and cycle time from the database; a PDU1 group keeps its destination (0x80) in
      // the PGN cell; data page 1.
      {"", "--transmit 0xFEEE 0xEF00 0x1FF10", "",
       R"(<row Priority="6" DP="0" PGN="65262" ID_DEV="0" NumByte="8" OnRequest="N" DataChange="N" OnTimer="Y" OnTimer_Time="1000" Mnemonic="ET1"/>)"
       R"(<row Priority="6" DP="0" PGN="61217" ID_DEV="128" NumByte="8" OnRequest="N" DataChange="N" OnTimer="N" OnTimer_Time="1000" Mnemonic="PropA_Gauge"/>)"
       R"(<row Priority="6" DP="1" PGN="65296" ID_DEV="128" NumByte="8" OnRequest="N" DataChange="N" OnTimer="N" OnTimer_Time="1000" Mnemonic="PropB_Motor"/>)"},
      // The source address chooses among senders, in decimal or hexadecimal.
      {"two", "--receive 61444/1 --transmit 0xF004/0x0",
       R"(<row DP="0" PGN="61444" ID_DEV="1" MultiFrame="N" StartByte="" NByte="" Delete="N" OnRequest="N" OnReq_Time="1000" Mnemonic="EEC1_E1"/>)",
       R"(<row Priority="3" DP="0" PGN="61444" ID_DEV="0" NumByte="8" OnRequest="N" DataChange="N" OnTimer="N" OnTimer_Time="1000" Mnemonic="EEC1_E0"/>)"},
  };
  // Every case gets its own Folder, so rows appended by one case never reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    const Folder folder;
    // "two" selects the database written into the folder; any other value uses the shared fixture.
    const std::string dbc = c.dbc == "two" ? (folder.dir / "two.dbc").string() : kEngine;
    // -q silences the summary line, so standard output must be empty here;
    // TheImportedExampleStillPassesCheck runs without -q and checks that line.
    const auto run = run_cli("import-dbc " + folder.path() + " " + dbc + " " + c.groups + " -q");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_text(folder.dir / "RCobDef.xml"), "<COBID>" + c.receive_rows + kTail);
    // When a case gives no transmit rows, the expected text "<COBID>" + "" + kTail equals kEmpty,
    // so the untouched table is checked too.
    EXPECT_EQ(read_text(folder.dir / "TCobDef.xml"), "<COBID>" + c.transmit_rows + kTail);
    // The database stays with the configuration, for the signal names of its byte maps.
    EXPECT_EQ(read_text(folder.dir / "Signals.dbc"), read_text(dbc));
  }
}

// The cells a frames window appends to its grid: the same rows the command line writes, and the
// same refusals, naming the file and the message's line.
TEST(ImportDbc, GivesTheCellsOfNewRows) {
  Result<dbc::Database> db = dbc::read_dbc_file(kEngine);
  ASSERT_TRUE(db) << db.error().message;
  // Only the messages usable as parameter groups are listed; for the fixture that leaves out
  // Diagnostic_Ext and Status, as the full list in SearchMatchesPgnOrName shows.
  const std::vector<const dbc::Message*> groups = dbc::parameter_groups(*db);
  auto named = [&](const std::string& name) {
    for (const dbc::Message* m : groups) {
      if (m->name == name) return m;
    }
    // The cast gives both returns the same pointer type, so the lambda's return type can be
    // deduced.
    return static_cast<const dbc::Message*>(nullptr);
  };
  // Both groups are asserted present before use, so frame_row_cells is never handed a null
  // pointer.
  ASSERT_NE(named("EEC1"), nullptr);
  ASSERT_NE(named("DM1"), nullptr);
  // The last argument is how many rows the table already holds, here 0; the cells follow the
  // attribute order of receive_frame.
  const auto receive =
      dbc::frame_row_cells(*db, "engine.dbc", {named("EEC1"), named("DM1")}, dbc::FrameDirection::kReceive, 0);
  ASSERT_TRUE(receive) << receive.error().message;
  EXPECT_EQ(*receive, (std::vector<std::vector<std::string>>{
                          {"0", "61444", "0", "N", "", "", "N", "N", "1000", "EEC1"},
                          {"0", "65226", "0", "Y", "0", "20", "N", "N", "1000", "DM1"},
                      }));
  // A transmit row cannot carry a 20-byte group, and the message names the file and the line of
  // that message.
  const auto transmit = dbc::frame_row_cells(*db, "engine.dbc", {named("DM1")}, dbc::FrameDirection::kTransmit, 0);
  ASSERT_FALSE(transmit);
  EXPECT_NE(transmit.error().message.find("engine.dbc:35: message DM1 has 20 bytes"), std::string::npos)
      << transmit.error().message;
  // With 99 rows present, two more would make 101, over the 100-row limit, so the whole request is
  // refused rather than cut short.
  const auto full =
      dbc::frame_row_cells(*db, "engine.dbc", {named("EEC1"), named("ET1")}, dbc::FrameDirection::kTransmit, 99);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message, "TCobDef.xml holds 99 frames; 2 more would exceed its 100 rows");
}

TEST(ImportDbc, SearchMatchesPgnOrName) {
  Result<dbc::Database> db = dbc::read_dbc_file(kEngine);
  ASSERT_TRUE(db) << db.error().message;
  // Matching ignores case and accepts part of a name or a PGN in decimal, with 0x or as bare
  // hexadecimal ("FEEE"); an empty or all-space search matches every group, in the order
  // parameter_groups gives them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "EEC1 ET1 PropA_Gauge DM1 PropB_Motor"},
      {"  ", "EEC1 ET1 PropA_Gauge DM1 PropB_Motor"},
      {"eec", "EEC1"},
      {"PROP", "PropA_Gauge PropB_Motor"},
      {"61444", "EEC1"},
      {"0xfeca", "DM1"},
      {"FEEE", "ET1"},
      {"nothing", ""},
  };
  for (const auto& [search, names] : cases) {
    std::string found;
    for (const dbc::Message* m : dbc::parameter_groups(*db)) {
      // Appends a space only once found is not empty, then the name, so the names end up separated
      // by single spaces.
      if (dbc::group_matches(*m, search)) (found += found.empty() ? "" : " ") += m->name;
    }
    EXPECT_EQ(found, names) << '"' << search << '"';
  }
}

TEST(ImportDbc, RefusesAndWritesNothing) {
  std::string a_hundred;
  // 100 copies of " 61444"; with the one row written into the receive table below, that asks for
  // 101 rows.
  for (int i = 0; i < 100; ++i) a_hundred += " 61444";
  struct Case {
    std::string dbc;
    std::string groups;
    int exit_code;
    std::string message;  // the start of standard error, after the DBC path where it names it
  };
  // Exit code 1 marks a refusal of the content and 2 a command line that cannot be used; the
  // "--transmit -5" case has an empty prefix, so any error text passes as long as the code is 2.
  const std::vector<Case> cases = {
      {"", "--receive 0xFF20", 1, ":46: message Diagnostic_Ext is not a J1939 parameter group"},
      {"", "--transmit 0xFECA", 1,
       ":35: message DM1 has 20 bytes; the converter sends frames of 8 bytes, not transport-protocol messages"},
      {"", "--receive 61444 1234", 1, ": no message carries PGN 1234 (0x004D2)"},
      {"", "--receive 0xFEEE/3", 1, ": no message carries PGN 65262 (0x0FEEE) from source address 3"},
      {"two", "--receive 61444", 1,
       ": 2 messages carry PGN 61444 (0x0F004); choose one with 61444/SOURCE_ADDRESS:\n"
       "  EEC1_E0 (source address 0, line 3)\n  EEC1_E1 (source address 1, line 5)\n"},
      {"two", "--receive 0x2FFFF", 1, ":7: message EXT_DP uses the extended data page"},
      {"", "--receive" + a_hundred, 1, "RCobDef.xml holds 1 frame; 100 more would exceed its 100 rows"},
      // The table's own check: 2000 bytes of receive buffer.
      {"", "--receive 0xFECA --transmit 61444 0xFECA", 1, ":35: message DM1 has 20 bytes"},
      {"", "", 2, "brenvale-cli import-dbc: name the groups to import with --receive or --transmit."},
      {"", "--receive 61444/256", 2, "brenvale-cli import-dbc: \"61444/256\": the source address after"},
      {"", "--transmit -5", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    const Folder folder;
    // A one-row receive table replaces the empty one, so the test shows that this exact text
    // survives a refusal, not just an empty table.
    write_text(folder.dir / "RCobDef.xml",
               "<COBID><row DP=\"0\" PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"\" StartByte=\"\" "
               "NByte=\"\" Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"m\"/>" +
                   kTail);
    const std::string before = read_text(folder.dir / "RCobDef.xml");
    const std::string dbc = c.dbc == "two" ? (folder.dir / "two.dbc").string() : kEngine;
    const auto run = run_cli("import-dbc " + folder.path() + " " + dbc + " " + c.groups);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, "");
    // The DBC path is cut from the front when present, so messages compare the same wherever the
    // file lies; messages without it, such as the row limit and usage errors, are compared whole.
    const std::string err = run.err.starts_with(dbc) ? run.err.substr(dbc.size()) : run.err;
    // Only the start is compared, so a case may give part of a longer message, such as the list of
    // senders.
    EXPECT_TRUE(err.starts_with(c.message)) << err;
    EXPECT_EQ(read_text(folder.dir / "RCobDef.xml"), before);
    EXPECT_EQ(read_text(folder.dir / "TCobDef.xml"), kEmpty);
    // Three entries are both tables and two.dbc; a copied Signals.dbc would make four, so a
    // refusal also copies no database.
    EXPECT_EQ(testing::entry_count(folder.dir.path()), 3u);
  }
}

TEST(ImportDbc, RefusesTheTableCheckInTheWindowsWords) {
  // Two transport-protocol rows of 1785 bytes each pass the row limit but not the converter's
  // 2000-byte receive buffer.
  const Folder folder;
  const auto run =
      run_cli("import-dbc " + folder.path() + " " + (folder.dir / "two.dbc").string() + " --receive 65024 65024");
  EXPECT_EQ(run.exit_code, 1);
  // A single 1785-byte row fits within 2000 bytes, but 1785 + 1785 = 3570 does not, so the check
  // names row 2; this message carries no DBC path in front.
  EXPECT_EQ(run.err, "RCobDef.xml after the import: Error in row 2!! The Configuration use more of 2000 bytes\n");
  EXPECT_EQ(read_text(folder.dir / "RCobDef.xml"), kEmpty);
}

TEST(ImportDbc, TheImportedExampleStillPassesCheck) {
  const TempDir dir;
  // The example is copied recursively, so the import changes only the copy.
  fs::copy(std::string(BRENVALE_SOURCE_DIR) + "/examples/Truck_Demo", dir / "c", fs::copy_options::recursive);
  const auto run = run_cli("import-dbc " + (dir / "c").string() + " " + kEngine +
                           " --receive 61444 0xFECA --transmit 0xEF00 0x1FF10");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Without -q, one summary line reports how many rows went into each table.
  EXPECT_EQ(run.out,
            "Imported 2 receive and 2 transmit frames from " + kEngine + " into RCobDef.xml and TCobDef.xml.\n");
  // The check command then runs on the changed configuration and must succeed.
  const auto check = run_cli("check " + (dir / "c").string());
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

}  // namespace
}  // namespace brenvale
