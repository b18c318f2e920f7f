// Pasted clipboard text: whatever it holds, every field lands inside the grid, row by row and
// left to right, no field holds a line end, and what a check-box or list cell keeps is one of
// its allowed texts.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/pasted_cells.h"

using namespace brenvale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  constexpr int kRows = 5, kPositions = 4;
  const std::vector<std::string> choices = {"0", "1;0x00FEF1;0x00;", "Y"};
  int previous = -1;  // the last field's place, counted row by row
  for (const PastedField& field : pasted_fields(text, 1, 1, kRows, kPositions)) {
    fuzz::require(field.row >= 1 && field.row < kRows && field.position >= 1 && field.position < kPositions,
                  "field inside the grid", text);
    const int place = field.row * kPositions + field.position;
    fuzz::require(place > previous, "fields in reading order", text);
    previous = place;
    fuzz::require(field.text.find_first_of("\r\n\t") == std::string::npos, "no separator inside a field", text);
    if (const auto flag = pasted_check(field.text)) fuzz::require(*flag == "Y" || *flag == "N", "Y or N", text);
    if (const auto choice = pasted_choice(choices, field.text)) {
      fuzz::require(std::find(choices.begin(), choices.end(), *choice) != choices.end(), "a listed choice", text);
    }
    const std::string_view trimmed = trim_white_space(field.text);
    fuzz::require(trim_white_space(trimmed) == trimmed, "trimming twice changes nothing", text);
  }
  return 0;
}
