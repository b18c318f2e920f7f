/*
 * Checks the EDS data-sheet writer end to end. The golden tests run write_eds on fixture
 * configurations for both templates and compare the whole text. The narrower tests pull single
 * sections out with section_lines and pin counts, default values, access types and the order of
 * listed objects. Server SDO tables and PDO summaries are also read directly, to show how rows
 * merge and how loose integer texts are taken. The error tests check that each refusal names its
 * file and row and leaves an earlier sheet and its directory as they were, while EdsClockTest
 * saves and restores SOURCE_DATE_EPOCH and TZ around the tests that set them.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eds/eds_writer.h"
#include "project/atomic_file.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// BRENVALE_FIXTURES is a path the build defines; each fixture is a directory of configuration
// files under eds, and golden holds the expected sheets named fixture.template.eds.
const std::filesystem::path kFixtures = std::filesystem::path(BRENVALE_FIXTURES) / "eds";

// 7 March 2024, 14:30: the stamp of every golden file.
const LocalDateTime kGoldenTime{2024, 3, 7, 14, 30};
// Passed as the clock to write_eds so the date and time lines of each generated sheet match the
// golden files whenever the tests run.
Result<LocalDateTime> golden_clock() { return kGoldenTime; }

// Gives the middle part of golden file names and the label in trace messages.
const char* template_name(EdsTemplate which) { return which == EdsTemplate::kWithPort ? "with-port" : "without-port"; }

// The lines of one section, from its name up to the next section name.
std::vector<std::string> section_lines(const std::string& text, const std::string& name) {
  // Finds the first "[name]" header followed by CRLF and collects lines until one starts with '['
  // or the text ends. For "[A]\r\nx=1\r\n\r\n[B]" and name A the result is {"x=1"}. An absent
  // section gives an empty vector, the same as a section with no lines, so tests use empty() to
  // show a section does not exist. Because the header includes the closing bracket, name "1A02"
  // does not match "[1A02sub0]".
  std::vector<std::string> lines;
  const std::string head = "[" + name + "]\r\n";
  std::size_t pos = text.find(head);
  if (pos == std::string::npos) return lines;
  pos += head.size();
  // pos always sits at the start of a line here, so the '[' check only sees a line's first
  // character.
  while (pos < text.size() && text[pos] != '[') {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Restarting at pos + 1 counts overlapping matches: "aa" in "aaa" counts 2.
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

std::string generate(const std::string& fixture, EdsTemplate which) {
  // The temporary directory is removed when generate returns, after the text has been read.
  TempDir out;
  const Status status = write_eds(which, ConfigFiles{kFixtures / fixture}, out / "out.eds", golden_clock);
  // EXPECT rather than ASSERT, so a failed write is reported and the caller's comparison still
  // runs.
  EXPECT_TRUE(status) << (status ? "" : status.error().message);
  return read_text(out / "out.eds");
}

TEST(EdsGolden, BothTemplatesMatchTheirGoldenFiles) {
  // Ten comparisons, five fixtures times two templates; the streamed name tells which golden file
  // differed.
  for (const char* fixture : {"empty", "several", "both_tables", "many_pdos", "single_entries"}) {
    for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
      const std::string name = std::string(fixture) + "." + template_name(which) + ".eds";
      EXPECT_EQ(generate(fixture, which), read_text(kFixtures / "golden" / name)) << name;
    }
  }
}

// The count a summary gives is the number of objects the sheet describes, one [XXXX] section
// each (sub-indices have sections of their own that are not objects).
TEST(EdsGolden, ObjectCountIsTheNumberOfObjectSections) {
  for (const char* fixture : {"empty", "several", "both_tables", "many_pdos"}) {
    for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
      SCOPED_TRACE(std::string(fixture) + " " + template_name(which));
      TempDir out;
      std::size_t objects = 0;
      // The optional last argument receives the number of objects write_eds counted while writing.
      const Status status = write_eds(which, ConfigFiles{kFixtures / fixture}, out / "x.eds", golden_clock, &objects);
      ASSERT_TRUE(status) << status.error().message;
      const std::string text = read_text(out / "x.eds");
      std::size_t sections = 0;
      // Counts only headers right after a line break, so a header at the very start of the text is
      // not counted. A header is an object when its six characters are '[', four hex digits and
      // ']': "[1A02]" counts, "[1A02sub0]" fails at 's' and "[DeviceInfo]" fails at 'v'.
      for (std::size_t at = text.find("\r\n["); at != std::string::npos; at = text.find("\r\n[", at + 1)) {
        const std::string head = text.substr(at + 2, 6);
        if (head.size() == 6 && head[5] == ']' && std::all_of(head.begin() + 1, head.begin() + 5, ::isxdigit)) {
          ++sections;
        }
      }
      // A positive count rules out zero objects trivially matching zero sections.
      EXPECT_GT(sections, 0u);
      EXPECT_EQ(objects, sections);
      // eds_object_count, reading the finished text, must agree with both the writer's count and
      // this scan.
      EXPECT_EQ(eds_object_count(text), sections);
    }
  }
}

TEST(EdsText, EveryLineEndsWithCrLfAndTheTextIsAscii) {
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    const std::string text = generate("several", which);
    // At least two characters are needed for the final CRLF check.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Each byte must be below 0x80, each LF must follow a CR and each CR must precede an LF, so a
    // lone CR or LF fails and reports its position.
    for (std::size_t i = 0; i < text.size(); ++i) {
      ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80u) << i;
      if (text[i] == '\n') {
        ASSERT_EQ(text[i - 1], '\r') << i;
      }
      if (text[i] == '\r') {
        ASSERT_EQ(text[i + 1], '\n') << i;
      }
    }
  }
}

TEST(EdsText, EmptyConfigurationCountsAndEnding) {
  const std::string without = generate("empty", EdsTemplate::kWithoutPort);
  // Indices are line positions within the DeviceInfo section; the with-port sheet has one more
  // line before these, so its counts sit at 20 and 21.
  EXPECT_EQ(section_lines(without, "DeviceInfo")[19], "NrOfRXPDO=0");
  EXPECT_EQ(section_lines(without, "DeviceInfo")[20], "NrOfTXPDO=0");
  // With no PDOs and no server SDO objects these counts are the template's own objects: seven
  // optional and nine manufacturer objects without port, five and none with port.
  EXPECT_EQ(section_lines(without, "OptionalObjects")[0], "SupportedObjects=7");
  EXPECT_EQ(section_lines(without, "ManufacturerObjects")[0], "SupportedObjects=9");
  // These manufacturer objects come from the without-port template itself and appear even for an
  // empty configuration.
  for (const char* present : {"[2010]", "[2020]", "[2023sub8]", "[202A]", "[202Dsub8]"}) {
    EXPECT_NE(without.find(present), std::string::npos) << present;
  }
  // Two extra empty lines after the PDO part, one more after the last section.
  EXPECT_NE(without.find("PDOMapping=0\r\n\r\n\r\n\r\n[ManufacturerObjects]"), std::string::npos);
  // Eighteen characters: "PDOMapping=1" is twelve, plus three CRLF pairs for the line end, the
  // separator and the extra empty line.
  EXPECT_EQ(without.substr(without.size() - 18), "PDOMapping=1\r\n\r\n\r\n");

  const std::string with = generate("empty", EdsTemplate::kWithPort);
  EXPECT_EQ(section_lines(with, "OptionalObjects")[0], "SupportedObjects=5");
  // Exactly one line, so the with-port ManufacturerObjects section lists nothing after its count.
  EXPECT_EQ(section_lines(with, "ManufacturerObjects"), std::vector<std::string>{"SupportedObjects=0"});
  const std::size_t last = with.find("[1280sub3]");
  // The with-port sheet ends with its [1280sub3] section and a single empty line after it.
  EXPECT_EQ(with.substr(last),
            "[1280sub3]\r\nParameterName=Node ID of the SDO Server\r\nObjectType=0x07\r\n"
            "DataType=0x0005\r\nAccessType=rw\r\nPDOMapping=0\r\n\r\n");
}

TEST(EdsText, TransmitCobIdAndMappingLengths) {
  const std::string without = generate("several", EdsTemplate::kWithoutPort);
  // Without port, DefaultValue is the fourth line of these sections; the COB-IDs come from the
  // several fixture's PDO rows.
  EXPECT_EQ(section_lines(without, "1800sub1")[3], "DefaultValue=0x00000181");
  EXPECT_EQ(section_lines(without, "1401sub1")[3], "DefaultValue=0x00000202");
  // The third transmit PDO has length 2: a count of 2 and two entries only.
  EXPECT_EQ(section_lines(without, "1A02")[0], "SubNumber=3");
  EXPECT_EQ(section_lines(without, "1A02sub0")[3], "DefaultValue=0x02");
  EXPECT_EQ(section_lines(without, "1A02sub2")[3], "DefaultValue=0x202C0208");
  // Sub-index 3 is absent, so the mapping record stops at the PDO's length.
  EXPECT_TRUE(section_lines(without, "1A02sub3").empty());
  EXPECT_EQ(section_lines(without, "1601sub1")[3], "DefaultValue=0x20210108");

  const std::string with = generate("several", EdsTemplate::kWithPort);
  // With port the same COB-ID carries bit 30 as well (0x40000181 minus 0x181 is 0x40000000), and
  // DefaultValue moves to the fifth line.
  EXPECT_EQ(section_lines(with, "1800sub1")[4], "DefaultValue=0x40000181");
  EXPECT_EQ(section_lines(with, "1A02sub0")[4], "DefaultValue=0x02");
  // 0x6052, listed after 0x6050 and 0x6051 for the three transmit PDOs, also follows the third
  // PDO's length of 2: SubNumber 3 is sub0 plus two entries.
  EXPECT_EQ(section_lines(with, "6052")[0], "SubNumber=3");
  EXPECT_TRUE(section_lines(with, "6052sub3").empty());
}

TEST(EdsText, MorePdosThanTheWithoutPortDeviceDescribes) {
  const std::string without = generate("many_pdos", EdsTemplate::kWithoutPort);
  // The without-port sheet describes at most four PDOs each way, so extra fixture rows neither
  // raise the counts nor add [1404] or [1804].
  EXPECT_EQ(section_lines(without, "DeviceInfo")[19], "NrOfRXPDO=4");
  EXPECT_EQ(section_lines(without, "DeviceInfo")[20], "NrOfTXPDO=4");
  const std::vector<std::string> listed = section_lines(without, "OptionalObjects");
  // Twenty-three optional objects, ending with the fourth transmit mapping 0x1A03.
  EXPECT_EQ(listed[0], "SupportedObjects=23");
  EXPECT_EQ(listed.back(), "23=0x1A03");
  EXPECT_EQ(without.find("[1404]"), std::string::npos);
  EXPECT_EQ(without.find("[1804]"), std::string::npos);
  // Dimension 12 counts as 8.
  EXPECT_EQ(section_lines(without, "1A01")[0], "SubNumber=9");
  EXPECT_EQ(section_lines(without, "1A01sub0")[3], "DefaultValue=0x08");

  const std::string with = generate("many_pdos", EdsTemplate::kWithPort);
  // Ten transmit PDOs at most: the eleventh row is not read.
  EXPECT_EQ(section_lines(with, "DeviceInfo")[20], "NrOfRXPDO=6");
  EXPECT_EQ(section_lines(with, "DeviceInfo")[21], "NrOfTXPDO=10");
  EXPECT_EQ(section_lines(with, "OptionalObjects")[0], "SupportedObjects=53");
  // With port up to ten transmit PDOs are written, so 0x1A09 is the last mapping section.
  EXPECT_NE(with.find("[1A09]"), std::string::npos);
  EXPECT_EQ(with.find("[1A0A]"), std::string::npos);
  // A COB-ID that is not an integer text counts as 0x201.
  EXPECT_EQ(section_lines(with, "1804sub1")[4], "DefaultValue=0x40000201");
  EXPECT_EQ(section_lines(with, "6059")[1], "ParameterName=TPDO10");
  EXPECT_EQ(section_lines(with, "6059sub1")[0], "ParameterName=u1");
  // An empty vector means [6009sub1] is either absent or holds no lines.
  EXPECT_EQ(section_lines(with, "6009sub1"), std::vector<std::string>{});
  EXPECT_EQ(section_lines(with, "6004sub1")[0], "ParameterName=f1");
}

TEST(EdsText, WithPortOptionalObjectsPairEachPdosSections) {
  const std::vector<std::string> listed = section_lines(generate("several", EdsTemplate::kWithPort), "OptionalObjects");
  // Twenty entries: five fixed communication objects, a parameter and a mapping section for each
  // of two receive and three transmit PDOs (ten), then 0x6000 and 0x6001 for the receive and
  // 0x6050 to 0x6052 for the transmit PDOs. Each PDO's 14xx or 18xx is followed at once by its
  // 16xx or 1Axx.
  const std::vector<std::string> expected = {"SupportedObjects=20",
                                             "1=0x1005",
                                             "2=0x1006",
                                             "3=0x1008",
                                             "4=0x1017",
                                             "5=0x1280",
                                             "6=0x1400",
                                             "7=0x1600",
                                             "8=0x1401",
                                             "9=0x1601",
                                             "10=0x1800",
                                             "11=0x1A00",
                                             "12=0x1801",
                                             "13=0x1A01",
                                             "14=0x1802",
                                             "15=0x1A02",
                                             "16=0x6000",
                                             "17=0x6001",
                                             "18=0x6050",
                                             "19=0x6051",
                                             "20=0x6052"};
  EXPECT_EQ(listed, expected);
}

TEST(EdsServerSdo, SortedWithGeneratedSub0InBothTemplates) {
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    const std::string text = generate("several", which);
    SCOPED_TRACE(template_name(which));
    // SubNumber 4 counts the generated sub0 plus sub-indices 1, 3 and 12 (subC).
    EXPECT_EQ(section_lines(text, "2000"),
              (std::vector<std::string>{"SubNumber=4", "ParameterName=App Vars", "ObjectType=0x9"}));
    // A generated sub0 is read-only UNSIGNED8 (0x0005) and holds the highest sub-index, here 12 as
    // 0x0C.
    EXPECT_EQ(section_lines(text, "2000sub0"),
              (std::vector<std::string>{"ParameterName=Largest Sub-Index supported", "ObjectType=0x7",
                                        "DataType=0x0005", "AccessType=ro", "DefaultValue=0x0C", "PDOMapping=0"}));
    // A two-byte entry is UNSIGNED16 (0x0006) with limits spanning its full range and a zero
    // default.
    EXPECT_EQ(section_lines(text, "2000sub1"),
              (std::vector<std::string>{"ParameterName=Application Variable", "ObjectType=0x7", "DataType=0x0006",
                                        "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000", "AccessType=rw",
                                        "PDOMapping=0"}));
    // Sections follow ascending sub-index order, and sub-indices are written in hex, so 12 appears
    // as subC.
    EXPECT_LT(text.find("[2000sub1]"), text.find("[2000sub3]"));
    EXPECT_LT(text.find("[2000sub3]"), text.find("[2000subC]"));
    EXPECT_EQ(section_lines(text, "2000sub3")[2], "DataType=0x0005");
    EXPECT_EQ(section_lines(text, "2000sub3")[6], "AccessType=ro");
    // Sub-index 0 in the table: no generated sub0, and the count is the entries'.
    EXPECT_EQ(section_lines(text, "2001")[0], "SubNumber=2");
    EXPECT_EQ(section_lines(text, "2001sub0")[0], "ParameterName=Application Variable");
    EXPECT_EQ(section_lines(text, "3000sub0")[4], "DefaultValue=0x0A");
    EXPECT_NE(text.find("[3000subA]"), std::string::npos);
  }
  const std::vector<std::string> listed =
      section_lines(generate("several", EdsTemplate::kWithPort), "ManufacturerObjects");
  // With port only the three server SDO objects are listed; without port the template's nine come
  // first, giving 12 with 0x3000 last.
  EXPECT_EQ(listed, (std::vector<std::string>{"SupportedObjects=3", "1=0x2000", "2=0x2001", "3=0x3000"}));
  const std::vector<std::string> without =
      section_lines(generate("several", EdsTemplate::kWithoutPort), "ManufacturerObjects");
  EXPECT_EQ(without[0], "SupportedObjects=12");
  EXPECT_EQ(without.back(), "12=0x3000");
}

TEST(EdsServerSdo, ReadSub3AndWriteSub1GiveOneRecordInSubIndexOrder) {
  EdsInputs inputs;
  // Built in memory and rendered with eds_text, no files involved: sub 3 is one byte and
  // read-only, sub 1 two bytes and writable, given in that order.
  inputs.sdo_objects = {
      SDO_Index{0x2000, {SDO_Sub_Type{3, kSize1Byte, true, "", {}}, SDO_Sub_Type{1, kSize2Bytes, false, "", {}}}, {}}};
  // SubNumber 3 is sub0 plus two entries, sub0 holds 0x03 as the highest sub-index, and sub1 is
  // written before sub3 despite the input order. The trailing extra CRLF is the empty line after
  // the last section, so the record ends the sheet in both templates.
  const std::string expected =
      "[2000]\r\nSubNumber=3\r\nParameterName=App Vars\r\nObjectType=0x9\r\n\r\n"
      "[2000sub0]\r\nParameterName=Largest Sub-Index supported\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
      "AccessType=ro\r\nDefaultValue=0x03\r\nPDOMapping=0\r\n\r\n"
      "[2000sub1]\r\nParameterName=Application Variable\r\nObjectType=0x7\r\nDataType=0x0006\r\n"
      "LowLimit=0x0000\r\nHighLimit=0xFFFF\r\nDefaultValue=0x0000\r\nAccessType=rw\r\nPDOMapping=0\r\n\r\n"
      "[2000sub3]\r\nParameterName=Application Variable\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
      "LowLimit=0x00\r\nHighLimit=0xFF\r\nDefaultValue=0x00\r\nAccessType=ro\r\nPDOMapping=0\r\n\r\n"
      "\r\n";
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    Result<std::string> text = eds_text(which, inputs, kGoldenTime);
    ASSERT_TRUE(text);
    // Comparing from the record's header to the end of the text shows that nothing follows it.
    const std::size_t start = text->find("[2000]");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text->substr(start), expected) << template_name(which);
  }
}

TEST(EdsServerSdo, ObjectInBothTablesIsOneReadWriteSection) {
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    const std::string text = generate("both_tables", which);
    SCOPED_TRACE(template_name(which));
    // 0x2000 sub 1 (read) and 8192 sub 01 (write) are one object.
    EXPECT_EQ(occurrences(text, "[2000sub1]"), 1u);
    // Writable because the sub-index is in both tables; in the fixture 0x2100 stays read-only and
    // 0x2200 sub 5 is read-write.
    EXPECT_EQ(section_lines(text, "2000sub1")[6], "AccessType=rw");
    EXPECT_EQ(section_lines(text, "2000")[0], "SubNumber=2");
    EXPECT_EQ(section_lines(text, "2100")[6], "AccessType=ro");
    EXPECT_EQ(section_lines(text, "2200sub5")[6], "AccessType=rw");
  }
}

// An index whose only entry is sub-index 0 is the simple variable the user means: one object
// section with the lines its sub0 section would hold, listed where it was listed. Strict readers
// reject a record whose sub-index 0 is wider than one byte.
TEST(EdsServerSdo, AnIndexWithOnlySubIndexZeroIsOneVariableSection) {
  struct Case {
    const char* index;
    const char* data_type;
    const char* low;
    const char* high;
    const char* value;
    const char* access;
  };
  // Each index's only row is sub-index 0: UNSIGNED16, UNSIGNED32 and UNSIGNED8, with limit and
  // default texts as wide as the type.
  const Case cases[] = {
      {"3001", "0x0006", "0x0000", "0xFFFF", "0x0000", "ro"},
      {"3002", "0x0007", "0x00000000", "0xFFFFFFFF", "0x00000000", "ro"},
      {"3003", "0x0005", "0x00", "0xFF", "0x00", "rw"},  // in both tables: one read-write entry
  };
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    SCOPED_TRACE(template_name(which));
    const std::string text = generate("single_entries", which);
    for (const Case& c : cases) {
      EXPECT_EQ(section_lines(text, c.index),
                (std::vector<std::string>{"ParameterName=Application Variable", "ObjectType=0x7",
                                          std::string("DataType=") + c.data_type, std::string("LowLimit=") + c.low,
                                          std::string("HighLimit=") + c.high, std::string("DefaultValue=") + c.value,
                                          std::string("AccessType=") + c.access, "PDOMapping=0"}))
          << c.index;
      // No "[3001sub..." section of any kind, and the index appears once in the object lists, as
      // "=0x3001" followed by CRLF.
      EXPECT_EQ(text.find(std::string("[") + c.index + "sub"), std::string::npos) << c.index;
      EXPECT_EQ(occurrences(text, std::string("=0x") + c.index + "\r\n"), 1u) << c.index << " listed once";
    }
    // Sub-index 0 of one byte beside other sub-indices stays the record's own sub0.
    EXPECT_EQ(section_lines(text, "3004")[0], "SubNumber=2");
    EXPECT_EQ(section_lines(text, "3004sub0")[2], "DataType=0x0005");
    EXPECT_EQ(section_lines(text, "3005sub0")[4], "DefaultValue=0xFE");
    // Sub-index 254 is kept, and sub0's default 0xFE matches it as the highest sub-index.
    EXPECT_NE(text.find("[3005subFE]"), std::string::npos);
  }
}

TEST(EdsServerSdo, ListMergesRepeatedSubIndicesAndKeepsFileOrder) {
  TempDir dir;
  // RInfoCob rows give 0x2001 sub 4, 0x2000 sub 2 and 0x2001 sub 1; TInfoCob adds 0x3000 sub 0
  // and, written as $2001 and x4, 0x2001 sub 4 again.
  write_text(dir / "RInfoCob.xml",
             "<RInfoCob><row NrPdo='1' Index='0x2001' SubIndex='4' Dimension='0'/>"
             "<row NrPdo='1' Index='0x2000' SubIndex='2' Dimension='1'/>"
             "<row NrPdo='1' Index='0x2001' SubIndex='1' Dimension='2'/></RInfoCob>");
  write_text(dir / "TInfoCob.xml",
             "<DefineSDOServerTraJ1939><row NrPdo='1' Index='0x3000' SubIndex='0' Dimension='0'/>"
             "<row NrPdo='1' Index='$2001' SubIndex='x4' Dimension='0'/></DefineSDOServerTraJ1939>");
  // Rows with the same index merge into one SDO_Index, ordered by first appearance across the read
  // table then the write table; sub-indices keep the order of their first row.
  Result<std::vector<SDO_Index>> list = read_server_sdo_objects(dir / "RInfoCob.xml", dir / "TInfoCob.xml");
  ASSERT_TRUE(list) << list.error().message;
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].Index, 0x2001);
  EXPECT_EQ((*list)[1].Index, 0x2000);
  EXPECT_EQ((*list)[2].Index, 0x3000);
  const std::vector<SDO_Sub_Type>& subs = (*list)[0].Sub_Indexs;
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].Sub, 4);
  // Sub 4 is in both tables and so not read-only; sub 1 is only in RInfoCob and stays read-only,
  // and its Dimension 2 is the one-byte size code.
  EXPECT_FALSE(subs[0].Readonly);
  EXPECT_EQ(subs[1].Sub, 1);
  EXPECT_EQ(subs[1].Quantity, kSize1Byte);
  EXPECT_TRUE(subs[1].Readonly);
}

TEST(EdsPdoSummary, IntegerTextsAndLimits) {
  struct Case {
    const char* cob_id;
    const char* dimension;
    std::uint16_t expected_cob_id;
    std::uint8_t expected_length;
  };
  // Leading blanks are skipped but a trailing one makes the text not an integer; $, x, X, 0x and
  // 0X mark hex. A COB-ID that is not an integer becomes 0x201, a wider one keeps its low 16 bits
  // (0x12345 gives 0x2345, -1 gives 0xFFFF). A length that is not an integer becomes 8, as do 12
  // and -1.
  const Case cases[] = {
      {"0x181", "8", 0x181, 8}, {"$7FF", "1", 0x7FF, 1}, {" 385", "3", 385, 3},          {"385 ", "3", 0x201, 3},
      {"", "", 0x201, 8},       {"abc", "x", 0x201, 8},  {"0x12345", "12", 0x2345, 8},   {"-1", "-1", 0xFFFF, 8},
      {"X10", "0", 0x10, 0},    {"0X10", "$7", 0x10, 7}, {"&#9;385", "&#9;3", 0x201, 8},  // a tab is no blank
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_text(dir / "TpdoJ1939.xml", std::string("<PDOJ1939><row COB-ID=\"") + c.cob_id + "\" Dimension=\"" +
                                          c.dimension + "\" Mnemonic=\"\"/></PDOJ1939>");
    Result<std::vector<PdoSummary>> list = read_pdo_summaries(dir / "TpdoJ1939.xml");
    ASSERT_TRUE(list) << list.error().message;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].cob_id, c.expected_cob_id) << c.cob_id;
    EXPECT_EQ((*list)[0].length, c.expected_length) << c.dimension;
  }
}

TEST(EdsInputs, MissingFilesAreEmptyTables) {
  TempDir dir;
  // The directory holds no configuration file, yet reading succeeds with empty PDO and SDO tables.
  Result<EdsInputs> inputs = read_eds_inputs(ConfigFiles{dir.path()});
  ASSERT_TRUE(inputs);
  EXPECT_TRUE(inputs->pdos.receive.empty());
  EXPECT_TRUE(inputs->pdos.transmit.empty());
  EXPECT_TRUE(inputs->sdo_objects.empty());
}

// Every refused input: a message that names the file (and row) and no data sheet written, an
// older one left as it was.
TEST(EdsErrors, StopTheGenerationAndWriteNothing) {
  struct Case {
    const char* file;
    const char* content;
    std::vector<std::string> message_parts;
  };
  // Dimension 0 is four bytes, 1 two and 2 one, so a sub-index 0 row with Dimension 0 beside
  // sub-index 1 reports 4 bytes. The SDO tables parse numbers strictly, refusing a trailing blank
  // or a tab, unlike the PDO summaries.
  const Case cases[] = {
      {"pdoJ1939.xml", "<Define_RPDO><row Dimension='8'/></Define_RPDO>", {"pdoJ1939.xml", "row 1", "COB-ID"}},
      {"TpdoJ1939.xml",
       "<PDOJ1939><row COB-ID='1' Dimension='8'/><row COB-ID='0x181'/></PDOJ1939>",
       {"TpdoJ1939.xml", "row 2", "Dimension"}},
      {"TpdoJ1939.xml", "<PDOJ1939><row COB-ID='1' Dimension='8'>", {"TpdoJ1939.xml", "line 1"}},
      {"RInfoCob.xml",
       "<RInfoCob><row Index='0x2000' Dimension='0'/></RInfoCob>",
       {"RInfoCob.xml", "row 1", "SubIndex"}},
      {"TInfoCob.xml",
       "<T><row Index='0x2000' SubIndex='1' Dimension='0'/><row Index='0x2000' SubIndex='2'/></T>",
       {"TInfoCob.xml", "row 2", "Dimension"}},
      {"TInfoCob.xml", "<T><row SubIndex='1' Dimension='0'/></T>", {"TInfoCob.xml", "row 1", "Index"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2000 ' SubIndex='1' Dimension='0'/></R>",
       {"RInfoCob.xml", "row 1", "Index \"0x2000 \" is not a number"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2000' SubIndex='one' Dimension='0'/></R>",
       {"RInfoCob.xml", "SubIndex \"one\" is not a number"}},
      {"TInfoCob.xml",
       "<T><row Index='0x2000' SubIndex='1' Dimension=''/></T>",
       {"TInfoCob.xml", "Dimension \"\" is not a number"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2000' SubIndex='&#9;1' Dimension='0'/></R>",
       {"RInfoCob.xml", "SubIndex \"\t1\" is not a number"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2000' SubIndex='1' Dimension='1'/><row Index='8192' SubIndex='1' Dimension='0'/></R>",
       {"RInfoCob.xml: row 2: ", "0x2000 sub-index 1", "RInfoCob.xml row 1"}},
      {"TInfoCob.xml",
       "<T><row Index='0x2000' SubIndex='1' Dimension='2'/><row Index='0x2000' SubIndex='255' Dimension='2'/></T>",
       {"TInfoCob.xml: row 2: ", "0x2000 sub-index 255", "cannot be described"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2001' SubIndex='0' Dimension='0'/><row Index='0x2001' SubIndex='1' Dimension='2'/></R>",
       {"RInfoCob.xml: row 1: ", "0x2001 sub-index 0 has 4 bytes", "UNSIGNED8"}},
      {"RInfoCob.xml",
       "<R><row Index='0x2001' SubIndex='3' Dimension='2'/><row Index='0x2001' SubIndex='0' Dimension='1'/></R>",
       {"RInfoCob.xml: row 2: ", "0x2001 sub-index 0 has 2 bytes"}},
  };
  for (const Case& c : cases) {
    for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
      TempDir dir;
      write_text(dir / c.file, c.content);
      // An older sheet sits where the new one would go and must keep its text.
      write_text(dir / "old.eds", "earlier sheet");
      const Status status = write_eds(which, ConfigFiles{dir.path()}, dir / "old.eds", golden_clock);
      ASSERT_FALSE(status) << c.content;
      for (const std::string& part : c.message_parts) {
        EXPECT_NE(status.error().message.find(part), std::string::npos) << status.error().message;
      }
      EXPECT_EQ(read_text(dir / "old.eds"), "earlier sheet");
      // Two entries, the configuration file and old.eds, so no temporary or partial file is left
      // behind.
      EXPECT_EQ(testing::entry_count(dir.path()), 2u);
    }
  }
}

TEST(EdsErrors, ConflictingSizesNameTheObjectAndWriteNothing) {
  TempDir out;
  for (EdsTemplate which : {EdsTemplate::kWithPort, EdsTemplate::kWithoutPort}) {
    const Status status = write_eds(which, ConfigFiles{kFixtures / "conflict"}, out / "conflict.eds", golden_clock);
    ASSERT_FALSE(status);
    // The whole message is fixed: the path of the later row's file, the earlier row's file name
    // and row, both sizes with their size codes, and the advice.
    EXPECT_EQ(status.error().message,
              (kFixtures / "conflict" / "TInfoCob.xml").string() +
                  ": row 1: Server SDO object 0x2000 sub-index 1 has two sizes: 2 bytes (size code 1) here and "
                  "1 byte (size code 2) in RInfoCob.xml row 1; one object has one data type, so give both the "
                  "same size or use another sub-index");
    // The output directory stays empty for both templates.
    EXPECT_EQ(testing::entry_count(out.path()), 0u);
  }
}

// The device without Ethernet port describes 0x2010, 0x2020...0x2023 and 0x202A...0x202D itself;
// a server SDO object there would give two sections of one name.
TEST(EdsErrors, ServerSdoIndexThatTheTemplateUsesItself) {
  struct Case {
    const char* index;
    EdsTemplate which;
    bool refused;
  };
  // Without port 0x2010, 0x2020 and 0x202D are the template's own while 0x2024 is free. With port
  // 0x2020 is free but 0x1018 is refused, and with the one receive PDO in pdoJ1939.xml 0x6000 is
  // taken while 0x6001 is not.
  const Case cases[] = {
      {"0x2020", EdsTemplate::kWithoutPort, true}, {"0x202D", EdsTemplate::kWithoutPort, true},
      {"0x2010", EdsTemplate::kWithoutPort, true}, {"0x2024", EdsTemplate::kWithoutPort, false},
      {"0x2020", EdsTemplate::kWithPort, false},   {"0x1018", EdsTemplate::kWithPort, true},
      {"0x6000", EdsTemplate::kWithPort, true},    {"0x6001", EdsTemplate::kWithPort, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_text(dir / "pdoJ1939.xml", "<Define_RPDO><row COB-ID='0x201' Dimension='8' Mnemonic=''/></Define_RPDO>");
    write_text(dir / "TInfoCob.xml", std::string("<T><row Index='") + c.index + "' SubIndex='1' Dimension='0'/></T>");
    const Status status = write_eds(c.which, ConfigFiles{dir.path()}, dir / "x.eds", golden_clock);
    // !status is true exactly when the write was refused.
    EXPECT_EQ(!status, c.refused) << c.index << " " << template_name(c.which);
    if (!status) {
      EXPECT_NE(status.error().message.find(std::string("Server SDO object ") + c.index), std::string::npos)
          << status.error().message;
      EXPECT_FALSE(std::filesystem::exists(dir / "x.eds"));
    }
  }
}

// The refusal names every reason at once, each on its own line with its file and row, and the
// reasons that only strict readers would trip over come with those the template itself finds.
TEST(EdsErrors, EveryReasonIsNamedOnItsOwnLine) {
  TempDir dir;
  write_text(dir / "ParGen.xml", "<Par_Gen><Select_Device>Device Without Ethernet Port</Select_Device></Par_Gen>");
  write_text(dir / "RInfoCob.xml",
             "<R><row Index='0x2001' SubIndex='0' Dimension='1'/><row Index='0x2001' SubIndex='4' Dimension='2'/>"
             "<row Index='0x2002' SubIndex='x' Dimension='2'/><row Index='0x2010' SubIndex='1' Dimension='0'/></R>");
  write_text(
      dir / "TInfoCob.xml",
      "<T><row Index='0x2003' SubIndex='255' Dimension='0'/><row Index='0x2001' SubIndex='4' Dimension='0'/></T>");
  const std::string r = (dir / "RInfoCob.xml").string();
  const std::string t = (dir / "TInfoCob.xml").string();
  // Here the reasons come grouped by kind rather than by file or row: the unreadable number, the
  // size conflict, the wide sub-index 0, sub-index 255, then the template's own index.
  const std::vector<std::string> expected = {
      r + ": row 3: SubIndex \"x\" is not a number",
      t + ": row 2: Server SDO object 0x2001 sub-index 4 has two sizes: 4 bytes (size code 0) here and 1 byte "
          "(size code 2) in RInfoCob.xml row 2; one object has one data type, so give both the same size or use "
          "another sub-index",
      r + ": row 1: Server SDO object 0x2001 sub-index 0 has 2 bytes, but in an object with other sub-indices "
          "sub-index 0 holds the highest sub-index, one byte (UNSIGNED8); give it the size 1 byte or use another "
          "sub-index",
      t + ": row 1: Server SDO object 0x2003 sub-index 255 cannot be described in an EDS: CANopen keeps "
          "sub-index 255 for the description of an object's structure; use a sub-index from 0 to 254",
      r + ": row 4: Server SDO object 0x2010 has the index of an object that the EDS of this device describes "
          "itself; give the server SDO object another index",
  };
  std::string joined;
  // Joined with a newline between lines and none at the end, the form write_eds returns as one
  // message.
  for (const std::string& line : expected) joined += (joined.empty() ? "" : "\n") + line;

  // eds_refusals gives each reason as its own Error without writing anything.
  const std::vector<Error> refusals = eds_refusals(EdsTemplate::kWithoutPort, ConfigFiles{dir.path()});
  std::vector<std::string> lines;
  for (const Error& e : refusals) lines.push_back(e.message);
  EXPECT_EQ(lines, expected);
  const Status status = write_eds(EdsTemplate::kWithoutPort, ConfigFiles{dir.path()}, dir / "x.eds", golden_clock);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, joined);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.eds"));
  // The device with Ethernet port does not describe 0x2010 itself.
  EXPECT_EQ(eds_refusals(EdsTemplate::kWithPort, ConfigFiles{dir.path()}).size(), expected.size() - 1);
  EXPECT_TRUE(eds_refusals(EdsTemplate::kWithPort, ConfigFiles{kFixtures / "several"}).empty());
}

TEST(EdsErrors, ClockAndWriteFailuresKeepTheOldFile) {
  TempDir dir;
  write_text(dir / "sheet.eds", "earlier sheet");
  const ConfigFiles files{kFixtures / "several"};
  // A failing clock stops the write, and its message passes through unchanged.
  const Status clock_failed = write_eds(EdsTemplate::kWithoutPort, files, dir / "sheet.eds",
                                        [] { return Result<LocalDateTime>(Error{"no clock"}); });
  ASSERT_FALSE(clock_failed);
  EXPECT_EQ(clock_failed.error().message, "no clock");

  // Arms a write fault at 100 and clears it right after the call, so later writes are unaffected.
  set_write_fault_after(100);
  const Status write_failed = write_eds(EdsTemplate::kWithPort, files, dir / "sheet.eds", golden_clock);
  set_write_fault_after(std::nullopt);
  ASSERT_FALSE(write_failed);
  EXPECT_NE(write_failed.error().message.find("sheet.eds"), std::string::npos);
  EXPECT_EQ(read_text(dir / "sheet.eds"), "earlier sheet");
  // Only sheet.eds remains, still holding its earlier text.
  EXPECT_EQ(testing::entry_count(dir.path()), 1u);
}

TEST(EdsTime, TwelveHourTexts) {
  struct Case {
    int hour, minute;
    const char* expected;
  };
  // The table pins the exact twelve-hour texts the writer produces, including hours 0 and 12 with
  // zero and nonzero minutes.
  const Case cases[] = {{9, 5, "09:05AM"},   {14, 30, "02:30PM"}, {12, 0, "12:00AM"},  {12, 45, "00:45PM"},
                        {0, 10, "00:10AM"},  {12, 30, "00:30PM"}, {23, 59, "11:59PM"}, {0, 0, "00:00AM"},
                        {11, 59, "11:59AM"}, {13, 0, "01:00PM"}};
  for (const Case& c : cases) {
    EXPECT_EQ(eds_time_text(LocalDateTime{2024, 1, 1, c.hour, c.minute}), c.expected) << c.hour << ":" << c.minute;
  }
  // Dates are month-day-year with two-digit month and day.
  EXPECT_EQ(eds_date_text(LocalDateTime{2024, 3, 7, 0, 0}), "03-07-2024");
  EXPECT_EQ(eds_date_text(LocalDateTime{1999, 12, 31, 0, 0}), "12-31-1999");
}

class EdsClockTest : public ::testing::Test {
 protected:
  // Records each variable's value, or nullopt when unset, so TearDown can restore it.
  void SetUp() override {
    for (const char* name : {"SOURCE_DATE_EPOCH", "TZ"}) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Restores in saving order, unsetting the variables that were absent, then calls tzset so the C
  // library rereads TZ.
  void TearDown() override {
    const char* names[] = {"SOURCE_DATE_EPOCH", "TZ"};
    for (int i = 0; i < 2; ++i) {
      if (saved_[i])
        ::setenv(names[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(names[i]);
    }
    ::tzset();
  }
  // tzset makes the new TZ take effect for later local-time conversions.
  static void set(const char* epoch, const char* tz) {
    ::setenv("SOURCE_DATE_EPOCH", epoch, 1);
    ::setenv("TZ", tz, 1);
    ::tzset();
  }

 private:
  // Holds SOURCE_DATE_EPOCH then TZ, the order TearDown indexes them in.
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(EdsClockTest, SourceDateEpochIsTheLocalTimeOfThatInstant) {
  set("1709821800", "UTC0");  // 2024-03-07 14:30:00 UTC
  Result<LocalDateTime> utc = local_time_now();
  ASSERT_TRUE(utc);
  EXPECT_EQ(eds_date_text(*utc) + " " + eds_time_text(*utc), "03-07-2024 02:30PM");

  set("1709821800", "XYZ-10");  // ten hours east: already the next day
  // In POSIX TZ form a negative offset means ahead of UTC, so XYZ-10 turns 14:30 into 00:30 on
  // March 8.
  Result<LocalDateTime> east = local_time_now();
  ASSERT_TRUE(east);
  EXPECT_EQ(eds_date_text(*east) + " " + eds_time_text(*east), "03-08-2024 00:30AM");
}

TEST_F(EdsClockTest, MalformedSourceDateEpochIsAnError) {
  // Letters, trailing text, a negative number, a leading blank and a value past any 64-bit integer
  // are each refused with a message naming the variable.
  for (const char* bad : {"abc", "12x", "-5", " 17", "99999999999999999999"}) {
    set(bad, "UTC0");
    Result<LocalDateTime> now = local_time_now();
    ASSERT_FALSE(now) << bad;
    EXPECT_NE(now.error().message.find("SOURCE_DATE_EPOCH"), std::string::npos);
  }
}

// An empty SOURCE_DATE_EPOCH counts as unset, as for the compile stamp: the stamp is now.
TEST_F(EdsClockTest, EmptySourceDateEpochMeansNow) {
  set("", "UTC0");
  // Read before the call so the later reading cannot be earlier; comparing years only keeps the
  // check stable across a clock tick.
  const std::time_t before = std::time(nullptr);
  Result<LocalDateTime> now = local_time_now();
  ASSERT_TRUE(now);
  Result<LocalDateTime> then = local_time_of(before);
  ASSERT_TRUE(then);
  EXPECT_GE(now->year, then->year);
}

// The date line has room for a four-digit year only; a later instant is refused, not written
// as a garbled date.
TEST_F(EdsClockTest, InstantsPastTheLastFourDigitYearAreRefused) {
  struct Case {
    const char* epoch;
    const char* stamp;  // nullptr: refused
  };
  // Per its expected stamp, 253402300799 still falls in year 9999; one second later and the larger
  // values after it are refused, up to the largest signed 64-bit number.
  const Case cases[] = {{"0", "01-01-1970 00:00AM"},    {"253402300799", "12-31-9999 11:59PM"},
                        {"253402300800", nullptr},      {"67767976233316800", nullptr},
                        {"99999999999999999", nullptr}, {"9223372036854775807", nullptr}};
  for (const Case& c : cases) {
    set(c.epoch, "UTC0");
    Result<LocalDateTime> now = local_time_now();
    if (c.stamp == nullptr) {
      ASSERT_FALSE(now) << c.epoch << " gave " << eds_date_text(*now);
      EXPECT_NE(now.error().message.find("four-digit year"), std::string::npos) << now.error().message;
    } else {
      ASSERT_TRUE(now) << c.epoch << ": " << now.error().message;
      EXPECT_EQ(eds_date_text(*now) + " " + eds_time_text(*now), c.stamp) << c.epoch;
    }
  }
}

TEST(EdsStep, TemplateFollowsTheEthernetPortTest) {
  struct Case {
    std::optional<std::string> par_gen;
    EdsTemplate expected;
  };
  const Case cases[] = {
      {std::nullopt, EdsTemplate::kWithPort},
      {"<Par_Gen><Select_Device>Device With Ethernet Port</Select_Device></Par_Gen>", EdsTemplate::kWithPort},
      {"<Par_Gen><Select_Device>device with ethernet port</Select_Device></Par_Gen>", EdsTemplate::kWithPort},
      {"<Par_Gen><Select_Device>Device Without Ethernet Port</Select_Device></Par_Gen>", EdsTemplate::kWithoutPort},
      {"<Par_Gen><Select_Device>Other</Select_Device></Par_Gen>", EdsTemplate::kWithoutPort},
      {"<Par_Gen><CANType>1</CANType></Par_Gen>", EdsTemplate::kWithoutPort},
      {"<Par_Gen><Select_Device>", EdsTemplate::kWithoutPort},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.par_gen) write_text(dir / "ParGen.xml", *c.par_gen);
    // No ParGen.xml means with port; the device text is compared ignoring case, and other text, an
    // absent element or unclosed XML gives without port.
    EXPECT_EQ(eds_template_for(ConfigFiles{dir.path()}), c.expected) << c.par_gen.value_or("(no file)");
  }
}

TEST(EdsStep, NameWithoutExtensionGetsEds) {
  const std::pair<const char*, const char*> cases[] = {
      {"/p/sheet", "/p/sheet.eds"},
      {"/p/sheet.eds", "/p/sheet.eds"},
      {"/p/sheet.EDS", "/p/sheet.EDS"},
      {"/p/sheet.txt", "/p/sheet.txt"},
      {"/p.d/sheet", "/p.d/sheet.eds"},
      {"sheet", "sheet.eds"},
      {"/p/my sheet v2", "/p/my sheet v2.eds"},
  };
  // .eds is appended only when the file name has no extension; an existing one of any case or kind
  // is kept, and a dot in a directory name does not count.
  for (const auto& [typed, expected] : cases) EXPECT_EQ(with_eds_extension(typed).string(), expected) << typed;
}

TEST(EdsStep, WritesTheVariantsTemplateUnderTheCompletedName) {
  TempDir dir;
  // The empty fixture selects the without-port template and several the with-port one, as the
  // goldens compared show.
  ASSERT_TRUE(write_eds_for_configuration(ConfigFiles{kFixtures / "empty"}, dir / "converter", golden_clock));
  EXPECT_EQ(read_text(dir / "converter.eds"), read_text(kFixtures / "golden" / "empty.without-port.eds"));
  ASSERT_TRUE(write_eds_for_configuration(ConfigFiles{kFixtures / "several"}, dir / "converter.eds", golden_clock));
  EXPECT_EQ(read_text(dir / "converter.eds"), read_text(kFixtures / "golden" / "several.with-port.eds"));
  // The second call replaced converter.eds, and no other file is left in the directory.
  EXPECT_EQ(testing::entry_count(dir.path()), 1u);
}

}  // namespace
}  // namespace brenvale
