/*
 * Builds one self-contained XHTML page that records a configuration: its identity with sizes and
 * SHA-256 hashes of the compiled files and of an EDS generated on the spot, a banner saying
 * whether the compiled output still matches the tables, the check results, an SVG byte picture per
 * frame, and every table as stored. `Report` appends all markup to one string in the fixed order
 * `build` calls its sections. Each section loads its own files, so a table that cannot be read
 * shows its error in place and the rest of the page still appears. All text from the configuration
 * passes through `xml_text` before it enters the markup. `configuration_report` reads the local
 * time once, and the Date row and the EDS generation both use that same time.
 */
#include "report/configuration_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <system_error>
#include <vector>

#include "canopen/node_guard_table.h"
#include "canopen/pdo_table.h"
#include "canopen/sdo_client_table.h"
#include "canopen/sdo_server_table.h"
#include "eds/eds_time.h"
#include "eds/eds_writer.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "project/atomic_file.h"
#include "report/bin_freshness.h"
#include "report/byte_map.h"
#include "report/configuration_check.h"
#include "report/sha256.h"
#include "settings/settings_record.h"
#include "state/product.h"
#include "text/utf8.h"

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// Screen and print: every table section starts a page when printed; stale output and overlaps
// are red, unused bytes dashed.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #111; }
h1 { font-size: 1.6em; } h2 { border-bottom: 2px solid #345; padding-bottom: .2em; margin-top: 1.6em; }
table { border-collapse: collapse; margin: .5em 0; }
th, td { border: 1px solid #999; padding: .2em .5em; text-align: left; vertical-align: top; }
th { background: #e8edf2; }
td.hash { font-family: monospace; font-size: .85em; }
.banner { padding: .8em 1em; font-weight: bold; font-size: 1.15em; border-radius: 4px; }
.current { background: #d3f9d8; border: 2px solid #2b8a3e; }
.stale { background: #ffe3e3; border: 3px solid #c92a2a; color: #8b0000; }
.unknown { background: #fff3bf; border: 2px solid #e67700; }
li.problem { color: #c92a2a; } li.warning { color: #b35c00; }
.frame { margin: 1em 0; page-break-inside: avoid; break-inside: avoid; }
.swatch { display: inline-block; width: 1em; height: 1em; border: 1px solid #333; vertical-align: middle; }
@media print {
  body { margin: 0; }
  section.table { page-break-before: always; break-before: page; }
  .banner { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// Only `text` is escaped; the tag and the attribute string go in as given, so callers pass
// attributes with their leading space, such as " class=\"hash\"".
std::string element(const char* tag, std::string_view text, const char* attributes = "") {
  return std::string("<") + tag + attributes + ">" + xml_text(text) + "</" + tag + ">";
}

// The signals a map user's bytes carry, as the byte map's legend lists them.
std::string signal_text(const MapUser& user) {
  std::string text;
  // Joined with ", "; a user without signals gives an empty string and so an empty legend cell.
  for (const std::string& name : user.signal_names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A table: header texts, then rows of cell texts.
std::string grid(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
  // Each cell is escaped by `element`. Rows are not padded or cut to the header count, so a short
  // row just gives a short table row.
  std::string out = "<table><thead><tr>";
  for (const std::string& h : headers) out += element("th", h);
  out += "</tr></thead><tbody>";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const std::string& cell : row) out += element("td", cell);
    out += "</tr>";
  }
  return out + "</tbody></table>";
}

std::string key_values(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out = "<table>";
  // Each key becomes a row header beside its value, for two-column records such as the identity
  // and the settings.
  for (const auto& [key, value] : pairs) out += "<tr>" + element("th", key) + element("td", value) + "</tr>";
  return out + "</table>";
}

std::string list(const std::vector<std::string>& items, const char* item_class) {
  std::string out = "<ul>";
  const std::string attributes = std::string(" class=\"") + item_class + "\"";
  // All items share one class; "problem" and "warning" match the red and orange `li` rules in
  // `kStyle`.
  for (const std::string& item : items) out += element("li", item, attributes.c_str());
  return out + "</ul>";
}

// The grid of a row table as its window shows it: the row number, then the columns shown.
std::string cell_grid(const CellTable& cells, EthernetPort port, int rows, int number_header, const Catalogue& c) {
  // Only columns that `column_shown` allows for this Ethernet port setting are kept, so the grid
  // has the columns the window shows for the hardware variant. The caller decides how many rows to
  // print, and they are numbered from 1.
  std::vector<std::string> headers = {c.get(number_header)};
  std::vector<int> shown;
  for (int k = 0; k < cells.column_count(); ++k) {
    if (cells.column_shown(k, port)) {
      shown.push_back(k);
      headers.push_back(c.get(cells.columns()[static_cast<std::size_t>(k)].header));
    }
  }
  std::vector<std::vector<std::string>> body;
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row = {std::to_string(r + 1)};
    for (const int k : shown) row.push_back(cells.cell(r, k));
    body.push_back(std::move(row));
  }
  return grid(headers, body);
}

std::string date_text(const LocalDateTime& t) {
  char text[32];
  // Minutes are the finest unit shown: "YYYY-MM-DD HH:MM", zero-padded; 32 bytes leave room for
  // any int values.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// Keeps references to the files and the catalogue, so it must not outlive them. `build` reassigns
// `out_` first and moves it out at the end, so each call starts from an empty page.
class Report {
 public:
  Report(const ConfigFiles& files, const Catalogue& catalogue, const LocalDateTime& now)
      : files_(files), c_(catalogue), now_(now) {}

  std::string build() {
    // A folder path that ends in a separator has an empty `filename()`: "/x/cfg/" gives "", its
    // `parent_path()` "/x/cfg" gives "cfg", and that name is used.
    const std::string name = files_.folder.filename().empty() ? files_.folder.parent_path().filename().string()
                                                              : files_.folder.filename().string();
    out_ = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head><meta charset=\"utf-8\"/>";
    out_ += element("title", "Configuration record: " + name);
    out_ += "<style>" + std::string(kStyle) + "</style></head><body>";
    out_ += element("h1", "Configuration record: " + name);
    // Section order is fixed. Only the table sections made by `table_section` carry class "table",
    // which in print starts each of them on a new page.
    identity(name);
    compiled_output();
    checks();
    mapping();
    tables();
    out_ += "</body></html>\n";
    return std::move(out_);
  }

 private:
  void section(const char* id, const char* title, const char* css_class = "") {
    // An empty `css_class` adds no class attribute. The id goes in unescaped, while the title is
    // escaped through `element`.
    out_ += std::string("<section id=\"") + id + "\"" +
            (*css_class ? std::string(" class=\"") + css_class + "\"" : "") + ">" + element("h2", title);
  }
  void end_section() { out_ += "</section>"; }

  void identity(const std::string& name) {
    section("identity", "Identity");
    std::vector<std::pair<std::string, std::string>> rows = {{"Configuration", name}};
    Result<SettingsRecord> settings = load_settings(files_.path(Table::kSettings));
    if (settings) {
      const SettingsRecord& s = *settings;
      const auto rate = [&](Setting which) {
        // A negative or out-of-range index of the bit-rate choice shows "(none)" instead of
        // indexing past `kBitRateTexts`.
        const int k = s.index(which);
        return k >= 0 && k < static_cast<int>(kBitRateTexts.size())
                   ? std::string(kBitRateTexts[static_cast<std::size_t>(k)])
                   : std::string("(none)");
      };
      const auto dotted = [&](Setting first) {
        std::string text;
        for (int k = 0; k < 4; ++k) {
          // Relies on the four parts of an address being consecutive `Setting` values:
          // `kEthernetIp1` and the three after it give "a.b.c.d".
          text += (k ? "." : "") + s.stored_text(static_cast<Setting>(static_cast<int>(first) + k));
        }
        return text;
      };
      rows.push_back({"Hardware variant", variant_text(s.variant())});
      rows.push_back({"J1939 address", s.stored_text(Setting::kIdDevJ1939)});
      rows.push_back({"J1939 bit rate", rate(Setting::kBaudRateCan)});
      rows.push_back({"CANopen node ID", s.stored_text(Setting::kIdDevCanopen)});
      rows.push_back({"CANopen bit rate", rate(Setting::kBaudCanopen)});
      // Address rows appear only for a variant with an Ethernet port. The gateway is still printed
      // when it is off, with "(not used)" added.
      if (s.with_port()) {
        rows.push_back({"IP address", dotted(Setting::kEthernetIp1)});
        rows.push_back({"Subnet mask", dotted(Setting::kEthernetSm1)});
        rows.push_back(
            {"Gateway", dotted(Setting::kEthernetGat1) + (s.flag(Setting::kEthernetEnGat) ? "" : " (not used)")});
      }
    } else {
      // A settings file that cannot be read replaces all setting rows with its error, while Tool
      // and Date still follow.
      rows.push_back({"Settings", settings.error().message});
    }
    rows.push_back({"Tool", std::string("Brenvale ") + kVersion});
    rows.push_back({"Date", date_text(now_)});
    out_ += key_values(rows);

    out_ += element("h3", "Compiled files and EDS");
    std::vector<std::vector<std::string>> hashes;
    std::error_code ec;
    std::vector<fs::path> bin_files;
    // With the error_code form, a missing or unreadable bin folder sets `ec` and ends the loop, so
    // the list stays empty and the "no compiled files" row follows.
    for (fs::directory_iterator it(files_.bin(), ec), end; !ec && it != end; it.increment(ec)) {
      // Hidden files (a placeholder, a write's leftover) are no output of the compile.
      if (it->is_regular_file(ec) && it->path().filename().string().rfind('.', 0) != 0) bin_files.push_back(it->path());
    }
    // Sorting gives the same row order on every run, whatever order the directory returns.
    std::sort(bin_files.begin(), bin_files.end());
    for (const fs::path& file : bin_files) {
      Result<std::string> hash = sha256_file_hex(file);
      // A file whose hash cannot be computed shows the error in the hash column. With an error
      // code, `file_size` returns `static_cast<uintmax_t>(-1)` on failure, and that number is what
      // gets printed.
      hashes.push_back({"bin/" + file.filename().string(), std::to_string(fs::file_size(file, ec)),
                        hash ? *hash : hash.error().message});
    }
    if (bin_files.empty()) hashes.push_back({"bin/", "", "no compiled files"});
    std::vector<Error> refusals;
    // Reading the inputs collects refusals instead of failing. When there are any, only the first
    // is shown, and no EDS is generated.
    EdsInputs inputs = read_eds_inputs(files_, refusals);
    Result<std::string> eds = refusals.empty() ? eds_text(eds_template_for(files_), std::move(inputs), now_)
                                               : Result<std::string>(refusals.front());
    if (eds) {
      // The size and hash are of the text generated now with `now_`, not of any EDS file on disk.
      hashes.push_back({"EDS generated now", std::to_string(eds->size()), sha256_hex(*eds)});
    } else {
      hashes.push_back({"EDS generated now", "", "cannot be generated: " + eds.error().message});
    }
    // Written by hand rather than with `grid`, because the hash column needs class "hash" for its
    // monospace font.
    out_ += "<table><thead><tr><th>File</th><th>Bytes</th><th>SHA-256</th></tr></thead><tbody>";
    for (const auto& row : hashes) {
      out_ +=
          "<tr>" + element("td", row[0]) + element("td", row[1]) + element("td", row[2], " class=\"hash\"") + "</tr>";
    }
    out_ += "</tbody></table>";
    end_section();
  }

  void compiled_output() {
    section("decode", "Compiled output");
    const BinFreshness fresh = bin_freshness(files_);
    std::string names;
    // For example, files "a" and "b" give "bin/a and bin/b"; every further file is joined with "
    // and " as well.
    for (const std::string& f : fresh.files) names += (names.empty() ? "bin/" : " and bin/") + f;
    // Picks singular or plural verbs. An empty list also counts as plural and leaves `names`
    // empty.
    const bool one = fresh.files.size() == 1;
    const auto banner = [&](const char* css, const std::string& text) {
      out_ += std::string("<p class=\"banner ") + css + "\">" + xml_text(text) + "</p>";
    };
    // A stale or undecodable output uses the red "stale" banner; a missing output and tables that
    // do not compile use the yellow "unknown" one.
    switch (fresh.state) {
      case BinState::kCurrent:
        banner("current", names + (one ? " decodes" : " decode") + " to what the tables say now.");
        break;
      case BinState::kStale:
        banner("stale", "STALE: " + names + (one ? " does" : " do") +
                            " not say what the tables say now. Compile again before the update.");
        break;
      case BinState::kMissing:
        banner("unknown", "Not compiled: " + names + (one ? " is" : " are") + " missing.");
        break;
      case BinState::kUnreadable:
        banner("stale", names + (one ? " does" : " do") + " not decode.");
        break;
      case BinState::kNotCompilable:
        banner("unknown", "The tables do not compile; nothing to compare with.");
        break;
    }
    // Details are red list items only when the state is stale. In the other states they get class
    // "detail", which `kStyle` does not style.
    if (!fresh.details.empty()) out_ += list(fresh.details, fresh.state == BinState::kStale ? "problem" : "detail");
    end_section();
  }

  void checks() {
    section("checks", "Checks");
    // The check loads the stored files again on its own, apart from the sections above.
    const CheckReport report = check_configuration(files_, c_);
    // The sentence appears only when both lists are empty. Otherwise errors come first, then
    // warnings, each under its own heading.
    if (report.problems.empty() && report.warnings.empty()) {
      out_ += element("p",
                      "Nothing found: every table passes its checks, every frame it refers to exists, and "
                      "compile and eds would accept it.");
    }
    if (!report.problems.empty()) out_ += element("h3", "Errors") + list(report.problems, "problem");
    if (!report.warnings.empty()) out_ += element("h3", "Warnings") + list(report.warnings, "warning");
    end_section();
  }

  void mapping() {
    section("mapping", "Byte map");
    Result<ConfigurationMap> map = map_configuration(files_);
    // When the map cannot be built, the section is closed and the function returns, so the error
    // paragraph stays the section's only content.
    if (!map) {
      out_ += element("p", map.error().message, " class=\"problem\"");
      end_section();
      return;
    }
    out_ += element("p",
                    "Each frame's bytes in a row: coloured by the PDO or object that uses them, red where two "
                    "use the same byte, white with a dashed edge where nothing does.");
    out_ += element("h3", "Receive frames: TPDOs and SDO read objects");
    for (const FrameMap& frame : map->receive_frames) frame_picture(frame);
    out_ += element("h3", "Transmit frames: RPDOs and SDO write objects");
    for (const FrameMap& frame : map->transmit_frames) frame_picture(frame);
    if (!map->unplaced.empty()) {
      std::vector<std::string> names;
      // Users whose frame number names no frame have no picture, so they are listed by name as
      // problems.
      for (const MapUser& user : map->unplaced) names.push_back(map_user_name(user) + ": its frame does not exist");
      out_ += element("h3", "Not placed") + list(names, "problem");
    }
    if (!map->signals_problem.empty()) {
      out_ += element("p", "No signal names: " + map->signals_problem, " class=\"problem\"");
    }
    end_section();
  }

  void frame_picture(const FrameMap& frame) {
    constexpr int kPerRow = 16, kWidth = 34, kHeight = 26, kMargin = 2;
    // Sixteen byte boxes per row. For length 20: rows = (20+15)/16 = 2 and columns = min(20,16) =
    // 16, so the SVG is 16*34+4 = 548 wide and 2*26+4 = 56 high. For length 0 there is one empty
    // row, a width of 4, and no boxes.
    const int rows = std::max(1, (frame.length + kPerRow - 1) / kPerRow);
    const int columns = std::min(frame.length, kPerRow);
    std::string title = std::string(frame.receive ? "Receive" : "Transmit") + " frame " + std::to_string(frame.row) +
                        ": PGN " + frame.pgn + ", data page " + frame.data_page + ", source address " +
                        frame.source_address + (frame.mnemonic.empty() ? "" : " (" + frame.mnemonic + ")") + ", " +
                        std::to_string(frame.length) + " bytes";
    out_ += "<div class=\"frame\">" + element("h4", title);
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(columns * kWidth + 2 * kMargin) +
            "\" height=\"" + std::to_string(rows * kHeight + 2 * kMargin) + "\" role=\"img\">";
    for (int b = 1; b <= frame.length; ++b) {
      const std::vector<int> users = frame.users_of(b);
      // Byte 17 goes to the start of the second row: x = 2 + 0*34 = 2 and y = 2 + 1*26 = 28.
      const int x = kMargin + ((b - 1) % kPerRow) * kWidth;
      const int y = kMargin + ((b - 1) / kPerRow) * kHeight;
      std::string fill = "#ffffff", stroke = "#555555", extra;
      std::string tip = "byte " + std::to_string(b) + ": ";
      // An unused byte keeps its white fill and gets a grey dashed edge, matching the sentence
      // above the pictures.
      if (users.empty()) {
        stroke = "#999999";
        extra = " stroke-dasharray=\"3,2\"";
        tip += "unused";
      } else {
        fill = byte_colour(frame, b);
        // `byte_colour` gives the fill. A byte with more than one user also gets a thicker edge,
        // so an overlap stands out even in monochrome print.
        if (users.size() > 1) extra = " stroke-width=\"2\"";
        for (std::size_t k = 0; k < users.size(); ++k) {
          // The tooltip names every user of the byte, each with its bytes and signals, through the
          // SVG `title` child of the group.
          tip += (k ? ", " : "") + map_user_with_signals(frame.users[static_cast<std::size_t>(users[k])]);
        }
      }
      out_ += "<g class=\"" + std::string(users.empty() ? "unused" : users.size() > 1 ? "overlap" : "used") + "\">";
      out_ += element("title", tip);
      out_ += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
              std::to_string(kWidth - 2) + "\" height=\"" + std::to_string(kHeight - 2) + "\" fill=\"" + fill +
              "\" stroke=\"" + stroke + "\"" + extra + "/>";
      // The number is centred in the 32×24 box: 16 px right of its left edge and 4 px below its
      // middle, so it sits on the baseline.
      out_ += "<text x=\"" + std::to_string(x + kWidth / 2 - 1) + "\" y=\"" + std::to_string(y + kHeight / 2 + 4) +
              "\" font-size=\"11\" text-anchor=\"middle\">" + std::to_string(b) + "</text></g>";
    }
    out_ += "</svg>";
    std::vector<std::string> legend_headers = {"", "Used by", "Mnemonic", "Bytes, in value order", "Signals"};
    out_ += "<table><thead><tr>";
    for (const std::string& h : legend_headers) out_ += element("th", h);
    out_ += "</tr></thead><tbody>";
    // One legend row per user, in the same position order that `user_colour` uses, so a swatch
    // matches that user's boxes above.
    for (std::size_t u = 0; u < frame.users.size(); ++u) {
      const MapUser& user = frame.users[u];
      std::string bytes;
      for (const int b : user.bytes) bytes += (bytes.empty() ? "" : ", ") + std::to_string(b);
      // The bytes listed are only those inside the frame; the bytes a user takes past the end are
      // only counted here.
      if (user.outside > 0) bytes += " (" + std::to_string(user.outside) + " past the frame's end)";
      out_ += std::string("<tr><td><span class=\"swatch\" style=\"background:") + user_colour(u) + "\"></span></td>" +
              element("td", map_user_name(user)) + element("td", user.mnemonic) + element("td", bytes) +
              element("td", signal_text(user)) + "</tr>";
    }
    const auto byte_text = [](const std::vector<int>& bytes) {
      std::string text;
      for (const int b : bytes) text += (text.empty() ? "" : ", ") + std::to_string(b);
      return text;
    };
    // Summary rows come after the users: overlapping bytes with the red swatch, then unused bytes
    // with a swatch without a background.
    if (const std::vector<int> overlap = frame.overlapping_bytes(); !overlap.empty()) {
      out_ += std::string("<tr><td><span class=\"swatch\" style=\"background:") + kOverlapColour + "\"></span></td>" +
              element("td", "Used twice") + "<td></td>" + element("td", byte_text(overlap)) + "<td></td></tr>";
    }
    if (const std::vector<int> unused = frame.unused_bytes(); !unused.empty()) {
      out_ += "<tr><td><span class=\"swatch\"></span></td>" + element("td", "Unused") + "<td></td>" +
              element("td", byte_text(unused)) + "<td></td></tr>";
    }
    out_ += "</tbody></table></div>";
  }

  void table_section(const char* id, const std::string& title, const std::string& body) {
    // Class "table" is what the print rule in `kStyle` uses to start each table on a new page.
    out_ += std::string("<section class=\"table\" id=\"") + id + "\">" + element("h2", title) + body + "</section>";
  }

  template <typename T>
  std::string or_error(const Result<T>& loaded, const std::function<std::string(const T&)>& show) {
    // A table that loads goes through `show`; one that does not becomes a red paragraph with its
    // load error, and the sections after it still appear.
    return loaded ? show(*loaded) : element("p", loaded.error().message, " class=\"problem\"");
  }

  std::string settings_table() {
    return or_error<SettingsRecord>(load_settings(files_.path(Table::kSettings)), [](const SettingsRecord& s) {
      std::vector<std::pair<std::string, std::string>> rows;
      // Every setting in descriptor order, with its text as stored, so values the window would
      // refuse still appear as they are.
      for (const SettingDescriptor& d : kSettingDescriptors) rows.push_back({d.element, s.stored_text(d.setting)});
      return key_values(rows);
    });
  }

  std::string sdo_table(SdoVariant variant) {
    const bool read = variant == SdoVariant::kRead;
    return or_error<SdoServerTable>(SdoServerTable::open(variant, files_), [&](const SdoServerTable& table) {
      const SdoTexts& t = sdo_texts(variant);
      std::vector<std::string> headers = {"Frame", c_.get(t.index_label), c_.get(t.sub_index_label),
                                          c_.get(t.size_label)};
      for (const int b : t.byte_labels) headers.push_back(c_.get(b));
      if (!read) headers.push_back(c_.get(t.send_on_write_label));
      std::vector<std::vector<std::string>> rows;
      for (std::size_t f = 0; f < table.frames().size(); ++f) {
        const TJ1939_Frame& frame = table.frames()[f];
        // Frames are numbered from 1 and their description is repeated on each object row. A frame
        // without objects produces no row.
        const std::string frame_text =
            std::to_string(f + 1) + ": DP " + frame.data_page + ", PGN " + frame.pgn + ", SA " + frame.source_address;
        for (const TSDO& object : frame.objects) {
          // A size choice outside `kSdoSizeChoices` shows as its raw number instead of indexing
          // past the array.
          const bool size_known = object.dimension >= 0 && object.dimension < static_cast<int>(kSdoSizeChoices.size());
          std::vector<std::string> row = {frame_text, object.index, object.sub_index,
                                          size_known ? kSdoSizeChoices[static_cast<std::size_t>(object.dimension)]
                                                     : std::to_string(object.dimension)};
          // Byte choice 0 shows as "None"; any other value b shows as "Byte b".
          for (const int b : object.bytes) row.push_back(b == 0 ? "None" : "Byte " + std::to_string(b));
          // Only 1 picks the second send-on-write choice; every other stored value shows as the
          // first.
          if (!read) row.push_back(object.send_on_write == 1 ? kSendOnWriteChoices[1] : kSendOnWriteChoices[0]);
          rows.push_back(std::move(row));
        }
      }
      return grid(headers, rows);
    });
  }

  static std::vector<std::string> frame_line_row(int number, const FrameLine& line) {
    return {std::to_string(number), std::to_string(line.priority), std::to_string(line.data_page), line.pgn, line.sa,
            line.mnemonic};
  }
  std::vector<std::string> frame_line_headers() const {
    // The transmit frames' headers name the same fields.
    const auto columns = transmit_columns();
    // The header texts come from the transmit frames' columns, as the comment above says.
    const auto header = [&](TransmitColumn k) { return c_.get(columns[static_cast<std::size_t>(k)].header); };
    return {c_.get(kTransmitRowNumberHeader),       header(TransmitColumn::kPriority),
            header(TransmitColumn::kDataPage),      header(TransmitColumn::kPgn),
            header(TransmitColumn::kSourceAddress), header(TransmitColumn::kMnemonic)};
  }

  void tables() {
    table_section("table-settings", "Settings (ParGen.xml)", settings_table());
    table_section("table-receive-frames", "Receive frames (RCobDef.xml)",
                  or_error<ReceiveFrames>(
                      open_receive_frames(files_.path(Table::kSettings), files_.path(Table::kReceiveFrames)),
                      [&](const ReceiveFrames& t) {
                        // The receive frames' row count is taken from the PGN column, and the
                        // transmit frames' row count from the priority column.
                        return cell_grid(t.cells, t.port, t.cells.content_rows(static_cast<int>(ReceiveColumn::kPgn)),
                                         kReceiveRowNumberHeader, c_);
                      }));
    table_section("table-sdo-read", "SDO read objects (RInfoCob.xml)", sdo_table(SdoVariant::kRead));
    table_section("table-tpdo", "Transmit PDOs (TpdoJ1939.xml)", pdo_grid(PdoVariant::kTransmit));
    table_section("table-transmit-frames", "Transmit frames (TCobDef.xml)",
                  or_error<TransmitFrames>(
                      open_transmit_frames(files_.path(Table::kSettings), files_.path(Table::kTransmitFrames)),
                      [&](const TransmitFrames& t) {
                        return cell_grid(t.cells, t.port,
                                         t.cells.content_rows(static_cast<int>(TransmitColumn::kPriority)),
                                         kTransmitRowNumberHeader, c_);
                      }));
    table_section("table-sdo-write", "SDO write objects (TInfoCob.xml)", sdo_table(SdoVariant::kWrite));
    table_section("table-rpdo", "Receive PDOs (pdoJ1939.xml)", pdo_grid(PdoVariant::kReceive));
    table_section(
        "table-sdo-client", "SDO client frames (SDOClient.xml)",
        or_error<SdoClientTable>(load_sdo_client_table(files_.path(Table::kSdoClient)), [&](const SdoClientTable& t) {
          std::vector<std::vector<std::string>> rows;
          // Always `kSdoClientFrameCount` rows, whether or not their lines hold anything.
          for (int k = 0; k < kSdoClientFrameCount; ++k) {
            rows.push_back(frame_line_row(k + 1, t.frames[static_cast<std::size_t>(k)]));
          }
          return grid(frame_line_headers(), rows);
        }));
    table_section("table-node-guarding", "Node guarding (NodeGuard.xml, NG_J1939_Frame.xml)",
                  or_error<NodeGuardTable>(
                      load_node_guard_table(files_.path(Table::kNodeGuard), files_.path(Table::kNodeGuardFrames)),
                      [&](const NodeGuardTable& t) {
                        std::vector<std::string> headers = {c_.get(kNodeNumberHeader)};
                        for (const GuardedNodeColumn& column : kGuardedNodeColumns)
                          headers.push_back(c_.get(column.header_index));
                        std::vector<std::vector<std::string>> rows;
                        for (int r = 0; r < guarded_node_count(t); ++r) {
                          std::vector<std::string> row = {std::to_string(r + 1)};
                          for (const GuardedNodeColumn& column : kGuardedNodeColumns) {
                            // Each column picks its field from the node row through the member
                            // pointer `column.field`, so the cells follow the order of
                            // `kGuardedNodeColumns`.
                            row.push_back(t.rows[static_cast<std::size_t>(r)].*column.field);
                          }
                          rows.push_back(std::move(row));
                        }
                        std::vector<std::vector<std::string>> frames;
                        for (int k = 0; k < kNodeGuardFrameCount; ++k) {
                          frames.push_back(frame_line_row(k + 1, t.frames[static_cast<std::size_t>(k)]));
                        }
                        // The guarded nodes and the node-guard frames are shown as two grids, one
                        // after the other.
                        return grid(headers, rows) + grid(frame_line_headers(), frames);
                      }));
  }

  std::string pdo_grid(PdoVariant variant) {
    const bool transmit = variant == PdoVariant::kTransmit;
    return or_error<PdoTable>(open_pdo_table(variant, files_), [&](const PdoTable& t) {
      // Rows beyond the table's capacity are not shown: with capacity 4 and 6 content rows, 4 are
      // printed. Both variants count rows by `TpdoColumn::kCobId`.
      const int rows = std::min(t.capacity, t.cells.content_rows(static_cast<int>(TpdoColumn::kCobId)));
      return cell_grid(t.cells, t.port, rows, transmit ? kTpdoRowNumberHeader : kRpdoRowNumberHeader, c_);
    });
  }

  // References: the caller's files and catalogue must stay alive while the report is built. The
  // time is a copy.
  const ConfigFiles& files_;
  const Catalogue& c_;
  LocalDateTime now_;
  std::string out_;
};

}  // namespace

std::string xml_text(std::string_view raw) {
  // Invalid UTF-8 is replaced first, so the walk below only sees whole sequences.
  const std::string text = with_replacement_characters(raw);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = utf8_sequence(text, at, code);  // never 0: the text is valid UTF-8
    switch (code) {
      // The four markup characters become entities. A single quote is left as it is.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // XML 1.0 allows no control character but tab and the line ends, and not U+FFFE/U+FFFF.
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF) {
          // U+FFFD in its three-byte UTF-8 form takes the place of a character XML 1.0 refuses, so
          // the page stays well-formed.
          out += "\xEF\xBF\xBD";
        } else {
          // Copies the whole sequence of `length` bytes for a code point that can stay.
          out.append(text.substr(at, length));
        }
    }
    at += length;
  }
  return out;
}

Result<std::string> configuration_report(const ConfigFiles& files, const Catalogue& catalogue) {
  Result<LocalDateTime> now = local_time_now();
  // Without a local time, nothing is built and the time error is returned.
  if (!now) return now.error();
  return Report(files, catalogue, *now).build();
}

Status write_configuration_report(const ConfigFiles& files, const Catalogue& catalogue, const fs::path& output) {
  // The whole text is built before anything is written, so a failure while building never touches
  // `output`.
  Result<std::string> text = configuration_report(files, catalogue);
  if (!text) return text.error();
  return write_file_atomic(output, *text);
}

}  // namespace brenvale
