// The dry run on a fuzzed candump log, given as both the J1939 and the CANopen log of a converter
// that uses every rule (a transport-protocol frame, TPDOs on each trigger, RPDOs, transmit
// frames on each condition, SDO objects both ways). Either the run completes and writes its
// output, or it is refused with a message that starts with the log's name and leaves no output
// file. Every line the reader takes is written back by the writer as a line it reads the same.
#include <string>

#include "dryrun/dry_run.h"
#include "fuzz_support.h"

using namespace brenvale;

namespace {

ConverterModel converter() {
  ConverterModel m;
  m.node_id = 1;
  m.j1939_address = 0x80;
  m.receive_frames = {{0xFEF1, 0, 0, 8}, {0xFECA, 0, 2, 20}, {0xEF00, 0x10, 0, 8}};
  m.transmit_frames = {{0x18FF0080, true, true, true, 1000}, {0x0CEF2580, true, false, false, 0}};
  // Periods of a second: an input of a few lines may span hours, and each tick is work.
  m.tpdos = {{0x181, 8, 1, 0, true, false, false, 0},
             {0x182, 8, 13, 1, false, true, false, 0},
             {0x183, 1, 1, 2, false, false, true, 1500}};
  m.rpdos = {{0x201, 8, 1, 0}, {0x202, 4, 5, 1}};
  m.sdo_read = {{0x2000, 1, 4, {1, 2, 3, 4}, 0, false}, {0x2001, 0, 2, {20, 0, 0, 0}, 1, false}};
  m.sdo_write = {{0x3000, 1, 2, {2, 1, 0, 0}, 0, true}, {0x3000, 2, 1, {8, 0, 0, 0}, 1, false}};
  return m;
}

void check_lines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    LogLine read;
    std::string reason;
    if (!parse_candump_line(line, read, reason) || read.kind == LineKind::kEmpty) continue;
    std::string written;
    append_candump_line(written, read.frame, read.interface);
    written.pop_back();
    LogLine again;
    fuzz::require(parse_candump_line(written, again, reason), "a written line reads back", written);
    fuzz::require(
        again.frame.time_us == read.frame.time_us && again.frame.id == read.frame.id &&
            again.frame.extended == read.frame.extended && again.frame.remote == read.frame.remote &&
            (read.frame.remote || (again.frame.length == read.frame.length && again.frame.data == read.frame.data)) &&
            again.interface == read.interface,
        "a written line reads as the frame it was written from", written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ConverterModel model = converter();
  const std::string_view text = fuzz::as_text(data, size);
  check_lines(text);
  const std::filesystem::path folder = fuzz::fresh_folder("dry-run");
  fuzz::write_bytes(folder / "in.log", text);
  DryRunOptions options;
  options.j1939 = {folder / "in.log", "", "--j1939-if NAME"};
  options.canopen = LogInput{folder / "in.log", "", "--canopen-if NAME"};
  options.output = folder / "out.log";
  const Result<DryRunResult> result = run_dry_run(model, options);
  if (result) {
    fuzz::require(std::filesystem::exists(folder / "out.log"), "a completed run writes its output");
  } else {
    fuzz::require(result.error().message.rfind((folder / "in.log").string(), 0) == 0,
                  "a refusal starts with the log's name", result.error().message);
    fuzz::require(fuzz::entry_names(folder) == std::set<std::string>{"in.log"}, "a refused run writes nothing");
  }
  return 0;
}
