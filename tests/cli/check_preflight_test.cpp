// `check` as the one command to run before the update: on the bundled example and on variants of
// it, it names every reason the compile or the EDS writer would refuse, and exits 0 exactly when
// both go through. Warnings of colliding PDO COB-IDs change the exit code only with --strict.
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

// The bundled example project, found two folders above the fixtures folder; each case copies it
// and then replaces files.
const fs::path kExample = fs::path(BRENVALE_FIXTURES) / ".." / ".." / "examples" / "Truck_Demo";
const std::string kComment = "<!--SW_VERSION = 2.001-->";

// Standard error is merged into standard output, so messages on either stream end up in out and
// are compared as one text.
std::string cli(const std::string& arguments) { return std::string(BRENVALE_CLI) + " " + arguments + " 2>&1"; }

// Builds count transmit-PDO rows whose COB-IDs are written in decimal, starting at first_cob_id
// and increasing by one. tpdo_rows(2, 0x081) gives 129 and 130, that is 0x081 and 0x082.
// with_frame false drops Frame_J1939 from every row.
std::string tpdo_rows(int count, int first_cob_id, bool with_frame = true) {
  std::string text = "<PDOJ1939>";
  for (int i = 0; i < count; ++i) {
    text += "<row COB-ID=\"" + std::to_string(first_cob_id + i) + "\" Dimension=\"1\" Offset=\"1\"" +
            (with_frame ? " Frame_J1939=\"1\"" : "") +
            " DataChange=\"Y\" OnCAN=\"N\" OnTimer=\"N\" SendTimer=\"100\" Mnemonic=\"\"/>";
  }
  return text + "</PDOJ1939>" + kComment;
}

// The example's SDO write table with more rows after its own three.
std::string sdo_write(const std::string& more_rows) {
  // The three rows come first, so a row from more_rows is row 4 in the messages below.
  return "<DefineSDOServerTraJ1939>"
         "<row NrPdo=\"1\" Index=\"0x3000\" SubIndex=\"1\" Dimension=\"2\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\" "
         "Send_SDO=\"0\"/>"
         "<row NrPdo=\"3\" Index=\"0x3001\" SubIndex=\"0\" Dimension=\"1\" B1=\"2\" B2=\"1\" B3=\"0\" B4=\"0\" "
         "Send_SDO=\"1\"/>"
         "<row NrPdo=\"3\" Index=\"0x3002\" SubIndex=\"0\" Dimension=\"0\" B1=\"8\" B2=\"7\" B3=\"6\" B4=\"5\" "
         "Send_SDO=\"1\"/>" +
         more_rows + "</DefineSDOServerTraJ1939>" + kComment;
}
// One server SDO row in frame 1 with the given index, sub-index and size code.
std::string sdo_row(const char* index, const char* sub, const char* dimension) {
  return std::string("<row NrPdo=\"1\" Index=\"") + index + "\" SubIndex=\"" + sub + "\" Dimension=\"" + dimension +
         "\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" Send_SDO=\"0\"/>";
}

// The example's settings file with the first occurrence of the with-port device text replaced by
// the without-port text.
std::string par_gen_without_port() {
  std::string text = testing::read_text(kExample / "ParGen.xml");
  const std::string with = "Device With Ethernet Port";
  return text.replace(text.find(with), with.size(), "Device Without Ethernet Port");
}

// ParGen.xml text with one setting's value replaced.
std::string with_setting(std::string text, const std::string& name, const std::string& value) {
  // The value is the text between the first opening tag of the setting and the first closing tag
  // after it; everything else is left as it was.
  const std::string open = "<" + name + ">";
  const std::size_t from = text.find(open) + open.size();
  return text.replace(from, text.find("</" + name + ">") - from, value);
}

// One variant of the example: the files that replace the example's files, the exact output of
// check, and which later steps must refuse.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // replacing the example's
  std::string expected;                      // the whole output of `check`
  // Whether the compile command must exit with 1.
  bool compile_refuses;
  // Whether the eds command must exit with 1.
  bool eds_refuses;
};

// Worked numbers: 100000 does not fit 16 bits (at most 65535), and 100000 minus 65536 leaves the
// 34464 named in the warning. 17 rows against the limit of 16 give the refusal, and with port the
// same 100000 produces no message.
std::vector<Case> cases() {
  return {
      {"the bundled example", {}, "", false, false},
      {"a transmit PDO without its J1939 frame, which its window accepts",
       {{"TpdoJ1939.xml", tpdo_rows(2, 0x181, false)}},
       "TpdoJ1939.xml: row 1: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n"
       "TpdoJ1939.xml: row 2: no J1939 frame is chosen (the row has no attribute Frame_J1939)\n",
       true,
       false},
      {"more transmit PDOs than the configuration image holds (the window sees ten)",
       {{"TpdoJ1939.xml", tpdo_rows(17, 0x190)}},
       "TpdoJ1939.xml: the transmit PDO table has 17 rows that refer to an existing frame, but the configuration "
       "image of a device with Ethernet port holds at most 16\n",
       true,
       false},
      {"one server SDO object with two sizes",
       {{"TInfoCob.xml", sdo_write(sdo_row("0x2000", "1", "0"))}},
       "TInfoCob.xml: row 4: Server SDO object 0x2000 sub-index 1 has two sizes: 4 bytes (size code 0) here and "
       "2 bytes (size code 1) in RInfoCob.xml row 1; one object has one data type, so give both the same size or "
       "use another sub-index\n",
       false,
       true},
      {"a table file that cannot be parsed is named once, though every step refuses it",
       {{"RInfoCob.xml", "<RInfoCob><row"}},
       "RInfoCob.xml: line 1, column 14: Error parsing start element tag\n",
       true,
       true},
      {"sub-index 255, which the SDO window accepts",
       {{"TInfoCob.xml", sdo_write(sdo_row("0x3003", "255", "2"))}},
       "TInfoCob.xml: row 4: Server SDO object 0x3003 sub-index 255 cannot be described in an EDS: CANopen keeps "
       "sub-index 255 for the description of an object's structure; use a sub-index from 0 to 254\n",
       false,
       true},
      {"a two-byte sub-index 0 beside another sub-index",
       {{"TInfoCob.xml", sdo_write(sdo_row("0x3001", "1", "2"))}},
       "TInfoCob.xml: row 2: Server SDO object 0x3001 sub-index 0 has 2 bytes, but in an object with other "
       "sub-indices sub-index 0 holds the highest sub-index, one byte (UNSIGNED8); give it the size 1 byte or use "
       "another sub-index\n",
       false,
       true},
      {"an index the template of the device without port describes itself",
       {{"ParGen.xml", par_gen_without_port()}, {"TInfoCob.xml", sdo_write(sdo_row("0x2020", "1", "2"))}},
       "TInfoCob.xml: row 4: Server SDO object 0x2020 has the index of an object that the EDS of this device "
       "describes itself; give the server SDO object another index\n",
       false,
       true},
      {"the same index with port is free",
       {{"TInfoCob.xml", sdo_write(sdo_row("0x2020", "1", "2"))}},
       "",
       false,
       false},
      {"an SDO client time-out beyond the 16 bits of the device without port: a warning",
       {{"ParGen.xml", with_setting(par_gen_without_port(), "TO_SDO_Client", "100000")}},
       "warning: ParGen.xml: TO_SDO_Client 100000 does not fit the 16 bits the device without Ethernet port keeps "
       "for it: it would take 34464 (at most 65535)\n",
       false,
       false},
      {"the same time-out with port is held whole",
       {{"ParGen.xml", with_setting(testing::read_text(kExample / "ParGen.xml"), "TO_SDO_Client", "100000")}},
       "",
       false,
       false},
      {"PDO COB-IDs on the node's emergency identifier and on each other: warnings only",
       {{"TpdoJ1939.xml", tpdo_rows(2, 0x081)},
        {"pdoJ1939.xml",
         "<Define_RPDO><row COB-ID=\"0x82\" Dimension=\"1\" "
         "Offset=\"1\" Frame_J1939=\"1\" Mnemonic=\"\"/>"
         "</Define_RPDO>" +
             kComment}},
       "warning: TpdoJ1939.xml: row 1: COB-ID 0x081 is the emergency (EMCY) COB-ID of node 1 (0x080 + node ID 1)\n"
       "warning: pdoJ1939.xml: row 1: COB-ID 0x082 is also the COB-ID of TpdoJ1939.xml row 2\n",
       false,
       false},
  };
}

// For each variant, check must predict exactly what the compile and the EDS writer then do.
TEST(CliCheck, NamesEveryReasonTheCompileOrTheEdsWouldRefuse) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir project;
    // Copies the whole example into the temporary project, then writes the case's files over it.
    fs::copy(kExample, project.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& [name, text] : c.files) write_text(project / name, text);
    const std::string dir = project.path().string();

    const auto checked = run_command(cli("check --quiet " + dir));
    EXPECT_EQ(checked.out, c.expected);
    const bool problems = c.compile_refuses || c.eds_refuses;
    // Without --strict, warnings never change the exit code; only a refusal by the compile or the
    // EDS writer gives 1.
    EXPECT_EQ(checked.exit_code, problems ? 1 : 0);
    const bool warnings = c.expected.find("warning: ") != std::string::npos;
    // With --strict, a warning alone also gives 1.
    EXPECT_EQ(run_command(cli("check --strict " + dir)).exit_code, problems || warnings ? 1 : 0);

    // What the check promises, against the steps themselves.
    const auto compiled = run_command(cli("compile " + dir));
    // The compile output is shown when the exit code is wrong.
    EXPECT_EQ(compiled.exit_code, c.compile_refuses ? 1 : 0) << compiled.out;
    // The EDS is written to x.eds inside the project, with SOURCE_DATE_EPOCH fixed at 0 for the
    // run.
    const auto sheet = run_command("SOURCE_DATE_EPOCH=0 " + cli("eds " + dir + " " + (project / "x.eds").string()));
    EXPECT_EQ(sheet.exit_code, c.eds_refuses ? 1 : 0) << sheet.out;
    if (c.eds_refuses) {
      // The EDS writer says what the check said, with the folder in front.
      EXPECT_NE(sheet.out.find(dir + "/" + c.expected.substr(0, c.expected.size() - 1)), std::string::npos)
          << sheet.out;
    }
  }
}

}  // namespace
}  // namespace brenvale
