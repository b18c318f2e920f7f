#include "text/quoted_value.h"

namespace brenvale {

std::string quoted_value(std::string_view value) {
  if (value.size() <= kQuotedValueBytes) return "\"" + std::string(value) + "\"";
  std::size_t shown = kQuotedValueBytes;
  // Back to the first byte of a character, so that the cut leaves valid UTF-8.
  while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80) --shown;
  return "\"" + std::string(value.substr(0, shown)) + "\"... (" + std::to_string(value.size()) + " bytes)";
}

}  // namespace brenvale
