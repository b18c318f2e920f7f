/*
 * Runs a compiled converter model against one J1939 candump log and an optional CANopen log, and
 * turns the result into text and JSON summaries. Each log is wrapped in a LogStream that keeps
 * only one interface's lines and refuses times that go back. Each LogStream is paired with a
 * Pending lookahead line, so run_dry_run can feed the earlier of the two frames to a
 * ConverterSimulation. Frames the simulation sends are written as candump lines into a buffer that
 * is flushed to an optional OutputFile and committed only after the whole run succeeds.
 * dry_run_configuration chains compiled_files, load_converter_model, run_dry_run and dry_run_text
 * for one configuration folder.
 */
#include "dryrun/dry_run.h"

#include <algorithm>
#include <system_error>

#include "compiler/layout.h"
#include "decode/decode.h"
#include "decode/decode_render.h"
#include "project/atomic_file.h"
#include "project/project_store.h"
#include "project/table_registry.h"
#include "settings/update_path.h"

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// Caps the interface names collected for an error message, so a log with many interfaces still
// gives a message of bounded length.
constexpr std::size_t kMaxInterfacesListed = 32;
// The longest quiet time between two frames of the logs: timers send through a gap, one frame a
// period, so a log that jumps by days (two recordings joined, a clock set in between) would have
// the dry run write without end.
constexpr std::int64_t kMaxGapUs = std::int64_t{3600} * 1000000;

// Separates names with ", " and puts nothing before the first: {"can0", "can1"} gives "can0,
// can1", and an empty list gives "".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Writes a bare frame through the log writer so the time reads exactly as in a log. The line
// starts with "(", so the substring from index 1 up to the first ")" is the seconds text.
std::string seconds_text(std::int64_t time_us) {
  std::string out;
  append_candump_line(out, CanFrame{time_us}, "");
  return out.substr(1, out.find(')') - 1);
}

// The frames of one network from its log: the lines of its interface, in time order.
class LogStream {
 public:
  // interface_ starts as the requested interface. When none was requested it stays empty until the
  // first line, whose interface then becomes this network's.
  LogStream(CandumpReader reader, const LogInput& input, const char* network)
      : reader_(std::move(reader)), input_(input), network_(network), interface_(input.interface) {}

  // The next frame of the network (error frames included), or false at the end or on an error.
  bool next(LogLine& line) {
    // Lines of other interfaces are counted and skipped when an interface was requested. Without
    // one, a second interface ends the stream with an error.
    while (reader_.next(line)) {
      if (interface_.empty()) interface_ = std::string(line.interface);
      if (line.interface != interface_) {
        note(line.interface);
        ++other_lines_;
        if (input_.interface.empty()) return several_interfaces();
        continue;
      }
      seen_ = true;
      // Only a strictly earlier time is refused, so frames with equal times pass in file order.
      if (line.frame.time_us < last_time_us_) {
        error_.message = reader_.path().string() + ":" + std::to_string(reader_.line_number()) +
                         ": the time goes back from " + seconds_text(last_time_us_) + " to " +
                         seconds_text(line.frame.time_us) + "; a log holds its frames in time order";
        return false;
      }
      last_time_us_ = line.frame.time_us;
      return true;
    }
    // A reader failure takes precedence. A requested interface with no matching line in a file
    // that had lines is reported with the names found. A file with no lines, or no request, ends
    // quietly with no frames.
    if (reader_.failed()) {
      error_ = reader_.error();
    } else if (!seen_ && !input_.interface.empty() && reader_.line_number() > 0) {
      error_.message = reader_.path().string() + " has no frames on interface " + input_.interface +
                       "; its interfaces are " + joined(found_);
    }
    return false;
  }

  // An empty message means no error, so a false from next() together with !failed() marks a normal
  // end of the log.
  bool failed() const { return !error_.message.empty(); }
  const Error& error() const { return error_; }
  std::uint64_t bytes_read() const { return reader_.bytes_read(); }
  std::string where() const { return reader_.path().string() + ":" + std::to_string(reader_.line_number()); }
  std::uint64_t size() const { return reader_.size(); }
  // The interface is reported only if at least one frame of it was read, so a log without frames
  // gives "".
  LogSummary summary() const { return {reader_.path().string(), seen_ ? interface_ : "", other_lines_}; }

 private:
  // Adds a name once and stops adding at kMaxInterfacesListed.
  void note(std::string_view name) {
    if (found_.size() < kMaxInterfacesListed && std::find(found_.begin(), found_.end(), name) == found_.end()) {
      found_.emplace_back(name);
    }
  }

  // Reads the rest of the file for the names of its interfaces, then refuses.
  bool several_interfaces() {
    // The network's own first-seen interface goes to the front, so the refusal names it first and
    // then the others in the order they appear.
    found_.insert(found_.begin(), interface_);
    LogLine line;
    while (reader_.next(line)) note(line.interface);
    if (reader_.failed()) {
      error_ = reader_.error();
      return false;
    }
    error_.message = reader_.path().string() + " holds the frames of several interfaces (" + joined(found_) +
                     "): name the " + network_ + " network's with " + input_.how_to_choose;
    return false;
  }

  CandumpReader reader_;
  LogInput input_;
  const char* network_;
  std::string interface_;
  bool seen_ = false;
  std::int64_t last_time_us_ = 0;
  std::uint64_t other_lines_ = 0;
  std::vector<std::string> found_;
  Error error_;
};

// One network's lookahead: the line read but not yet consumed. stream is null when there is no
// CANopen log, and has is false once the stream is drained.
struct Pending {
  LogStream* stream = nullptr;
  Network network = Network::kJ1939;
  LogLine line;
  bool has = false;
};

// Refills the lookahead. It returns false only when the stream reported an error; the end of a
// log, or an absent stream, returns true with has false.
bool pull(Pending& p) {
  p.has = p.stream != nullptr && p.stream->next(p.line);
  return p.has || p.stream == nullptr || !p.stream->failed();
}

}  // namespace

// Opens both readers and the output file before reading anything, so a bad path fails before any
// simulation work. Every error return below skips commit().
Result<DryRunResult> run_dry_run(const ConverterModel& model, const DryRunOptions& options) {
  auto j1939_reader = CandumpReader::open(options.j1939.path);
  if (!j1939_reader) return j1939_reader.error();
  LogStream j1939(std::move(j1939_reader.value()), options.j1939, "J1939");
  std::optional<LogStream> canopen;
  if (options.canopen) {
    auto reader = CandumpReader::open(options.canopen->path);
    if (!reader) return reader.error();
    canopen.emplace(std::move(reader.value()), *options.canopen, "CANopen");
  }
  std::optional<OutputFile> output;
  if (options.output) {
    auto file = OutputFile::create(*options.output);
    if (!file) return file.error();
    output.emplace(std::move(file.value()));
  }

  DryRunResult result;
  std::string buffer;
  // Without an output file the buffer is simply discarded, but frames_written still counts every
  // sent frame.
  const auto flush = [&] {
    if (output) output->append(buffer);
    buffer.clear();
  };
  // Each sent frame becomes a candump line named j1939_out or canopen_out. The buffer is flushed
  // once it reaches 1 << 18 = 262144 bytes, which bounds memory. on_sent is called after the line
  // is appended.
  ConverterSimulation simulation(model, [&](const SentFrame& sent) {
    append_candump_line(buffer, sent.frame, sent.network == Network::kJ1939 ? options.j1939_out : options.canopen_out);
    ++result.frames_written;
    if (buffer.size() >= (std::size_t{1} << 18)) flush();
    if (options.on_sent) options.on_sent(sent);
  });

  Pending a;
  a.stream = &j1939;
  Pending b;
  b.stream = canopen ? &*canopen : nullptr;
  b.network = Network::kCanopen;
  // The combined file sizes are the denominator for progress; bytes_read is the numerator.
  const std::uint64_t total = j1939.size() + (canopen ? canopen->size() : 0);
  std::uint64_t lines = 0;
  // Primes both lookaheads. canopen->error() below is reached only when the CANopen stream exists,
  // because pull returns true for a null stream.
  if (!pull(a)) return j1939.error();
  if (!pull(b)) return canopen->error();
  std::optional<std::int64_t> last_us;
  while (a.has || b.has) {
    // Time order; the J1939 frame first at the same instant.
    Pending& p = !b.has || (a.has && a.line.frame.time_us <= b.line.frame.time_us) ? a : b;
    // The gap is measured across the merged stream, with kMaxGapUs = 3,600,000,000 µs. The first
    // frame has no earlier one to compare with.
    if (last_us && p.line.frame.time_us - *last_us > kMaxGapUs) {
      return Error{p.stream->where() + ": the time jumps from " + seconds_text(*last_us) + " to " +
                   seconds_text(p.line.frame.time_us) +
                   ", more than an hour after the frame before: the converter's timers would send through the gap; "
                   "split the log there"};
    }
    last_us = p.line.frame.time_us;
    // Error frames reach the simulation only as an event on their network; their frame content is
    // not passed.
    if (p.line.kind == LineKind::kErrorFrame) {
      simulation.take_error_frame(p.network);
    } else {
      simulation.take(p.network, p.line.frame);
    }
    // Only the side just consumed is refilled; the other keeps its lookahead for the next
    // comparison.
    if (!pull(p)) return p.stream->error();
    // lines advances only when a progress callback is set, because of the short-circuit. The
    // callback is called every 65536 frames, and a false return ends the run as an error.
    if (options.progress && ++lines % 65536 == 0) {
      const std::uint64_t read = j1939.bytes_read() + (canopen ? canopen->bytes_read() : 0);
      if (!options.progress(read, total)) return Error{"the dry run was cancelled"};
    }
  }
  // Called before the final flush, so that any frames sent from within finish() still reach the
  // buffer and the file.
  simulation.finish();
  flush();
  if (output) {
    if (const Status committed = output->commit(); !committed) return committed.error();
  }
  result.counts = simulation.counts();
  result.j1939 = j1939.summary();
  if (canopen) result.canopen = canopen->summary();
  return result;
}

// ---- the compiled files ----

Result<CompiledFiles> compiled_files(const fs::path& project_dir, const std::string& form) {
  // Decides the compiled form, checks that its files exist, and marks them stale when any table
  // file is newer than the oldest of them.
  const ConfigFiles config{project_dir};
  CompiledFiles out;
  // An empty form asks the settings table whether the device takes an Ethernet update. "image"
  // picks the image, and any other text, "banks" included, picks the two bank files.
  const bool image = form.empty() ? takes_ethernet_update(config.path(Table::kSettings)) : form == "image";
  out.form = image ? CompiledForm::kImage : CompiledForm::kBanks;
  if (image) {
    out.files = {config.bin() / layout::kImageFileName};
  } else {
    out.files = {config.bin() / layout::kBankFileNames[0], config.bin() / layout::kBankFileNames[1]};
  }
  // The error code is overwritten by each last_write_time call, so it is read right after each
  // one.
  std::error_code ec;
  // The oldest compiled file is the one to compare, because one old bank file is enough to make
  // the pair outdated.
  fs::file_time_type oldest = fs::file_time_type::max();
  fs::path oldest_file;
  for (const fs::path& file : out.files) {
    const auto time = fs::last_write_time(file, ec);
    if (ec) {
      return Error{file.filename().string() + " not found in " + config.bin().string() +
                   ": compile the configuration first"};
    }
    if (time < oldest) {
      oldest = time;
      oldest_file = file;
    }
  }
  fs::file_time_type newest = fs::file_time_type::min();
  fs::path newest_table;
  // Table files that cannot be stat'ed are skipped. If none can, newest_table stays empty and no
  // staleness is reported.
  for (const TableDescriptor& descriptor : kTables) {
    const fs::path table = config.path(descriptor.table);
    const auto time = fs::last_write_time(table, ec);
    if (!ec && time > newest) {
      newest = time;
      newest_table = table;
    }
  }
  // Only a table strictly newer than the oldest compiled file counts; equal times are not stale.
  if (!newest_table.empty() && newest > oldest) {
    out.stale = oldest_file.filename().string() + " is older than " + newest_table.filename().string();
  }
  return out;
}

// The image form reads files[0] alone; the bank form reads files[0] and files[1] as the two banks,
// matching the order compiled_files lists them.
Result<ConverterModel> load_converter_model(const CompiledFiles& files) {
  if (files.form == CompiledForm::kImage) {
    const auto image = read_image_file(files.files[0]);
    if (!image) return image.error();
    return model_of(*image);
  }
  const auto banks = read_bank_files(files.files[0], files.files[1]);
  if (!banks) return banks.error();
  return model_of(*banks);
}

Result<ConfigurationDryRun> dry_run_configuration(const fs::path& project_dir, const DryRunOptions& options) {
  // The empty form means the form the configuration's device receives, as the header states.
  auto compiled = compiled_files(project_dir, "");
  if (!compiled) return compiled.error();
  const auto model = load_converter_model(*compiled);
  if (!model) return model.error();
  auto result = run_dry_run(*model, options);
  if (!result) return result.error();
  const std::optional<std::string> output =
      options.output ? std::optional<std::string>(options.output->string()) : std::nullopt;
  // Signal names are looked up from the folder with the loaded model; any lookup problem is
  // carried inside signal_names rather than failing the run.
  ConfigurationSignals signal_names = configuration_signals(project_dir, *model);
  std::string summary = dry_run_text(DryRunSummaryInput{*model, *compiled, *result, output, &signal_names});
  return ConfigurationDryRun{std::move(*compiled), std::move(*model), std::move(*result), std::move(signal_names),
                             std::move(summary)};
}

// ---- the summary ----

namespace {

// Pairs a transfer drop kind with its JSON key and its text phrase. kDropReasons' order is the
// order both summaries list them in.
struct DropReason {
  TransferDrop drop;
  const char* key;
  const char* text;
};
constexpr DropReason kDropReasons[] = {
    {TransferDrop::kAborted, "aborted", "aborted"},
    {TransferDrop::kOutOfSequence, "out_of_sequence", "a packet out of sequence"},
    {TransferDrop::kBadAnnouncement, "bad_announcement", "an announcement of no valid size"},
    {TransferDrop::kReplaced, "replaced", "replaced by a new announcement"},
    {TransferDrop::kTimedOut, "timed_out", "timed out"},
    {TransferDrop::kIncomplete, "incomplete", "incomplete at the end of the log"},
};

// Known SDO abort codes get a phrase. Any other code gives "", which leaves empty parentheses in
// its text summary line.
std::string abort_text(std::uint32_t code) {
  switch (code) {
    case kSdoUnknownCommand:
      return "command not valid or unknown";
    case kSdoWriteOnly:
      return "attempt to read a write only object";
    case kSdoReadOnly:
      return "attempt to write a read only object";
    case kSdoNoObject:
      return "object does not exist";
    case kSdoLengthMismatch:
      return "length of service parameter does not match";
    case kSdoNoData:
      return "no data available";
    default:
      return "";
  }
}

// Writes exactly `digits` upper-case hex digits, zero-padded from the right end: hex(0x1A, 3)
// gives "01A" and hex(0x2000, 4) gives "2000".
std::string hex(std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int d = digits - 1; d >= 0; --d, value >>= 4) out[static_cast<std::size_t>(d)] = kHex[value & 0xF];
  return out;
}

std::string n(std::uint64_t value) { return std::to_string(value); }

// The signal names of record `i` of one kind (ModelSignals' lists), when the summary has names.
const std::vector<std::string>* signals_of(const DryRunSummaryInput& in,
                                           std::vector<std::vector<std::string>> ModelSignals::*kind, std::size_t i) {
  // Returns null when the summary has no names or when `i` is past that kind's list, so callers
  // need not check sizes.
  if (in.signal_names == nullptr || !in.signal_names->names) return nullptr;
  const std::vector<std::vector<std::string>>& lists = (*in.signal_names->names).*kind;
  return i < lists.size() ? &lists[i] : nullptr;
}

// The text line after a record's own: its signals, when it carries some.
std::string signals_line(const DryRunSummaryInput& in, std::vector<std::vector<std::string>> ModelSignals::*kind,
                         std::size_t i) {
  const std::vector<std::string>* names = signals_of(in, kind, i);
  // The text line is left out both without names and for a record that carries no signals.
  if (names == nullptr || names->empty()) return "";
  std::string line = "    signals: ";
  for (std::size_t k = 0; k < names->size(); ++k) line += (k == 0 ? "" : ", ") + (*names)[k];
  return line + "\n";
}

// The JSON member of a record's entry: its signals, when the summary has names.
std::string signals_member(const DryRunSummaryInput& in, std::vector<std::vector<std::string>> ModelSignals::*kind,
                           std::size_t i) {
  // Once names exist the member is always written, as an empty list for a record without signals
  // or past the list, so JSON readers can rely on the key.
  if (in.signal_names == nullptr || !in.signal_names->names) return "";
  const std::vector<std::string>* names = signals_of(in, kind, i);
  std::string out = ", \"signals\": [";
  if (names != nullptr) {
    for (std::size_t k = 0; k < names->size(); ++k) out += (k == 0 ? "" : ", ") + json_string((*names)[k]);
  }
  return out + "]";
}

std::string form_text(const CompiledFiles& c) {
  std::string files;
  // Joins the paths with " and ", so the bank form reads "bank image A and B".
  for (const auto& f : c.files) files += (files.empty() ? "" : " and ") + f.string();
  return (c.form == CompiledForm::kImage ? "configuration image " : "bank image ") + files;
}

}  // namespace

std::string stale_warning(const CompiledFiles& files) {
  if (!files.stale) return "";
  return "Warning: " + *files.stale + ": this dry run uses the configuration as last compiled.";
}

SentFrameCells sent_frame_cells(const SentFrame& sent) {
  // The log line's own writer, so that the table shows what a saved log holds.
  std::string line;
  append_candump_line(line, sent.frame, "");
  SentFrameCells cells;
  // Splits the written line instead of formatting again: the time lies between index 1 and the
  // first ")", the identifier between the last blank before "#" and the "#", and the data after
  // the "#".
  const std::size_t close = line.find(')');
  const std::size_t hash = line.find('#', close);
  cells.time = line.substr(1, close - 1);
  const std::size_t id = line.rfind(' ', hash) + 1;
  cells.identifier = line.substr(id, hash - id);
  std::string_view data = std::string_view(line).substr(hash + 1);
  while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.remove_suffix(1);
  if (sent.frame.remote) {
    cells.data = std::string(data);
  } else {
    // Data hex text is split into byte pairs: "0102FF" becomes "01 02 FF". A remote frame's text
    // is kept as written.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      cells.data += (cells.data.empty() ? "" : " ") + std::string(data.substr(i, 2));
    }
  }
  // An SDO server frame shows its object index as four hex digits, such as "0x2000"; other origins
  // show their number in decimal.
  cells.source = sent.origin == SentFrame::Origin::kSdoServer ? "0x" + hex(sent.number, 4) : n(sent.number);
  return cells;
}

std::string dry_run_text(const DryRunSummaryInput& in) {
  // Counts such as receive_frame_updates, rpdo_received, tpdo_sent and transmit_sent are indexed
  // by the model's list positions, so they must come from a simulation of this same model.
  const SimulationCounts& c = in.result.counts;
  const ConverterModel& m = in.model;
  std::string out;
  if (in.compiled.stale) out += stale_warning(in.compiled) + "\n";
  out += "Dry run of the " + form_text(in.compiled) + ", CANopen node ID " + n(m.node_id) + "\n";
  if (in.signal_names != nullptr && !in.signal_names->problem.empty())
    out += "No signal names: " + in.signal_names->problem + "\n";
  if (!m.not_simulated.empty()) {
    out += "Not simulated:\n";
    for (const std::string& s : m.not_simulated) out += "  " + s + "\n";
  }
  // Appends the "ignored" line that the J1939 and CANopen sections share; the `kind` text names
  // the identifier width that does not belong on that network.
  const auto ignored = [&](std::uint64_t remote, std::uint64_t wrong_kind, const char* kind, std::uint64_t errors,
                           std::uint64_t other_lines) {
    out += "  ignored: " + n(remote) + " remote frames, " + n(wrong_kind) + " with " + kind + " identifiers, " +
           n(errors) + " error frames, " + n(other_lines) + " lines of other interfaces\n";
  };
  out += "J1939 log " + in.result.j1939.path + " (interface " +
         (in.result.j1939.interface.empty() ? "none" : in.result.j1939.interface) + "): " + n(c.j1939_frames) +
         " frames read\n";
  out += "  messages: " + n(c.messages_matched) + " matched to receive frames, " + n(c.messages_unmatched) +
         " not matched\n";
  for (std::size_t i = 0; i < m.receive_frames.size(); ++i) {
    out += "  receive frame " + n(i + 1) + " (PGN " + n(m.receive_frames[i].pgn) + ", source " +
           n(m.receive_frames[i].source) + "): " + n(c.receive_frame_updates[i]) + " messages\n";
  }
  out += "  transport protocol: " + n(c.transport_frames) + " frames, " + n(c.transport.reassembled) +
         " messages reassembled";
  std::string drops;
  // Only reasons with a nonzero count are listed, so all zeros print "none". The JSON lists every
  // reason instead.
  for (const DropReason& r : kDropReasons) {
    const std::uint64_t count = c.transport.dropped[static_cast<std::size_t>(r.drop)];
    if (count > 0) drops += (drops.empty() ? "" : ", ") + n(count) + " " + r.text;
  }
  out += "; transfers dropped: " + (drops.empty() ? std::string("none") : drops);
  out += "; " + n(c.transport.stray_packets) + " data packets of no transfer\n";
  out += "  requests: " + n(c.requests_answered) + " answered, " + n(c.requests_unanswered) + " not answered\n";
  ignored(c.j1939_remote, c.j1939_standard, "11-bit", c.j1939_error_frames, in.result.j1939.other_interface_lines);
  // The CANopen section appears only when a CANopen log was given; RPDO and SDO counts are not
  // printed otherwise.
  if (in.result.canopen) {
    out += "CANopen log " + in.result.canopen->path + " (interface " +
           (in.result.canopen->interface.empty() ? "none" : in.result.canopen->interface) +
           "): " + n(c.canopen_frames) + " frames read\n";
    for (std::size_t i = 0; i < m.rpdos.size(); ++i) {
      out += "  RPDO " + n(i + 1) + " (COB-ID 0x" + hex(m.rpdos[i].cob_id, 3) + "): " + n(c.rpdo_received[i]) +
             " received\n";
      out += signals_line(in, &ModelSignals::rpdos, i);
    }
    out += "  RPDOs dropped: " + n(c.rpdo_too_short) + " shorter than their dimension\n";
    out += "  SDO requests: " + n(c.sdo_uploads) + " uploads, " + n(c.sdo_downloads) + " downloads, " +
           n(c.sdo_client_aborts) + " aborts from the client, " + n(c.sdo_too_short) +
           " dropped as shorter than 8 bytes\n";
    // One line per abort code, in the container's iteration order, with the code as eight hex
    // digits.
    for (const auto& [code, count] : c.sdo_aborts) {
      out += "  SDO aborts " + hex(code, 8) + " (" + abort_text(code) + "): " + n(count) + "\n";
    }
    out += "  other frames: " + n(c.canopen_other) + "\n";
    ignored(c.canopen_remote, c.canopen_extended, "29-bit", c.canopen_error_frames,
            in.result.canopen->other_interface_lines);
  }
  out += "Sent: " + n(in.result.frames_written) + " frames" + (in.output ? " to " + *in.output : std::string()) + "\n";
  for (std::size_t i = 0; i < m.tpdos.size(); ++i) {
    out += "  TPDO " + n(i + 1) + " (COB-ID 0x" + hex(m.tpdos[i].cob_id, 3) + "): " + n(c.tpdo_sent[i]) + "\n";
    out += signals_line(in, &ModelSignals::tpdos, i);
  }
  for (std::size_t i = 0; i < m.transmit_frames.size(); ++i) {
    out += "  transmit frame " + n(i + 1) + " (identifier " + hex(m.transmit_frames[i].can_id, 8) +
           "): " + n(c.transmit_sent[i]) + "\n";
    out += signals_line(in, &ModelSignals::transmit_frames, i);
  }
  out += "  SDO responses: " + n(c.sdo_responses) + "\n";
  return out;
}

std::string dry_run_json(const DryRunSummaryInput& in) {
  // The JSON is assembled by hand: strings pass through json_string, and list() joins items that
  // are already encoded, so it must not be given raw text.
  const SimulationCounts& c = in.result.counts;
  const ConverterModel& m = in.model;
  const auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + items[i];
    return out + "]";
  };
  std::vector<std::string> files;
  for (const auto& f : in.compiled.files) files.push_back(json_string(f.string()));
  std::vector<std::string> not_simulated;
  for (const std::string& s : m.not_simulated) not_simulated.push_back(json_string(s));
  std::string out = "{\n";
  // A missing value is written as the literal null rather than leaving the key out, so "stale",
  // "canopen" and "output" are always present.
  out += "  \"stale\": " + (in.compiled.stale ? json_string(*in.compiled.stale) : std::string("null")) + ",\n";
  out += "  \"form\": " + json_string(in.compiled.form == CompiledForm::kImage ? "image" : "banks") + ",\n";
  out += "  \"files\": " + list(files) + ",\n";
  out += "  \"node_id\": " + n(m.node_id) + ",\n";
  out += "  \"not_simulated\": " + list(not_simulated) + ",\n";
  if (in.signal_names != nullptr && !in.signal_names->problem.empty()) {
    out += "  \"signals_problem\": " + json_string(in.signal_names->problem) + ",\n";
  }
  std::vector<std::string> receive;
  for (std::size_t i = 0; i < m.receive_frames.size(); ++i) {
    receive.push_back("{\"frame\": " + n(i + 1) + ", \"pgn\": " + n(m.receive_frames[i].pgn) + ", \"source\": " +
                      n(m.receive_frames[i].source) + ", \"messages\": " + n(c.receive_frame_updates[i]) + "}");
  }
  std::string drops;
  for (const DropReason& r : kDropReasons) {
    // Unlike the text summary, every drop reason is written, zero counts included, so the object
    // always has the same keys.
    drops += std::string(drops.empty() ? "" : ", ") + "\"" + r.key +
             "\": " + n(c.transport.dropped[static_cast<std::size_t>(r.drop)]);
  }
  out += "  \"j1939\": {\"log\": " + json_string(in.result.j1939.path) +
         ", \"interface\": " + json_string(in.result.j1939.interface) + ", \"frames\": " + n(c.j1939_frames) +
         ", \"matched\": " + n(c.messages_matched) + ", \"unmatched\": " + n(c.messages_unmatched) +
         ", \"receive_frames\": " + list(receive) + ", \"transport_frames\": " + n(c.transport_frames) +
         ", \"reassembled\": " + n(c.transport.reassembled) + ", \"transfers_dropped\": {" + drops +
         "}, \"stray_packets\": " + n(c.transport.stray_packets) +
         ", \"requests_answered\": " + n(c.requests_answered) +
         ", \"requests_unanswered\": " + n(c.requests_unanswered) + ", \"remote\": " + n(c.j1939_remote) +
         ", \"standard_ids\": " + n(c.j1939_standard) + ", \"error_frames\": " + n(c.j1939_error_frames) +
         ", \"other_interface_lines\": " + n(in.result.j1939.other_interface_lines) + "},\n";
  if (in.result.canopen) {
    std::vector<std::string> rpdos;
    for (std::size_t i = 0; i < m.rpdos.size(); ++i) {
      // COB-IDs and identifiers are written in decimal here, while the text summary shows them in
      // hex.
      rpdos.push_back("{\"rpdo\": " + n(i + 1) + ", \"cob_id\": " + n(m.rpdos[i].cob_id) +
                      ", \"received\": " + n(c.rpdo_received[i]) + signals_member(in, &ModelSignals::rpdos, i) + "}");
    }
    std::vector<std::string> aborts;
    for (const auto& [code, count] : c.sdo_aborts) {
      aborts.push_back("{\"code\": " + json_string("0x" + hex(code, 8)) + ", \"count\": " + n(count) + "}");
    }
    out += "  \"canopen\": {\"log\": " + json_string(in.result.canopen->path) +
           ", \"interface\": " + json_string(in.result.canopen->interface) + ", \"frames\": " + n(c.canopen_frames) +
           ", \"rpdos\": " + list(rpdos) + ", \"rpdo_too_short\": " + n(c.rpdo_too_short) +
           ", \"sdo_uploads\": " + n(c.sdo_uploads) + ", \"sdo_downloads\": " + n(c.sdo_downloads) +
           ", \"sdo_client_aborts\": " + n(c.sdo_client_aborts) + ", \"sdo_too_short\": " + n(c.sdo_too_short) +
           ", \"sdo_aborts\": " + list(aborts) + ", \"other\": " + n(c.canopen_other) +
           ", \"remote\": " + n(c.canopen_remote) + ", \"extended_ids\": " + n(c.canopen_extended) +
           ", \"error_frames\": " + n(c.canopen_error_frames) +
           ", \"other_interface_lines\": " + n(in.result.canopen->other_interface_lines) + "},\n";
  } else {
    // Without a CANopen log the key stays present with null, keeping the object's shape fixed.
    out += "  \"canopen\": null,\n";
  }
  std::vector<std::string> tpdos;
  for (std::size_t i = 0; i < m.tpdos.size(); ++i) {
    tpdos.push_back("{\"tpdo\": " + n(i + 1) + ", \"cob_id\": " + n(m.tpdos[i].cob_id) +
                    ", \"sent\": " + n(c.tpdo_sent[i]) + signals_member(in, &ModelSignals::tpdos, i) + "}");
  }
  std::vector<std::string> transmit;
  for (std::size_t i = 0; i < m.transmit_frames.size(); ++i) {
    transmit.push_back("{\"frame\": " + n(i + 1) + ", \"identifier\": " + n(m.transmit_frames[i].can_id) +
                       ", \"sent\": " + n(c.transmit_sent[i]) + signals_member(in, &ModelSignals::transmit_frames, i) +
                       "}");
  }
  out += "  \"sent\": {\"frames\": " + n(in.result.frames_written) +
         ", \"output\": " + (in.output ? json_string(*in.output) : std::string("null")) +
         ", \"tpdos\": " + list(tpdos) + ", \"transmit_frames\": " + list(transmit) +
         ", \"sdo_responses\": " + n(c.sdo_responses) + "}\n}\n";
  return out;
}

}  // namespace brenvale
