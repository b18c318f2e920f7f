// Opening the files the configurator reads from outside: the table files, the application
// settings, the language files, the bank files and the master firmware. A name may stand for
// something that is no file at all (a named pipe that would block the open forever, a link to a
// device that never ends), or for a file far larger than any valid one; each is refused before
// a byte is read, with a message naming the file. Every reader goes through here, so the rules
// hold alike for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "project/result.h"

namespace brenvale {

// The largest table file read. The largest table a device can hold, 1536 SDO server objects,
// takes about 200 KB as written by its window, and every other table far less; 16 MiB leaves
// room for eighty times that (long mnemonics, hand-edited files) while the parsed document of
// the largest file allowed stays at a few hundred MB at worst.
inline constexpr std::uint64_t kMaxTableFileBytes = std::uint64_t{16} << 20;
// For a file that is streamed, whose size costs no memory.
inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// Why a file could not be opened as an input.
enum class InputFailure {
  kCannotOpen,  // missing, no permission, ...
  kNotAFile,    // a folder, pipe, device or socket
  kTooLarge,    // larger than the bound given
  kCannotRead,  // a read failed, or the file grew while it was read
};

struct InputError {
  InputFailure failure;
  std::string reason;  // e.g. "No such file or directory"; "a named pipe, not a file"
  // "<file>: cannot be read: <reason>"
  Error to_error(const std::filesystem::path& path) const;
};

// An open regular file, read from its start. Closes itself.
class InputFile {
 public:
  // Opens without blocking, accepts only a regular file (after following links) no larger than
  // `max_bytes`.
  static Result<InputFile> open(const std::filesystem::path& path, std::uint64_t max_bytes);
  // The same, with the reason kept apart for a caller that words its own messages.
  static bool try_open(const std::filesystem::path& path, std::uint64_t max_bytes, InputFile& file, InputError& error);

  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The size found when the file was opened.
  std::uint64_t size() const { return size_; }
  // Reads up to `capacity` bytes, fewer only at the end of the file; false on a read error
  // (errno tells why).
  bool read(char* data, std::size_t capacity, std::size_t& got);
  // Reads the whole file into `data`, which holds size() + 1 bytes: the spare byte shows a file
  // that grew after it was opened, which is refused as it may be growing without end.
  Status read_whole(const std::filesystem::path& path, char* data, std::size_t& got);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The whole text of a small file: at most `max_bytes` bytes.
Result<std::string> read_input_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace brenvale
