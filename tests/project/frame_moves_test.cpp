/*
 * Checks that when rows of a frames table are inserted, deleted or reordered, the rows of the
 * tables that point at those frames by number are renumbered to match. A FrameMoves built from
 * origins (each saved row's 1-based position as opened, 0 for a new row) goes with the frames
 * table into rewrite_frame_references. That call returns a ReferenceRewrite for each referring
 * table that changes, holding the table, the count of changed rows and the new text.
 * save_frames_with_references then writes the frames text and those rewrites as one set. The last
 * test follows a loaded receive frames table through row edits to the moves its save carries.
 */
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "j1939/receive_frames.h"
#include "project/frame_moves.h"
#include "project/xml_table.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// The bundled example configuration, located relative to the fixtures folder; the byte-exact test
// only reads its files, since the rewrite returns text rather than writing it.
const std::filesystem::path kExample = std::filesystem::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo";

// A referring file whose rows name the given frames (nullptr: a row without the attribute).
std::string referring_file(Table table, const std::vector<const char*>& frames) {
  // Every attribute other than the frame attribute gets the value 7, so the rows are complete and
  // only the frame reference varies from row to row.
  const TableDescriptor& d = table_descriptor(table);
  XmlWriter writer(d.root);
  for (const char* frame : frames) {
    pugi::xml_node row = writer.add_row({});
    for (const char* name : d.attributes) {
      if (std::string_view(name) == d.frame_attribute) {
        // A null frame leaves the attribute out entirely, which references_in reports as (none),
        // distinct from an empty value.
        if (frame) row.append_attribute(name).set_value(frame);
      } else {
        row.append_attribute(name).set_value("7");
      }
    }
  }
  return writer.text();
}

// Reads back the frame attribute of each row in document order; an empty value stays empty, which
// is what a reference to a deleted frame becomes.
std::vector<std::string> references_in(Table table, const std::string& text) {
  Result<XmlDocument> document = parse_xml_text(text, "rewritten");
  EXPECT_TRUE(document);
  std::vector<std::string> frames;
  // The failed parse has already been reported by the EXPECT, and returning an empty list lets the
  // caller's comparison fail instead of dereferencing a missing document.
  if (!document) return frames;
  for (const pugi::xml_node row : element_children(document->root())) {
    const pugi::xml_attribute a = row.attribute(table_descriptor(table).frame_attribute);
    frames.push_back(a ? a.value() : "(none)");
  }
  return frames;
}

using References = std::map<Table, std::vector<const char*>>;
using Expected = std::map<Table, std::pair<int, std::vector<std::string>>>;  // rows changed, references after

TEST(FrameMoves, ReferencesFollowTheirFramesInEveryReferringTable) {
  struct Case {
    const char* name;
    Table frames;
    int opened;
    std::vector<int> origins;  // the saved rows' positions as opened, 0 for new rows
    References files;
    Expected expected;  // only the tables that change
  };
  // Frames 1 and 3 are named in both tables, frame 2 only among the transmit PDOs, and the last
  // transmit PDO row has no reference at all.
  const References receive_refs = {{Table::kTransmitPdos, {"1", "2", "3", nullptr}}, {Table::kSdoRead, {"3", "1"}}};
  // Every referring table names frame 2, so the two cases that use this show which tables follow a
  // given frames table and which are left alone.
  const References all_refs = {{Table::kTransmitPdos, {"2"}},
                               {Table::kSdoRead, {"2"}},
                               {Table::kReceivePdos, {"1", "2"}},
                               {Table::kSdoWrite, {"2", "2", "1"}}};
  // Worked case: origins {0,1,3} with 3 opened put a new row first, old frame 1 second, drop old 2
  // and keep old 3 third, so transmit PDO references 1,2,3 become 2, empty, 3 and only 2 rows
  // count as changed. With 2 opened and origins {0,1,2}, the references 5, x, 0 and empty match no
  // opened frame, so that table gets no rewrite at all.
  const Case cases[] = {
      {"insert before every frame",
       Table::kReceiveFrames,
       3,
       {0, 1, 2, 3},
       receive_refs,
       {{Table::kTransmitPdos, {3, {"2", "3", "4", "(none)"}}}, {Table::kSdoRead, {2, {"4", "2"}}}}},
      {"delete a referenced frame",
       Table::kReceiveFrames,
       3,
       {1, 3},
       receive_refs,
       {{Table::kTransmitPdos, {2, {"1", "", "2", "(none)"}}}, {Table::kSdoRead, {1, {"2", "1"}}}}},
      {"delete the last, unreferenced frame", Table::kReceiveFrames, 4, {1, 2, 3}, receive_refs, {}},
      {"insert at the top and delete frame 2",
       Table::kReceiveFrames,
       3,
       {0, 1, 3},
       receive_refs,
       {{Table::kTransmitPdos, {2, {"2", "", "3", "(none)"}}}, {Table::kSdoRead, {1, {"3", "2"}}}}},
      {"nothing moved", Table::kReceiveFrames, 3, {1, 2, 3}, receive_refs, {}},
      {"rows added below the opened ones", Table::kReceiveFrames, 3, {1, 2, 3, 0, 0}, receive_refs, {}},
      {"references out of range or not numbers stay",
       Table::kReceiveFrames,
       2,
       {0, 1, 2},
       {{Table::kTransmitPdos, {"5", "x", "0", ""}}},
       {}},
      {"transmit frames: only the receive PDO and SDO write tables",
       Table::kTransmitFrames,
       2,
       {2, 1},
       all_refs,
       {{Table::kReceivePdos, {2, {"2", "1"}}}, {Table::kSdoWrite, {3, {"1", "1", "2"}}}}},
      {"receive frames: only the transmit PDO and SDO read tables",
       Table::kReceiveFrames,
       2,
       {0, 1, 2},
       all_refs,
       {{Table::kTransmitPdos, {1, {"3"}}}, {Table::kSdoRead, {1, {"3"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ConfigFiles files{dir.path()};
    // Tables a case does not list are simply absent from the folder, and the rewrite still
    // succeeds without them.
    for (const auto& [table, refs] : c.files) write_text(files.path(table), referring_file(table, refs));
    // Origins are read against the opened row count: a 0 marks a new row, and an opened position
    // missing from origins marks a deleted frame, as frame 4 is in the third case.
    Result<std::vector<ReferenceRewrite>> rewrites =
        rewrite_frame_references(files, c.frames, FrameMoves::from_origins(c.origins, c.opened));
    ASSERT_TRUE(rewrites) << rewrites.error().message;
    Expected got;
    // Rewrites are keyed by table, so a table with no rewrite is absent from got, matching
    // expected, which lists only the tables that change.
    for (const ReferenceRewrite& r : *rewrites) got[r.table] = {r.rows, references_in(r.table, r.text)};
    EXPECT_EQ(got, c.expected);
  }
}

// A file the table writer wrote keeps every byte but the renumbered references.
TEST(FrameMoves, OnlyTheReferencesChangeInTheFile) {
  for (const Table table : {Table::kTransmitPdos, Table::kSdoRead}) {
    SCOPED_TRACE(table_descriptor(table).file);
    const ConfigFiles files{kExample};
    // Origins 0 then 1 to 6 with 6 opened is one row inserted above six frames, so each reference
    // n from 1 to 6 must become n+1.
    Result<std::vector<ReferenceRewrite>> rewrites =
        rewrite_frame_references(files, Table::kReceiveFrames, FrameMoves::from_origins({0, 1, 2, 3, 4, 5, 6}, 6));
    ASSERT_TRUE(rewrites) << rewrites.error().message;
    const auto it = std::find_if(rewrites->begin(), rewrites->end(), [&](const auto& r) { return r.table == table; });
    ASSERT_NE(it, rewrites->end());
    const std::string original = read_text(files.path(table));
    // The leading blank keeps the pattern from matching inside a longer attribute name that ends
    // the same way; only the digit group is captured.
    const std::regex reference(std::string(" ") + table_descriptor(table).frame_attribute + "=\"([0-9]+)\"");
    // The expected text is built from the file on disk by replacing only the captured digits and
    // copying everything between matches, so any change to spacing, quoting, attribute order or
    // line ends fails the comparison.
    std::string expected;
    auto last = original.cbegin();
    for (std::sregex_iterator m(original.begin(), original.end(), reference), end; m != end; ++m) {
      expected.append(last, (*m)[1].first);
      const int n = std::stoi((*m)[1].str());
      // Numbers above 6 name no opened frame and stay as they are.
      expected += std::to_string(n <= 6 ? n + 1 : n);
      last = (*m)[1].second;
    }
    // The tail after the last match, or the whole file when nothing matched, is copied unchanged.
    expected.append(last, original.cend());
    EXPECT_EQ(it->text, expected);
  }
}

TEST(FrameMoves, UnreadableReferringFileIsNamed) {
  TempDir dir;
  const ConfigFiles files{dir.path()};
  // The row is cut off mid-tag so the parse fails; the error must name this referring file.
  write_text(files.path(Table::kSdoRead), "<RInfoCob><row NrPdo=\"1\"");
  Result<std::vector<ReferenceRewrite>> rewrites =
      rewrite_frame_references(files, Table::kReceiveFrames, FrameMoves::from_origins({0, 1}, 1));
  ASSERT_FALSE(rewrites);
  EXPECT_NE(rewrites.error().message.find("RInfoCob.xml"), std::string::npos) << rewrites.error().message;
}

// The frames file and the referring files are one set: when one cannot be written, none changes.
TEST(FrameMoves, TheSetIsWrittenWholeOrNotAtAll) {
  TempDir dir;
  const ConfigFiles files{dir.path()};
  // This content is not XML, yet the rewrites below succeed, so building them does not parse the
  // frames file.
  write_text(files.path(Table::kReceiveFrames), "old frames");
  write_text(files.path(Table::kTransmitPdos), referring_file(Table::kTransmitPdos, {"1"}));
  write_text(files.path(Table::kSdoRead), referring_file(Table::kSdoRead, {"1"}));
  Result<std::vector<ReferenceRewrite>> rewrites =
      rewrite_frame_references(files, Table::kReceiveFrames, FrameMoves::from_origins({0, 1}, 1));
  ASSERT_TRUE(rewrites);
  // Both referring files name frame 1, which moves to 2, so each gets a rewrite.
  ASSERT_EQ(rewrites->size(), 2u);
  const std::string sdo_before = read_text(files.path(Table::kSdoRead));
  // One read-only referring file must fail the whole save, and every file, including those that
  // could have been written, must keep its old bytes.
  std::filesystem::permissions(files.path(Table::kSdoRead), std::filesystem::perms::owner_read);
  EXPECT_FALSE(save_frames_with_references(files, Table::kReceiveFrames, "new frames", *rewrites));
  EXPECT_EQ(read_text(files.path(Table::kReceiveFrames)), "old frames");
  EXPECT_EQ(read_text(files.path(Table::kTransmitPdos)), referring_file(Table::kTransmitPdos, {"1"}));
  EXPECT_EQ(read_text(files.path(Table::kSdoRead)), sdo_before);

  // With write access back, the same rewrites save, so they remain usable after a failed save.
  std::filesystem::permissions(files.path(Table::kSdoRead), std::filesystem::perms::owner_all);
  ASSERT_TRUE(save_frames_with_references(files, Table::kReceiveFrames, "new frames", *rewrites));
  EXPECT_EQ(read_text(files.path(Table::kReceiveFrames)), "new frames");
  EXPECT_EQ(references_in(Table::kTransmitPdos, read_text(files.path(Table::kTransmitPdos))),
            std::vector<std::string>{"2"});
  EXPECT_EQ(references_in(Table::kSdoRead, read_text(files.path(Table::kSdoRead))), std::vector<std::string>{"2"});
}

// The rows of a frames table keep where they came from through inserts and deletes; rows after
// the first empty key row are not saved, so their frames count as gone.
TEST(FrameMoves, RowsCarryWhereTheyCameFrom) {
  // Steps apply in order with 0-based row indexes, while moved_to lists, for each opened row, its
  // new 1-based position or 0 once it is gone.
  struct Step {
    bool insert;
    int row;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> moved_to;
  };
  const Case cases[] = {
      {"as opened", {}, {1, 2, 3}},
      {"insert at the top", {{true, 0}}, {2, 3, 4}},
      {"delete the middle row", {{false, 1}}, {1, 0, 2}},
      {"insert, then delete the inserted row", {{true, 1}, {false, 1}}, {1, 2, 3}},
      {"an empty row inserted stays empty: the rows below are not saved", {{true, 1}}, {1, 0, 0}},
  };
  TempDir dir;
  const std::filesystem::path file = dir / "RCobDef.xml";
  // Three frames with PGNs 1 to 3 and no empty key, so all three save as opened.
  write_text(file,
             "<COBID><row PGN=\"1\" ID_DEV=\"1\" Delete=\"N\" Mnemonic=\"a\"/><row PGN=\"2\" ID_DEV=\"1\" Delete=\"N\" "
             "Mnemonic=\"b\"/><row PGN=\"3\" ID_DEV=\"1\" Delete=\"N\" Mnemonic=\"c\"/></COBID>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloaded for each case so that one case's edits never reach the next.
    Result<ReceiveFrames> table = load_receive_frames(file, EthernetPort::kWithPort);
    ASSERT_TRUE(table) << table.error().message;
    for (const Step& step : c.steps) {
      if (step.insert) {
        table->cells.insert_row(step.row);
      } else {
        table->cells.delete_row(step.row);
      }
    }
    // Inserted rows get a frame unless the case is about an empty one.
    if (std::string_view(c.name).find("empty") == std::string_view::npos) {
      for (int r = 0; r < 4; ++r)
        if (table->cell(r, ReceiveColumn::kPgn).empty()) table->set_cell(r, ReceiveColumn::kPgn, "9");
    }
    const FramesSave save = receive_frames_save(*table);
    EXPECT_EQ(save.moves.moved_to, c.moved_to);
  }
}

}  // namespace
}  // namespace brenvale
