// SHA-256 of a byte string, so that a record of a configuration names the exact files that were
// flashed and can be matched to them later with any standard tool.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "project/result.h"

namespace brenvale {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  // The digest of everything added; the object is spent afterwards.
  Sha256Digest finish();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

// 64 lowercase hexadecimal digits, as sha256sum prints them.
std::string sha256_hex(std::string_view bytes);
std::string hex_text(const Sha256Digest& digest);
// The digest of a file, read in pieces; an error naming the file when it cannot be read.
Result<std::string> sha256_file_hex(const std::filesystem::path& file);

}  // namespace brenvale
