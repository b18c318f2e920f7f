#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "project/input_file.h"
#include "project/xml_table.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

// A file of `size` bytes that takes no room on the disk.
void sparse_file(const fs::path& path, std::uint64_t size) {
  write_text(path, "");
  fs::resize_file(path, size);
}

// What a table file name may stand for, and what reading it gives: each refusal comes before
// the open could block or the read could run without end, and names the file.
TEST(InputFile, RefusesWhatIsNoFileOrTooLarge) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    InputFailure failure;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, InputFailure::kCannotOpen, "No such file or directory"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, InputFailure::kNotAFile, "a folder, not a file"},
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, InputFailure::kNotAFile,
       "a named pipe, not a file"},
      {"link to a device without end", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       InputFailure::kNotAFile, "a device, not a file"},
      {"one byte over the bound", [](const fs::path& p) { sparse_file(p, kMaxTableFileBytes + 1); },
       InputFailure::kTooLarge, "it holds 16777217 bytes, more than the 16777216 bytes such a file may hold"},
      {"a file that reads longer than its size", [](const fs::path& p) { fs::create_symlink("/proc/self/status", p); },
       InputFailure::kCannotRead, "the file grew while it was read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir / "RCobDef.xml";
    c.make(path);
    InputFile file;
    InputError error;
    if (c.failure == InputFailure::kCannotRead) {
      ASSERT_TRUE(InputFile::try_open(path, kMaxTableFileBytes, file, error));
    } else {
      ASSERT_FALSE(InputFile::try_open(path, kMaxTableFileBytes, file, error));
      EXPECT_EQ(error.failure, c.failure);
      EXPECT_EQ(error.reason, c.reason);
    }
    // The table reader gives the same reason, after the file's name.
    Result<XmlDocument> loaded = load_xml_file(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message, path.string() + ": cannot be read: " + c.reason);
  }
}

TEST(InputFile, ReadsARegularFileUpToTheBound) {
  TempDir dir;
  write_text(dir / "a.xml", "<T/>");
  fs::create_symlink(dir / "a.xml", dir / "link.xml");
  for (const char* name : {"a.xml", "link.xml"}) {
    Result<std::string> text = read_input_file(dir / name, 4);
    ASSERT_TRUE(text.ok()) << text.error().message;
    EXPECT_EQ(*text, "<T/>");
  }
  EXPECT_FALSE(read_input_file(dir / "a.xml", 3).ok());

  sparse_file(dir / "big.xml", kMaxTableFileBytes);
  Result<InputFile> big = InputFile::open(dir / "big.xml", kMaxTableFileBytes);
  ASSERT_TRUE(big.ok()) << big.error().message;
  EXPECT_EQ(big->size(), kMaxTableFileBytes);
}

// The descriptor must block again once open, or a slow read could end early on some systems.
TEST(InputFile, TheOpenFileReadsBlocking) {
  TempDir dir;
  write_text(dir / "a.xml", "<T/>");
  Result<InputFile> file = InputFile::open(dir / "a.xml", 100);
  ASSERT_TRUE(file.ok());
  int open_nonblocking = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) != dir / "a.xml") continue;
    const std::string flags = testing::read_text("/proc/self/fdinfo/" + entry.path().filename().string());
    const std::size_t at = flags.find("flags:");
    ASSERT_NE(at, std::string::npos);
    open_nonblocking += (std::stoul(flags.substr(at + 6), nullptr, 8) & O_NONBLOCK) != 0;
  }
  EXPECT_EQ(open_nonblocking, 0);
}

}  // namespace
}  // namespace brenvale
