#include "eds/eds_time.h"

#include <cstdio>
#include <string>

namespace brenvale {

Result<LocalDateTime> local_time_of(std::time_t instant) {
  const Result<LocalDateTime> when = local_date_time(instant);
  // The date line holds a four-digit year; an instant beyond that has no stamp to write.
  if (!when || when->year > kLastYear) {
    return Error{"The time " + std::to_string(static_cast<long long>(instant)) +
                 " cannot be written as a local date with a four-digit year"};
  }
  return when;
}

Result<LocalDateTime> local_time_now() {
  const Result<std::time_t> instant = stamp_instant();
  if (!instant) return instant.error();
  return local_time_of(*instant);
}

std::string eds_date_text(const LocalDateTime& time) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", time.month, time.day, time.year);
  return buffer;
}

std::string eds_time_text(const LocalDateTime& time) {
  int hour = time.hour;
  const char* suffix = "AM";
  if (hour > 12) {
    hour -= 12;
    suffix = "PM";
  } else if (hour == 12 && time.minute > 0) {
    // The stamp is read back as "hour, plus twelve for PM": 12:45 is 00:45PM and noon 12:00AM.
    hour = 0;
    suffix = "PM";
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d%s", hour, time.minute, suffix);
  return buffer;
}

}  // namespace brenvale
