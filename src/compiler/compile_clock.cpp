/*
 * Derives the compile stamp: stamp_instant picks the instant, local_date_time turns it into local
 * calendar fields, and the clocks combine the two. The pack functions fold those fields into two
 * 16-bit words.
 */
#include "compiler/compile_clock.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "text/quoted_value.h"

namespace brenvale {

Result<LocalDateTime> local_date_time(std::time_t instant) {
  std::tm parts{};
  // localtime_r yields null when the instant cannot be broken into local fields, which becomes an
  // error here.
  if (::localtime_r(&instant, &parts) == nullptr) {
    return Error{"The time " + std::to_string(static_cast<long long>(instant)) + " cannot be shown as a local date"};
  }
  LocalDateTime when;
  // std::tm counts years from 1900 and months from 0.
  when.year = parts.tm_year + 1900;
  when.month = parts.tm_mon + 1;
  when.day = parts.tm_mday;
  when.hour = parts.tm_hour;
  when.minute = parts.tm_min;
  when.second = parts.tm_sec;
  return when;
}

Result<std::time_t> stamp_instant() {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed == nullptr || *fixed == '\0') return std::time(nullptr);
  const std::string_view text(fixed);
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must parse, so "12a" fails because from_chars stops before 'a'.
  if (ec != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > std::numeric_limits<std::time_t>::max()) {
    return Error{"SOURCE_DATE_EPOCH " + quoted_value(text) + " is not a number of seconds since 1970-01-01"};
  }
  return static_cast<std::time_t>(seconds);
}

Clock compile_clock() {
  // Each call reads the variable and the time again.
  return []() -> Result<LocalDateTime> {
    const Result<std::time_t> instant = stamp_instant();
    if (!instant) return instant.error();
    return local_date_time(*instant);
  };
}

Clock fixed_clock(LocalDateTime when) {
  return [when]() -> Result<LocalDateTime> { return when; };
}

std::uint16_t pack_compile_date(const LocalDateTime& when) {
  // Example: 15 March 2025 gives 15 x 2048 + 3 x 128 + 25 = 31129.
  const unsigned value = static_cast<unsigned>(when.day) * 2048u + static_cast<unsigned>(when.month) * 128u +
                         static_cast<unsigned>(when.year % 100);
  return static_cast<std::uint16_t>(value);
}

std::uint16_t pack_compile_time(const LocalDateTime& when) {
  // Halving the seconds keeps them in the top five bits. Example: 14:30:59 gives 29 x 2048 + 30 x
  // 32 + 14 = 60366.
  const unsigned value = static_cast<unsigned>(when.second / 2) * 2048u + static_cast<unsigned>(when.minute) * 32u +
                         static_cast<unsigned>(when.hour);
  return static_cast<std::uint16_t>(value);
}

}  // namespace brenvale
