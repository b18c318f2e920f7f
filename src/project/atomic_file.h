// Every file the configurator writes goes through here: the table files, the application
// settings, the EDS, the Ethernet updater's parameter file, the seven compiled files and the
// firmware file. The promises, whatever stops the program (an error, a full disk, a kill, a
// power loss after success):
//
// - A file is replaced whole or not at all. The new bytes go to a file without a name (O_TMPFILE)
//   in the target's folder, flushed to the disk (fsync), then given a short temporary name and
//   renamed over the target, and the folder is flushed in turn. A process killed while writing
//   leaves nothing; one killed between the naming and the rename leaves a hidden temporary file
//   ("." + the start of the target's name + ".tmp-" + six characters), which the next write of
//   that target removes. A temporary file is locked while its writer lives, so that one writer
//   never removes another's.
// - A file whose owner may not write it (read-only) is refused with "the file is read-only",
//   never replaced behind the user's back.
// - Any name the file system takes as a target works: the temporary name holds at most 64 bytes
//   of the target's name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "project/result.h"

namespace brenvale {

// A file written in pieces, in place of its target only on commit(). Dropped without commit()
// (or on any failure), it leaves the target as it was and no temporary file.
class OutputFile {
 public:
  // Checks the target (not read-only, not a folder), removes what killed writes of it left,
  // and opens the file to write.
  static Result<OutputFile> create(const std::filesystem::path& target);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  ~OutputFile();

  // Adds bytes; small pieces are gathered into large writes. The first failure is kept: later
  // appends do nothing and commit() reports it.
  void append(std::string_view bytes);
  bool failed() const;
  // The failure so far, as "Cannot write <target>: <reason>".
  Error error() const;
  // Flushes the file, renames it over the target and flushes the folder.
  Status commit();

  const std::filesystem::path& target() const;

 private:
  struct State;
  explicit OutputFile(std::unique_ptr<State> state);
  friend struct OutputFileAccess;
  std::unique_ptr<State> state_;
};

Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

struct FileWrite {
  std::filesystem::path path;
  std::string_view bytes;
};

// Replaces several files that belong together. Every file is written and flushed first; only
// when all are complete are they renamed into place, and should a rename fail, the files
// renamed before it are put back. So an error leaves every file as it was; the error names
// every file that could not be written. A kill during the renames (a few microseconds) can
// leave some files replaced and others not: for files that must change together even then,
// see replace_files_in_folder.
Status write_files_atomic(std::span<const FileWrite> files);

// Replaces files of one folder as one set, also when the process is killed at any instant: the
// new set is put together in a hidden folder beside `folder` (with hard links to every other
// entry of the folder, so those survive unchanged), and the two folders are swapped in one step
// (renameat2 with RENAME_EXCHANGE); the old folder is removed afterwards, or by the next call
// when a kill came first. Anyone looking at `folder` sees the old set or the new one, never a
// mix. Where the file system cannot do that (no RENAME_EXCHANGE, no hard links, an entry that
// cannot be linked, the parent folder not writable), the files are replaced as by
// write_files_atomic instead.
Status replace_files_in_folder(const std::filesystem::path& folder, std::span<const FileWrite> files);

// Test seams. set_write_fault_after: the next writes fail after this many bytes have reached
// each file, as a full disk would make them fail. set_folder_swap_unsupported: behave as on a
// file system without RENAME_EXCHANGE.
void set_write_fault_after(std::optional<std::size_t> bytes);
void set_folder_swap_unsupported(bool unsupported);

}  // namespace brenvale
