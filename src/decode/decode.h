// Reads a compiled configuration back: the configuration image (bank.bin) or the bank image
// (bank1.bin with bank2.bin), by the byte layouts the compiler writes. What would not make sense
// to the converter is refused rather than shown: a file of the wrong size, a count beyond its
// table, a frame reference that names no frame, a data offset that disagrees with the frame
// lengths, an object size other than 4, 2 or 1, a table address or checksum of the settings
// block that is not what the compiler writes. Each refusal names the file, the offset in the
// file and the field.
#pragma once

#include <filesystem>
#include <string>

#include "compiler/byte_pack.h"
#include "decode/decoded_configuration.h"
#include "project/result.h"

namespace brenvale {

// `bytes` is the content of the file called `file` (the name used in messages).
Result<DecodedImage> decode_image(ConstByteSpan bytes, const std::string& file);
Result<DecodedBanks> decode_banks(ConstByteSpan bank1, const std::string& bank1_file, ConstByteSpan bank2,
                                  const std::string& bank2_file);

// The same from files; a file that cannot be read, or is larger than its form, is refused
// before more than the form's size is read.
Result<DecodedImage> read_image_file(const std::filesystem::path& file);
Result<DecodedBanks> read_bank_files(const std::filesystem::path& bank1, const std::filesystem::path& bank2);

}  // namespace brenvale
