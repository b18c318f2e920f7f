// The text form shared by both data sheet templates: one entry per line (a section name, a
// key=value line or an empty line), CR LF after every line, upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "eds/eds_inputs.h"
#include "project/result.h"

namespace brenvale::eds_detail {

class EdsLines {
 public:
  void section(std::string_view name);
  void line(std::string_view key, std::string_view value);
  void empty();
  bool has_section(const std::string& name) const { return sections_.count(name) != 0; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  std::set<std::string, std::less<>> sections_;
};

// Exactly `digits` hexadecimal digits, leading zeros kept.
std::string hex(unsigned value, int digits);
// Hexadecimal without leading zeros.
std::string hex(unsigned value);
std::string dec(unsigned value);

// "1018" and "1018sub4", "2000subA".
std::string object_section(unsigned index);
std::string sub_section(unsigned index, unsigned sub);

// A record or array section: SubNumber, ParameterName, ObjectType.
void record_section(EdsLines& out, const std::string& section, unsigned sub_number, const std::string& name,
                    const char* object_type);

// The bit rates of the converter, in kbit/s: all but 800.
void baud_rate_lines(EdsLines& out);

// The description lines of a server SDO object's size code.
struct SizeDescription {
  const char* data_type;
  const char* low_limit;
  const char* high_limit;
  const char* default_value;
};
SizeDescription size_description(std::uint8_t size_code);

// The server SDO objects. An index with sub-indices is a record: its object section, a generated
// sub0 when the smallest sub-index is not 0, then one section per entry (entries must be sorted).
// An index whose only entry is sub-index 0 is a simple variable: one object section holding the
// lines its sub0 section would hold, as the value the user means; a record whose sub-index 0 is
// two or four bytes is rejected by strict readers, which take sub-index 0 as the count.
// An index that the template already describes itself is refused (added to `refusals`, naming
// the first row of that index): two sections of one name would make readers reject the sheet or
// pick one of them.
void server_sdo_sections(EdsLines& out, const std::vector<SDO_Index>& objects, std::vector<Error>& refusals);

// The text of each template; a reason it cannot describe the inputs goes to `refusals`.
std::string without_port_text(const EdsInputs& inputs, const std::string& date, const std::string& time,
                              std::vector<Error>& refusals);
std::string with_port_text(const EdsInputs& inputs, std::vector<Error>& refusals);

}  // namespace brenvale::eds_detail
