// A dry run: the converter's compiled configuration against a recorded J1939 log and,
// optionally, a recorded CANopen log, writing the frames the converter would send as one log in
// time order. The logs are read a line at a time and merged by time, so a run costs the same
// memory whatever their length. A log that holds several interfaces needs the one of its
// network named; a malformed line, a time that goes back, a time that jumps forward by more than
// an hour from the frame before (both logs merged) or a missing interface stops the run
// with the file and line, and then no output file is written (it is replaced only when the run
// completes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dryrun/converter_model.h"
#include "dryrun/model_signals.h"
#include "dryrun/simulation.h"
#include "project/result.h"

namespace brenvale {

struct LogInput {
  std::filesystem::path path;
  std::string interface;      // the interface of this network's lines; empty: the file holds one
  std::string how_to_choose;  // how the caller names an interface, for the refusal, e.g. "--j1939-if NAME"
};

struct DryRunOptions {
  LogInput j1939;
  std::optional<LogInput> canopen;
  std::optional<std::filesystem::path> output;
  std::string j1939_out = "j1939";
  std::string canopen_out = "canopen";
  // Called now and then with the bytes read so far and the bytes of the logs; false cancels.
  std::function<bool(std::uint64_t, std::uint64_t)> progress;
  // Called with every frame sent, after it is written.
  std::function<void(const SentFrame&)> on_sent;
};

struct LogSummary {
  std::string path;
  std::string interface;  // the interface read (empty for a log without frames)
  std::uint64_t other_interface_lines = 0;
};

struct DryRunResult {
  SimulationCounts counts;
  LogSummary j1939;
  std::optional<LogSummary> canopen;
  std::uint64_t frames_written = 0;
};

Result<DryRunResult> run_dry_run(const ConverterModel& model, const DryRunOptions& options);

// The compiled files of a configuration folder that a dry run reads, and whether they are
// older than its table files.
struct CompiledFiles {
  CompiledForm form = CompiledForm::kImage;
  std::vector<std::filesystem::path> files;  // bank.bin, or bank1.bin and bank2.bin
  std::optional<std::string> stale;          // "bank.bin is older than RCobDef.xml", when so
};
// The form the configuration's device receives, unless `form` says ("image" or "banks").
Result<CompiledFiles> compiled_files(const std::filesystem::path& project_dir, const std::string& form);
Result<ConverterModel> load_converter_model(const CompiledFiles& files);

// The warning a dry run gives first when its compiled files are older than the tables; empty
// when they are not.
std::string stale_warning(const CompiledFiles& files);

// A whole dry run of a configuration folder as last compiled, in the form its device receives:
// what the configurator runs. The summary names `options.output` when there is one, and the
// signals of the maps when the folder keeps the DBC database it was filled from.
struct ConfigurationDryRun {
  CompiledFiles compiled;
  ConverterModel model;
  DryRunResult result;
  ConfigurationSignals signal_names;  // not "signals", a Qt keyword
  std::string summary;
};
Result<ConfigurationDryRun> dry_run_configuration(const std::filesystem::path& project_dir,
                                                  const DryRunOptions& options);

// A sent frame as the cells of a table row, written as the output log writes it: the time in
// seconds, the identifier in hexadecimal, the data bytes in hexadecimal separated by blanks ("R"
// for a remote frame), and the number of what sent it: the TPDO or transmit frame from 1, or the
// SDO object's index as "0x2000".
struct SentFrameCells {
  std::string time;
  std::string identifier;
  std::string data;
  std::string source;
};
SentFrameCells sent_frame_cells(const SentFrame& sent);

// The summary: text for a reader, JSON for tools. With signal names, each TPDO, RPDO and
// transmit frame names the signals it carries: the text on an indented line "signals: ..." after
// its own (only where there are some), the JSON in a "signals" list of its entry; a database
// that cannot be read is named once ("No signal names: ..." in the text, "signals_problem" in
// the JSON). Without a database the summary is as it was.
struct DryRunSummaryInput {
  const ConverterModel& model;
  const CompiledFiles& compiled;
  const DryRunResult& result;
  std::optional<std::string> output;
  const ConfigurationSignals* signal_names = nullptr;
};
std::string dry_run_text(const DryRunSummaryInput& input);
std::string dry_run_json(const DryRunSummaryInput& input);

}  // namespace brenvale
