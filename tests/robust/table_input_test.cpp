// A table file that is no file, or far too large, given to every command that reads tables:
// each refuses it at once with a message naming the file, instead of blocking in the open, or
// reading without end, or passing it over. And a value far too long is not echoed whole.
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "file_tree.h"
#include "project/input_file.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::TempDir;

struct StandIn {
  const char* name;
  std::function<void(const fs::path&)> make;
};

TEST(TableInput, EveryCommandRefusesAPipeADeviceAndAnOversizedTable) {
  const StandIn stand_ins[] = {
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"oversized",
       [](const fs::path& p) {
         testing::write_text(p, "<PDOJ1939>");
         fs::resize_file(p, kMaxTableFileBytes + 1);
       }},
  };
  for (const StandIn& s : stand_ins) {
    for (const char* command : {"compile", "check", "eds"}) {
      SCOPED_TRACE(std::string(s.name) + ", " + command);
      TempDir dir;
      testing::copy_tree(fs::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo", dir / "project");
      fs::remove(dir / "project" / "TpdoJ1939.xml");
      s.make(dir / "project" / "TpdoJ1939.xml");
      std::string line = std::string("timeout 60 ") + BRENVALE_CLI + " " + command + " " + (dir / "project").string();
      if (std::string(command) == "eds") line += " " + (dir / "out.eds").string();
      const auto result = run_command(line + " 2>&1");
      EXPECT_EQ(result.exit_code, 1) << result.out;
      EXPECT_NE(result.out.find("TpdoJ1939.xml: cannot be read: "), std::string::npos) << result.out;
      EXPECT_FALSE(fs::exists(dir / "out.eds"));
    }
  }
}

// A value of 10 MB that is not a number: the message quotes the start of it and says it was cut,
// instead of putting 10 MB on the terminal.
TEST(TableInput, AHugeBadValueIsQuotedShort) {
  const std::string huge(10 << 20, 'x');
  const struct {
    const char* command;
    const char* fixture;
    const char* file;
    const char* attribute;
  } cases[] = {
      {"compile", "../../examples/Truck_Demo", "RCobDef.xml", "PGN=\""},
      {"eds", "eds/several", "RInfoCob.xml", "Index=\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    testing::copy_tree(fs::path(BRENVALE_FIXTURES) / c.fixture, dir / "project");
    std::string table = testing::read_text(dir / "project" / c.file);
    const std::size_t at = table.find(c.attribute) + std::string(c.attribute).size();
    table.replace(at, table.find('"', at) - at, huge);
    testing::write_text(dir / "project" / c.file, table);
    std::string line = std::string(BRENVALE_CLI) + " " + c.command + " " + (dir / "project").string();
    if (std::string(c.command) == "eds") line += " " + (dir / "out.eds").string();
    const auto result = run_command(line + " 2>&1");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_LT(result.out.size(), 1000u);
    EXPECT_NE(result.out.find("\"" + std::string(60, 'x') + "\"... (10485760 bytes)"), std::string::npos)
        << result.out.substr(0, 1000);
  }
}

}  // namespace
}  // namespace brenvale
