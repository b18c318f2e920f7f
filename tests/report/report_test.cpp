// The configuration record, read back with Python's strict XML parser: every figure in it is
// checked against its source (hashes against sha256sum, every PDO and object of the byte map,
// whether bin/ is stale), and hostile table texts must leave it well-formed.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "compiler/compiler.h"
#include "report/configuration_report.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The example project is only ever copied into a temporary folder before use, so compiling and
// editing in the tests never touch this source tree.
const fs::path kExample = BRENVALE_EXAMPLES "/Truck_Demo";

// Prints, one a line, what the tests look at: "hash NAME DIGEST", "banner CLASS", "svg TITLE"
// for each byte of each picture, "problem TEXT", "date TEXT", "print-pages yes|no".
constexpr const char* kReader = R"PY(
import sys, xml.etree.ElementTree as E
ns = {'h': 'http://www.w3.org/1999/xhtml', 's': 'http://www.w3.org/2000/svg'}
root = E.parse(sys.argv[1]).getroot()
text = lambda e: ''.join(e.itertext())
for section in root.iter('{http://www.w3.org/1999/xhtml}section'):
    if section.get('id') == 'identity':
        for tr in section.iterfind('.//h:tr', ns):
            cells = [text(c) for c in tr]
            if len(cells) == 3 and cells[0] != 'File': print('hash', cells[0], cells[2])
            if len(cells) == 2 and cells[0] == 'Date': print('date', cells[1])
for p in root.iterfind('.//h:p', ns):
    if 'banner' in (p.get('class') or ''): print('banner', p.get('class').split()[1])
for g in root.iterfind('.//s:g', ns):
    print('svg', g.get('class'), text(g.find('s:title', ns)))
for li in root.iterfind('.//h:li', ns):
    print(li.get('class'), text(li))
style = text(root.find('.//h:style', ns))
print('print-pages', 'yes' if 'section.table { page-break-before: always; break-before: page; }' in style else 'no')
)PY";

// Writes the reader script beside the record and runs it with stderr merged into stdout, so a
// parse error from the strict XML parser shows up in the failure message.
std::vector<std::string> read_record(const TempDir& dir, const fs::path& html) {
  testing::write_text(dir / "reader.py", kReader);
  const testing::CommandResult run =
      testing::run_command("python3 " + (dir / "reader.py").string() + " " + html.string() + " 2>&1");
  // This is EXPECT rather than ASSERT so the function still returns whatever lines were printed; a
  // record that fails to parse then fails the caller's look-ups too.
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on newline characters and keeps only complete lines. Python's print ends every line
  // with a newline, so no line is lost.
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(run.out.substr(start, end - start));
  }
  return lines;
}

// Looks for an exact line. Use has_prefix when the text after a known start may vary.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// rfind(prefix, 0) can only match at position 0, so this is a starts-with test.
bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Copies the example and compiles it into its own bin folder, so the record has current output to
// hash. The compile clock is fixed, so repeated compiles give the same bytes.
fs::path compiled_example(const TempDir& dir) {
  const fs::path project = dir / "Truck_Demo";
  fs::copy(kExample, project, fs::copy_options::recursive);
  fs::create_directories(project / "bin");
  Compiler compiler;
  // gtest's ASSERT cannot be used in a function that returns a value, so a failed compile is only
  // recorded here and the path is still returned.
  EXPECT_TRUE(compile_and_write(compiler, ConfigFiles{project}, fixed_clock(LocalDateTime{})).ok());
  return project;
}

TEST(ConfigurationRecord, FiguresMatchTheirSources) {
  const TempDir dir;
  const fs::path project = compiled_example(dir);
  testing::write_text(project / "bin" / ".gitkeep", "");
  const fs::path html = dir / "record.html";
  const testing::CliResult run =
      testing::run_cli("report -q " + project.string() + " -o " + html.string(), "TZ=UTC SOURCE_DATE_EPOCH=1765584000");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = read_record(dir, html);

  // Every compiled file, by sha256sum.
  const testing::CommandResult sums = testing::run_command("cd " + (project / "bin").string() + " && sha256sum *");
  std::size_t files = 0;
  for (std::size_t start = 0, end; (end = sums.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = sums.out.substr(start, end - start);
    // A sha256sum line is 64 hex digits, two separator characters, then the name. So the name
    // starts at offset 66, and the record's row is "hash bin/NAME DIGEST".
    EXPECT_TRUE(has(lines, "hash bin/" + line.substr(66) + " " + line.substr(0, 64))) << line;
    ++files;
  }
  // Seven compiled files are expected. With .gitkeep excluded, a missing or extra output changes
  // this count.
  EXPECT_EQ(files, 7u);
  EXPECT_FALSE(has_prefix(lines, "hash bin/.gitkeep"));
  // The EDS as the eds command writes it at the same instant.
  const testing::CliResult eds = testing::run_cli(
      "eds -q " + project.string() + " " + (dir / "now.eds").string() + " && sha256sum " + (dir / "now.eds").string(),
      "TZ=UTC SOURCE_DATE_EPOCH=1765584000");
  // Only the first 64 characters of the output are taken as the digest, so eds -q must print
  // nothing to stdout before sha256sum runs.
  EXPECT_TRUE(has(lines, "hash EDS generated now " + eds.out.substr(0, 64))) << eds.out;

  EXPECT_TRUE(has(lines, "date 2025-12-13 00:00"));
  EXPECT_TRUE(has(lines, "banner current"));
  EXPECT_TRUE(has(lines, "print-pages yes"));
  // Every PDO and object of the example on its bytes; the write object and the RPDO that share
  // byte 1 of frame 65280 stand out.
  for (const char* user :
       {"TPDO 0x181", "TPDO 0x281", "TPDO 0x381", "TPDO 0x481", "TPDO 0x191", "RPDO 0x201", "RPDO 0x301", "RPDO 0x401",
        "SDO read 0x2000/1", "SDO read 0x2000/2", "SDO read 0x2001/1", "SDO read 0x2002/1", "SDO read 0x2003/1",
        "SDO read 0x2004/1", "SDO write 0x3000/1", "SDO write 0x3001/0", "SDO write 0x3002/0"}) {
    // The picture titles can carry more text than the user's name, so any svg line that contains
    // it is enough.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("svg ", 0) == 0 && l.find(user) != std::string::npos;
    })) << user;
  }
  EXPECT_TRUE(has(lines, "svg overlap byte 1: RPDO 0x201, SDO write 0x3000/1"));
  EXPECT_TRUE(has(lines, "svg unused byte 3: unused"));
}

TEST(ConfigurationRecord, ChecksInCheckWords) {
  const TempDir dir;
  const fs::path project = dir / "Truck_Demo";
  fs::copy(kExample, project, fs::copy_options::recursive);
  // A receive PDO on a frame that does not exist, and two TPDOs on one COB-ID.
  for (const auto& [file, from, to] : {std::tuple{"pdoJ1939.xml", "Frame_J1939=\"2\"", "Frame_J1939=\"9\""},
                                       std::tuple{"TpdoJ1939.xml", "0x281", "0x181"}}) {
    std::string text = testing::read_text(project / file);
    // If the text is absent, find returns npos and replace throws std::out_of_range, which fails
    // the test instead of running it on an unedited project.
    text.replace(text.find(from), std::string(from).size(), to);
    testing::write_text(project / file, text);
  }
  const fs::path html = dir / "record.html";
  // The report is written through the library without compiling, while check runs through the CLI.
  // Every finding check prints must appear in the record.
  ASSERT_TRUE(write_configuration_report(ConfigFiles{project}, Catalogue{}, html).ok());
  const std::vector<std::string> lines = read_record(dir, html);
  const testing::CliResult check = testing::run_cli("check " + project.string());
  // check exits with 1 when it has findings.
  ASSERT_EQ(check.exit_code, 1);
  std::size_t findings = 0;
  for (std::size_t start = 0, end; (end = check.out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = check.out.substr(start, end - start);
    if (line.rfind("warning: ", 0) == 0) {
      // The reader prints an li's class followed by its text. The 9 characters of "warning: " are
      // stripped so the CLI line matches the record's "warning TEXT".
      EXPECT_TRUE(has(lines, "warning " + line.substr(9))) << line;
    } else {
      EXPECT_TRUE(has(lines, "problem " + line)) << line;
    }
    ++findings;
  }
  // At least one finding is expected for each of the two edits.
  EXPECT_GE(findings, 2u);
}

TEST(ConfigurationRecord, StaleAndMissingOutputSaySo) {
  struct Edit {
    const char* from;
    const char* to;
  };
  struct Case {
    const char* name;
    bool compile;
    std::vector<Edit> before_compile;
    std::vector<Edit> after_compile;
    std::vector<std::string> expected;
  };
  const Edit with_port_off{"With Ethernet Port", "Without Ethernet Port"};
  const Edit faster_canopen{"<Baud_CANopen>5<", "<Baud_CANopen>6<"};
  // Each case sets whether bin exists and whether the settings changed after the compile. The
  // expected lines are prefixes, so longer messages still match.
  const std::vector<Case> cases = {
      {"edited after the compile",
       true,
       {},
       {faster_canopen},
       {"banner stale", "problem settings: CANopen bit rate 250 -> 500 kbit/s"}},
      {"never compiled", false, {}, {}, {"banner unknown", "detail bank.bin is not in "}},
      {"without port, compiled", true, {with_port_off}, {}, {"banner current"}},
      {"without port, edited after the compile",
       true,
       {with_port_off},
       {faster_canopen},
       {"banner stale", "problem the settings differ"}},
  };
  const auto edit = [](const fs::path& file, const std::vector<Edit>& edits) {
    std::string text = testing::read_text(file);
    for (const Edit& e : edits) text.replace(text.find(e.from), std::string(e.from).size(), e.to);
    testing::write_text(file, text);
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const fs::path project = dir / "Truck_Demo";
    fs::copy(kExample, project, fs::copy_options::recursive);
    // Edits before the compile become part of the compiled state; those after it make the output
    // stale.
    edit(project / "ParGen.xml", c.before_compile);
    if (c.compile) {
      fs::create_directories(project / "bin");
      Compiler compiler;
      ASSERT_TRUE(compile_and_write(compiler, ConfigFiles{project}, fixed_clock(LocalDateTime{})).ok());
    }
    edit(project / "ParGen.xml", c.after_compile);
    const fs::path html = dir / "record.html";
    ASSERT_TRUE(write_configuration_report(ConfigFiles{project}, Catalogue{}, html).ok()) << c.name;
    const std::vector<std::string> lines = read_record(dir, html);
    for (const std::string& line : c.expected) EXPECT_TRUE(has_prefix(lines, line)) << c.name << ": " << line;
  }
}

TEST(ConfigurationRecord, HostileTableTextStaysWellFormed) {
  const TempDir dir;
  const fs::path project = dir / "Truck_Demo";
  fs::copy(kExample, project, fs::copy_options::recursive);
  std::string text = testing::read_text(project / "RCobDef.xml");
  // Exactly 11 characters are replaced, the length of "EEC1 engine". The replacement mixes
  // entity-like text, markup delimiters and invalid UTF-8 bytes.
  text.replace(text.find("EEC1 engine"), 11, "E&lt;C&amp;1&#1;]]>\xFF\xC3(\"--\"");
  testing::write_text(project / "RCobDef.xml", text);
  const fs::path html = dir / "record.html";
  ASSERT_TRUE(write_configuration_report(ConfigFiles{project}, Catalogue{}, html).ok());
  const std::vector<std::string> lines = read_record(dir, html);
  // read_record already fails if the strict parser rejects the file. Finding the style rule also
  // shows the parse got past the head.
  EXPECT_TRUE(has(lines, "print-pages yes"));
}

TEST(ConfigurationRecord, XmlTextEscapesWhatXmlCannotHold) {
  // Characters XML escapes are turned into entities. Tab, newline and DEL pass through. Each byte
  // of an invalid or unallowed UTF-8 sequence becomes one U+FFFD (EF BF BD), so the three-byte
  // surrogate gives three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"tab\tline\n", "tab\tline\n"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"\x7F", "\x7F"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xFF\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong NUL
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBF", "\xEF\xBF\xBD"},                          // U+FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(xml_text(input), expected) << input;
}

TEST(ConfigurationRecord, CommandLineRefusalsLeaveNoFile) {
  const TempDir dir;
  const fs::path project = dir / "Truck_Demo";
  fs::copy(kExample, project, fs::copy_options::recursive);
  fs::create_directories(dir / "empty");
  struct Case {
    std::string arguments, environment;
    int exit_code;
    const char* in_stderr;
  };
  const std::vector<Case> cases = {
      {"report " + (dir / "empty").string(), "", 1, "table file"},
      {"report " + project.string(), "SOURCE_DATE_EPOCH=soon", 1, "SOURCE_DATE_EPOCH"},
      {"report " + project.string() + " -o " + (dir / "no" / "such" / "r.html").string(), "", 1, "r.html"},
      {"report", "", 2, "PROJECT_DIR"},
  };
  for (const Case& c : cases) {
    const testing::CliResult run = testing::run_cli(c.arguments, c.environment);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
    EXPECT_NE(run.err.find(c.in_stderr), std::string::npos) << c.arguments << ": " << run.err;
  }
  // None of the refusals may leave a record behind, not even the run whose -o points into a
  // missing folder.
  EXPECT_FALSE(fs::exists(project / kReportFileName));
  // Without -o, the record goes into the project folder under kReportFileName.
  const testing::CliResult plain = testing::run_cli("report " + project.string());
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_TRUE(fs::exists(project / kReportFileName));
}

}  // namespace
}  // namespace brenvale
