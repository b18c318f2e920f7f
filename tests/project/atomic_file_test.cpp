/*
 * Tests the atomic writers. write_file_atomic and write_files_atomic put new content beside the
 * target and swap it in whole, OutputFile streams content that takes the target's name only on
 * commit, and replace_files_in_folder swaps a set of files within a folder. The AtomicFile fixture
 * gives each test a fresh folder and resets the two global switches, the write fault and the
 * folder-swap fallback, that tests turn on. The next write removes temporaries left by killed
 * writes, unless a live writer holds an flock on them, which HeldLock imitates.
 */
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "project/atomic_file.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::entry_count;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  // The fault and fallback settings are global, so they are reset after every test, even one that
  // stopped at a failed assertion.
  void TearDown() override {
    set_write_fault_after(std::nullopt);
    set_folder_swap_unsupported(false);
  }
  TempDir dir_;
};

// Holds a lock on a file or folder as a living writer does.
class HeldLock {
 public:
  // Opening read-only is enough for flock; the exclusive lock lasts for the object's lifetime, and
  // closing the descriptor in the destructor releases it.
  explicit HeldLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { ::close(fd_); }
  // Not copyable, since a copy would close the same descriptor twice.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// Directory entries sorted by name, so comparisons do not depend on listing order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Shorter new content must not keep a tail of the old, and no temporary file may be left, so the
// folder holds one entry.
TEST_F(AtomicFile, ReplacesTheWholeFile) {
  write_text(dir_ / "a.xml", "old content that is longer");
  ASSERT_TRUE(write_file_atomic(dir_ / "a.xml", "new").ok());
  EXPECT_EQ(read_text(dir_ / "a.xml"), "new");
  EXPECT_EQ(entry_count(dir_.path()), 1u);
}

// The injected fault fails the write; the error names the file, the old content stays, and the
// temporary is removed.
TEST_F(AtomicFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  write_text(dir_ / "a.xml", "old");
  set_write_fault_after(2);
  const Status status = write_file_atomic(dir_ / "a.xml", "new content");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("a.xml"), std::string::npos);
  EXPECT_EQ(read_text(dir_ / "a.xml"), "old");
  EXPECT_EQ(entry_count(dir_.path()), 1u);
}

// A read-only target is refused even though its folder is writable, which would let a rename
// replace it.
TEST_F(AtomicFile, ReadOnlyFileIsRefused) {
  write_text(dir_ / "a.xml", "old");
  ::chmod((dir_ / "a.xml").c_str(), 0444);
  const Status status = write_file_atomic(dir_ / "a.xml", "new");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("read-only"), std::string::npos);
  EXPECT_EQ(read_text(dir_ / "a.xml"), "old");
}

TEST_F(AtomicFile, MissingFolderIsAnErrorNamingTheFile) {
  const Status status = write_file_atomic(dir_ / "gone" / "bank.bin", "x");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("bank.bin"), std::string::npos);
}

// The new file takes the replaced file's permission bits, 0600 here, rather than a default.
TEST_F(AtomicFile, KeepsTheModeOfTheReplacedFile) {
  write_text(dir_ / "a.xml", "old");
  ::chmod((dir_ / "a.xml").c_str(), 0600);
  ASSERT_TRUE(write_file_atomic(dir_ / "a.xml", "new").ok());
  struct stat st {};
  ::stat((dir_ / "a.xml").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A set is replaced whole or not at all; this first pass replaces both files.
TEST_F(AtomicFile, ASetIsReplacedWholeOrNotAtAll) {
  write_text(dir_ / "a.bin", "old a");
  write_text(dir_ / "b.bin", "old b");
  const FileWrite both[] = {{dir_ / "a.bin", "new a"}, {dir_ / "b.bin", "new b"}};
  ASSERT_TRUE(write_files_atomic(both).ok());
  EXPECT_EQ(read_text(dir_ / "a.bin"), "new a");
  EXPECT_EQ(read_text(dir_ / "b.bin"), "new b");

  // The second file cannot be written: the first keeps its old content too.
  ::chmod((dir_ / "b.bin").c_str(), 0444);
  // b.bin is read-only and c.bin's folder does not exist. The error names both failing files but
  // not a.bin, which could have been written, yet a.bin keeps its content too, and no temporary
  // survives, leaving two entries.
  const FileWrite again[] = {{dir_ / "a.bin", "newer a"}, {dir_ / "b.bin", "newer b"}, {dir_ / "gone" / "c.bin", "c"}};
  const Status status = write_files_atomic(again);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("b.bin"), std::string::npos);
  EXPECT_NE(status.error().message.find("c.bin"), std::string::npos);
  EXPECT_EQ(status.error().message.find("a.bin"), std::string::npos);
  EXPECT_EQ(read_text(dir_ / "a.bin"), "new a");
  EXPECT_EQ(read_text(dir_ / "b.bin"), "new b");
  EXPECT_EQ(entry_count(dir_.path()), 2u);
}

// Any name the file system takes works, however little room it leaves for a temporary name.
TEST_F(AtomicFile, LongestNamesWork) {
  // The loop stops at 250 bytes, 125 characters, so with x added the name is 251 bytes.
  std::string umlauts;
  while (umlauts.size() + 2 <= 250) umlauts += "\xC3\xA4";  // a 2-byte character, so a cut could split one
  // Names of up to 255 bytes, a common file-system limit, leave little or no room to add to them,
  // so the temporary name must be shortened.
  for (const std::string& name :
       {std::string(255, 'n'), std::string(240, 'e') + ".eds", "New_" + std::string(251, 'm'), umlauts + "x"}) {
    SCOPED_TRACE(name.size());
    ASSERT_TRUE(write_file_atomic(dir_ / name, "old").ok());
    const Status status = write_file_atomic(dir_ / name, "new");
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(read_text(dir_ / name), "new");
    fs::remove(dir_ / name);
  }
  EXPECT_EQ(entry_count(dir_.path()), 0u);
}

// A write killed between naming its temporary file and the rename leaves that file; the next
// write of the same target removes it, but never the file of a writer that is still at work,
// nor anything that is not a temporary file of that target.
TEST_F(AtomicFile, TheNextWriteRemovesLeftoversOfKilledWrites) {
  // Expected to stay: the locked temporary of a.xml, .a.xml.tmp-toolong, a temporary of b.xml and
  // one without the leading dot. The two dead temporaries of a.xml are expected to go.
  const std::vector<std::string> kept = {".a.xml.tmp-live01", ".a.xml.tmp-toolong", ".b.xml.tmp-dead01",
                                         "a.xml.tmp-dead01"};
  for (const std::string& name : kept) write_text(dir_ / name, "kept");
  write_text(dir_ / ".a.xml.tmp-dead01", "left by a killed write");
  write_text(dir_ / ".a.xml.tmp-dead02", "left by another");
  // The lock marks this temporary as belonging to a living writer.
  const HeldLock live(dir_ / ".a.xml.tmp-live01");
  ASSERT_TRUE(write_file_atomic(dir_ / "a.xml", "new").ok());
  std::vector<std::string> expected = kept;
  expected.push_back("a.xml");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir_.path()), expected);
}

// While an OutputFile is open, its content has no name in the folder and the old file is
// untouched; dropping it without commit discards everything.
TEST_F(AtomicFile, StreamedFileAppearsOnlyOnCommit) {
  write_text(dir_ / "New_SXTalvik.sx", "old firmware");
  {
    Result<OutputFile> out = OutputFile::create(dir_ / "New_SXTalvik.sx");
    ASSERT_TRUE(out.ok());
    out->append("S0");
    out->append(std::string(1 << 17, 'x'));  // long pieces go straight to the file
    EXPECT_EQ(read_text(dir_ / "New_SXTalvik.sx"), "old firmware");
    EXPECT_EQ(entry_count(dir_.path()), 1u);  // the new file has no name yet
  }
  EXPECT_EQ(read_text(dir_ / "New_SXTalvik.sx"), "old firmware");
  EXPECT_EQ(entry_count(dir_.path()), 1u);

  // commit gives the streamed content the target's name, replacing the old file.
  Result<OutputFile> out = OutputFile::create(dir_ / "New_SXTalvik.sx");
  ASSERT_TRUE(out.ok());
  out->append("S0");
  out->append(std::string(1 << 17, 'x'));
  out->append("S9");
  ASSERT_TRUE(out->commit().ok());
  EXPECT_EQ(read_text(dir_ / "New_SXTalvik.sx"), "S0" + std::string(1 << 17, 'x') + "S9");

  ::chmod((dir_ / "New_SXTalvik.sx").c_str(), 0444);
  // A read-only target is refused at create, before any content is streamed.
  Result<OutputFile> refused = OutputFile::create(dir_ / "New_SXTalvik.sx");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Cannot write " + (dir_ / "New_SXTalvik.sx").string() + ": the file is read-only");
}

// The compiled files' folder, with files of the user's own beside the set.
class FolderSet : public AtomicFile {
 protected:
  // Beside the set files, the folder holds a user file, a read-only subfolder, a symlink and mode
  // 0750, all of which must survive the swap.
  void SetUp() override {
    write_text(bin() / "bank1.bin", "old 1");
    write_text(bin() / "bank.bin", "old image");
    write_text(bin() / "notes.txt", "notes");
    write_text(bin() / "sub" / "deep.txt", "deep");
    ::chmod((bin() / "sub").c_str(), 0555);
    fs::create_symlink("bank.bin", bin() / "latest");
    ::chmod(bin().c_str(), 0750);
  }
  fs::path bin() const { return dir_ / "bin"; }
  // bank2.bin does not exist yet, so the set both replaces and adds.
  Status replace() {
    const FileWrite set[] = {
        {bin() / "bank1.bin", "new 1"}, {bin() / "bank2.bin", "new 2"}, {bin() / "bank.bin", "new image"}};
    return replace_files_in_folder(bin(), set);
  }
  // Checks the new set, that the user's files, link, modes and names are kept, and that nothing is
  // left beside the folder.
  void expect_new_set_and_the_rest_kept() {
    EXPECT_EQ(read_text(bin() / "bank1.bin"), "new 1");
    EXPECT_EQ(read_text(bin() / "bank2.bin"), "new 2");
    EXPECT_EQ(read_text(bin() / "bank.bin"), "new image");
    EXPECT_EQ(read_text(bin() / "notes.txt"), "notes");
    EXPECT_EQ(read_text(bin() / "sub" / "deep.txt"), "deep");
    EXPECT_EQ(fs::read_symlink(bin() / "latest"), "bank.bin");
    EXPECT_EQ(fs::status(bin() / "sub").permissions() & fs::perms::all, fs::perms(0555));
    EXPECT_EQ(fs::status(bin()).permissions() & fs::perms::all, fs::perms(0750));
    EXPECT_EQ(names_in(bin()),
              (std::vector<std::string>{"bank.bin", "bank1.bin", "bank2.bin", "latest", "notes.txt", "sub"}));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bin"});
  }
};

// The same inode with one link shows the user's file was moved into place rather than copied, and
// that no second name points at it.
TEST_F(FolderSet, SwapsInTheNewSetAndKeepsEverythingElse) {
  struct stat notes_before {};
  ::stat((bin() / "notes.txt").c_str(), &notes_before);
  ASSERT_TRUE(replace().ok());
  expect_new_set_and_the_rest_kept();
  // The user's file is the very same file, not a copy.
  struct stat notes_after {};
  ::stat((bin() / "notes.txt").c_str(), &notes_after);
  EXPECT_EQ(notes_after.st_ino, notes_before.st_ino);
  EXPECT_EQ(notes_after.st_nlink, 1u);
}

// The fallback replaces files one at a time in place, with the same outcome seen from outside.
TEST_F(FolderSet, WithoutTheSwapTheFilesAreReplacedOneByOne) {
  set_folder_swap_unsupported(true);
  ASSERT_TRUE(replace().ok());
  expect_new_set_and_the_rest_kept();
}

// When bin is a symlink to a folder, the files change inside the real folder and bin stays a link.
TEST_F(FolderSet, ALinkedFolderIsReplacedWhereItLies) {
  fs::rename(bin(), dir_ / "real-bin");
  fs::create_directory_symlink("real-bin", bin());
  ASSERT_TRUE(replace().ok());
  EXPECT_TRUE(fs::is_symlink(bin()));
  EXPECT_EQ(read_text(dir_ / "real-bin" / "bank1.bin"), "new 1");
  EXPECT_EQ(read_text(dir_ / "real-bin" / "notes.txt"), "notes");
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"bin", "real-bin"}));
}

// A read-only set file stops everything before any change, and the message says so; the mode is
// then restored for the second part.
TEST_F(FolderSet, AFailureReplacesNothingAndLeavesNothing) {
  ::chmod((bin() / "bank.bin").c_str(), 0444);
  Status status = replace();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message,
            "Cannot write " + (bin() / "bank.bin").string() + ": the file is read-only\nNo file was changed.");
  ::chmod((bin() / "bank.bin").c_str(), 0644);

  // With the fault injected, each of the three writes fails and is named with its error, the old
  // files stay, bank2.bin is not created, and no temporary folder is left.
  set_write_fault_after(3);
  status = replace();
  ASSERT_FALSE(status.ok());
  for (const char* name : {"bank1.bin", "bank2.bin", "bank.bin"}) {
    EXPECT_NE(status.error().message.find((bin() / name).string() + ": No space left on device"), std::string::npos)
        << status.error().message;
  }
  EXPECT_EQ(read_text(bin() / "bank1.bin"), "old 1");
  EXPECT_FALSE(fs::exists(bin() / "bank2.bin"));
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bin"});
}

// What a killed swap leaves beside the folder goes with the next one, unless its writer lives.
TEST_F(FolderSet, TheNextSwapRemovesLeftoverFolders) {
  // A dead leftover folder is removed even with a read-only subfolder inside it, the locked one
  // stays, and a leftover from a file-by-file write inside bin goes too.
  write_text(dir_ / ".bin.tmp-dead01" / "bank1.bin", "half a set");
  write_text(dir_ / ".bin.tmp-dead01" / "locked" / "x", "in a read-only folder");
  ::chmod((dir_ / ".bin.tmp-dead01" / "locked").c_str(), 0500);
  write_text(dir_ / ".bin.tmp-live01" / "bank1.bin", "being written");
  write_text(bin() / ".bank1.bin.tmp-dead01", "left by a write file by file");
  const HeldLock live(dir_ / ".bin.tmp-live01");
  ASSERT_TRUE(replace().ok());
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{".bin.tmp-live01", "bin"}));
  EXPECT_FALSE(fs::exists(bin() / ".bank1.bin.tmp-dead01"));
}

}  // namespace
}  // namespace brenvale
