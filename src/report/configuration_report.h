// The as-built record of a configuration: one self-contained XHTML file (inline style and SVG,
// nothing fetched) to hand over with a commissioned converter and to print. It holds the
// identity of the configuration with the SHA-256 of every compiled file in bin/ and of a freshly
// generated EDS (so that what was flashed can be matched to the record later), whether bin/
// still says what the tables say, everything check reports, the byte map of every frame as a
// picture, and every table as its window shows it.
#pragma once

#include <filesystem>
#include <string>

#include "project/project_store.h"
#include "project/result.h"
#include "text/catalogue.h"

namespace brenvale {

// The name the configurator gives the record in the configuration folder.
inline constexpr const char* kReportFileName = "Report.html";

// The record's text. The date is the local time of SOURCE_DATE_EPOCH when set (an error when it
// is not a number of seconds), else of now. Tables that cannot be read are named in their
// section; the record is still written.
Result<std::string> configuration_report(const ConfigFiles& files, const Catalogue& catalogue);

// Builds the record and replaces `output` with it as a whole.
Status write_configuration_report(const ConfigFiles& files, const Catalogue& catalogue,
                                  const std::filesystem::path& output);

// Text for XHTML: markup characters as entities, characters XML does not allow and bytes that are
// no UTF-8 as U+FFFD, so that whatever a table file holds the record stays well-formed.
std::string xml_text(std::string_view text);

}  // namespace brenvale
