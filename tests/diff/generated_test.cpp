// Generated configurations: each compared with its own compiled bin folder means the same, a
// record of it is well-formed with its output current, and a change of one TPDO's bytes is the
// one line the diff gives.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "compiler/compiler.h"
#include "diff/config_diff.h"
#include "report/configuration_report.h"
#include "support/generated_configuration.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;

TEST(GeneratedConfigurations, DiffAndRecordAgreeWithTheCompile) {
  constexpr std::uint32_t kConfigurations = 30;
  for (std::uint32_t seed = 1; seed <= kConfigurations; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testing::TempDir project;
    testing::write_generated_configuration(project.path(), seed);
    const ConfigFiles files{project.path()};
    fs::create_directories(files.bin());
    Compiler compiler;
    ASSERT_TRUE(compile_and_write(compiler, files, fixed_clock(LocalDateTime{})).ok());

    const Result<ConfigurationMeaning> tables = read_configuration_meaning(project.path());
    const Result<ConfigurationMeaning> compiled = read_configuration_meaning(files.bin());
    ASSERT_TRUE(tables.ok() && compiled.ok());
    for (const DiffLine& line : diff_configurations(*tables, *compiled)) ADD_FAILURE() << line.text();

    const Result<std::string> record = configuration_report(files, Catalogue{});
    ASSERT_TRUE(record.ok());
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(record->data(), record->size())) << "not well-formed";
    EXPECT_NE(record->find("<p class=\"banner current\">"), std::string::npos);

    // The first TPDO one byte later: one line, naming it.
    if (tables->image.tpdos.empty()) continue;
    ConfigurationMeaning moved = *tables;
    moved.image.tpdos[0].start_byte += 1;
    const std::vector<DiffLine> lines = diff_configurations(*tables, moved);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].subject.rfind("TPDO ", 0), 0u) << lines[0].text();
  }
}

}  // namespace
}  // namespace brenvale
