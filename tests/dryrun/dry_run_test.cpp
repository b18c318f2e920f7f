// A whole dry run: choosing the interface of each network, refusals that leave the output file
// as it was, the merged output, the summary's warning on stale compiled files, and the command
// line's exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dryrun/dry_run.h"
#include "project/project_store.h"
#include "report/byte_map.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_cli;
using testing::TempDir;

// Reads the whole file in binary mode, so line ends compare exactly as written.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One receive frame (PGN 0xFEF1 from 0) with a TPDO 0x181 sent on CAN; an RPDO 0x201 into a
// transmit frame sent on data change.
ConverterModel small_converter() {
  ConverterModel m;
  m.node_id = 1;
  m.receive_frames.push_back({0xFEF1, 0, 0, 8});
  m.tpdos.push_back({0x181, 1, 1, 0, false, true, false, 0});
  m.transmit_frames.push_back({0x18FF0080, false, true, false, 0});
  m.rpdos.push_back({0x201, 1, 1, 0});
  return m;
}

// With no interface named, a log holding one interface is used whole; a log holding several is
// refused. A named interface's frames are counted, and every other interface's line adds to
// other_interface_lines: in "two" that is the one can1 line. Every error starts with the log's
// path.
TEST(DryRun, ChoosesTheInterfaceOfEachNetwork) {
  // Two frames on can0 and one on can1.
  const std::string two = "(1.000000) can0 18FEF100#01\n(1.500000) can1 201#05\n(2.000000) can0 18FEF100#02\n";
  struct Case {
    const char* name;
    std::string log;
    std::string interface;
    std::string error;  // after the file name; "" for a run
    std::uint64_t frames, other_lines;
  };
  const Case cases[] = {
      {"one interface", "(1.000000) can0 18FEF100#01\n(2.000000) can0 18FEF100#02\n", "", "", 2, 0},
      {"one interface, named", "(1.000000) can0 18FEF100#01\n", "can0", "", 1, 0},
      {"several, none named", two + "(3.000000) vcan9 123#\n", "",
       " holds the frames of several interfaces (can0, can1, vcan9): name the J1939 network's with --j1939-if NAME", 0,
       0},
      {"several, one named", two, "can0", "", 2, 1},
      {"the named one missing", two, "can7", " has no frames on interface can7; its interfaces are can0, can1", 0, 0},
      {"an empty log", "", "", "", 0, 0},
      {"time going back", "(2.000000) can0 18FEF100#01\n(1.000000) can0 18FEF100#02\n", "",
       ":2: the time goes back from 2.000000 to 1.000000; a log holds its frames in time order", 0, 0},
      {"an hour of quiet", "(1.000000) can0 18FEF100#01\n(3601.000000) can0 18FEF100#02\n", "", "", 2, 0},
      {"more than an hour of quiet", "(1.000000) can0 18FEF100#01\n(3601.000001) can0 18FEF100#02\n", "",
       ":2: the time jumps from 1.000000 to 3601.000001, more than an hour after the frame before: the converter's "
       "timers would send through the gap; split the log there",
       0, 0},
      {"a malformed line", "(1.000000) can0 18FEF100#01\n(2.000000) can0 18FEF100#0\n", "",
       ":2: the data bytes are pairs of hexadecimal digits", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    testing::write_text(dir / "j1939.log", c.log);
    // The output file already holds text, so a refused run can be shown to have left it unchanged.
    testing::write_text(dir / "out.log", "earlier output\n");
    DryRunOptions options;
    // The third field is the option text quoted in the message when several interfaces are found.
    options.j1939 = {dir / "j1939.log", c.interface, "--j1939-if NAME"};
    options.output = dir / "out.log";
    const ConverterModel model = small_converter();
    const auto result = run_dry_run(model, options);
    if (!c.error.empty()) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, (dir / "j1939.log").string() + c.error);
      EXPECT_EQ(read_text(dir / "out.log"), "earlier output\n");  // a refused run writes nothing
      // Only the two files written above remain, so a refused run leaves no partial or temporary
      // file behind.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->counts.j1939_frames, c.frames);
    EXPECT_EQ(result->j1939.other_interface_lines, c.other_lines);
  }
}

// Both networks from one log, each with its interface, merged in time order; J1939 first at
// the same instant; the output interfaces as named.
TEST(DryRun, MergesBothNetworksInTimeOrder) {
  const TempDir dir;
  // Read twice, as J1939 from can0 and CANopen from can1, so each reading counts the other's three
  // lines as other-interface lines. The repeated "201#06" at 2.5 gives no second transmit line
  // because the transmit frame sends only on data change. The 20000004 line is an error frame and
  // counts apart from J1939 frames.
  testing::write_text(dir / "both.log",
                      "(1.000000) can1 201#05\n(1.000000) can0 18FEF100#01\n(2.000000) can0 18FEF100#02\n"
                      "(2.500000) can1 201#06\n(2.500000) can1 201#06\n(3.000000) can0 20000004#0004000000000000\n");
  DryRunOptions options;
  options.j1939 = {dir / "both.log", "can0", "--j1939-if NAME"};
  options.canopen = LogInput{dir / "both.log", "can1", "--canopen-if NAME"};
  options.output = dir / "out.log";
  options.j1939_out = "vcanJ";
  options.canopen_out = "vcanC";
  const ConverterModel model = small_converter();
  const auto result = run_dry_run(model, options);
  ASSERT_TRUE(result.ok()) << result.error().message;
  // The RPDO byte 05 fills the 8-byte transmit frame, with the rest zero. At 1.000000 the J1939
  // frame is handled first, so its TPDO line comes before the transmit frame the earlier-listed
  // can1 line caused.
  EXPECT_EQ(read_text(dir / "out.log"),
            "(1.000000) vcanC 181#01\n"
            "(1.000000) vcanJ 18FF0080#0500000000000000\n"
            "(2.000000) vcanC 181#02\n"
            "(2.500000) vcanJ 18FF0080#0600000000000000\n");
  EXPECT_EQ(result->frames_written, 4u);
  EXPECT_EQ(result->counts.j1939_error_frames, 1u);
  EXPECT_EQ(result->counts.j1939_frames, 2u);
  EXPECT_EQ(result->counts.canopen_frames, 3u);
  EXPECT_EQ(result->j1939.other_interface_lines, 3u);
}

// The RPDO and transmit frame lines of the CANopen and sent parts carry their signal lines too,
// the JSON entries their lists.
TEST(DryRun, SummaryNamesTheSignalsOfRpdosAndTransmitFrames) {
  ConverterModel m = small_converter();
  m.transmit_frames[0].can_id = 0x18FEEE00;  // ET1 from address 0
  m.rpdos[0] = {0x201, 2, 3, 0};
  ConfigurationSignals names;
  // Only the TPDO is given an empty list. The text then prints no signals line for it, while JSON
  // still writes "signals": [].
  names.names = ModelSignals{{{}}, {{"ET1.EngOilTemp [degC]"}}, {{"ET1.EngOilTemp [degC]"}}, {}, {}};
  DryRunResult result;
  // Each counts vector is indexed like the model's vector of the same kind.
  result.counts.receive_frame_updates = {0};
  result.counts.tpdo_sent = {0};
  result.counts.rpdo_received = {3};
  result.counts.transmit_sent = {2};
  result.canopen = LogSummary{"canopen.log", "can1", 0};
  const CompiledFiles compiled{CompiledForm::kImage, {"bank.bin"}, std::nullopt};
  const DryRunSummaryInput input{m, compiled, result, std::nullopt, &names};
  const std::string text = dry_run_text(input);
  EXPECT_NE(text.find("\n  RPDO 1 (COB-ID 0x201): 3 received\n    signals: ET1.EngOilTemp [degC]\n  RPDOs dropped"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  TPDO 1 (COB-ID 0x181): 0\n  transmit frame 1 (identifier 18FEEE00): 2\n"
                      "    signals: ET1.EngOilTemp [degC]\n  SDO responses"),
            std::string::npos)
      << text;
  const std::string json = dry_run_json(input);
  // JSON gives identifiers in decimal: 0x201 is 513 and 0x181 is 385. Below, 0x18FEEE00 is
  // 419360256.
  EXPECT_NE(json.find("{\"rpdo\": 1, \"cob_id\": 513, \"received\": 3, \"signals\": [\"ET1.EngOilTemp [degC]\"]}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"tpdo\": 1, \"cob_id\": 385, \"sent\": 0, \"signals\": []}"), std::string::npos) << json;
  EXPECT_NE(
      json.find("{\"frame\": 1, \"identifier\": 419360256, \"sent\": 2, \"signals\": [\"ET1.EngOilTemp [degC]\"]}"),
      std::string::npos)
      << json;
}

// The example, compiled, with its shipped logs.
class SimulateCli : public ::testing::Test {
 protected:
  // The example is copied so each test can change its files freely. Compiling fills bin/, which
  // every simulate run needs.
  void SetUp() override {
    fs::copy(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo", project_.path(), fs::copy_options::recursive);
    fs::create_directories(project_ / "bin");
    ASSERT_EQ(run_cli("compile -q " + dir()).exit_code, 0);
  }
  std::string dir() const { return project_.path().string(); }
  // The shipped logs sit in the example's dry-run folder.
  std::string log(const char* name) const { return (project_ / "dry-run" / name).string(); }

  TempDir project_;
};

// Exit code 0 is a run, 2 is a wrong command line (missing, conflicting or malformed options), and
// 1 is a failure to read the project or a log. Messages and the summary both go to stderr.
TEST_F(SimulateCli, ExitCodes) {
  const TempDir scratch;
  testing::write_text(scratch / "bad.log", "(1.000000) can0 18FEF100#0\n");
  struct Case {
    std::string arguments;
    int exit_code;
    std::string err;  // a part of stderr
  };
  const Case cases[] = {
      {dir() + " --j1939 " + log("j1939.log") + " --canopen " + log("canopen.log"), 0,
       "Dry run of the configuration image "},
      {dir() + " --j1939 " + log("j1939.log") + " --form banks", 0, "Dry run of the bank image "},
      {dir(), 2, "--j1939 is required"},
      {dir() + " --j1939 " + log("j1939.log") + " --canopen-if can1", 2, "brenvale-cli simulate: --canopen-if needs"},
      {dir() + " --j1939 " + log("j1939.log") + " --j1939-out-if 'a b'", 2,
       "brenvale-cli simulate: --j1939-out-if takes"},
      {dir() + " --j1939 " + log("j1939.log") + " --canopen-out-if j1939", 2,
       "brenvale-cli simulate: the two networks"},
      {dir() + " --j1939 " + log("j1939.log") + " --form rom", 2, "--form: rom not in"},
      {dir() + " --j1939 " + (scratch / "bad.log").string(), 1, (scratch / "bad.log").string() + ":1: the data bytes"},
      {dir() + " --j1939 " + (scratch / "missing.log").string(), 1, (scratch / "missing.log").string()},
      {(scratch / "nothing").string() + " --j1939 " + log("j1939.log"), 1, (scratch / "nothing").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::CliResult r = run_cli("simulate " + c.arguments);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.exit_code == 0) {
      // A text run writes its summary to stderr, so stdout stays empty.
      EXPECT_EQ(r.out, "");
    }
  }
}

// The cells of a sent frame's table row say what its log line says, and name what sent it.
TEST(DryRun, SentFrameCellsReadAsTheLogLine) {
  const auto frame = [](std::int64_t time_us, std::uint32_t id, bool extended, bool remote,
                        std::vector<std::uint8_t> data) {
    // The length is taken from the data's size, so an empty vector gives a frame of no data.
    CanFrame f{time_us, id, extended, remote, static_cast<std::uint8_t>(data.size())};
    std::copy(data.begin(), data.end(), f.data.begin());
    return f;
  };
  struct Case {
    const char* name;
    SentFrame sent;
    SentFrameCells cells;
  };
  // The time is seconds with six decimals (3600000000 µs gives "3600.000000"). Identifiers have 3
  // digits when standard and 8 when extended, and data is spaced uppercase pairs. The source is
  // the TPDO or transmit frame number in decimal, but an SDO answer shows its object index in hex.
  const Case cases[] = {
      {"a TPDO",
       {Network::kCanopen, SentFrame::Origin::kTpdo, 2, frame(1000001, 0x181, false, false, {0x0A, 0xFF})},
       {"1.000001", "181", "0A FF", "2"}},
      {"a transmit frame",
       {Network::kJ1939, SentFrame::Origin::kTransmitFrame, 12,
        frame(3600000000, 0x18FF0080, true, false, {1, 2, 3, 4, 5, 6, 7, 8})},
       {"3600.000000", "18FF0080", "01 02 03 04 05 06 07 08", "12"}},
      {"an SDO answer",
       {Network::kCanopen, SentFrame::Origin::kSdoServer, 0x2000, frame(0, 0x581, false, false, {0x43})},
       {"0.000000", "581", "43", "0x2000"}},
      {"no data",
       {Network::kJ1939, SentFrame::Origin::kTransmitFrame, 1, frame(5, 0x00000001, true, false, {})},
       {"0.000005", "00000001", "", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SentFrameCells cells = sent_frame_cells(c.sent);
    EXPECT_EQ(cells.time, c.cells.time);
    EXPECT_EQ(cells.identifier, c.cells.identifier);
    EXPECT_EQ(cells.data, c.cells.data);
    EXPECT_EQ(cells.source, c.cells.source);
  }
}

TEST_F(SimulateCli, SaysFirstWhenTheCompiledFilesAreOlderThanTheTables) {
  const std::string run = "simulate " + dir() + " --j1939 " + log("j1939.log");
  // Freshly compiled files give no warning, so the summary begins at once.
  EXPECT_EQ(run_cli(run).err.rfind("Dry run of ", 0), 0u);
  // Makes the table 5 seconds newer than bank.bin, which is enough for the run to call the
  // compiled files stale.
  fs::last_write_time(project_ / "TCobDef.xml",
                      fs::last_write_time(project_ / "bin" / "bank.bin") + std::chrono::seconds(5));
  const testing::CliResult text = run_cli(run);
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.err.rfind("Warning: bank.bin is older than TCobDef.xml: this dry run uses the configuration as last "
                           "compiled.\nDry run of ",
                           0),
            0u)
      << text.err;
  const testing::CliResult json = run_cli(run + " --json");
  EXPECT_EQ(json.exit_code, 0);
  // With --json the warning moves into the "stale" field and nothing goes to stderr.
  EXPECT_EQ(json.err, "");
  EXPECT_NE(json.out.find("\"stale\": \"bank.bin is older than TCobDef.xml\""), std::string::npos) << json.out;
}

// The configurator's whole run writes and says what the command line does for the same logs.
TEST_F(SimulateCli, TheConfigurationsRunIsTheCommandLines) {
  const fs::path out = project_ / "out.log";
  const testing::CliResult cli = run_cli("simulate " + dir() + " --j1939 " + log("j1939.log") + " --canopen " +
                                         log("canopen.log") + " -o " + out.string());
  ASSERT_EQ(cli.exit_code, 0) << cli.err;
  const std::string written = read_text(out);
  // Removed, so the matching file below must be written anew by the library run.
  fs::remove(out);
  DryRunOptions options;
  options.j1939 = {log("j1939.log"), "", ""};
  options.canopen = LogInput{log("canopen.log"), "", ""};
  options.output = out;
  const auto run = dry_run_configuration(project_.path(), options);
  ASSERT_TRUE(run.ok()) << run.error().message;
  // The library's summary must equal the command line's stderr exactly, and its output file must
  // be byte for byte the same.
  EXPECT_EQ(run->summary, cli.err);
  EXPECT_EQ(read_text(out), written);
  EXPECT_EQ(run->result.frames_written, 64u);
  EXPECT_FALSE(run->compiled.stale);

  fs::remove(project_ / "bin" / "bank.bin");
  const auto refused = dry_run_configuration(project_.path(), options);
  ASSERT_FALSE(refused.ok());
  // The library's message stops before the command-line hint that NeedsTheCompiledFiles expects.
  EXPECT_EQ(refused.error().message,
            "bank.bin not found in " + (project_ / "bin").string() + ": compile the configuration first");
}

// Lines of `text` without those that hold `part`.
std::string without_lines(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // getline drops each line end and this adds one back, so the result always ends with "\n".
    if (line.find(part) == std::string::npos) out += line + "\n";
  }
  return out;
}

// With the configuration's DBC copy, the summary names under each TPDO, RPDO and transmit frame
// the signals it carries, and adds nothing else: every other line stays as it was without the
// copy. A copy that cannot be read is named once and the run goes on.
TEST_F(SimulateCli, NamesTheSignalsOfEachPdoWhenTheFolderKeepsTheDatabase) {
  const std::string run = "simulate " + dir() + " --j1939 " + log("j1939.log") + " --canopen " + log("canopen.log");
  const testing::CliResult plain = run_cli(run);
  const testing::CliResult plain_json = run_cli(run + " --json");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(plain_json.exit_code, 0) << plain_json.err;
  // Without a database, neither form mentions signals at all.
  EXPECT_EQ(plain.err.find("signals"), std::string::npos);
  EXPECT_EQ(plain_json.out.find("signals"), std::string::npos);

  // A database under this name in the project folder turns signal naming on.
  fs::copy_file(BRENVALE_FIXTURES "/dbc/engine.dbc", project_ / "Signals.dbc");
  const testing::CliResult named = run_cli(run);
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(named.out, "");
  const std::string sent = named.err.substr(named.err.find("Sent: "));
  EXPECT_EQ(sent,
            "Sent: 64 frames\n"
            "  TPDO 1 (COB-ID 0x181): 20\n"
            "    signals: EEC1.EngSpeed [rpm]\n"
            "  TPDO 2 (COB-ID 0x281): 1\n"
            "    signals: EEC1.ActualEngPercentTorque [%]\n"
            "  TPDO 3 (COB-ID 0x381): 1\n"
            "    signals: ET1.EngCoolantTemp [degC]\n"
            "  TPDO 4 (COB-ID 0x481): 10\n"
            "  TPDO 5 (COB-ID 0x191): 1\n"
            "    signals: DM1.ProtectLampStatus, DM1.SPN1, DM1.FMI1\n"
            "  transmit frame 1 (identifier 18FF0080): 19\n"
            "  transmit frame 2 (identifier 0CFF0180): 3\n"
            "  transmit frame 3 (identifier 18FF0280): 3\n"
            "  SDO responses: 6\n");
  // Taking the signals lines away must leave exactly the plain summary.
  EXPECT_EQ(without_lines(named.err, "    signals: "), plain.err);

  const testing::CliResult named_json = run_cli(run + " --json");
  ASSERT_EQ(named_json.exit_code, 0) << named_json.err;
  EXPECT_NE(named_json.out.find("{\"tpdo\": 1, \"cob_id\": 385, \"sent\": 20, \"signals\": [\"EEC1.EngSpeed [rpm]\"]}"),
            std::string::npos)
      << named_json.out;
  EXPECT_NE(named_json.out.find("{\"tpdo\": 4, \"cob_id\": 1153, \"sent\": 10, \"signals\": []}"), std::string::npos)
      << named_json.out;
  std::string stripped = named_json.out;
  for (std::size_t at; (at = stripped.find(", \"signals\": [")) != std::string::npos;) {
    // The search is for "]}", because names such as "[rpm]" contain "]" but are followed by a
    // quote. The erase runs through the list's "]" and keeps the entry's "}".
    stripped.erase(at, stripped.find("]}", at) + 1 - at);  // the list ends where its entry does
  }
  EXPECT_EQ(stripped, plain_json.out);

  testing::write_text(project_ / "Signals.dbc", "VERSION \"1\"\nBO_ 2364539904 EEC1: x Engine\n");
  const testing::CliResult unreadable = run_cli(run);
  EXPECT_EQ(unreadable.exit_code, 0) << unreadable.err;
  const std::string problem = "No signal names: " + (project_ / "Signals.dbc").string() + ":2:";
  EXPECT_NE(unreadable.err.find("\n" + problem), std::string::npos) << unreadable.err;
  EXPECT_EQ(without_lines(unreadable.err, problem), plain.err);
  const testing::CliResult unreadable_json = run_cli(run + " --json");
  EXPECT_EQ(unreadable_json.exit_code, 0) << unreadable_json.err;
  EXPECT_NE(unreadable_json.out.find("  \"signals_problem\": \"" + (project_ / "Signals.dbc").string() + ":2:"),
            std::string::npos)
      << unreadable_json.out;
  EXPECT_EQ(without_lines(unreadable_json.out, "\"signals_problem\""), plain_json.out);
}

// The dry run reads its signals from the compiled configuration, the report's byte map from the
// tables: both name the same for every TPDO of the example.
TEST_F(SimulateCli, NamesTheSignalsTheByteMapNames) {
  fs::copy_file(BRENVALE_FIXTURES "/dbc/engine.dbc", project_ / "Signals.dbc");
  const auto compiled = compiled_files(project_.path(), "");
  ASSERT_TRUE(compiled.ok()) << compiled.error().message;
  const auto model = load_converter_model(*compiled);
  ASSERT_TRUE(model.ok()) << model.error().message;
  const ConfigurationSignals dry_run = configuration_signals(project_.path(), *model);
  ASSERT_TRUE(dry_run.names);
  const Result<ConfigurationMap> map = map_configuration(ConfigFiles{project_.path()});
  ASSERT_TRUE(map.ok()) << map.error().message;
  std::vector<std::pair<int, std::vector<std::string>>> by_map;
  for (const FrameMap& frame : map->receive_frames) {
    for (const MapUser& user : frame.users) {
      // A TPDO user with no COB-ID gets -1, which can never equal a model TPDO's.
      if (user.kind == MapUserKind::kTpdo) by_map.emplace_back(user.cob_id.value_or(-1), user.signal_names);
    }
  }
  // Both lists are sorted by COB-ID, so the map's frame order and the model's TPDO order do not
  // matter.
  std::sort(by_map.begin(), by_map.end());
  std::vector<std::pair<int, std::vector<std::string>>> by_dry_run;
  for (std::size_t i = 0; i < model->tpdos.size(); ++i) {
    by_dry_run.emplace_back(static_cast<int>(model->tpdos[i].cob_id), dry_run.names->tpdos[i]);
  }
  std::sort(by_dry_run.begin(), by_dry_run.end());
  EXPECT_EQ(by_dry_run, by_map);
  // The example has five TPDOs, and all of them must be found through the map.
  EXPECT_EQ(by_map.size(), 5u);
}

TEST_F(SimulateCli, NeedsTheCompiledFiles) {
  fs::remove(project_ / "bin" / "bank.bin");
  const testing::CliResult r = run_cli("simulate " + dir() + " --j1939 " + log("j1939.log"));
  EXPECT_EQ(r.exit_code, 1);
  // The command line adds the compile command for this project to the library's message, and exits
  // 1.
  EXPECT_EQ(r.err, "bank.bin not found in " + (project_ / "bin").string() +
                       ": compile the configuration first: run brenvale-cli compile " + dir() + "\n");
}

}  // namespace
}  // namespace brenvale
