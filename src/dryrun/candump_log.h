// The CAN logs of a dry run, in the log format of Linux can-utils' candump: one frame a line,
//
//   (1436509052.249713) can0 18FEF100#0102030405060708
//   (1436509052.250000) can1 601#4000200100000000
//   (1436509052.251000) can0 123#R
//
// a time in seconds with up to six decimals, the interface, and the frame: three hexadecimal
// digits for an 11-bit identifier or eight for a 29-bit one, then "#" and up to eight data bytes
// in hexadecimal (a "." may stand between two bytes), or "R" and an optional length digit for a
// remote frame; a blank and "R" or "T" (received, transmitted) may follow, as can-utils' asc2log
// writes them. An eight-digit identifier with bit 29 set is an error frame, which the bus
// reports and no node sends. A log is read one line at a time from a fixed buffer, so a log of
// any length costs the same memory; a line that is not such a frame stops the reading with the
// file and the line.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "project/input_file.h"
#include "project/result.h"

namespace brenvale {

struct CanFrame {
  std::int64_t time_us = 0;  // log time in microseconds
  std::uint32_t id = 0;      // 11 or 29 bits
  bool extended = false;     // a 29-bit identifier
  bool remote = false;
  std::uint8_t length = 0;  // 0 ... 8
  std::array<std::uint8_t, 8> data{};
};

enum class LineKind { kFrame, kErrorFrame, kEmpty };

struct LogLine {
  LineKind kind = LineKind::kFrame;
  std::string_view interface;  // valid until the next line is read
  CanFrame frame;
};

// Reads one line (without its line end). On failure `reason` says what is wrong with it.
bool parse_candump_line(std::string_view line, LogLine& out, std::string& reason);

// Appends the frame as one log line, line end included.
void append_candump_line(std::string& out, const CanFrame& frame, std::string_view interface);

// The lines of one log file, in order.
class CandumpReader {
 public:
  // The longest line taken: a frame's line is about 60 characters; an interface name 15.
  static constexpr std::size_t kMaxLine = 256;

  static Result<CandumpReader> open(const std::filesystem::path& path);

  // The next line, or false at the end of the file or on an error (error() is then set).
  bool next(LogLine& line);
  bool failed() const { return !error_.message.empty(); }
  const Error& error() const { return error_; }
  std::uint64_t line_number() const { return line_number_; }
  std::uint64_t bytes_read() const { return consumed_; }
  std::uint64_t size() const { return file_.size(); }
  const std::filesystem::path& path() const { return path_; }

  CandumpReader(CandumpReader&&) noexcept = default;
  CandumpReader& operator=(CandumpReader&&) noexcept = default;

 private:
  CandumpReader() = default;
  bool fill();

  std::filesystem::path path_;
  InputFile file_;
  std::string buffer_;
  std::size_t begin_ = 0;  // first unread byte of buffer_
  std::size_t end_ = 0;    // end of the bytes read into buffer_
  bool at_eof_ = false;
  std::uint64_t line_number_ = 0;
  std::uint64_t consumed_ = 0;
  Error error_;
};

}  // namespace brenvale
