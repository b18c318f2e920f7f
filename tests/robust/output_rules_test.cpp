// The rules every command keeps for its outputs: a read-only output is refused in the same
// words by all of them and kept as it was, and any name the file system takes as an output
// works, however long.
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "file_tree.h"
#include "support/run_command.h"
#include "support/srecord.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::TempDir;
using testing::write_text;

struct Command {
  const char* name;
  // Lays out the input in the folder and gives the command line (after the program) that writes
  // `output`, a name relative to the folder.
  std::function<std::string(const fs::path& folder, const std::string& output)> prepare;
};

std::string master_firmware() {
  return testing::s2_records(0x388000, 0x38C000, 32, 1) + testing::s2_records(0x398000, 0x39C000, 32, 2) +
         testing::srec('9', 0) + "\r\n";
}

const Command kCommands[] = {
    {"compile",
     [](const fs::path& f, const std::string&) {
       testing::copy_tree(fs::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo", f);
       return "compile " + f.string();
     }},
    {"eds",
     [](const fs::path& f, const std::string& output) {
       testing::copy_tree(fs::path(BRENVALE_FIXTURES) / "eds/several", f);
       return "eds " + f.string() + " " + (f / output).string();
     }},
    {"firmware",
     [](const fs::path& f, const std::string& output) {
       for (const char* bank : {"bank1.bin", "bank2.bin"}) write_text(f / "bin" / bank, std::string(16384, '\x5A'));
       // The output is "New_" and the master's name.
       write_text(f / "MASTER" / output.substr(4), master_firmware());
       return "firmware " + f.string() + " " + (f / "MASTER" / output.substr(4)).string();
     }},
};

std::string output_of(const Command& c) {
  const std::string name = c.name;
  if (name == "compile") return "bin/bank2.bin";
  if (name == "eds") return "device.eds";
  return "New_SXTalvik.sx";
}

TEST(OutputRules, AReadOnlyOutputIsRefusedAlikeByEveryCommand) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string output = output_of(c);
    const std::string line = c.prepare(dir.path(), output);
    write_text(dir / output, "protected");
    ::chmod((dir / output).c_str(), 0444);
    const testing::FileTree before = testing::file_tree(dir.path());
    const auto result = run_command(std::string(BRENVALE_CLI) + " " + line + " 2>&1");
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.out.find("Cannot write " + (dir / output).string() + ": the file is read-only"), std::string::npos)
        << result.out;
    EXPECT_EQ(testing::file_tree(dir.path()), before);
  }
}

TEST(OutputRules, TheLongestOutputNamesWork) {
  // 244 bytes for a data sheet, and a 251-byte master whose output takes all 255 bytes a name
  // may have.
  const std::pair<const Command*, std::string> cases[] = {
      {&kCommands[1], std::string(240, 'd') + ".eds"},
      {&kCommands[2], "New_" + std::string(248, 'm') + ".sx"},
  };
  for (const auto& [command, output] : cases) {
    SCOPED_TRACE(command->name);
    TempDir dir;
    const std::string line = command->prepare(dir.path(), output);
    write_text(dir / output, "earlier");
    const auto result = run_command(std::string(BRENVALE_CLI) + " " + line + " 2>&1");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(read_text(dir / output), "earlier");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
  }
}

}  // namespace
}  // namespace brenvale
