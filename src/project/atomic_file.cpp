#include "project/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvale {

namespace {

std::optional<std::size_t> g_fault_after;
bool g_swap_unsupported = false;

// Appends are gathered and written in pieces of up to this size; a piece at least kDirectWrite
// long goes straight to the file, without another copy.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kDirectWrite = 1 << 16;
// How much of the target's name a temporary name holds: enough to tell what a leftover stood
// for, and short enough that no target name is too long for its temporary.
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kSuffixBytes = 6;
constexpr const char* kTempMark = ".tmp-";
// Folders inside the compiled-files folder are carried over to this depth.
constexpr int kMaxCarryDepth = 16;

Error write_error(const std::filesystem::path& path, const std::string& reason) {
  return Error{"Cannot write " + path.string() + ": " + reason};
}

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

Fd open_folder(const std::filesystem::path& folder) {
  return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The start of every temporary name of a target: "." + at most kNameBytes of its name (cut
// before a character that UTF-8 spreads over several bytes) + ".tmp-".
std::string temp_prefix(const std::string& name) {
  std::size_t n = std::min(name.size(), kNameBytes);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return "." + name.substr(0, n) + kTempMark;
}

bool is_temp_name(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + kSuffixBytes && entry.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string random_suffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::mt19937 random(seed ^ static_cast<unsigned>(::getpid()) ^ (counter++ * 2654435761u));
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(kSuffixBytes, 'x');
  for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

// The names in a folder, read through its descriptor.
std::vector<std::string> entry_names(int folder) {
  std::vector<std::string> names;
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  // The copy shares its read position with `folder`; start from the top whatever came before.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes a folder and all it holds, also folders in it that were made read-only.
void remove_tree(int parent, const std::string& name) {
  Fd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    ::unlinkat(parent, name.c_str(), 0);
    return;
  }
  ::fchmod(folder.get(), S_IRWXU);
  for (const std::string& entry : entry_names(folder.get())) {
    struct stat st {};
    if (::fstatat(folder.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      remove_tree(folder.get(), entry);
    } else {
      ::unlinkat(folder.get(), entry.c_str(), 0);
    }
  }
  folder.reset();
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Removes what killed writers left in a folder: the temporary entries (files, or folders when
// `folders`) of the given prefixes that are ours and that no living writer holds locked.
void remove_leftovers(int folder, const std::vector<std::string>& prefixes, bool folders) {
  for (const std::string& name : entry_names(folder)) {
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return is_temp_name(name, p); })) {
      continue;
    }
    Fd entry(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folders ? O_DIRECTORY : 0)));
    struct stat st {};
    if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) continue;
    if ((folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) || st.st_uid != ::geteuid()) continue;
    if (::flock(entry.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (folders) {
      remove_tree(folder, name);
    } else {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

// Writes all of `bytes`, counting them in `written` for the fault seam; 0 or the errno.
int write_all(int fd, std::string_view bytes, std::size_t& written) {
  std::size_t allowed = bytes.size();
  const bool faulted = g_fault_after && written + bytes.size() > *g_fault_after;
  if (faulted) allowed = *g_fault_after - std::min(written, *g_fault_after);
  std::size_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(fd, bytes.data() + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  written += done;
  return faulted ? ENOSPC : 0;
}

// What a target is now: its mode to keep, or why it may not be replaced.
struct TargetState {
  bool exists = false;
  mode_t mode = 0644;
  std::string refusal;
};

TargetState target_state(int folder, const std::string& name) {
  TargetState state;
  struct stat st {};
  // A name that cannot be examined counts as no file; the rename then tells what is wrong.
  if (::fstatat(folder, name.c_str(), &st, 0) != 0) return state;
  state.exists = true;
  state.mode = st.st_mode & 07777;
  if (S_ISDIR(st.st_mode)) {
    state.refusal = "a folder of that name exists";
  } else if ((st.st_mode & S_IWUSR) == 0) {
    // A read-only file is the user's way to protect it; renaming over it would ignore that.
    state.refusal = "the file is read-only";
  }
  return state;
}

// Flushes a folder, so that a rename in it survives a power loss.
int sync_folder(int folder) { return ::fsync(folder) == 0 ? 0 : errno; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// One output file.

struct OutputFile::State {
  std::filesystem::path target;
  std::string name;    // the target's name in its folder
  std::string prefix;  // of its temporary names
  Fd folder;
  Fd file;
  std::string temp_name;  // empty while the file has no name
  mode_t mode = 0644;
  std::string buffer;
  std::size_t written = 0;
  std::string failure;  // the first failure's reason; empty while all is well

  ~State() { discard(); }

  void discard() {
    if (!temp_name.empty()) ::unlinkat(folder.get(), temp_name.c_str(), 0);
    temp_name.clear();
    file.reset();
  }
  bool fail(int err) {
    if (failure.empty()) failure = std::strerror(err);
    return false;
  }
  bool put(std::string_view bytes) {
    if (!failure.empty()) return false;
    const int err = write_all(file.get(), bytes, written);
    return err == 0 || fail(err);
  }
  bool flush() {
    const bool done = put(buffer);
    buffer.clear();
    return done;
  }

  // Opens the file without a name where the file system allows it; else under a temporary
  // name. Either way locked, which tells other writers that it is not a leftover.
  bool open() {
#ifdef O_TMPFILE
    // Naming the file later goes through /proc.
    static const bool can_name = ::access("/proc/self/fd", X_OK) == 0;
    if (can_name) {
      file = Fd(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
      if (file.get() >= 0) {
        ::flock(file.get(), LOCK_EX);
        return true;
      }
      // Any other answer than "not on this file system" is the answer for a named file too.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix + random_suffix();
      file = Fd(::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (file.get() >= 0) {
        temp_name = std::move(name);
        ::flock(file.get(), LOCK_EX);
        return true;
      }
      if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
  }

  // Everything written, in the target's mode, and on the disk.
  bool finish() {
    if (!flush()) return false;
    if (::fchmod(file.get(), mode) != 0) return fail(errno);
    if (::fsync(file.get()) != 0) return fail(errno);
    return true;
  }

  // Gives an unnamed file its temporary name: the last step before the rename.
  bool link_name() {
    if (!temp_name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix + random_suffix();
      if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_name = std::move(name);
        return true;
      }
      if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
  }

  bool rename_over_target() {
    if (!link_name()) return false;
    if (::renameat(folder.get(), temp_name.c_str(), folder.get(), name.c_str()) != 0) return fail(errno);
    temp_name.clear();
    return true;
  }
};

// The steps of one file, for the writers of several files below.
struct OutputFileAccess {
  static OutputFile::State& state(OutputFile& file) { return *file.state_; }
};

OutputFile::OutputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

Result<OutputFile> OutputFile::create(const std::filesystem::path& target) {
  auto state = std::make_unique<State>();
  state->target = target;
  state->name = target.filename().string();
  if (state->name.empty() || state->name == "." || state->name == "..") return write_error(target, "no file name");
  state->prefix = temp_prefix(state->name);
  state->folder = open_folder(folder_of(target));
  if (state->folder.get() < 0) return write_error(target, std::strerror(errno));

  const TargetState now = target_state(state->folder.get(), state->name);
  if (!now.refusal.empty()) return write_error(target, now.refusal);
  state->mode = now.mode;
  remove_leftovers(state->folder.get(), {state->prefix}, /*folders=*/false);
  if (!state->open()) return write_error(target, state->failure);
  return OutputFile(std::move(state));
}

void OutputFile::append(std::string_view bytes) {
  State& s = *state_;
  if (!s.failure.empty()) return;
  if (bytes.size() >= kDirectWrite) {
    if (s.flush()) s.put(bytes);
    return;
  }
  s.buffer.append(bytes);
  if (s.buffer.size() >= kChunk) s.flush();
}

bool OutputFile::failed() const { return !state_->failure.empty(); }

Error OutputFile::error() const { return write_error(state_->target, state_->failure); }

const std::filesystem::path& OutputFile::target() const { return state_->target; }

Status OutputFile::commit() {
  State& s = *state_;
  if (!s.finish() || !s.rename_over_target()) {
    s.discard();
    return error();
  }
  const int err = sync_folder(s.folder.get());
  s.file.reset();
  if (err != 0) return write_error(s.target, std::strerror(err));
  return ok_status();
}

Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  Result<OutputFile> file = OutputFile::create(path);
  if (!file) return file.error();
  // The whole text is at hand: one write, without the gathering buffer.
  OutputFileAccess::state(*file).put(bytes);
  return file->commit();
}

// ---------------------------------------------------------------------------------------------
// Several files.

namespace {

void add_line(std::string& lines, const std::string& line) {
  if (!lines.empty()) lines += "\n";
  lines += line;
}

// The error of a set of files of which none was replaced.
Error none_changed(std::string failures, std::size_t files) {
  if (files > 1) add_line(failures, "No file was changed.");
  return Error{std::move(failures)};
}

}  // namespace

Status write_files_atomic(std::span<const FileWrite> files) {
  std::vector<OutputFile> outputs;
  std::string failures;
  for (const FileWrite& f : files) {
    Result<OutputFile> file = OutputFile::create(f.path);
    if (!file) {
      add_line(failures, file.error().message);
      continue;
    }
    file->append(f.bytes);
    if (!OutputFileAccess::state(*file).finish()) {
      add_line(failures, file->error().message);
      continue;
    }
    outputs.push_back(std::move(file).value());
  }
  if (!failures.empty()) return none_changed(failures, files.size());

  // Each old file keeps a second name until every new one is in place, so that a rename that
  // fails can put the ones before it back.
  struct Undo {
    bool existed = false;
    std::string backup;  // empty: none could be made
  };
  std::vector<Undo> undo(outputs.size());
  const auto drop_backups = [&] {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const auto& s = OutputFileAccess::state(outputs[i]);
      if (!undo[i].backup.empty()) ::unlinkat(s.folder.get(), undo[i].backup.c_str(), 0);
    }
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& s = OutputFileAccess::state(outputs[i]);
    undo[i].existed = target_state(s.folder.get(), s.name).exists;
    if (!undo[i].existed) continue;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string backup = s.prefix + random_suffix();
      if (::linkat(s.folder.get(), s.name.c_str(), s.folder.get(), backup.c_str(), 0) == 0) {
        undo[i].backup = std::move(backup);
        break;
      }
      if (errno != EEXIST) break;
    }
  }

  for (std::size_t i = 0; i < outputs.size(); ++i) {
    auto& s = OutputFileAccess::state(outputs[i]);
    if (s.rename_over_target()) continue;
    std::string message = outputs[i].error().message;
    bool all_restored = true;
    for (std::size_t j = 0; j < i; ++j) {
      const auto& done = OutputFileAccess::state(outputs[j]);
      bool restored = false;
      if (!undo[j].backup.empty()) {
        restored = ::renameat(done.folder.get(), undo[j].backup.c_str(), done.folder.get(), done.name.c_str()) == 0;
        if (restored) undo[j].backup.clear();
      } else if (!undo[j].existed) {
        restored = ::unlinkat(done.folder.get(), done.name.c_str(), 0) == 0;
      }
      if (!restored) add_line(message, done.target.string() + " holds its new content already.");
      all_restored = all_restored && restored;
    }
    drop_backups();
    return all_restored ? none_changed(message, files.size()) : Error{message};
  }
  drop_backups();

  // Each folder once, after all the renames in it.
  std::set<std::string> synced;
  for (OutputFile& file : outputs) {
    auto& s = OutputFileAccess::state(file);
    const std::string folder = folder_of(s.target).string();
    if (synced.insert(folder).second) {
      if (const int err = sync_folder(s.folder.get()); err != 0) return write_error(s.target, std::strerror(err));
    }
    s.file.reset();
  }
  return ok_status();
}

// ---------------------------------------------------------------------------------------------
// A set of files in one folder, swapped in as a whole.

namespace {

// Gives `to` an entry for every entry of `from` except the names in `skip`: a hard link for a
// file, a copy for a symbolic link, and a folder filled the same way for a folder. False when an
// entry cannot be carried over so (a pipe, a device, a socket, a file system without hard links,
// a file of another owner that the system will not link).
bool carry_entries(int from, int to, const std::set<std::string>& skip, int depth) {
  for (const std::string& name : entry_names(from)) {
    if (skip.count(name) != 0) continue;
    struct stat st {};
    if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(st.st_mode)) {
      if (::linkat(from, name.c_str(), to, name.c_str(), 0) != 0) return false;
    } else if (S_ISLNK(st.st_mode)) {
      std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
      const ssize_t n = ::readlinkat(from, name.c_str(), target.data(), target.size());
      if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
      target.resize(static_cast<std::size_t>(n));
      if (::symlinkat(target.c_str(), to, name.c_str()) != 0) return false;
    } else if (S_ISDIR(st.st_mode) && depth < kMaxCarryDepth) {
      if (::mkdirat(to, name.c_str(), S_IRWXU) != 0) return false;
      const Fd sub_from(::openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      const Fd sub_to(::openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub_from.get() < 0 || sub_to.get() < 0) return false;
      if (!carry_entries(sub_from.get(), sub_to.get(), {}, depth + 1)) return false;
      if (::fchmod(sub_to.get(), st.st_mode & 07777) != 0 || ::fsync(sub_to.get()) != 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The hidden folder in which a new set is put together, locked while it is in use.
struct Staging {
  int parent = -1;
  std::string name;
  Fd folder;
  ~Staging() {
    if (!name.empty()) remove_tree(parent, name);
  }
};

enum class Swap { kDone, kFailed, kUnsupported };

Swap swap_in(const std::filesystem::path& folder, std::span<const FileWrite> files, std::string& failures) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(folder, ec);
  if (ec || !real.has_parent_path() || real.filename().empty() || real == real.root_path()) return Swap::kUnsupported;
  const std::string base = real.filename().string();
  const Fd parent = open_folder(real.parent_path());
  const Fd current = open_folder(real);
  if (parent.get() < 0 || current.get() < 0) return Swap::kUnsupported;
  // A folder the user made read-only keeps its files; replacing the folder would not ask it.
  if (::faccessat(current.get(), ".", W_OK, AT_EACCESS) != 0) return Swap::kUnsupported;
  const std::string prefix = temp_prefix(base);
  remove_leftovers(parent.get(), {prefix}, /*folders=*/true);

  Staging staging;
  staging.parent = parent.get();
  for (int attempt = 0; attempt < 100 && staging.name.empty(); ++attempt) {
    std::string name = prefix + random_suffix();
    if (::mkdirat(parent.get(), name.c_str(), S_IRWXU) == 0) {
      staging.name = std::move(name);
    } else if (errno != EEXIST) {
      return Swap::kUnsupported;
    }
  }
  if (staging.name.empty()) return Swap::kUnsupported;
  staging.folder = Fd(::openat(parent.get(), staging.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (staging.folder.get() < 0 || ::flock(staging.folder.get(), LOCK_EX) != 0) return Swap::kUnsupported;

  std::set<std::string> names;
  for (const FileWrite& f : files) names.insert(f.path.filename().string());
  if (!carry_entries(current.get(), staging.folder.get(), names, 0)) return Swap::kUnsupported;

  for (const FileWrite& f : files) {
    const std::string name = f.path.filename().string();
    const TargetState now = target_state(current.get(), name);
    const Fd file(
        ::openat(staging.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    std::size_t written = 0;
    int err = file.get() < 0 ? errno : write_all(file.get(), f.bytes, written);
    if (err == 0 && ::fchmod(file.get(), now.mode) != 0) err = errno;
    if (err == 0 && ::fsync(file.get()) != 0) err = errno;
    if (err != 0) add_line(failures, write_error(f.path, std::strerror(err)).message);
  }
  if (!failures.empty()) {
    failures = none_changed(failures, files.size()).message;
    return Swap::kFailed;
  }

  struct stat folder_stat {};
  if (::fstat(current.get(), &folder_stat) != 0 || ::fchmod(staging.folder.get(), folder_stat.st_mode & 07777) != 0 ||
      ::fsync(staging.folder.get()) != 0) {
    return Swap::kUnsupported;
  }
  if (g_swap_unsupported ||
      ::renameat2(parent.get(), staging.name.c_str(), parent.get(), base.c_str(), RENAME_EXCHANGE) != 0) {
    return Swap::kUnsupported;
  }
  // The staging name holds the old set now; it goes when `staging` does.
  if (const int err = sync_folder(parent.get()); err != 0) {
    add_line(failures, write_error(folder, std::strerror(err)).message);
    return Swap::kFailed;
  }
  return Swap::kDone;
}

}  // namespace

Status replace_files_in_folder(const std::filesystem::path& folder, std::span<const FileWrite> files) {
  // Refusals first, for every file, before anything is made.
  std::string failures;
  const Fd current = open_folder(folder);
  if (current.get() < 0) return write_error(folder, std::strerror(errno));
  std::vector<std::string> prefixes;
  for (const FileWrite& f : files) {
    const TargetState now = target_state(current.get(), f.path.filename().string());
    if (!now.refusal.empty()) add_line(failures, write_error(f.path, now.refusal).message);
    prefixes.push_back(temp_prefix(f.path.filename().string()));
  }
  if (!failures.empty()) return none_changed(failures, files.size());
  // Temporary files of writes made file by file, here or by earlier versions.
  remove_leftovers(current.get(), prefixes, /*folders=*/false);

  switch (swap_in(folder, files, failures)) {
    case Swap::kDone:
      return ok_status();
    case Swap::kFailed:
      return Error{failures};
    case Swap::kUnsupported:
      break;
  }
  return write_files_atomic(files);
}

void set_write_fault_after(std::optional<std::size_t> bytes) { g_fault_after = bytes; }

void set_folder_swap_unsupported(bool unsupported) { g_swap_unsupported = unsupported; }

}  // namespace brenvale
