// Decoding the compile of a configuration gives back what its tables mean, in both forms: for
// the bundled example and for generated configurations of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "decode/decode.h"
#include "decode/decode_render.h"
#include "decode/table_meaning.h"
#include "support/cli_run.h"
#include "support/generated_configuration.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const LocalDateTime kStamp{2025, 2, 28, 9, 41, 37};

// The first lines where two renderings differ, to show which field of which record is wrong.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string first_differences(const std::string& got, const std::string& expected) {
  const std::vector<std::string> a = lines_of(got);
  const std::vector<std::string> b = lines_of(expected);
  std::string out;
  int shown = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 5; ++i) {
    const std::string line_a = i < a.size() ? a[i] : "(none)";
    const std::string line_b = i < b.size() ? b[i] : "(none)";
    if (line_a == line_b) continue;
    out += "decoded:  " + line_a + "\nexpected: " + line_b + "\n";
    ++shown;
  }
  return out;
}

struct Decoded {
  DecodedImage image;
  DecodedBanks banks;
};

// Compiles the configuration and decodes both forms, which must decode.
Decoded compile_and_decode(const ConfigFiles& files) {
  Compiler compiler;
  const Status compiled = compiler.compile(files, fixed_clock(kStamp));
  EXPECT_TRUE(compiled.ok()) << compiled.error().message;
  Result<DecodedImage> image = decode_image(compiler.image(), "bank.bin");
  Result<DecodedBanks> banks = decode_banks(compiler.bank(1), "bank1.bin", compiler.bank(2), "bank2.bin");
  EXPECT_TRUE(image.ok()) << image.error().message;
  EXPECT_TRUE(banks.ok()) << banks.error().message;
  return {image ? *image : DecodedImage{}, banks ? *banks : DecodedBanks{}};
}

void expect_meaning(const ConfigFiles& files, const std::string& what) {
  SCOPED_TRACE(what);
  const Decoded decoded = compile_and_decode(files);
  const DecodedImage image = testing::image_meaning(files);
  const DecodedBanks banks = testing::banks_meaning(files, kStamp);
  EXPECT_TRUE(decoded.image == image) << first_differences(decoded_json(decoded.image, {}), decoded_json(image, {}));
  EXPECT_TRUE(decoded.banks == banks) << first_differences(decoded_json(decoded.banks, {}), decoded_json(banks, {}));
}

TEST(DecodeRoundTrip, TruckDemo) {
  TempDir project;
  fs::copy(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo", project.path(), fs::copy_options::recursive);
  expect_meaning(ConfigFiles{project.path()}, "Truck_Demo");

  // The example uses every table: the comparison above is not one of empty lists.
  const Decoded decoded = compile_and_decode(ConfigFiles{project.path()});
  EXPECT_FALSE(decoded.image.tpdos.empty());
  EXPECT_FALSE(decoded.image.sdo_write.empty());
  EXPECT_FALSE(decoded.image.guarded_nodes.empty());
  EXPECT_FALSE(decoded.image.sdo_client_frames.empty());
  EXPECT_FALSE(decoded.banks.rpdos.empty());
  EXPECT_FALSE(decoded.banks.node_guard_frames.empty());
}

// Without ParGen.xml the image keeps its reset settings and the bank image its unwritten counts.
TEST(DecodeRoundTrip, TruckDemoWithoutSettings) {
  TempDir project;
  fs::copy(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo", project.path(), fs::copy_options::recursive);
  fs::remove(project / "ParGen.xml");
  expect_meaning(ConfigFiles{project.path()}, "Truck_Demo without ParGen.xml");
  const Decoded decoded = compile_and_decode(ConfigFiles{project.path()});
  EXPECT_EQ(decoded.image.receive_frames.size(), 5u);
  EXPECT_TRUE(decoded.banks.receive_rows.empty());
  EXPECT_EQ(decoded.banks.guarded_nodes.size(), 2u);
}

// The files as the compile writes them read back to the same models as the bytes in memory.
TEST(DecodeRoundTrip, TruckDemoFiles) {
  TempDir project;
  fs::copy(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo", project.path(), fs::copy_options::recursive);
  fs::create_directories(project / "bin");
  Compiler compiler;
  const Result<UpdatePath> written = compile_and_write(compiler, ConfigFiles{project.path()}, fixed_clock(kStamp));
  ASSERT_TRUE(written.ok()) << written.error().message;
  const Result<DecodedImage> image = read_image_file(project / "bin" / "bank.bin");
  const Result<DecodedBanks> banks = read_bank_files(project / "bin" / "bank1.bin", project / "bin" / "bank2.bin");
  ASSERT_TRUE(image.ok()) << image.error().message;
  ASSERT_TRUE(banks.ok()) << banks.error().message;
  EXPECT_TRUE(*image == testing::image_meaning(ConfigFiles{project.path()}));
  EXPECT_TRUE(*banks == testing::banks_meaning(ConfigFiles{project.path()}, kStamp));
}

TEST(DecodeRoundTrip, GeneratedConfigurations) {
  constexpr std::uint32_t kConfigurations = 200;
  int with_port = 0;
  int full = 0;
  int empty = 0;
  int multi_frame = 0;
  for (std::uint32_t seed = 1; seed <= kConfigurations; ++seed) {
    TempDir project;
    const testing::GeneratedShape shape = testing::write_generated_configuration(project.path(), seed);
    expect_meaning(ConfigFiles{project.path()}, "seed " + std::to_string(seed));
    with_port += shape.with_port ? 1 : 0;
    full += shape.full ? 1 : 0;
    empty += shape.empty ? 1 : 0;
    const DecodedImage image = testing::image_meaning(ConfigFiles{project.path()});
    multi_frame += std::any_of(image.receive_frames.begin(), image.receive_frames.end(),
                               [](const ReceiveFrameRecord& f) { return f.multi_frame; })
                       ? 1
                       : 0;
    if (::testing::Test::HasFailure()) break;  // one seed's differences are enough to read
  }
  // The generator reaches what it is there for: both variants, full and empty tables, and
  // multi-packet frames.
  EXPECT_GT(with_port, 0);
  EXPECT_LT(with_port, static_cast<int>(kConfigurations));
  EXPECT_GT(full, 0);
  EXPECT_GT(empty, 0);
  EXPECT_GT(multi_frame, 0);
}

// The generated configurations are ones the editors accept: `check` finds nothing to refuse.
TEST(DecodeRoundTrip, GeneratedConfigurationsPassTheCheck) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    TempDir project;
    testing::write_generated_configuration(project.path(), seed);
    const testing::CliResult checked = testing::run_cli("check -q " + project.path().string());
    EXPECT_EQ(checked.exit_code, 0) << "seed " << seed << ":\n" << checked.err;
  }
}

// A full configuration fills the smaller form's tables to the last record.
TEST(DecodeRoundTrip, FullGeneratedConfigurationFillsTheTables) {
  for (std::uint32_t seed = 1;; ++seed) {
    TempDir project;
    if (!testing::write_generated_configuration(project.path(), seed).full) continue;
    const Decoded decoded = compile_and_decode(ConfigFiles{project.path()});
    EXPECT_EQ(decoded.banks.receive_rows.size(), layout::kReceiveRows.capacity());
    EXPECT_EQ(decoded.banks.transmit_frames.size(), layout::kTransmitWords.capacity());
    EXPECT_EQ(decoded.banks.sdo_read.size(), layout::kSdoReadRows.capacity());
    EXPECT_EQ(decoded.image.sdo_write.size(), layout::kSdoWrite.records);
    EXPECT_EQ(decoded.image.tpdos.size(), layout::kTpdos.records);
    EXPECT_EQ(decoded.image.rpdos.size(), layout::kRpdos.records);
    EXPECT_EQ(decoded.banks.guarded_nodes.size(), layout::kNodeGuard.records);
    break;
  }
}

}  // namespace
}  // namespace brenvale
