/*
 * Tests of the little-endian byte packers: a value lands at any offset and is cut to its field
 * width, and a write past the buffer's end stops the program.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "compiler/byte_pack.h"

namespace brenvale {
namespace {

TEST(BytePacking, LittleEndianUnalignedAndTruncatedToTheField) {
  std::array<std::uint8_t, 12> buf{};
  put_u16le(buf, 1, 0x12345);  // odd offset; the 0x1 above 16 bits is dropped
  put_u32le(buf, 3, 0xA1B2C3D4);
  put_u8(buf, 7, 0x1FF);
  put_u32le(buf, 8, static_cast<std::uint32_t>(-2));
  const std::array<std::uint8_t, 12> expected{0x00, 0x45, 0x23, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(buf, expected);
  EXPECT_EQ(get_u16le(buf, 1), 0x2345u);
  EXPECT_EQ(get_u32le(buf, 3), 0xA1B2C3D4u);
}

TEST(BytePackingDeathTest, AWriteOutsideTheBufferStopsTheProgram) {
  std::vector<std::uint8_t> buf(4);
  // Four bytes from offset 1 reach index 4 of a 4-byte buffer, and three filled bytes from offset
  // 2 reach it too.
  EXPECT_DEATH(put_u32le(buf, 1, 0), "");
  EXPECT_DEATH(fill_bytes(buf, 2, 3, 0xFF), "");
}

}  // namespace
}  // namespace brenvale
