/*
 * Reads and writes candump log lines, and streams a log file through a 1 MiB buffer.
 * parse_candump_line splits a line into time, interface and frame through parse_time and
 * parse_frame. Each of these stops at the first problem and leaves its reason through fail.
 * CandumpReader::next looks for a line end in the unread part of the buffer; when there is none,
 * fill slides the unread bytes to the front and reads more. Each line is parsed where it lies in
 * the buffer, so LogLine::interface points into it and holds only until the next call.
 * append_candump_line writes the same form back: uppercase hexadecimal, always six decimals.
 */
#include "dryrun/candump_log.h"

#include <cstring>

namespace brenvale {

namespace {

// Bit 29 of an eight-digit identifier. When it is set and no higher bit is, the line is an error
// frame, not an identifier out of range.
constexpr std::uint32_t kErrorFlag = 0x20000000;

// Takes either case; -1 for any other character, which every caller turns into a parse error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Sets the reason and returns false, so that each check ends in one return.
bool fail(std::string& reason, const char* text) {
  reason = text;
  return false;
}

// "(seconds.fraction)" at the start of `line`; `at` moves past it.
bool parse_time(std::string_view line, std::size_t& at, std::int64_t& time_us, std::string& reason) {
  if (line.empty() || line[0] != '(') return fail(reason, "a line starts with the time in parentheses, \"(1.000000)\"");
  at = 1;
  std::int64_t seconds = 0;
  std::size_t digits = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    // At most twelve digits keeps seconds below 10^12, so seconds * 1000000 stays below 10^18,
    // inside int64.
    if (++digits > 12) return fail(reason, "the time has more than 12 digits of seconds");
    seconds = seconds * 10 + (line[at++] - '0');
  }
  if (digits == 0 || at >= line.size() || line[at] != '.') {
    return fail(reason, "the time is seconds, a point and up to six decimals, \"(1.000000)\"");
  }
  ++at;
  std::int64_t micro = 0;
  std::size_t decimals = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    if (++decimals > 6) return fail(reason, "the time has more than six decimals");
    micro = micro * 10 + (line[at++] - '0');
  }
  if (decimals == 0) return fail(reason, "the time is seconds, a point and up to six decimals, \"(1.000000)\"");
  // Pads the decimals out to microseconds. "(1.5)" reads micro 5; five more places make it 500000,
  // so time_us is 1500000.
  for (std::size_t d = decimals; d < 6; ++d) micro *= 10;
  if (at >= line.size() || line[at] != ')') return fail(reason, "the time ends with \")\"");
  ++at;
  time_us = seconds * 1000000 + micro;
  return true;
}

// Fills out.frame from IDENTIFIER#DATA. out.kind is changed only for an error frame, so otherwise
// the caller's kFrame stands.
bool parse_frame(std::string_view text, LogLine& out, std::string& reason) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return fail(reason, "the frame is IDENTIFIER#DATA");
  const std::string_view id_text = text.substr(0, hash);
  if (id_text.size() != 3 && id_text.size() != 8) {
    return fail(reason, "the identifier has 3 hexadecimal digits (11 bits) or 8 (29 bits)");
  }
  std::uint32_t id = 0;
  for (const char c : id_text) {
    const int v = hex_value(c);
    if (v < 0) return fail(reason, "the identifier is not hexadecimal");
    id = id << 4 | static_cast<std::uint32_t>(v);
  }
  CanFrame& frame = out.frame;
  frame.extended = id_text.size() == 8;
  frame.remote = false;
  frame.length = 0;
  frame.data = {};
  std::string_view rest = text.substr(hash + 1);
  if (frame.extended && id > 0x1FFFFFFF) {
    // An eight-digit identifier above 1FFFFFFF passes only when bit 29 is set and no bit above it
    // is. For example, 20000080 is an error frame with ID 0x80, while 40000000 is refused.
    if ((id & kErrorFlag) == 0 || (id & ~(kErrorFlag | 0x1FFFFFFFu)) != 0) {
      return fail(reason, "the 29-bit identifier is larger than 1FFFFFFF");
    }
    out.kind = LineKind::kErrorFrame;
  } else if (!frame.extended && id > 0x7FF) {
    return fail(reason, "the 11-bit identifier is larger than 7FF");
  }
  // Drops the error bit, so the frame keeps just the 29 identifier bits.
  frame.id = id & 0x1FFFFFFF;
  if (!rest.empty() && rest[0] == '#') return fail(reason, "a CAN FD frame (##): both networks are classic CAN");
  if (!rest.empty() && (rest[0] == 'R' || rest[0] == 'r')) {
    frame.remote = true;
    // "R" alone leaves length 0 and "R8" gives 8; any other text after the R is refused.
    if (rest.size() == 2 && rest[1] >= '0' && rest[1] <= '8') {
      frame.length = static_cast<std::uint8_t>(rest[1] - '0');
    } else if (rest.size() != 1) {
      return fail(reason, "a remote frame is IDENTIFIER#R, with at most a length digit 0 to 8 after the R");
    }
    return true;
  }
  std::size_t at = 0;
  while (at < rest.size()) {
    // A dot is skipped only after at least one byte and before another character. So "01.02" reads
    // two bytes, while ".01" and "01." fail on the pair check.
    if (rest[at] == '.' && frame.length > 0 && at + 1 < rest.size()) {
      ++at;
      continue;
    }
    if (rest[at] == '_' && frame.length == 8 && at + 2 == rest.size() && hex_value(rest[at + 1]) >= 9) {
      break;  // the length code 9 ... F of a full frame: still 8 bytes
    }
    if (at + 1 >= rest.size()) return fail(reason, "the data bytes are pairs of hexadecimal digits");
    const int hi = hex_value(rest[at]);
    const int lo = hex_value(rest[at + 1]);
    if (hi < 0 || lo < 0) return fail(reason, "the data bytes are pairs of hexadecimal digits");
    // Checked before the store, so a ninth byte is refused instead of being written past data.
    if (frame.length == 8) return fail(reason, "more than 8 data bytes");
    frame.data[frame.length++] = static_cast<std::uint8_t>(hi << 4 | lo);
    at += 2;
  }
  return true;
}

}  // namespace

// Drops a trailing carriage return so CRLF logs parse. kind is reset on every call, so a reused
// LogLine cannot keep an earlier kind. An empty line succeeds as kEmpty.
bool parse_candump_line(std::string_view line, LogLine& out, std::string& reason) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  out.kind = LineKind::kFrame;
  if (line.empty()) {
    out.kind = LineKind::kEmpty;
    return true;
  }
  std::size_t at = 0;
  if (!parse_time(line, at, out.frame.time_us, reason)) return false;
  if (at >= line.size() || line[at] != ' ') return fail(reason, "a blank follows the time");
  ++at;
  const std::size_t blank = line.find(' ', at);
  // blank == at means two blanks in a row, which leaves an empty interface.
  if (blank == std::string_view::npos || blank == at) {
    return fail(reason, "the line is (TIME) INTERFACE IDENTIFIER#DATA");
  }
  out.interface = line.substr(at, blank - at);
  std::string_view frame = line.substr(blank + 1);
  // can-utils' asc2log marks the direction after the frame: R received, T transmitted.
  if (frame.size() > 2 && frame[frame.size() - 2] == ' ' && (frame.back() == 'R' || frame.back() == 'T')) {
    frame.remove_suffix(2);
  }
  // Any blank left once the direction letter is gone is text beyond the frame.
  if (frame.find(' ') != std::string_view::npos) {
    return fail(reason, "the line is (TIME) INTERFACE IDENTIFIER#DATA, with nothing after the data but R or T");
  }
  return parse_frame(frame, out, reason);
}

// Builds the fixed parts in a stack buffer, in two pieces. The interface, of any length, is
// appended straight to out between them.
void append_candump_line(std::string& out, const CanFrame& frame, std::string_view interface) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char buffer[96];
  char* p = buffer;
  *p++ = '(';
  std::int64_t seconds = frame.time_us / 1000000;
  std::int64_t micro = frame.time_us % 1000000;
  char digits[24];
  int n = 0;
  // The do-while writes at least one digit, so time 0 prints "(0.000000)". The digits come out
  // lowest first and are copied back reversed.
  do {
    digits[n++] = static_cast<char>('0' + seconds % 10);
    seconds /= 10;
  } while (seconds > 0);
  while (n > 0) *p++ = digits[--n];
  *p++ = '.';
  // Fills the six decimal places from the right, zero-padded. For example, 1500000 µs gives
  // "1.500000".
  for (int d = 5; d >= 0; --d) {
    p[d] = static_cast<char>('0' + micro % 10);
    micro /= 10;
  }
  p += 6;
  *p++ = ')';
  *p++ = ' ';
  out.append(buffer, static_cast<std::size_t>(p - buffer));
  out.append(interface);
  p = buffer;
  *p++ = ' ';
  const int id_digits = frame.extended ? 8 : 3;
  // Zero-padded to the fixed width, so ID 0x85 prints as "085".
  for (int d = id_digits - 1; d >= 0; --d) *p++ = kHex[(frame.id >> (4 * d)) & 0xF];
  *p++ = '#';
  // A remote frame is written as a bare "R", so a length digit read in is not written back.
  if (frame.remote) {
    *p++ = 'R';
  } else {
    for (std::size_t i = 0; i < frame.length && i < 8; ++i) {
      *p++ = kHex[frame.data[i] >> 4];
      *p++ = kHex[frame.data[i] & 0xF];
    }
  }
  *p++ = '\n';
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// The file has no size limit because the log is streamed. A line is at most kMaxLine, so it always
// fits the 1 MiB buffer.
Result<CandumpReader> CandumpReader::open(const std::filesystem::path& path) {
  auto file = InputFile::open(path, kNoSizeLimit);
  if (!file) return file.error();
  CandumpReader reader;
  reader.path_ = path;
  reader.file_ = std::move(file.value());
  reader.buffer_.resize(std::size_t{1} << 20);
  return reader;
}

// A read that falls short of the free space marks the end of the file. A read that fills it
// exactly leaves at_eof_ clear, and the next fill that returns nothing sets it.
bool CandumpReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = 0;
  if (!file_.read(buffer_.data() + end_, buffer_.size() - end_, got)) {
    error_.message = path_.string() + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  end_ += got;
  if (end_ < buffer_.size()) at_eof_ = true;
  return true;
}

bool CandumpReader::next(LogLine& line) {
  while (true) {
    const char* start = buffer_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    std::size_t length = 0;
    std::size_t skip = 0;
    if (newline != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      skip = length + 1;
    } else if (end_ - begin_ > kMaxLine || at_eof_) {
      if (end_ == begin_) return false;  // the end of the file
      length = end_ - begin_;
      skip = length;
    } else {
      if (!fill()) return false;
      continue;
    }
    ++line_number_;
    std::string reason;
    // On a refused line begin_ does not move, so the reader stays on the failing line.
    if (length > kMaxLine) {
      reason = "the line is longer than " + std::to_string(kMaxLine) + " characters";
    } else if (parse_candump_line(std::string_view(start, length), line, reason)) {
      begin_ += skip;
      consumed_ += skip;
      // Empty lines still count in line_number_ but are not returned.
      if (line.kind == LineKind::kEmpty) continue;
      return true;
    }
    error_.message = path_.string() + ":" + std::to_string(line_number_) + ": " + reason;
    return false;
  }
}

}  // namespace brenvale
