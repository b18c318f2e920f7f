/*
 * Builds the data sheet from a configuration. The PDO summaries and server SDO objects are read
 * into EdsInputs, cut to kMaxEdsPdos per direction and sorted. They are then handed to the
 * with-port or the without-port builder. Every reason the sheet cannot be written is gathered into
 * one refusals list instead of stopping at the first, and the result is an error whenever that
 * list is not empty. write_eds asks the clock first, builds the text in memory and writes it with
 * write_file_atomic only when nothing was refused.
 */
#include "eds/eds_writer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "eds/eds_lines.h"
#include "project/atomic_file.h"
#include "settings/ethernet_port.h"

namespace brenvale {

EdsInputs read_eds_inputs(const ConfigFiles& files, std::vector<Error>& refusals) {
  EdsInputs inputs;
  // Reading goes on after a refusal, so one call reports the problems of every table.
  inputs.pdos = read_pdo_summaries(files, refusals);
  inputs.sdo_objects = read_server_sdo_objects(files.path(Table::kSdoRead), files.path(Table::kSdoWrite), refusals);
  return inputs;
}

Result<EdsInputs> read_eds_inputs(const ConfigFiles& files) {
  std::vector<Error> refusals;
  EdsInputs inputs = read_eds_inputs(files, refusals);
  if (!refusals.empty()) return joined_errors(refusals);
  return inputs;
}

namespace {

// The sheet of `which` for inputs already read; what it cannot describe goes to `refusals`.
std::string sheet_text(EdsTemplate which, EdsInputs inputs, const LocalDateTime& time, std::vector<Error>& refusals) {
  // inputs is a copy, so cutting and sorting here leave the caller's lists as they were.
  for (std::vector<PdoSummary>* list : {&inputs.pdos.receive, &inputs.pdos.transmit}) {
    if (list->size() > kMaxEdsPdos) list->resize(kMaxEdsPdos);
  }
  // server_sdo_sections needs each object's entries in sub-index order.
  sort_by_sub_index(inputs.sdo_objects);
  if (which == EdsTemplate::kWithPort) return eds_detail::with_port_text(inputs, refusals);
  return eds_detail::without_port_text(inputs, eds_date_text(time), eds_time_text(time), refusals);
}

// The whole sheet of a configuration and every reason it cannot be written.
std::string configuration_sheet(EdsTemplate which, const ConfigFiles& files, const LocalDateTime& time,
                                std::vector<Error>& refusals) {
  EdsInputs inputs = read_eds_inputs(files, refusals);
  return sheet_text(which, std::move(inputs), time, refusals);
}

}  // namespace

Result<std::string> eds_text(EdsTemplate which, EdsInputs inputs, const LocalDateTime& time) {
  std::vector<Error> refusals;
  std::string text = sheet_text(which, std::move(inputs), time, refusals);
  if (!refusals.empty()) return joined_errors(refusals);
  return text;
}

std::vector<Error> eds_refusals(EdsTemplate which, const ConfigFiles& files) {
  std::vector<Error> refusals;
  // A default time is enough here, because the time changes only the stamp lines and never the
  // refusals.
  configuration_sheet(which, files, LocalDateTime{}, refusals);
  return refusals;
}

Status write_eds(EdsTemplate which, const ConfigFiles& files, const std::filesystem::path& output,
                 const EdsClock& clock, std::size_t* objects) {
  // A clock error returns before any table is read.
  Result<LocalDateTime> now = clock();
  if (!now) return now.error();
  std::vector<Error> refusals;
  const std::string text = configuration_sheet(which, files, *now, refusals);
  if (!refusals.empty()) return joined_errors(refusals);
  Status written = write_file_atomic(output, text);
  // objects is filled in only after a successful write.
  if (written && objects) *objects = eds_object_count(text);
  return written;
}

std::size_t eds_object_count(std::string_view text) {
  static constexpr std::string_view kKey = "\nSupportedObjects=";
  std::size_t count = 0;
  // Sums the number after every SupportedObjects= at the start of a line, where the digits end at
  // the CR. Lists of 3, 14 and 2 give 19.
  for (std::size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
    std::size_t value = 0;
    for (std::size_t i = at + kKey.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    count += value;
  }
  return count;
}

EdsTemplate eds_template_for(const ConfigFiles& files) {
  return has_ethernet_port(ethernet_port_test(files.path(Table::kSettings))) ? EdsTemplate::kWithPort
                                                                             : EdsTemplate::kWithoutPort;
}

Status write_eds_for_configuration(const ConfigFiles& files, const std::filesystem::path& chosen,
                                   const EdsClock& clock) {
  return write_eds(eds_template_for(files), files, with_eds_extension(chosen), clock);
}

std::filesystem::path with_eds_extension(const std::filesystem::path& typed) {
  // Empty paths, paths ending in a separator and names that already have an extension are returned
  // as typed, while "sheet" becomes "sheet.eds".
  if (typed.empty() || !typed.has_filename() || typed.has_extension()) return typed;
  std::filesystem::path completed = typed;
  completed += ".eds";
  return completed;
}

}  // namespace brenvale
