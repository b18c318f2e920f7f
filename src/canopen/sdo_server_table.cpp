/*
 * Loads, checks, edits and writes the SDO server tables. open reads the frames file first, then
 * attaches each row of the object file to the frame its NrPdo names, and keeps a copy as opened_
 * so changed() starts false. create and modify run check before touching frames_, so a rejected
 * editor leaves the table as it was. file_text writes the objects frame by frame with NrPdo as the
 * frame's position counted from 1, and save hands that text to write_file_atomic. The free helpers
 * give the window its list lines, byte chooser entries and the size rule.
 */
#include "canopen/sdo_server_table.h"

#include <algorithm>

#include "grid/cell_table.h"
#include "j1939/receive_frames.h"
#include "project/atomic_file.h"
#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/int_text.h"
#include "text/y_flag.h"

namespace brenvale {

namespace {

// check accepts only parsed indices in this range, e.g. 8192 passes and 24576 fails; text that is
// no integer parses to -1 and fails too.
constexpr int kFirstIndex = 0x2000;
constexpr int kLastIndex = 0x5FFF;
// Sub-indices run from 0 to this value inclusive.
constexpr int kLastSubIndex = 255;

// Attribute names of bytes[0]…bytes[3] in order, so open can read the four codes in one loop.
constexpr const char* kByteAttributes[4] = {schema::kB1, schema::kB2, schema::kB3, schema::kB4};

// Positional initialisers in SdoTexts member order; the read set has 0 in the send-on-write slot,
// whose label the window creates only for the write variant.
const SdoTexts kReadTexts = {451, 452, 453, 454, 455, 456, 457, 458, 459, 460, {461, 462, 463, 464},
                             0,   465, 466, 467, 468, 469, 470, 471, 472, 473, 474};
const SdoTexts kWriteTexts = {475, 476, 477, 478, 479, 480, 481, 482, 483, 484, {485, 486, 487, 488},
                              489, 490, 491, 492, 493, 494, 495, 496, 497, 498, 499};

// The root element name comes from the table registry, so file_text writes the root that the
// registry describes for this file.
const char* root_name(SdoVariant variant) { return table_descriptor(sdo_table_file(variant)).root; }

// A read frame's data length: a transport-protocol frame gives its NByte (0 when that is no
// integer), any other frame 8; a row missing either attribute counts as a single frame.
int read_frame_length(pugi::xml_node row) {
  const std::optional<std::string> multi = attribute(row, schema::kMultiFrame);
  const std::optional<std::string> bytes = attribute(row, schema::kNByte);
  // Example: MultiFrame "Y" or "y" with NByte "20" gives 20, with NByte "x" gives 0; MultiFrame
  // "N" gives 8 whatever NByte holds.
  if (!multi || !bytes) return 8;
  // Blanks around the flag do not count here, unlike in the PDO windows' frame lengths.
  return is_y_any_case(trim_blanks(*multi)) ? parse_int_or(*bytes, 0) : 8;
}

// A frames file that does not exist, or whose existence cannot be checked, yields no frames rather
// than an error, and open then skips the object file. Any row missing an attribute fails the whole
// load, with its row number counted from 1.
Result<std::vector<TJ1939_Frame>> load_frames(SdoVariant variant, const std::filesystem::path& file) {
  std::vector<TJ1939_Frame> frames;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return frames;
  Result<XmlDocument> document = load_xml_file(file);
  if (!document) return document.error();
  const std::vector<pugi::xml_node> rows = element_children(document->root());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    TJ1939_Frame frame;
    const std::optional<std::string> dp = attribute(rows[i], schema::kDp);
    // DP is required only by the write table; a read frame without it keeps an empty data_page.
    if (!dp && variant == SdoVariant::kWrite) return missing_attribute(file, n, schema::kDp);
    const std::optional<std::string> pgn = attribute(rows[i], schema::kPgn);
    if (!pgn) return missing_attribute(file, n, schema::kPgn);
    const std::optional<std::string> address = attribute(rows[i], schema::kIdDev);
    if (!address) return missing_attribute(file, n, schema::kIdDev);
    frame.data_page = dp.value_or("");
    frame.pgn = *pgn;
    frame.source_address = *address;
    // Write frames always get 8 bytes, whatever their attributes say.
    frame.num_byte = variant == SdoVariant::kRead ? read_frame_length(rows[i]) : 8;
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace

const SdoTexts& sdo_texts(SdoVariant variant) { return variant == SdoVariant::kRead ? kReadTexts : kWriteTexts; }

std::string sdo_frame_line(const TJ1939_Frame& frame) {
  return frame.data_page + "\t" + frame.pgn + "\t" + frame.source_address;
}

std::string sdo_object_line(const TSDO& object) {
  return "Index : " + object.index + "; " + "Sub : " + object.sub_index + ";";
}

std::vector<std::string> sdo_byte_choices(int length) {
  std::vector<std::string> choices = {"None"};
  // Entry k stands for byte code k, so a chooser's index is the stored code. Example: length 3
  // gives None, Byte 1, Byte 2, Byte 3; a length of 0 or less gives only None.
  for (int k = 1; k <= std::min(length, kMaxTransportBytes); ++k) choices.push_back("Byte " + std::to_string(k));
  return choices;
}

// Size code 1 (2 bytes) leaves two choosers, code 2 (1 byte) one, and 0 or any unknown code all
// four.
std::array<bool, 4> sdo_bytes_enabled(int dimension) {
  switch (dimension) {
    case 1:
      return {true, true, false, false};
    case 2:
      return {true, false, false, false};
    default:
      return {true, true, true, true};
  }
}

// Example: dimension 2 with bytes {3, 4, 5, 6} returns {3, 0, 0, 0}.
TSDO apply_sdo_size_rule(TSDO object) {
  const std::array<bool, 4> enabled = sdo_bytes_enabled(object.dimension);
  for (std::size_t b = 0; b < 4; ++b) {
    if (!enabled[b]) object.bytes[b] = 0;
  }
  return object;
}

Table sdo_table_file(SdoVariant variant) { return variant == SdoVariant::kRead ? Table::kSdoRead : Table::kSdoWrite; }

// Both paths come from the configuration: the variant's object table and the frames table that
// frames_of names for it.
Result<SdoServerTable> SdoServerTable::open(SdoVariant variant, const ConfigFiles& files) {
  const Table table = sdo_table_file(variant);
  return open(variant, files.path(*frames_of(table)), files.path(table));
}

Result<SdoServerTable> SdoServerTable::open(SdoVariant variant, const std::filesystem::path& frames_file,
                                            const std::filesystem::path& object_file) {
  SdoServerTable table(variant);
  Result<std::vector<TJ1939_Frame>> frames = load_frames(variant, frames_file);
  if (!frames) return frames.error();
  table.frames_ = std::move(*frames);
  std::error_code ec;
  // Every successful return sets opened_ equal to frames_, so a freshly opened table reports no
  // changes.
  if (table.frames_.empty() || !std::filesystem::exists(object_file, ec)) {
    table.opened_ = table.frames_;
    return table;
  }

  Result<XmlDocument> document = load_xml_file(object_file);
  if (!document) return document.error();
  const std::vector<pugi::xml_node> rows = element_children(document->root());
  // All attributes must exist before NrPdo is judged, so a row naming no frame still fails the
  // load when one is missing. Numeric attributes that are no integers read as 0, and rows keep
  // file order within their frame.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row_number = static_cast<int>(i) + 1;
    std::vector<const char*> names = {schema::kNrPdo, schema::kIndex, schema::kSubIndex, schema::kDimension,
                                      schema::kB1,    schema::kB2,    schema::kB3,       schema::kB4};
    if (variant == SdoVariant::kWrite) names.push_back(schema::kSendSdo);
    for (const char* name : names) {
      if (!attribute(rows[i], name)) return missing_attribute(object_file, row_number, name);
    }
    auto number = [&](const char* name) { return parse_int_or(rows[i].attribute(name).value(), 0); };
    const int n = parse_int_or(rows[i].attribute(schema::kNrPdo).value(), -1);
    // Example: with 3 frames, NrPdo "2" goes to frames_[1], while "0", "4" or a non-integer (read
    // as -1) drops the row.
    if (n < 1 || n > static_cast<int>(table.frames_.size())) continue;
    TSDO object;
    object.index = rows[i].attribute(schema::kIndex).value();
    object.sub_index = rows[i].attribute(schema::kSubIndex).value();
    object.dimension = number(schema::kDimension);
    for (std::size_t b = 0; b < 4; ++b) object.bytes[b] = number(kByteAttributes[b]);
    if (variant == SdoVariant::kWrite) object.send_on_write = number(schema::kSendSdo);
    table.frames_[static_cast<std::size_t>(n) - 1].objects.push_back(std::move(object));
  }
  table.opened_ = table.frames_;
  return table;
}

// Checks run in order index, sub-index, uniqueness, and only the first failure is returned.
// Uniqueness spans every frame, not just the one being edited; `modifying` skips that object's own
// slot so modify can keep its index. Byte codes are not checked here.
std::optional<int> SdoServerTable::check(const TSDO& editor, std::optional<std::pair<int, int>> modifying) const {
  const SdoTexts& texts = sdo_texts(variant_);
  const int index = parse_int_or(editor.index, -1);
  if (index < kFirstIndex || index > kLastIndex) return texts.index_error;
  const int sub_index = parse_int_or(editor.sub_index, -1);
  if (sub_index < 0 || sub_index > kLastSubIndex) return texts.sub_index_error;
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    const std::vector<TSDO>& objects = frames_[f].objects;
    for (std::size_t m = 0; m < objects.size(); ++m) {
      if (modifying && modifying->first == static_cast<int>(f) && modifying->second == static_cast<int>(m)) continue;
      // Texts that are no integers never name the same object.
      const std::optional<std::int32_t> other_index = parse_int(objects[m].index);
      const std::optional<std::int32_t> other_sub = parse_int(objects[m].sub_index);
      // A nullopt from parse_int never compares equal to an int, so stored objects with unparsable
      // text never collide.
      if (other_index == index && other_sub == sub_index) return texts.used_error;
    }
  }
  return std::nullopt;
}

std::optional<int> SdoServerTable::create(int frame, const TSDO& editor) {
  // A frame out of range changes nothing and also reports no failure.
  if (frame < 0 || frame >= static_cast<int>(frames_.size())) return std::nullopt;
  if (std::optional<int> failure = check(editor, std::nullopt)) return failure;
  frames_[static_cast<std::size_t>(frame)].objects.push_back(editor);
  return std::nullopt;
}

std::optional<int> SdoServerTable::modify(int frame, int position, const TSDO& editor) {
  if (frame < 0 || frame >= static_cast<int>(frames_.size())) return std::nullopt;
  std::vector<TSDO>& objects = frames_[static_cast<std::size_t>(frame)].objects;
  if (position < 0 || position >= static_cast<int>(objects.size())) return std::nullopt;
  if (std::optional<int> failure = check(editor, std::pair{frame, position})) return failure;
  objects[static_cast<std::size_t>(position)] = editor;
  return std::nullopt;
}

void SdoServerTable::remove(int frame, int position) {
  if (frame < 0 || frame >= static_cast<int>(frames_.size())) return;
  std::vector<TSDO>& objects = frames_[static_cast<std::size_t>(frame)].objects;
  if (position < 0 || position >= static_cast<int>(objects.size())) return;
  objects.erase(objects.begin() + position);
}

// Rows are written grouped by frame in frame order, so reopening restores each frame's object
// order; a frame without objects writes no row. Index and sub-index go out exactly as typed.
std::string SdoServerTable::file_text() const {
  XmlWriter writer(root_name(variant_));
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    const std::string nr = std::to_string(f + 1);
    for (const TSDO& object : frames_[f].objects) {
      const std::string dimension = std::to_string(object.dimension);
      const std::string b[4] = {std::to_string(object.bytes[0]), std::to_string(object.bytes[1]),
                                std::to_string(object.bytes[2]), std::to_string(object.bytes[3])};
      pugi::xml_node row = writer.add_row({{schema::kNrPdo, nr},
                                           {schema::kIndex, object.index},
                                           {schema::kSubIndex, object.sub_index},
                                           {schema::kDimension, dimension},
                                           {schema::kB1, b[0]},
                                           {schema::kB2, b[1]},
                                           {schema::kB3, b[2]},
                                           {schema::kB4, b[3]}});
      if (variant_ == SdoVariant::kWrite) {
        row.append_attribute(schema::kSendSdo).set_value(std::to_string(object.send_on_write).c_str());
      }
    }
  }
  return writer.text();
}

// Writes to the path it is given, which need not be the file that open read.
Status SdoServerTable::save(const std::filesystem::path& object_file) const {
  return write_file_atomic(object_file, file_text());
}

}  // namespace brenvale
