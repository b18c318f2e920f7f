/*
 * Tests the two frame tables, received and transmitted, from file to grid to file. Load or open
 * reads an XML file with one row element per frame into a fixed grid of 100 text cells. The port
 * variant decides which columns are shown, validation reports the first bad row as a RowFailure,
 * and save or the text function writes the rows back ahead of the version comment. Inserting rows,
 * deleting rows and detecting edits are shared CellTable behaviour, tested through the receive
 * table. put fills tables directly through cells.set_cell, so validation cases need no file, while
 * TempDir gives each file test its own folder.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "project/atomic_file.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// What saving an empty table writes: the root element closed on itself, then the version comment
// that every saved text ends with.
constexpr const char* kEmptyFile = "<COBID/><!--SW_VERSION = 2.001-->";
// Short names for the two port variants the cases choose between; kNeither is used once, spelled
// out.
constexpr EthernetPort kWith = EthernetPort::kWithPort;
constexpr EthernetPort kWithout = EthernetPort::kWithoutPort;

// Builds a file whose root holds count copies of row, one per line; 120 copies are used to go past
// the 100-row grid.
std::string rows_file(int count, const std::string& row) {
  std::string text = "<COBID>\n";
  for (int i = 0; i < count; ++i) text += "  " + row + "\n";
  return text + "</COBID>\n";
}

// ---- receive frames ----

struct ReceiveRow {
  // One receive row as typed, with its fields in ReceiveColumn order so that put can copy them by
  // index.
  std::string dp, pgn, sa, multi, start, bytes, del, on_request, time, mnemonic;
};

// Writes each of the ten fields into its column of the given row; because c indexes both the
// pointer array and the columns, the array must list the fields in column order.
void put(ReceiveFrames& t, int row, const ReceiveRow& v) {
  const std::string* values[] = {&v.dp,    &v.pgn, &v.sa,         &v.multi, &v.start,
                                 &v.bytes, &v.del, &v.on_request, &v.time,  &v.mnemonic};
  for (int c = 0; c < static_cast<int>(ReceiveColumn::kCount); ++c) t.cells.set_cell(row, c, *values[c]);
}

// With neither file present, open still succeeds with a blank 100-row grid. A blank grid passes
// validation, and saving it creates a file holding only the empty root and the comment.
TEST(ReceiveFrames, NoFileGivesHundredEmptyRowsAndSavesRootAndComment) {
  TempDir dir;
  Result<ReceiveFrames> table = open_receive_frames(dir / "ParGen.xml", dir / "RCobDef.xml");
  ASSERT_TRUE(table.ok()) << table.error().message;
  EXPECT_EQ(table->cells.row_count(), 100);
  for (int r = 0; r < 100; ++r)
    for (int c = 0; c < table->cells.column_count(); ++c) ASSERT_EQ(table->cells.cell(r, c), "");
  EXPECT_EQ(validate_receive_frames(*table), std::nullopt);
  ASSERT_TRUE(save_receive_frames(*table, dir / "RCobDef.xml").ok());
  EXPECT_EQ(read_text(dir / "RCobDef.xml"), kEmptyFile);
}

// DP, MultiFrame, StartByte, NByte, OnRequest and OnReq_Time are absent. DP loads as 0, the three
// transport cells stay empty, OnRequest becomes N and the time 1000, and the text written back
// spells out every attribute in column order.
TEST(ReceiveFrames, MissingOptionalAttributesTakeTheirDefaults) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", "<COBID><row PGN=\"61444\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"EEC1\"/></COBID>");
  Result<ReceiveFrames> table = load_receive_frames(dir / "RCobDef.xml", kWith);
  ASSERT_TRUE(table.ok()) << table.error().message;
  // Column order: DP, PGN, ID_DEV, MultiFrame, StartByte, NByte, Delete, OnRequest, OnReq_Time,
  // Mnemonic.
  const std::vector<std::string> expected = {"0", "61444", "0", "", "", "", "N", "N", "1000", "EEC1"};
  for (int c = 0; c < static_cast<int>(ReceiveColumn::kCount); ++c)
    EXPECT_EQ(table->cells.cell(0, c), expected[c]) << c;
  EXPECT_EQ(receive_frames_text(*table),
            "<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" MultiFrame=\"\" StartByte=\"\" NByte=\"\" Delete=\"N\" "
            "OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"EEC1\"/></COBID><!--SW_VERSION = 2.001-->");
}

// Each pass removes one required attribute from the second row only, so the error must name row 2
// rather than the whole first row.
TEST(ReceiveFrames, MissingRequiredAttributeNamesFileRowAndAttribute) {
  const char* full = "DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Delete=\"N\" Mnemonic=\"m\"";
  for (const std::string name : {"PGN", "ID_DEV", "Delete", "Mnemonic"}) {
    TempDir dir;
    std::string second = full;
    const std::size_t at = second.find(" " + name + "=");
    // Cuts from the blank before the name through the value's closing quote; for PGN this removes
    // the text  PGN="1".
    second.erase(at, second.find('"', second.find('"', at) + 1) + 1 - at);
    write_text(dir / "RCobDef.xml", std::string("<COBID><row ") + full + "/><row " + second + "/></COBID>");
    Result<ReceiveFrames> table = load_receive_frames(dir / "RCobDef.xml", kWith);
    ASSERT_FALSE(table.ok()) << name;
    const std::string& message = table.error().message;
    EXPECT_NE(message.find("RCobDef.xml"), std::string::npos) << message;
    EXPECT_NE(message.find("row 2"), std::string::npos) << message;
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
}

TEST(ReceiveFrames, MalformedFilesRefuseToOpenWithTheirPosition) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", "<COBID>\n<row PGN=\"1\"\n</COBID>");
  Result<ReceiveFrames> table = open_receive_frames(dir / "ParGen.xml", dir / "RCobDef.xml");
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.error().message.find("RCobDef.xml: line 3"), std::string::npos) << table.error().message;

  // The frame file is sound again, so the failure below can come only from ParGen.xml, whose
  // Select_Device element is never closed.
  write_text(dir / "RCobDef.xml", kEmptyFile);
  write_text(dir / "ParGen.xml", "<ParGen><Select_Device>x</ParGen>");
  table = open_receive_frames(dir / "ParGen.xml", dir / "RCobDef.xml");
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.error().message.find("ParGen.xml"), std::string::npos) << table.error().message;
}

// A Select_Device text naming a device without ethernet port sets the variant that hides DP,
// MultiFrame, StartByte, NByte, OnRequest and OnReq_Time. The cells themselves stay; only whether
// they are shown depends on port.
TEST(ReceiveFrames, VariantFromParGenHidesSixColumns) {
  TempDir dir;
  write_text(dir / "ParGen.xml", "<ParGen><Select_Device>device without ethernet port</Select_Device></ParGen>");
  Result<ReceiveFrames> table = open_receive_frames(dir / "ParGen.xml", dir / "RCobDef.xml");
  ASSERT_TRUE(table.ok());
  std::vector<bool> shown;
  for (int c = 0; c < static_cast<int>(ReceiveColumn::kCount); ++c)
    shown.push_back(table->cells.column_shown(c, table->port));
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false, false, false, true, false, false, true}));
  // Showing is computed from the port passed in, so with kWith all ten columns are shown again.
  table->port = kWith;
  for (int c = 0; c < static_cast<int>(ReceiveColumn::kCount); ++c) EXPECT_TRUE(table->cells.column_shown(c, kWith));
}

// Only the first 100 row children are read. The 20 past the grid are dropped, so validation and
// the written text see exactly 100 rows.
TEST(ReceiveFrames, ChildrenBeyondTheHundredthAreIgnored) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", rows_file(120, "<row DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Delete=\"N\" Mnemonic=\"m\"/>"));
  Result<ReceiveFrames> table = load_receive_frames(dir / "RCobDef.xml", kWithout);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->cells.content_rows(static_cast<int>(ReceiveColumn::kPgn)), 100);
  // Without the port, the transport cells are hidden, so each row counts as one 8-byte frame, well
  // under the 2000-byte budget.
  EXPECT_EQ(validate_receive_frames(*table), std::nullopt);  // 100 × 8 bytes = 800
  const std::string text = receive_frames_text(*table);
  std::size_t rows = 0;
  // Counts row elements by searching again one character past each one found.
  for (std::size_t at = text.find("<row "); at != std::string::npos; at = text.find("<row ", at + 1)) ++rows;
  EXPECT_EQ(rows, 100u);
}

// Each case fills a fresh table from row 0 and expects either no failure or the failing row,
// counted from 1, with prefix text 539 and the number of the check's text. The cases pair 540 with
// the data page, 541 with the PGN, 542 with the source address, 543 with the start byte, 544 with
// the byte count, 545 with the 2000-byte total and 546 with the request time.
TEST(ReceiveFrames, ValidationGivesTheFirstFailingCheckOfItsRow) {
  struct Case {
    const char* what;
    EthernetPort port;
    std::vector<ReceiveRow> rows;
    std::optional<RowFailure> expected;
  };
  // A single-frame row that passes every check; each case changes only what it names.
  const ReceiveRow good{"0", "61444", "0", "N", "", "", "N", "N", "1000", "m"};
  // Copies good and applies the change, so each case lists only its edits.
  auto with = [&](auto change) {
    ReceiveRow r = good;
    change(r);
    return r;
  };
  // Failures carry the row counted from 1 and 539 as the row prefix text, as
  // MessageIsRowPrefixRowNumberAndCheckText shows.
  auto fail = [](int row, int message) { return RowFailure{row, 539, message, std::nullopt}; };
  const std::vector<Case> cases = {
      {"good row", kWith, {good}, std::nullopt},
      {"no data page with port", kWith, {good, with([](auto& r) { r.dp = " "; })}, fail(2, 540)},
      {"no data page without port",
       kWithout,
       {with([](auto& r) {
         // Without the port, the emptied DP, request and transport cells are hidden and therefore
         // not checked.
         r.dp = "";
         r.on_request = "";
         r.time = "";
         r.multi = "";
       })},
       std::nullopt},
      {"pgn 65536", kWith, {with([](auto& r) { r.pgn = "65536"; })}, fail(1, 541)},
      {"pgn 0xFFFF", kWith, {with([](auto& r) { r.pgn = "0xFFFF"; })}, std::nullopt},
      {"pgn with trailing blank", kWith, {with([](auto& r) { r.pgn = "12 "; })}, fail(1, 541)},
      {"address 256", kWith, {with([](auto& r) { r.sa = "256"; })}, fail(1, 542)},
      {"address empty", kWith, {with([](auto& r) { r.sa = ""; })}, fail(1, 542)},
      {"tp 0 + 1785",
       kWith,
       {with([](auto& r) {
         // Start 0 with 1785 bytes is the largest transfer that still passes.
         r.multi = "Y";
         r.start = "0";
         r.bytes = "1785";
       })},
       std::nullopt},
      {"tp 1 + 1785",
       kWith,
       {with([](auto& r) {
         // Moving the start to 1 makes 1 + 1785 exceed 1785, and the byte-count check fails rather
         // than the start check.
         r.multi = "Y";
         r.start = "1";
         r.bytes = "1785";
       })},
       fail(1, 544)},
      {"tp 0 bytes",
       kWith,
       {with([](auto& r) {
         // A byte count of 0 is below range.
         r.multi = "Y";
         r.start = "0";
         r.bytes = "0";
       })},
       fail(1, 544)},
      {"tp start 1786",
       kWith,
       {with([](auto& r) {
         // The start byte alone may be at most 1785; 1786 and an empty start both fail the start
         // check.
         r.multi = "Y";
         r.start = "1786";
         r.bytes = "1";
       })},
       fail(1, 543)},
      {"tp start empty",
       kWith,
       {with([](auto& r) {
         r.multi = "Y";
         r.start = "";
         r.bytes = "1";
       })},
       fail(1, 543)},
      {"tp lower-case y is off",
       kWith,
       {with([](auto& r) {
         // Only an upper-case Y turns transport on; with y, the start and byte cells are never
         // parsed, so x passes.
         r.multi = "y";
         r.start = "x";
         r.bytes = "x";
       })},
       std::nullopt},
      {"tp hidden is off",
       kWithout,
       {with([](auto& r) {
         // Without the port, the transport cells are hidden, and hidden cells are not checked.
         r.multi = "Y";
         r.start = "x";
         r.bytes = "x";
       })},
       std::nullopt},
      {"1000 + 1001 bytes",
       kWith,
       {with([](auto& r) {
          // Totals add up across rows: 1000 then 1001 makes 2001 bytes, so the failure lands on
          // row 2, the row that goes past 2000.
          r.multi = "Y";
          r.start = "0";
          r.bytes = "1000";
        }),
        with([](auto& r) {
          r.multi = "Y";
          r.start = "0";
          r.bytes = "1001";
        })},
       fail(2, 545)},
      {"1000 + 992 + 8 bytes",
       kWith,
       {with([](auto& r) {
          // 1000 + 992 + 8 for the single-frame good row is exactly 2000, which still passes.
          r.multi = "Y";
          r.start = "0";
          r.bytes = "1000";
        }),
        with([](auto& r) {
          r.multi = "Y";
          r.start = "0";
          r.bytes = "992";
        }),
        good},
       std::nullopt},
      {"hidden tp counts 8 bytes",
       kWithout,
       {with([](auto& r) {
          // With transport hidden, each row counts 8 bytes, so two rows of 1785 total only 16.
          r.multi = "Y";
          r.start = "0";
          r.bytes = "1785";
        }),
        with([](auto& r) {
          r.multi = "Y";
          r.start = "0";
          r.bytes = "1785";
        })},
       std::nullopt},
      {"on request time 1",
       kWith,
       {with([](auto& r) {
         // A requested time must lie from 2 to 10000000: 1 fails, 2 passes and 10000001 fails.
         r.on_request = "Y";
         r.time = "1";
       })},
       fail(1, 546)},
      {"on request time 2",
       kWith,
       {with([](auto& r) {
         r.on_request = "Y";
         r.time = "2";
       })},
       std::nullopt},
      {"on request time 10000001",
       kWith,
       {with([](auto& r) {
         r.on_request = "Y";
         r.time = "10000001";
       })},
       fail(1, 546)},
      {"off request bad time",
       kWith,
       {with([](auto& r) {
         // With OnRequest N, the time cell is not checked.
         r.on_request = "N";
         r.time = "abc";
       })},
       std::nullopt},
      {"hidden request bad time",
       kWithout,
       {with([](auto& r) {
         // Without the port, the request cells are hidden and skipped even when set to Y.
         r.on_request = "Y";
         r.time = "1";
       })},
       std::nullopt},
      {"rows after empty pgn not checked",
       kWith,
       {good, with([](auto& r) { r.pgn = "  "; }), with([](auto& r) { r.sa = "999"; })},
       std::nullopt},
  };
  // The PGN cases show that 0x hex is accepted and that 65535 is the highest value, since 0xFFFF
  // passes and 65536 fails. A trailing blank makes the PGN invalid, but an all-blank PGN ends the
  // table, so the later row with address 999 is never checked.
  for (const Case& c : cases) {
    ReceiveFrames table;
    table.port = c.port;
    for (std::size_t i = 0; i < c.rows.size(); ++i) put(table, static_cast<int>(i), c.rows[i]);
    EXPECT_EQ(validate_receive_frames(table), c.expected) << c.what;
  }
}

// failure_text joins the row prefix text, the row number, two exclamation marks and the check's
// text from the catalogue.
TEST(ReceiveFrames, MessageIsRowPrefixRowNumberAndCheckText) {
  Catalogue catalogue;
  EXPECT_EQ(failure_text(catalogue, RowFailure{7, 539, 545, std::nullopt}),
            "Error in row 7!! The Configuration use more of 2000 bytes");
}

// Row 1's PGN is a single blank, so the saved text holds only row 0, even though row 2 is full.
// Cells are written exactly as typed, leading blank and hex included, with only XML escaping such
// as & to &amp;.
TEST(ReceiveFrames, SavingStopsAtTheFirstEmptyPgnAndKeepsTextsAsTyped) {
  ReceiveFrames table;
  table.port = kWithout;
  put(table, 0, {"", " 12", "0x10", "", "", "", "Y", "", "", "a&b"});
  put(table, 1, {"1", " ", "3", "", "", "", "N", "", "", ""});
  put(table, 2, {"1", "5", "3", "", "", "", "N", "", "", ""});
  // Validation also stops at that blank PGN, and the hidden DP, transport and request cells of row
  // 0 are not checked.
  EXPECT_EQ(validate_receive_frames(table), std::nullopt);
  EXPECT_EQ(receive_frames_text(table),
            "<COBID><row DP=\"\" PGN=\" 12\" ID_DEV=\"0x10\" MultiFrame=\"\" StartByte=\"\" NByte=\"\" Delete=\"Y\" "
            "OnRequest=\"\" OnReq_Time=\"\" Mnemonic=\"a&amp;b\"/></COBID><!--SW_VERSION = 2.001-->");
}

// Loading without the port still reads the hidden attributes into their cells, and saving writes
// them back, so the file comes out byte for byte as it went in.
TEST(ReceiveFrames, HiddenCellsSurviveASaveWithoutPort) {
  TempDir dir;
  const std::string saved =
      "<COBID><row DP=\"1\" PGN=\"65226\" ID_DEV=\"3\" MultiFrame=\"Y\" StartByte=\"4\" NByte=\"30\" Delete=\"N\" "
      "OnRequest=\"Y\" OnReq_Time=\"500\" Mnemonic=\"DM1\"/></COBID><!--SW_VERSION = 2.001-->";
  write_text(dir / "RCobDef.xml", saved);
  Result<ReceiveFrames> table = load_receive_frames(dir / "RCobDef.xml", kWithout);
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(validate_receive_frames(*table), std::nullopt);
  ASSERT_TRUE(save_receive_frames(*table, dir / "RCobDef.xml").ok());
  EXPECT_EQ(read_text(dir / "RCobDef.xml"), saved);
}

// An injected write fault during the save leaves the old file as it was, with no temporary file
// left beside it.
TEST(ReceiveFrames, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", kEmptyFile);
  ReceiveFrames table;
  put(table, 0, {"0", "1", "2", "", "", "", "N", "N", "1000", "a long enough mnemonic"});
  set_write_fault_after(10);
  const Status saved = save_receive_frames(table, dir / "RCobDef.xml");
  // The fault setting outlives this call, so it is cleared right after the save, before any
  // failing check could end the test.
  set_write_fault_after(std::nullopt);
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(read_text(dir / "RCobDef.xml"), kEmptyFile);
  EXPECT_EQ(testing::entry_count(dir.path()), 1u);
}

// ---- row moves (shared by every cell table) ----

std::vector<std::string> column_of(const CellTable& t, int column) {
  // Reads one column down all rows, hidden ones included, so a test can compare whole columns
  // after a move.
  std::vector<std::string> v;
  for (int r = 0; r < t.row_count(); ++r) v.push_back(t.cell(r, column));
  return v;
}

// Rows move whole: every cell, shown or hidden, goes with its row, and the grid stays at 100 rows.
// An insert therefore pushes the last row's content out, and a delete brings an empty row in at
// the bottom.
TEST(FrameRows, InsertAndDeleteMoveWholeRowsHiddenCellsIncluded) {
  ReceiveFrames table;
  table.port = kWithout;
  for (int r = 0; r < 100; ++r) {
    table.set_cell(r, ReceiveColumn::kPgn, std::to_string(r + 1));
    table.set_cell(r, ReceiveColumn::kStartByte, "s" + std::to_string(r + 1));  // hidden column
  }
  // Inserting at 1 opens a blank row there and shifts rows 1 to 98 down one; the old last row, PGN
  // 100, falls off.
  table.cells.insert_row(1);
  std::vector<std::string> pgn = column_of(table.cells, static_cast<int>(ReceiveColumn::kPgn));
  std::vector<std::string> start = column_of(table.cells, static_cast<int>(ReceiveColumn::kStartByte));
  EXPECT_EQ(pgn[0], "1");
  EXPECT_EQ(pgn[1], "");
  EXPECT_EQ(start[1], "");
  EXPECT_EQ(pgn[2], "2");
  EXPECT_EQ(start[2], "s2");
  EXPECT_EQ(pgn[99], "99");  // row 100's content is lost

  // Deleting row 1 shifts everything below it up one, so row 1 holds PGN 2 again, row 98 holds 99
  // and row 99 is blank.
  table.cells.delete_row(1);
  pgn = column_of(table.cells, static_cast<int>(ReceiveColumn::kPgn));
  start = column_of(table.cells, static_cast<int>(ReceiveColumn::kStartByte));
  EXPECT_EQ(pgn[1], "2");
  EXPECT_EQ(start[1], "s2");
  EXPECT_EQ(pgn[98], "99");
  EXPECT_EQ(pgn[99], "");
  EXPECT_EQ(start[99], "");

  table.cells.insert_row(99);  // the last row: only emptied
  // Deleting the last row, like inserting there, only empties it; the row above is untouched.
  table.set_cell(99, ReceiveColumn::kPgn, "x");
  table.cells.delete_row(99);
  EXPECT_EQ(table.cell(99, ReceiveColumn::kPgn), "");
  EXPECT_EQ(table.cell(98, ReceiveColumn::kPgn), "99");
  table.cells.insert_row(100);  // outside: nothing
  // A negative row is ignored too, so row 0 still holds PGN 1.
  table.cells.delete_row(-1);
  EXPECT_EQ(table.cell(0, ReceiveColumn::kPgn), "1");
}

// Whether closing without OK has edits to lose: the cells against those of the opened file.
TEST(FrameRows, ChangedComparesTheCellsWithThoseOpened) {
  // Each case loads the two-row file afresh, takes the opened snapshot, edits and compares; a
  // second keep_as_opened must then make changed false again.
  struct Case {
    const char* name;
    void (*edit)(CellTable&);
    bool changed;
  };
  // Text equality decides, not edit history. Typing the old text back is no change, while an added
  // trailing blank is one. Column 4 is the hidden StartByte column and is compared all the same.
  // An empty row inserted at 5, below the two content rows, moves only blank rows and is no
  // change, but inserting at 0 shifts the content and is.
  const Case cases[] = {
      {"nothing", [](CellTable&) {}, false},
      {"same text again", [](CellTable& t) { t.set_cell(0, 1, "61444"); }, false},
      {"typed and typed back",
       [](CellTable& t) {
         t.set_cell(0, 1, "1");
         t.set_cell(0, 1, "61444");
       },
       false},
      {"a blank added", [](CellTable& t) { t.set_cell(0, 1, "61444 "); }, true},
      {"hidden cell", [](CellTable& t) { t.set_cell(1, 4, "3"); }, true},
      {"empty row inserted below the content", [](CellTable& t) { t.insert_row(5); }, false},
      {"row inserted in the content", [](CellTable& t) { t.insert_row(0); }, true},
      {"row inserted then deleted",
       [](CellTable& t) {
         t.insert_row(0);
         t.delete_row(0);
       },
       false},
      {"row deleted", [](CellTable& t) { t.delete_row(1); }, true},
  };
  TempDir dir;
  write_text(dir / "RCobDef.xml",
             "<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"EEC1\"/>"
             "<row DP=\"0\" PGN=\"65262\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"ET1\"/></COBID>");
  for (const Case& c : cases) {
    Result<ReceiveFrames> table = load_receive_frames(dir / "RCobDef.xml", kWithout);
    ASSERT_TRUE(table.ok()) << table.error().message;
    // Snapshots the cells as loaded; changed compares against this copy.
    table->cells.keep_as_opened();
    c.edit(table->cells);
    EXPECT_EQ(table->cells.changed(), c.changed) << c.name;
    // A new snapshot taken after the edit makes the table unchanged again.
    table->cells.keep_as_opened();
    EXPECT_FALSE(table->cells.changed()) << c.name;
  }
}

// ---- transmit frames ----

struct TransmitRow {
  // One transmit row, with its fields in TransmitColumn order for put.
  std::string priority, dp, pgn, sa, num, on_request, data_change, on_timer, time, mnemonic;
};

// Works like the receive put: the pointer order must match the column indices.
void put(TransmitFrames& t, int row, const TransmitRow& v) {
  const std::string* values[] = {&v.priority,   &v.dp,          &v.pgn,      &v.sa,   &v.num,
                                 &v.on_request, &v.data_change, &v.on_timer, &v.time, &v.mnemonic};
  for (int c = 0; c < static_cast<int>(TransmitColumn::kCount); ++c) t.cells.set_cell(row, c, *values[c]);
}

// NumByte loads as 8 whatever the file says, 3 in row 1 and absent in row 2. OnRequest, DataChange
// and OnTimer default to N and the time to 1000. Saving writes NumByte 8 even from an emptied
// cell.
TEST(TransmitFrames, LoadDefaultsAndNumByteAlwaysEight) {
  TempDir dir;
  write_text(dir / "TCobDef.xml",
             "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65262\" ID_DEV=\"0\" NumByte=\"3\" Mnemonic=\"ET1\"/>"
             "<row Priority=\"3\" DP=\"1\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"\"/></COBID>");
  Result<TransmitFrames> table = load_transmit_frames(dir / "TCobDef.xml", kWith);
  ASSERT_TRUE(table.ok()) << table.error().message;
  EXPECT_EQ(table->cell(0, TransmitColumn::kNumByte), "8");
  EXPECT_EQ(table->cell(0, TransmitColumn::kOnRequest), "N");
  EXPECT_EQ(table->cell(0, TransmitColumn::kDataChange), "N");
  EXPECT_EQ(table->cell(0, TransmitColumn::kOnTimer), "N");
  EXPECT_EQ(table->cell(0, TransmitColumn::kTime), "1000");
  table->set_cell(1, TransmitColumn::kNumByte, "");  // a row typed in the window has no NumByte text
  EXPECT_EQ(transmit_frames_text(*table),
            "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65262\" ID_DEV=\"0\" NumByte=\"8\" OnRequest=\"N\" "
            "DataChange=\"N\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"ET1\"/>"
            "<row Priority=\"3\" DP=\"1\" PGN=\"1\" ID_DEV=\"2\" NumByte=\"8\" OnRequest=\"N\" "
            "DataChange=\"N\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"\"/></COBID><!--SW_VERSION = 2.001-->");
}

// Each pass leaves out one of the five required attributes and sets every other to 1. The message
// must name the file, row 1 and the missing attribute.
TEST(TransmitFrames, MissingRequiredAttributeRefuses) {
  for (const char* name : {"Priority", "DP", "PGN", "ID_DEV", "Mnemonic"}) {
    TempDir dir;
    std::string row = "<row";
    for (const char* a : {"Priority", "DP", "PGN", "ID_DEV", "Mnemonic"}) {
      if (std::string(a) != name) row += std::string(" ") + a + "=\"1\"";
    }
    write_text(dir / "TCobDef.xml", "<COBID>" + row + "/></COBID>");
    Result<TransmitFrames> table = load_transmit_frames(dir / "TCobDef.xml", kWith);
    ASSERT_FALSE(table.ok()) << name;
    EXPECT_NE(table.error().message.find("TCobDef.xml: row 1 has no attribute " + std::string(name)), std::string::npos)
        << table.error().message;
  }
}

// NumByte is hidden in both variants, and with kNeither the request, data-change, timer and time
// columns are hidden too. A default-built table is enough, since showing depends only on the
// column and the variant passed.
TEST(TransmitFrames, VisibilityHidesNumByteAlwaysAndTriggersWithoutPort) {
  TransmitFrames table;
  std::vector<bool> with, without;
  for (int c = 0; c < static_cast<int>(TransmitColumn::kCount); ++c) {
    with.push_back(table.cells.column_shown(c, kWith));
    without.push_back(table.cells.column_shown(c, EthernetPort::kNeither));
  }
  EXPECT_EQ(with, (std::vector<bool>{true, true, true, true, false, true, true, true, true, true}));
  EXPECT_EQ(without, (std::vector<bool>{true, true, true, true, false, false, false, false, false, true}));
}

// Unlike the receive table, hidden cells are checked here as well: a hidden timer of 0 fails, and
// a blank DP fails without the port. Priority 8 and -1 fail, and PGN 131071 passes while 131072
// fails. The checks pair 564 with texts 565 for priority, 566 for data page, 567 for PGN, 568 for
// address and 569 for time.
TEST(TransmitFrames, ValidationRunsEveryCheckWhateverIsShown) {
  struct Case {
    const char* what;
    EthernetPort port;
    std::vector<TransmitRow> rows;
    std::optional<RowFailure> expected;
  };
  const TransmitRow good{"6", "0", "65262", "0", "8", "N", "N", "N", "1000", "m"};
  auto with = [&](auto change) {
    TransmitRow r = good;
    change(r);
    return r;
  };
  auto fail = [](int row, int message) { return RowFailure{row, 564, message, std::nullopt}; };
  const std::vector<Case> cases = {
      {"good", kWith, {good}, std::nullopt},
      {"priority 8", kWith, {good, with([](auto& r) { r.priority = "8"; })}, fail(2, 565)},
      {"priority -1", kWith, {with([](auto& r) { r.priority = "-1"; })}, fail(1, 565)},
      {"no data page with port", kWith, {with([](auto& r) { r.dp = ""; })}, fail(1, 566)},
      {"no data page without port", kWithout, {with([](auto& r) { r.dp = " "; })}, fail(1, 566)},
      {"pgn 131071", kWith, {with([](auto& r) { r.pgn = "131071"; })}, std::nullopt},
      {"pgn 131072", kWith, {with([](auto& r) { r.pgn = "131072"; })}, fail(1, 567)},
      {"address x", kWith, {with([](auto& r) { r.sa = "x"; })}, fail(1, 568)},
      {"timer 0",
       kWith,
       {with([](auto& r) {
         // With OnTimer Y, time 0 fails, 1 passes and 10000001 fails.
         r.on_timer = "Y";
         r.time = "0";
       })},
       fail(1, 569)},
      {"timer 1",
       kWith,
       {with([](auto& r) {
         r.on_timer = "Y";
         r.time = "1";
       })},
       std::nullopt},
      {"timer 10000001",
       kWith,
       {with([](auto& r) {
         r.on_timer = "Y";
         r.time = "10000001";
       })},
       fail(1, 569)},
      {"timer off empty time",
       kWith,
       {with([](auto& r) {
         // With OnTimer N, an empty time is not checked.
         r.on_timer = "N";
         r.time = "";
       })},
       std::nullopt},
      {"hidden timer 0",
       kWithout,
       {with([](auto& r) {
         // Without the port the timer cells are hidden, yet a bad time still fails.
         r.on_timer = "Y";
         r.time = "0";
       })},
       fail(1, 569)},
      {"rows after empty priority",
       kWith,
       {good, with([](auto& r) { r.priority = ""; }), with([](auto& r) { r.pgn = "-5"; })},
       std::nullopt},
  };
  // A blank priority ends the table, so the third row's PGN of -5 is never checked.
  for (const Case& c : cases) {
    TransmitFrames table;
    table.port = c.port;
    for (std::size_t i = 0; i < c.rows.size(); ++i) put(table, static_cast<int>(i), c.rows[i]);
    EXPECT_EQ(validate_transmit_frames(table), c.expected) << c.what;
  }
  // failure_text builds the message as for receive rows, here from prefix 564 and text 569.
  Catalogue catalogue;
  EXPECT_EQ(failure_text(catalogue, fail(3, 569)), "Error in row 3!! Time(ms) must be between 0 and 10000000ms");
}

// open_transmit_frames finds no ParGen.xml here and still opens. Only 100 of the 120 rows are
// read, the save writes those 100, and reading the saved file back gives 100 again.
TEST(TransmitFrames, HundredTwentyRowsShowAndSaveHundred) {
  TempDir dir;
  write_text(dir / "TCobDef.xml",
             rows_file(120, "<row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"m\"/>"));
  Result<TransmitFrames> table = open_transmit_frames(dir / "ParGen.xml", dir / "TCobDef.xml");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->cells.content_rows(0), 100);
  ASSERT_TRUE(save_transmit_frames(*table, dir / "TCobDef.xml").ok());
  Result<TransmitFrames> again = load_transmit_frames(dir / "TCobDef.xml", kWith);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->cells.content_rows(0), 100);
}

}  // namespace
}  // namespace brenvale
