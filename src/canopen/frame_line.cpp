/*
 * Reads, writes, defaults and range-checks J1939 frame lines. Priority and data page are stored as
 * list positions, and a number outside its list becomes kNoChoice. PGN and SA stay text and are
 * checked only as parsed integers. add_frame_row and read_frame_line use the same attribute names,
 * so a written row reads back unchanged.
 */
#include "canopen/frame_line.h"

#include "project/table_registry.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// Text that is not an integer parses to -1, which is below every low bound used here (0). For
// example, "abc" fails, and so does "-5".
bool in_range(const std::string& text, int low, int high) {
  const int value = parse_int_or(text, -1);
  return value >= low && value <= high;
}

}  // namespace

FrameLine default_frame_line(int number) {
  FrameLine frame;
  // For example, number 3 gives PGN "0x0003" and SA "0x03".
  frame.pgn = "0x000" + std::to_string(number);
  frame.sa = "0x0" + std::to_string(number);
  return frame;
}

// For example, value 7 with 8 entries gives 7, while value 8 or -2 gives kNoChoice.
int list_choice(int value, int list_size) { return value >= 0 && value < list_size ? value : kNoChoice; }

std::optional<FrameLine> read_frame_line(pugi::xml_node row, bool with_priority, int data_page_choices) {
  FrameLine frame;
  if (with_priority) {
    const std::optional<std::int32_t> priority = parse_int(attribute(row, schema::kPriority).value_or(""));
    // A bad priority rejects the whole row, even if its other attributes are fine.
    if (!priority) return std::nullopt;
    frame.priority = list_choice(*priority, kPriorityChoices);
  }
  const std::optional<std::int32_t> data_page = parse_int(attribute(row, schema::kDataPage).value_or(""));
  if (!data_page) return std::nullopt;
  frame.data_page = list_choice(*data_page, data_page_choices);
  frame.pgn = attribute(row, schema::kPgn).value_or("");
  frame.sa = attribute(row, schema::kSa).value_or("");
  frame.mnemonic = attribute(row, schema::kMnemonic).value_or("");
  return frame;
}

// stored_priority is written instead of frame.priority, so the caller decides what goes in the
// file. A kNoChoice data page is written as "-1" and reads back as kNoChoice.
void add_frame_row(XmlWriter& writer, const FrameLine& frame, int stored_priority) {
  const std::string priority = std::to_string(stored_priority);
  const std::string data_page = std::to_string(frame.data_page);
  writer.add_row({{schema::kPriority, priority},
                  {schema::kDataPage, data_page},
                  {schema::kPgn, frame.pgn},
                  {schema::kSa, frame.sa},
                  {schema::kMnemonic, frame.mnemonic}});
}

bool pgn_in_range(const std::string& pgn) { return in_range(pgn, 0, kMaxPgn); }

bool source_address_in_range(const std::string& sa) { return in_range(sa, 0, kMaxSourceAddress); }

}  // namespace brenvale
