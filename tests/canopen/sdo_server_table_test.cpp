/*
 * Exercises `SdoServerTable` in its read and write variants. `open` reads a frame file of `COBID`
 * rows, then an object file whose rows name their frame by the 1-based `NrPdo`. `create`, `modify`
 * and `remove` edit the objects of one frame, returning a catalogue message number when refused
 * and `std::nullopt` otherwise. `save` and `file_text` serialise the objects back, and `changed`
 * compares them with those `open` produced. Free helpers give the byte choices of a frame, the
 * bytes enabled for a dimension, and a clipboard for one object.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canopen/sdo_server_table.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// The four frames show how the byte count is derived. With no MultiFrame it is 8. MultiFrame " y "
// is trimmed to Y, so NByte 20 gives 20, while NByte "abc" gives 0. MultiFrame Y with no NByte
// gives 8.
constexpr const char* kReceiveFrames =
    "<COBID>"
    "<row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"\"/>"
    "<row PGN=\"65226\" ID_DEV=\"3\" MultiFrame=\" y \" NByte=\"20\" Delete=\"N\" Mnemonic=\"\"/>"
    "<row DP=\"1\" PGN=\"65262\" ID_DEV=\"0\" MultiFrame=\"Y\" NByte=\"abc\" Delete=\"N\" Mnemonic=\"\"/>"
    "<row DP=\"1\" PGN=\"2\" ID_DEV=\"0\" MultiFrame=\"Y\" Delete=\"N\" Mnemonic=\"\"/>"
    "</COBID>";

// The second frame is multi-frame with NByte 20, which the write variant ignores.
constexpr const char* kTransmitFrames =
    "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"1\" Mnemonic=\"\"/>"
    "<row Priority=\"6\" DP=\"1\" PGN=\"2\" ID_DEV=\"2\" MultiFrame=\"Y\" NByte=\"20\" Mnemonic=\"\"/></COBID>";

// Fields are in the order index, sub-index, dimension, four bytes and send flag. The send flag is
// always 0 here, and the bytes default to 1 to 4.
TSDO object(const char* index, const char* sub, int dimension = 0, std::array<int, 4> bytes = {1, 2, 3, 4}) {
  return TSDO{index, sub, dimension, bytes, 0};
}

// Creates a read table with `frames` empty frames and no files, for testing edits alone.
SdoServerTable read_table(int frames) {
  SdoServerTable table(SdoVariant::kRead);
  table.frames().resize(static_cast<std::size_t>(frames));
  return table;
}

TEST(SdoServer, ReadFramesAndTheirLengths) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", kReceiveFrames);
  Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kRead, dir / "RCobDef.xml", dir / "RInfoCob.xml");
  ASSERT_TRUE(table.ok()) << table.error().message;
  const auto& frames = table->frames();
  ASSERT_EQ(frames.size(), 4u);
  // The frame line joins DP, PGN and ID_DEV with tabs. Frame 2 has no DP, so its page stays empty.
  EXPECT_EQ(sdo_frame_line(frames[0]), "0\t61444\t0");
  EXPECT_EQ(frames[1].data_page, "");
  EXPECT_EQ(frames[0].num_byte, 8);
  EXPECT_EQ(frames[1].num_byte, 20);  // " y " trimmed and upper-cased
  EXPECT_EQ(frames[2].num_byte, 0);   // NByte "abc": only "None" to choose
  EXPECT_EQ(frames[3].num_byte, 8);   // no NByte
  // For 20 bytes the choices are 21 entries ending in "Byte 20". Zero or a negative count leaves
  // only "None", and a huge count is held to 1786 entries.
  EXPECT_EQ(sdo_byte_choices(frames[1].num_byte).size(), 21u);
  EXPECT_EQ(sdo_byte_choices(frames[1].num_byte).back(), "Byte 20");
  EXPECT_EQ(sdo_byte_choices(0), std::vector<std::string>{"None"});
  EXPECT_EQ(sdo_byte_choices(-3), std::vector<std::string>{"None"});
  EXPECT_EQ(sdo_byte_choices(2000000000).size(), 1786u);
}

TEST(SdoServer, WriteFramesAreAlwaysEightBytes) {
  TempDir dir;
  write_text(dir / "TCobDef.xml", kTransmitFrames);
  Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kWrite, dir / "TCobDef.xml", dir / "TInfoCob.xml");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->frames()[1].num_byte, 8);
}

TEST(SdoServer, CreateChecksInOrder) {
  struct Case {
    const char* index;
    const char* sub;
    std::optional<int> read_message;
  };
  // The cases show index accepted from 8192 (0x2000) through 0x5FFF and sub-index from 0 to 255,
  // in decimal, "0x" or "$" form. Empty text or a trailing space fails. The index is checked
  // first, so "x"/"x" reports the index message.
  const Case cases[] = {
      {"0x2000", "0", std::nullopt},
      {"$5FFF", "255", std::nullopt},
      {"8192", "7", std::nullopt},
      {"8191", "0", 472},
      {"0x6000", "0", 472},
      {"", "0", 472},
      {"0x2000 ", "0", 472},
      {"0x2001", "256", 473},
      {"0x2001", "-1", 473},
      {"0x2001", "", 473},
      {"x", "x", 472},
  };
  for (const Case& c : cases) {
    for (SdoVariant variant : {SdoVariant::kRead, SdoVariant::kWrite}) {
      SdoServerTable table(variant);
      table.frames().resize(1);
      // The write variant reports the same refusal under a message number 25 higher, such as 497
      // in place of 472.
      const std::optional<int> expected =
          c.read_message ? std::optional<int>(*c.read_message + (variant == SdoVariant::kWrite ? 25 : 0))
                         : std::nullopt;
      EXPECT_EQ(table.create(0, object(c.index, c.sub)), expected) << c.index << "/" << c.sub;
      // A refused create leaves the frame's object list empty.
      EXPECT_EQ(table.frames()[0].objects.size(), expected ? 0u : 1u);
    }
  }
}

TEST(SdoServer, UniquenessComparesIntegersAcrossFrames) {
  // Pairs are compared as integers across all frames. So "8192"/"01" and "$2000"/"$1" both clash
  // with 0x2000/1 stored in frame 0, while sub-index 2 is free.
  SdoServerTable table = read_table(2);
  ASSERT_EQ(table.create(0, object("0x2000", "1")), std::nullopt);
  EXPECT_EQ(table.create(1, object("0x2000", "1")), 474);
  EXPECT_EQ(table.create(1, object("8192", "01")), 474);
  EXPECT_EQ(table.create(1, object("$2000", "$1")), 474);
  EXPECT_EQ(table.create(1, object("0x2000", "2")), std::nullopt);
  // Modify keeps its own pair, refuses another object's pair.
  EXPECT_EQ(table.modify(0, 0, object("8192", "1", 1)), std::nullopt);
  EXPECT_EQ(table.frames()[0].objects[0], object("8192", "1", 1));
  EXPECT_EQ(table.modify(1, 0, object("0x2000", "1")), 474);
  EXPECT_EQ(table.frames()[1].objects[0].sub_index, "2");
  // The write table is a table of its own.
  SdoServerTable write(SdoVariant::kWrite);
  write.frames().resize(1);
  EXPECT_EQ(write.create(0, object("0x2000", "1")), std::nullopt);
  // The duplicate check only looks inside its own table, and the write table reports it as 499,
  // that is 474 + 25.
  EXPECT_EQ(write.create(0, object("0x2000", "1")), 499);
}

TEST(SdoServer, StoredObjectsThatAreNoIntegersNeverCollide) {
  SdoServerTable table = read_table(1);
  // The stored index carries a trailing space, so it does not parse as an integer and is never
  // treated as equal to 0x2000.
  table.frames()[0].objects.push_back(object("0x2000 ", "1"));
  EXPECT_EQ(table.create(0, object("0x2000", "1")), std::nullopt);
}

TEST(SdoServer, NoFrameOrObjectMeansNothingHappens) {
  SdoServerTable table = read_table(1);
  // Frame 3 does not exist in a one-frame table, and neither does -1. The call returns no message
  // and adds nothing.
  EXPECT_EQ(table.create(3, object("0x2000", "1")), std::nullopt);
  EXPECT_EQ(table.create(-1, object("0x2000", "1")), std::nullopt);
  // Modifying or removing object 0 while the frame is still empty does nothing and reports
  // nothing.
  EXPECT_EQ(table.modify(0, 0, object("0x2000", "1")), std::nullopt);
  table.remove(0, 0);
  EXPECT_TRUE(table.frames()[0].objects.empty());
  ASSERT_EQ(table.create(0, object("0x2000", "1")), std::nullopt);
  ASSERT_EQ(table.create(0, object("0x2000", "2")), std::nullopt);
  // Removing index 0 drops the first object, so the later one (sub-index 2) moves up to position
  // 0.
  table.remove(0, 0);
  ASSERT_EQ(table.frames()[0].objects.size(), 1u);
  EXPECT_EQ(table.frames()[0].objects[0].sub_index, "2");
}

TEST(SdoServer, SizeRuleAndClipboard) {
  // Dimension 0 enables all four bytes, 1 the first two and 2 only the first.
  // `apply_sdo_size_rule` sets the disabled bytes to 0.
  EXPECT_EQ(sdo_bytes_enabled(0), (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(sdo_bytes_enabled(1), (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(sdo_bytes_enabled(2), (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(apply_sdo_size_rule(object("a", "b", 1, {1, 2, 3, 4})).bytes, (std::array<int, 4>{1, 2, 0, 0}));
  EXPECT_EQ(apply_sdo_size_rule(object("a", "b", 2, {1, 2, 3, 4})).bytes, (std::array<int, 4>{1, 0, 0, 0}));

  SdoClipboard clipboard;
  // An empty clipboard pastes an all-empty object, and after `copy` it pastes the copied object
  // back unchanged.
  EXPECT_EQ(clipboard.paste(), (TSDO{"", "", 0, {0, 0, 0, 0}, 0}));
  clipboard.copy(object("0x2000", "1", 2, {3, 0, 0, 0}));
  EXPECT_EQ(clipboard.paste(), object("0x2000", "1", 2, {3, 0, 0, 0}));
}

// With four frames, `NrPdo` 0 and 5 name no frame and their rows are dropped. The `<x>` element is
// still read, so row element names are not checked. The non-integer Dimension "z" and the empty B2
// load as 0.
TEST(SdoServer, LoadDropsRowsNamingNoFrameAndSavesExactBytes) {
  TempDir dir;
  write_text(dir / "RCobDef.xml", kReceiveFrames);
  write_text(
      dir / "RInfoCob.xml",
      "<RInfoCob>\n"
      " <row NrPdo=\"2\" Index=\"0x2001\" SubIndex=\"1\" Dimension=\"1\" B1=\"20\" B2=\"19\" B3=\"0\" B4=\"0\"/>\n"
      " <row NrPdo=\"0\" Index=\"0x2002\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\"/>\n"
      " <row NrPdo=\"5\" Index=\"0x2003\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\"/>\n"
      " <x NrPdo=\"1\" Index=\"8192\" SubIndex=\"01\" Dimension=\"z\" B1=\"1\" B2=\"\" B3=\"0\" B4=\"0\"/>\n"
      " <row NrPdo=\"2\" Index=\"0x2000\" SubIndex=\"2\" Dimension=\"2\" B1=\"5\" B2=\"0\" B3=\"0\" B4=\"0\"/>\n"
      "</RInfoCob>\n<!--SW_VERSION = 2.001-->");
  Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kRead, dir / "RCobDef.xml", dir / "RInfoCob.xml");
  ASSERT_TRUE(table.ok()) << table.error().message;
  ASSERT_EQ(table->frames()[0].objects.size(), 1u);
  ASSERT_EQ(table->frames()[1].objects.size(), 2u);
  EXPECT_EQ(sdo_object_line(table->frames()[1].objects[0]), "Index : 0x2001; Sub : 1;");
  EXPECT_EQ(table->frames()[0].objects[0].dimension, 0);  // "z" is no integer
  ASSERT_TRUE(table->save(dir / "RInfoCob.xml").ok());
  // Saving lists objects frame by frame, keeping file order within a frame. It keeps the index
  // text as read ("8192", "01") and drops the whitespace between rows.
  EXPECT_EQ(read_text(dir / "RInfoCob.xml"),
            "<RInfoCob>"
            "<row NrPdo=\"1\" Index=\"8192\" SubIndex=\"01\" Dimension=\"0\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\"/>"
            "<row NrPdo=\"2\" Index=\"0x2001\" SubIndex=\"1\" Dimension=\"1\" B1=\"20\" B2=\"19\" B3=\"0\" B4=\"0\"/>"
            "<row NrPdo=\"2\" Index=\"0x2000\" SubIndex=\"2\" Dimension=\"2\" B1=\"5\" B2=\"0\" B3=\"0\" B4=\"0\"/>"
            "</RInfoCob><!--SW_VERSION = 2.001-->");
}

// Whether closing without OK has edits to lose: the objects against those the files gave.
TEST(SdoServer, ChangedComparesTheObjectsWithThoseOpened) {
  struct Case {
    const char* name;
    void (*edit)(SdoServerTable&);
    bool changed;
  };
  // Each case runs on a freshly opened table, so `changed` reflects only that one edit against
  // what was opened.
  const Case cases[] = {
      {"nothing", [](SdoServerTable&) {}, false},
      {"refused create", [](SdoServerTable& t) { t.create(1, object("0x2000", "1")); }, false},
      {"create", [](SdoServerTable& t) { t.create(1, object("0x2000", "2")); }, true},
      {"create then delete",
       [](SdoServerTable& t) {
         t.create(1, object("0x2000", "2"));
         t.remove(1, 0);
       },
       false},
      {"modify to the same values",
       [](SdoServerTable& t) {
         t.modify(0, 0, object("0x2000", "1", 0, {1, 0, 0, 0}));
       },
       false},
      {"modify a byte",
       [](SdoServerTable& t) {
         t.modify(0, 0, object("0x2000", "1", 0, {2, 0, 0, 0}));
       },
       true},
      {"delete", [](SdoServerTable& t) { t.remove(0, 0); }, true},
  };
  // The object file holds one row for frame 1 (0x2000/1 with B1 = 1) and one row for frame 9,
  // which does not exist.
  TempDir dir;
  write_text(dir / "RCobDef.xml", kReceiveFrames);
  // The row naming no frame is dropped when opening; that alone is no change.
  write_text(
      dir / "RInfoCob.xml",
      "<RInfoCob><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\"/>"
      "<row NrPdo=\"9\" Index=\"0x2001\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"0\" B3=\"0\" "
      "B4=\"0\"/></RInfoCob>");
  for (const Case& c : cases) {
    Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kRead, dir / "RCobDef.xml", dir / "RInfoCob.xml");
    ASSERT_TRUE(table.ok()) << table.error().message;
    c.edit(*table);
    EXPECT_EQ(table->changed(), c.changed) << c.name;
  }
  // A table that was never opened has nothing to compare against and reports no change.
  EXPECT_FALSE(SdoServerTable(SdoVariant::kWrite).changed());  // never opened
}

// The write variant uses its own root element and a `Send_SDO` attribute, which loads into
// `send_on_write`. `file_text` reproduces the stored bytes exactly.
TEST(SdoServer, WriteTableSavesSendFlag) {
  TempDir dir;
  write_text(dir / "TCobDef.xml", kTransmitFrames);
  const std::string saved =
      "<DefineSDOServerTraJ1939>"
      "<row NrPdo=\"2\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" "
      "Send_SDO=\"1\"/>"
      "</DefineSDOServerTraJ1939><!--SW_VERSION = 2.001-->";
  write_text(dir / "TInfoCob.xml", saved);
  Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kWrite, dir / "TCobDef.xml", dir / "TInfoCob.xml");
  ASSERT_TRUE(table.ok()) << table.error().message;
  EXPECT_EQ(table->frames()[1].objects[0].send_on_write, 1);
  EXPECT_EQ(table->file_text(), saved);
}

TEST(SdoServer, NoFramesMeansTheObjectFileIsNotReadAndOkEmptiesIt) {
  TempDir dir;
  // The frame file is never written, so the table has no frames. The malformed object file is
  // skipped, and saving would write an empty root.
  write_text(dir / "RInfoCob.xml", "<RInfoCob><row");  // not even read
  Result<SdoServerTable> table = SdoServerTable::open(SdoVariant::kRead, dir / "RCobDef.xml", dir / "RInfoCob.xml");
  ASSERT_TRUE(table.ok());
  EXPECT_TRUE(table->frames().empty());
  EXPECT_EQ(table->file_text(), "<RInfoCob/><!--SW_VERSION = 2.001-->");
}

TEST(SdoServer, UnreadableFilesRefuseToOpen) {
  struct Case {
    SdoVariant variant;
    const char* frames;
    const char* objects;
    const char* expected;
  };
  // The row has every attribute the read table needs but no `Send_SDO`. Wrapped as an object file,
  // it is refused only by the write variant.
  const char* read_row =
      "<row NrPdo=\"1\" Index=\"1\" SubIndex=\"1\" Dimension=\"0\" B1=\"0\" B2=\"0\" B3=\"0\" B4=\"0\"/>";
  const std::string write_without_send = std::string("<T>") + read_row + "</T>";
  // Errors name the file, then either the row (1-based) and the missing attribute, or the line of
  // a parse error. The read variant needs PGN and ID_DEV on frames; the write variant also needs
  // DP.
  const Case cases[] = {
      {SdoVariant::kRead, "<COBID><row DP=\"0\" ID_DEV=\"1\"/></COBID>", "", "frames.xml: row 1 has no attribute PGN"},
      {SdoVariant::kRead, "<COBID><row DP=\"0\" PGN=\"1\"/></COBID>", "", "frames.xml: row 1 has no attribute ID_DEV"},
      {SdoVariant::kWrite, "<COBID><row PGN=\"1\" ID_DEV=\"1\"/></COBID>", "", "frames.xml: row 1 has no attribute DP"},
      {SdoVariant::kRead, "<COBID><row PGN=\"1\" ID_DEV=\"1\"/></COBID>", "<R><row NrPdo=\"1\" Index=\"1\"/></R>",
       "objects.xml: row 1 has no attribute SubIndex"},
      {SdoVariant::kWrite, "<COBID><row DP=\"0\" PGN=\"1\" ID_DEV=\"1\"/></COBID>", write_without_send.c_str(),
       "objects.xml: row 1 has no attribute Send_SDO"},
      {SdoVariant::kRead, "<COBID><row PGN=\"1\" ID_DEV=\"1\"/></COBID>", "<R>\n<row>", "objects.xml: line 2"},
      {SdoVariant::kRead, "<COBID><row PGN=\"1\"", "", "frames.xml: line 1"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_text(dir / "frames.xml", c.frames);
    // An empty `objects` string means no object file is created for that case.
    if (*c.objects) write_text(dir / "objects.xml", c.objects);
    Result<SdoServerTable> table = SdoServerTable::open(c.variant, dir / "frames.xml", dir / "objects.xml");
    ASSERT_FALSE(table.ok()) << c.expected;
    EXPECT_NE(table.error().message.find(c.expected), std::string::npos) << table.error().message;
  }
  // The read table takes rows without DP and without Send_SDO.
  TempDir dir;
  // The same frame and object rows that the write variant refuses are accepted by the read
  // variant.
  write_text(dir / "frames.xml", "<COBID><row PGN=\"1\" ID_DEV=\"1\"/></COBID>");
  write_text(dir / "objects.xml", std::string("<R>") + read_row + "</R>");
  EXPECT_TRUE(SdoServerTable::open(SdoVariant::kRead, dir / "frames.xml", dir / "objects.xml").ok());
}

}  // namespace
}  // namespace brenvale
