#include "report/configuration_check.h"

#include <algorithm>
#include <system_error>

#include "canopen/node_guard_table.h"
#include "canopen/pdo_cob_ids.h"
#include "canopen/pdo_table.h"
#include "canopen/sdo_client_table.h"
#include "canopen/sdo_server_table.h"
#include "compiler/compiler.h"
#include "compiler/frame_references.h"
#include "eds/eds_writer.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "settings/settings_record.h"
#include "settings/settings_rules.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// One table window's OK-validation on the file as stored: the load error, or the message of the
// first failing check, each as "<file>: <message>".
template <typename Model, typename Open, typename Validate>
TableCheck window_check(Table file, Open open, Validate validate) {
  return [=](const ConfigFiles& files, const Catalogue& catalogue) -> std::vector<std::string> {
    const std::string name = table_descriptor(file).file;
    Result<Model> table = open(files);
    if (!table) return {table.error().message};
    if (auto failure = validate(*table, catalogue)) return {name + ": " + *failure};
    return {};
  };
}

}  // namespace

const std::vector<TableCheck>& table_checks() {
  // In the order of the main window's steps. The SDO server tables have no checks on OK; their
  // load errors and dangling frames are still reported.
  static const std::vector<TableCheck> checks = {
      window_check<SettingsRecord>(
          Table::kSettings, [](const ConfigFiles& f) { return load_settings(f.path(Table::kSettings)); },
          [](const SettingsRecord& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_settings(t)) return c.get(failure->message_index);
            return std::nullopt;
          }),
      window_check<ReceiveFrames>(
          Table::kReceiveFrames,
          [](const ConfigFiles& f) {
            return open_receive_frames(f.path(Table::kSettings), f.path(Table::kReceiveFrames));
          },
          [](const ReceiveFrames& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_receive_frames(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
      window_check<SdoServerTable>(
          sdo_table_file(SdoVariant::kRead),
          [](const ConfigFiles& f) { return SdoServerTable::open(SdoVariant::kRead, f); },
          [](const SdoServerTable&, const Catalogue&) -> std::optional<std::string> { return std::nullopt; }),
      window_check<PdoTable>(
          pdo_table_file(PdoVariant::kTransmit),
          [](const ConfigFiles& f) { return open_pdo_table(PdoVariant::kTransmit, f); },
          [](const PdoTable& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_pdo_table(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
      window_check<TransmitFrames>(
          Table::kTransmitFrames,
          [](const ConfigFiles& f) {
            return open_transmit_frames(f.path(Table::kSettings), f.path(Table::kTransmitFrames));
          },
          [](const TransmitFrames& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_transmit_frames(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
      window_check<SdoServerTable>(
          sdo_table_file(SdoVariant::kWrite),
          [](const ConfigFiles& f) { return SdoServerTable::open(SdoVariant::kWrite, f); },
          [](const SdoServerTable&, const Catalogue&) -> std::optional<std::string> { return std::nullopt; }),
      window_check<PdoTable>(
          pdo_table_file(PdoVariant::kReceive),
          [](const ConfigFiles& f) { return open_pdo_table(PdoVariant::kReceive, f); },
          [](const PdoTable& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_pdo_table(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
      window_check<SdoClientTable>(
          Table::kSdoClient, [](const ConfigFiles& f) { return load_sdo_client_table(f.path(Table::kSdoClient)); },
          [](const SdoClientTable& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_sdo_client_table(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
      window_check<NodeGuardTable>(
          Table::kNodeGuard,
          [](const ConfigFiles& f) {
            return load_node_guard_table(f.path(Table::kNodeGuard), f.path(Table::kNodeGuardFrames));
          },
          [](const NodeGuardTable& t, const Catalogue& c) -> std::optional<std::string> {
            if (auto failure = validate_node_guard_table(t)) return failure_text(c, *failure);
            return std::nullopt;
          }),
  };
  return checks;
}

namespace {

// A load error names the file by its full path; the check names files as they stand in the folder.
std::string with_file_name(const ConfigFiles& files, const std::string& message) {
  const std::string folder = files.folder.string();
  if (!folder.empty() && message.rfind(folder, 0) == 0) {
    std::string rest = message.substr(folder.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return rest;
  }
  return message;
}

// The bank image of a device without Ethernet port holds the SDO client time-out in 16 bits, while
// the settings accept up to 100000: a larger value reaches the device cut to its low 16 bits.
std::vector<std::string> bank_form_warnings(const ConfigFiles& files) {
  Result<SettingsRecord> settings = load_settings(files.path(Table::kSettings));
  if (!settings || settings->with_port() || !settings->flag(Setting::kEnSdoClient)) return {};
  const std::optional<std::int32_t> timeout = parse_int(settings->number(Setting::kToSdoClient));
  if (!timeout || *timeout <= 0xFFFF) return {};
  return {std::string(table_descriptor(Table::kSettings).file) + ": " + schema::kToSdoClient + " " +
          std::to_string(*timeout) +
          " does not fit the 16 bits the device without Ethernet port keeps for it: it would take " +
          std::to_string(*timeout & 0xFFFF) + " (at most 65535)"};
}

}  // namespace

CheckReport check_configuration(const ConfigFiles& files, const Catalogue& catalogue) {
  CheckReport report;
  // The same unreadable file or value may be reported by several steps; print it once.
  const auto add = [&](std::vector<std::string>& lines, const std::string& message) {
    std::string line = with_file_name(files, message);
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
  };

  // What the table windows refuse on OK.
  for (const TableCheck& check : table_checks()) {
    for (const std::string& line : check(files, catalogue)) add(report.problems, line);
  }

  // References the compile silently leaves out of the configuration image.
  const FrameReferenceReport references = find_dangling_frame_references(files);
  for (const Error& error : references.unreadable) add(report.problems, error.message);
  for (const DanglingReference& r : references.dangling) {
    // An empty reference is what renumbering leaves of a reference to a deleted frame.
    add(report.problems,
        r.file + ": row " + std::to_string(r.row) + ": " +
            (r.frame.empty() ? std::string("names no frame") : "frame " + r.frame + " does not exist"));
  }

  // What the Update Device step and the EDS File step would refuse, by their own rules.
  for (const Error& error : compile_refusals(files)) add(report.problems, error.message);
  for (const Error& error : eds_refusals(eds_template_for(files), files)) add(report.problems, error.message);

  for (const std::string& warning : pdo_cob_id_warnings(files)) add(report.warnings, warning);
  for (const std::string& warning : bank_form_warnings(files)) add(report.warnings, warning);
  return report;
}

}  // namespace brenvale
