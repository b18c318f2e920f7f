/*
 * Runs the command-line compiler on whole projects and compares what it writes byte for byte with
 * stored files. Each project's XML files are copied into a fresh temporary folder that also gets
 * an empty bin folder. The tool runs with a fixed SOURCE_DATE_EPOCH and TZ=UTC so its output
 * doesn't depend on the clock. The bin folder is then checked file by file, along with three
 * zero-filled banks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::TempDir;

// 09:41:37 on 28 February 2025, shown in UTC.
const char* const kFixedTime = "SOURCE_DATE_EPOCH=1740735697 TZ=UTC ";

struct Golden {
  const char* name;
  fs::path project;
};

// Whole configurations compiled by the command line under a fixed clock, compared byte for byte
// with the files they must give.
TEST(GoldenConfigurations, CompileToTheExpectedFiles) {
  const fs::path fixtures = fs::path(BRENVALE_FIXTURES) / "compiler";
  const Golden goldens[] = {
      {"truck_demo", fs::path(BRENVALE_FIXTURES) / ".." / ".." / "examples" / "Truck_Demo"},
      {"without_port", fixtures / "without_port" / "project"},
  };
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.name);
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(golden.project)) {
      // Only .xml files are copied, so other files lying in a project folder never reach the
      // compiler.
      if (entry.path().extension() == ".xml") fs::copy_file(entry.path(), dir / entry.path().filename().string());
    }
    fs::create_directory(dir / "bin");
    // The 2>&1 folds error output into result.out, so the empty-output check covers both streams.
    const auto result =
        run_command(std::string(kFixedTime) + BRENVALE_CLI + " compile --quiet " + dir.path().string() + " 2>&1");
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(result.out, "");
    const fs::path expected = fixtures / golden.name / "expected";
    for (const auto& entry : fs::directory_iterator(expected)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(read_text(dir / "bin" / name) == read_text(entry.path())) << name << " differs";
    }
    for (const char* empty : {"bank3.bin", "bank4.bin", "bank5.bin"}) {
      EXPECT_EQ(read_text(dir / "bin" / empty), std::string(16384, '\0')) << empty;
    }
    // The loop over the expected folder only compares one way; this count is what catches an extra
    // output file.
    EXPECT_EQ(testing::entry_count(dir / "bin"), 7u);
  }
}

}  // namespace
}  // namespace brenvale
