/*
 * Opens and reads input files so that only a regular file within a size bound is ever read.
 * try_open checks the name with stat, opens it without blocking, checks what was opened with fstat
 * and then restores blocking reads. open turns the reason into a message naming the file.
 * read_whole and read_input_file read into a buffer one byte larger than the opened size, which
 * tells a file that grew apart from one that ended. The descriptor belongs to one InputFile at a
 * time and is closed by its destructor.
 */
#include "project/input_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvale {

namespace {

// What a name stands for when it is not a regular file.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

bool check_stat(const struct stat& st, std::uint64_t max_bytes, InputError& error) {
  if (!S_ISREG(st.st_mode)) {
    error = {InputFailure::kNotAFile, kind_of(st.st_mode)};
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The bound is inclusive: a file of exactly max_bytes bytes passes.
  if (size > max_bytes) {
    error = {InputFailure::kTooLarge, "it holds " + std::to_string(size) + " bytes, more than the " +
                                          std::to_string(max_bytes) + " bytes such a file may hold"};
    return false;
  }
  return true;
}

}  // namespace

Error InputError::to_error(const std::filesystem::path& path) const {
  return Error{path.string() + ": cannot be read: " + reason};
}

bool InputFile::try_open(const std::filesystem::path& path, std::uint64_t max_bytes, InputFile& file,
                         InputError& error) {
  // Looked at first, so that a device or pipe is never even opened; then checked again on what
  // was opened, as the name may have changed in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = {InputFailure::kCannotOpen, std::strerror(errno)};
    return false;
  }
  if (!check_stat(st, max_bytes, error)) return false;
  // Without O_NONBLOCK a named pipe put in place of the file would block the open until some
  // other program writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = {InputFailure::kCannotOpen, std::strerror(errno)};
    return false;
  }
  InputFile opened;
  // The descriptor is owned before the checks below, so each early return closes it through the
  // destructor of `opened`.
  opened.fd_ = fd;
  if (::fstat(fd, &st) != 0) {
    error = {InputFailure::kCannotRead, std::strerror(errno)};
    return false;
  }
  if (!check_stat(st, max_bytes, error)) return false;
  // Reads of a regular file wait for the disk as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = {InputFailure::kCannotRead, std::strerror(errno)};
    return false;
  }
  // The size kept is the one fstat saw on the opened file, not the one from the first stat.
  opened.size_ = static_cast<std::uint64_t>(st.st_size);
  // Move-assigning closes any file that `file` held before.
  file = std::move(opened);
  return true;
}

Result<InputFile> InputFile::open(const std::filesystem::path& path, std::uint64_t max_bytes) {
  InputFile file;
  InputError error;
  if (!try_open(path, max_bytes, file, error)) return error.to_error(path);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // Without this check, assigning an object to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::read(char* data, std::size_t capacity, std::size_t& got) {
  got = 0;
  // A read may return fewer bytes than asked, so the loop runs until `capacity` or the end of the
  // file; EINTR retries.
  while (got < capacity) {
    const ssize_t n = ::read(fd_, data + got, capacity - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

Status InputFile::read_whole(const std::filesystem::path& path, char* data, std::size_t& got) {
  // For a file of 10 bytes at open, 11 are asked, and getting all 11 means it grew. Getting fewer
  // than 10 (a file that shrank) is accepted, and `got` tells the length.
  const std::size_t capacity = static_cast<std::size_t>(size_) + 1;
  if (!read(data, capacity, got)) return InputError{InputFailure::kCannotRead, std::strerror(errno)}.to_error(path);
  if (got == capacity) {
    return InputError{InputFailure::kCannotRead, "the file grew while it was read"}.to_error(path);
  }
  return ok_status();
}

Result<std::string> read_input_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  Result<InputFile> file = InputFile::open(path, max_bytes);
  if (!file) return file.error();
  // The spare byte makes room for the growth check; the resize then drops it, so an empty file
  // gives an empty string.
  std::string text(static_cast<std::size_t>(file->size()) + 1, '\0');
  std::size_t got = 0;
  if (Status s = file->read_whole(path, text.data(), got); !s) return s.error();
  text.resize(got);
  return text;
}

}  // namespace brenvale
