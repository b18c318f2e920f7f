// Pairs of configurations: the example, and the example with a few edits, against the lines the
// diff must give and whether the two make the converter behave the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "diff/config_diff.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// BRENVALE_EXAMPLES must expand to a string literal, because it is joined to "/Truck_Demo" by
// literal concatenation.
const fs::path kExample = BRENVALE_EXAMPLES "/Truck_Demo";

// Replaces `from` by `to` in a table file; with `swap`, also `to` by `from` at the same time.
struct Edit {
  const char* file;
  std::string from, to;
  bool swap = false;
};

// Swapping goes through a placeholder so that it does not undo itself. With from A and to B, "A B"
// becomes "\x01 B", then "\x01 A", then "B A". Two direct replacements would give "A A". The table
// text must not already contain the \x01 character.
void apply(const fs::path& folder, const Edit& edit) {
  std::string text = testing::read_text(folder / edit.file);
  const std::string placeholder = "\x01";
  const auto replace_all = [&](const std::string& a, const std::string& b) {
    std::size_t count = 0;
    // The search resumes after the inserted text, so a replacement that contains the searched
    // text, such as "1" by "11", is not matched again.
    for (std::size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size())) {
      text.replace(at, a.size(), b);
      ++count;
    }
    return count;
  };
  // A fatal assertion here returns only from apply. Each edit must match at least once, so a
  // pattern that no longer fits the example fails instead of comparing two identical copies.
  ASSERT_GT(replace_all(edit.from, placeholder), 0u) << edit.file << ": " << edit.from;
  // The reverse step of a swap may match nothing.
  if (edit.swap) replace_all(edit.to, edit.from);
  replace_all(placeholder, edit.to);
  testing::write_text(folder / edit.file, text);
}

// Edits run in order, so a later edit of the same file sees the result of the earlier ones, as the
// three ParGen.xml edits of the settings pair do.
fs::path copy_of_example(const TempDir& dir, const std::string& name, const std::vector<Edit>& edits) {
  const fs::path folder = dir / name;
  fs::copy(kExample, folder, fs::copy_options::recursive);
  for (const Edit& edit : edits) apply(folder, edit);
  return folder;
}

// Each line ends with a newline, so no lines give "" and match an expected empty string.
std::string lines_of(const std::vector<DiffLine>& lines) {
  std::string text;
  for (const DiffLine& line : lines) text += line.text() + "\n";
  return text;
}

// These must equal the example's RCobDef.xml rows character for character, since apply fails when
// its text is not found.
const std::string kEec1Row =
    R"(<row DP="0" PGN="61444" ID_DEV="0" MultiFrame="N" StartByte="" NByte="" Delete="N" OnRequest="N" OnReq_Time="1000" Mnemonic="EEC1 engine speed and torque"/>)";
const std::string kEt1Row =
    R"(<row DP="0" PGN="65262" ID_DEV="0" MultiFrame="N" StartByte="" NByte="" Delete="N" OnRequest="N" OnReq_Time="1000" Mnemonic="ET1 coolant temperature"/>)";

// `expected` is the whole diff text in order; `same` is what same_behaviour must report for those
// lines.
struct Pair {
  const char* name;
  std::vector<Edit> edits;
  const char* expected;
  bool same;
};

TEST(ConfigurationDiff, PairsOfTheExample) {
  // In the swap pair, the rows and every Frame_J1939 and NrPdo reference to frames 1 and 2 change
  // places together. The diff then shows only moves and behaviour stays the same. In the numbers
  // pair, hex, decimal and "$" spellings parse to equal values, so the diff is empty.
  const std::vector<Pair> pairs = {
      {"no edit", {}, "", true},
      {"numbers written another way",
       {{"TpdoJ1939.xml", R"(COB-ID="0x181" Dimension="2" Offset="4")", R"(COB-ID="385" Dimension="0x2" Offset="$4")"},
        {"RInfoCob.xml", R"(Index="0x2001" SubIndex="1")", R"(Index="8193" SubIndex="0x01")"},
        {"ParGen.xml", "<IDDev_J1939>128<", "<IDDev_J1939>0x80<"}},
       "",
       true},
      {"two frames swap rows and every reference follows",
       {{"RCobDef.xml", kEec1Row, kEt1Row, true},
        {"TpdoJ1939.xml", R"(Frame_J1939="1")", R"(Frame_J1939="2")", true},
        {"RInfoCob.xml", R"(NrPdo="1")", R"(NrPdo="2")", true}},
       "receive frame 61444/0 (EEC1 engine speed and torque): moved from row 1 to row 2 (same behaviour)\n"
       "receive frame 65262/0 (ET1 coolant temperature): moved from row 2 to row 1 (same behaviour)\n",
       true},
      {"a reference renumbered to another frame",
       {{"TpdoJ1939.xml", R"(COB-ID="0x381" Dimension="1" Offset="1" Frame_J1939="2")",
         R"(COB-ID="0x381" Dimension="2" Offset="3" Frame_J1939="1")"}},
       "TPDO 0x381: byte 1 of frame 65262/0 (ET1 coolant temperature) -> bytes 3-4 of frame 61444/0 (EEC1 engine "
       "speed and torque)\n",
       false},
      {"changed triggers",
       {{"TpdoJ1939.xml",
         R"(Frame_J1939="1" DataChange="Y" OnCAN="N" OnTimer="N" SendTimer="100" Mnemonic="Engine speed")",
         R"(Frame_J1939="1" DataChange="N" OnCAN="N" OnTimer="Y" SendTimer="50" Mnemonic="Engine speed")"},
        {"TCobDef.xml", R"(DataChange="Y" OnTimer="N")", R"(DataChange="N" OnTimer="Y")"},
        {"RCobDef.xml", R"(OnReq_Time="1000" Mnemonic="CCVS)", R"(OnReq_Time="500" Mnemonic="CCVS)"}},
       "receive frame 65265/0 (CCVS vehicle speed): on-request time 1000 -> 500\n"
       "transmit frame 65281/0 SA 128 (Setpoints): on data change yes -> no\n"
       "transmit frame 65281/0 SA 128 (Setpoints): on timer no -> yes\n"
       "TPDO 0x181: sent on data change -> on timer\n"
       "TPDO 0x181: send timer 100 -> 50 ms\n",
       false},
      {"settings",
       {{"ParGen.xml", "<Baud_CANopen>5<", "<Baud_CANopen>6<"},
        {"ParGen.xml", "<Ethernet_EN_GAT>1<", "<Ethernet_EN_GAT>0<"},
        {"ParGen.xml", "<IDDev_CANopen>1<", "<IDDev_CANopen>7<"}},
       "settings: CANopen bit rate 250 -> 500 kbit/s\n"
       "settings: CANopen node ID 1 -> 7\n"
       "settings: gateway 192.168.2.1 -> none\n",
       false},
      {"SDO sizes and bytes",
       {{"RInfoCob.xml", R"(SubIndex="1" Dimension="1" B1="5" B2="4")", R"(SubIndex="1" Dimension="0" B1="5" B2="4")"},
        {"TInfoCob.xml", R"(Index="0x3001" SubIndex="0" Dimension="1" B1="2" B2="1")",
         R"(Index="0x3001" SubIndex="0" Dimension="1" B1="1" B2="2")"}},
       "SDO read object 0x2000/1: size 2 -> 4 bytes\n"
       "SDO read object 0x2000/1: bytes 5,4 of frame 61444/0 (EEC1 engine speed and torque) -> bytes 5,4,none,none "
       "of frame 61444/0 (EEC1 engine speed and torque)\n"
       "SDO write object 0x3001/0: bytes 2,1 of frame 65282/0 SA 128 (Trip data) -> bytes 1,2 of frame 65282/0 SA "
       "128 (Trip data)\n",
       false},
      {"PDOs, objects and guarded nodes added and removed",
       {{"pdoJ1939.xml", R"(COB-ID="0x401")", R"(COB-ID="0x402")"},
        {"TInfoCob.xml", R"(Index="0x3000")", R"(Index="0x3003")"},
        {"NodeGuard.xml", R"(NodeID="3" GuardTime="1000")", R"(NodeID="4" GuardTime="1000")"}},
       "RPDO 0x401: removed (was bytes 5-8 of frame 65281/0 SA 128 (Setpoints))\n"
       "RPDO 0x402: added: bytes 5-8 of frame 65281/0 SA 128 (Setpoints)\n"
       "SDO write object 0x3000/1: removed (was byte 1 of frame 65280/0 SA 128 (Body controls))\n"
       "SDO write object 0x3003/1: added: byte 1 of frame 65280/0 SA 128 (Body controls)\n"
       "guarded node 3: removed\n"
       "guarded node 4: added: guard time 1000 ms, life time factor 2\n",
       false},
      {"a frame's identifier",
       {{"RCobDef.xml", R"(PGN="65253")", R"(PGN="65254")"}, {"SDOClient.xml", R"(PGN="0xFF11")", R"(PGN="0xFF15")"}},
       "receive frame 65253/0 (HOURS engine hours): removed\n"
       "receive frame 65254/0 (HOURS engine hours): added\n"
       "SDO read object 0x2004/1: bytes 4,3,2,1 of frame 65253/0 (HOURS engine hours) -> bytes 4,3,2,1 of frame "
       "65254/0 (HOURS engine hours)\n"
       "SDO client read answer frame: 65297/0 SA 128 priority 6 -> 65301/0 SA 128 priority 6\n",
       false},
  };
  // The example itself is read fresh for every pair, and each edited copy lives in its own
  // temporary folder.
  for (const Pair& pair : pairs) {
    const TempDir dir;
    const Result<ConfigurationMeaning> before = read_configuration_meaning(kExample);
    const Result<ConfigurationMeaning> after = read_configuration_meaning(copy_of_example(dir, "new", pair.edits));
    ASSERT_TRUE(before.ok() && after.ok()) << pair.name;
    const std::vector<DiffLine> lines = diff_configurations(*before, *after);
    EXPECT_EQ(lines_of(lines), pair.expected) << pair.name;
    EXPECT_EQ(same_behaviour(lines), pair.same) << pair.name;
  }
}

// Compiles the example into its bin folder, then compares compiled sides with table folders. A bin
// folder or bank.bin file against the same tables gives no lines and exit 0. Against the edited
// settings it gives one line and exit 1.
TEST(ConfigurationDiff, CompiledSidesCompareWithTables) {
  const TempDir dir;
  const fs::path project = copy_of_example(dir, "project", {});
  fs::create_directories(project / "bin");
  Compiler compiler;
  ASSERT_TRUE(compile_and_write(compiler, ConfigFiles{project}, fixed_clock(LocalDateTime{})).ok());
  const fs::path changed = copy_of_example(dir, "changed", {{"ParGen.xml", "<Baud_CANopen>5<", "<Baud_CANopen>6<"}});

  struct Case {
    fs::path old_path, new_path;
    int exit_code;
    const char* out;
  };
  const std::vector<Case> cases = {
      {project / "bin", project, 0, ""},
      {project / "bin" / "bank.bin", project / "bin", 0, ""},
      {project / "bin", changed, 1, "settings: CANopen bit rate 250 -> 500 kbit/s\n"},
  };
  for (const Case& c : cases) {
    // The quotes keep each path one argument for the shell that run_cli passes the command to,
    // which the pipe in JsonIsReadByPython also relies on.
    const testing::CliResult run = testing::run_cli("diff '" + c.old_path.string() + "' '" + c.new_path.string() + "'");
    EXPECT_EQ(run.exit_code, c.exit_code) << c.old_path << " " << c.new_path << run.err;
    EXPECT_EQ(run.out, c.out) << c.old_path;
  }
}

// Every refusal must exit 2, name the problem on stderr and write nothing to stdout. The cases are
// a missing second path, a path that does not exist, an empty folder, a three-byte file and a
// table with cut-off XML.
TEST(ConfigurationDiff, CommandLineRefusals) {
  const TempDir dir;
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  testing::write_text(dir / "short.bin", "abc");
  const fs::path broken = copy_of_example(dir, "broken", {});
  // The file is cut off inside an attribute, so parsing fails and the message must name the file.
  testing::write_text(broken / "RCobDef.xml", "<COBID><row PGN=");
  struct Case {
    std::string arguments;
    const char* in_stderr;
  };
  const std::vector<Case> cases = {
      {"diff " + kExample.string(), "NEW"},
      {"diff " + kExample.string() + " " + (dir / "missing").string(), "does not exist"},
      {"diff " + empty.string() + " " + kExample.string(), "holds neither table files nor a compiled bank.bin"},
      {"diff " + kExample.string() + " " + (dir / "short.bin").string(), "short.bin"},
      {"diff " + kExample.string() + " " + broken.string(), "RCobDef.xml"},
  };
  for (const Case& c : cases) {
    const testing::CliResult run = testing::run_cli(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.in_stderr), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
}

// Needs python3 on PATH. The expected "False" and "True" are Python's spelling of JSON booleans,
// so same_behaviour and behaviour must be real booleans, not strings.
TEST(ConfigurationDiff, JsonIsReadByPython) {
  const TempDir dir;
  const fs::path changed =
      copy_of_example(dir, "changed", {{"NodeGuard.xml", R"(GuardTime="500")", R"(GuardTime="600")"}});
  const testing::CliResult run =
      testing::run_cli("diff --json " + kExample.string() + " " + changed.string() +
                       " | python3 -c 'import json,sys; d=json.load(sys.stdin); c=d[\"changes\"][0]; "
                       "print(d[\"same_behaviour\"], c[\"subject\"], \"|\", c[\"change\"], c[\"behaviour\"])'");
  EXPECT_EQ(run.out, "False guarded node 2 | guard time 500 -> 600 ms True\n");
}

}  // namespace
}  // namespace brenvale
