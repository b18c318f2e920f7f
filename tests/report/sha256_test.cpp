// The digest against the system's sha256sum, over lengths around the padding boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "report/sha256.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::TempDir;

// The path is single-quoted for the shell, and the first 64 characters of sha256sum's line are the
// hex digest.
std::string sha256sum_of(const std::filesystem::path& file) {
  const testing::CommandResult result = testing::run_command("sha256sum '" + file.string() + "'");
  EXPECT_EQ(result.exit_code, 0);
  return result.out.substr(0, 64);
}

TEST(Sha256, AgreesWithSha256sumAcrossPaddingBoundaries) {
  const TempDir dir;
  // A fixed seed makes every run hash the same bytes.
  std::mt19937 random(7);
  // 55, 56 and 64 bytes are where the length field does or does not fit the last block.
  for (const std::size_t length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 65536 + 17, 300000}) {
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    const std::filesystem::path file = dir / ("data" + std::to_string(length));
    testing::write_text(file, bytes);
    const std::string expected = sha256sum_of(file);
    EXPECT_EQ(sha256_hex(bytes), expected) << length << " bytes";
    // Both the in-memory and the file digest must match, for the same bytes.
    const Result<std::string> from_file = sha256_file_hex(file);
    ASSERT_TRUE(from_file.ok());
    EXPECT_EQ(*from_file, expected) << length << " bytes";
  }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  const std::string text(1000, 'q');
  Sha256 hash;
  // 1000 bytes in 37-byte pieces gives 27 full pieces and a final 1-byte piece, since substr
  // clamps. The piece boundaries never line up with the 64-byte blocks.
  for (std::size_t at = 0; at < text.size(); at += 37) hash.update(std::string_view(text).substr(at, 37));
  EXPECT_EQ(hex_text(hash.finish()), sha256_hex(text));
}

TEST(Sha256, UnreadableFileIsAnError) {
  const TempDir dir;
  // A file that cannot be read gives an error result whose message names the file.
  const Result<std::string> missing = sha256_file_hex(dir / "missing.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("missing.bin"), std::string::npos);
}

}  // namespace
}  // namespace brenvale
