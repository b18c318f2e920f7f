// What does not decode is refused with the file, the offset in the file and the field: each case
// spoils one field of the example's compiled forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/layout.h"
#include "decode/decode.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
namespace L = layout;
namespace IS = layout::image_settings;
namespace BS = layout::bank_settings;
using Bytes = std::vector<std::uint8_t>;

struct Forms {
  Bytes image;
  Bytes bank1;
  Bytes bank2;
};

// The example compiled once: 5 receive frames, 3 transmit frames, 5 TPDOs, 3 RPDOs.
const Forms& example() {
  // The static local is built on the first call and shared by every later test. The compiler's
  // spans are copied into vectors before the compiler, local to the lambda, goes out of scope. A
  // failed compile is reported in whichever test calls this first.
  static const Forms forms = [] {
    Compiler compiler;
    const Status compiled = compiler.compile(ConfigFiles{fs::path(BRENVALE_EXAMPLES) / "Truck_Demo"},
                                             fixed_clock({2025, 2, 28, 9, 41, 37}));
    EXPECT_TRUE(compiled.ok());
    const auto copy = [](ConstByteSpan s) { return Bytes(s.begin(), s.end()); };
    return Forms{copy(compiler.image()), copy(compiler.bank(1)), copy(compiler.bank(2))};
  }();
  return forms;
}

// A settings field changed together with the checksum, so that only the field is wrong.
void set_setting(Bytes& image, std::size_t field, std::uint32_t value) {
  // The settings block sits at a fixed offset in the image, and put_u32le writes into the image
  // through this span.
  const ByteSpan settings(image.data() + L::kSettings.offset, L::kSettings.record_size);
  put_u32le(settings, field, value);
  std::uint32_t sum = 0;
  // The checksum is a plain sum of the settings bytes before it, not of 32-bit words: a field of
  // 0x01020304 among zero bytes adds 1+2+3+4 = 10. A field at or after kChecksum is not in the
  // sum.
  for (std::size_t i = 0; i < IS::kChecksum; ++i) sum += settings[i];
  put_u32le(settings, IS::kChecksum, sum);
}

enum class File { kImage, kBank1, kBank2 };

// spoil changes one copy of the example's bytes; offset and field are what the refusal message
// must name.
struct RefusalCase {
  const char* name;
  File file;
  std::function<void(Bytes&)> spoil;
  std::size_t offset;  // in the file named
  const char* field;
};

// Lets gtest print a case by its name in failure output instead of as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const std::size_t kS = L::kSettings.offset;

// A file too short is refused at its length (1000, or 0 when empty), and one too long at the
// expected size. Records and rows are named from 1, so record(2) is "SDO read object 3". Settings
// fields go through set_setting, so only the Checksum case trips the checksum. In the banks a
// frame number of 0 is refused too. Frame 1's byte count set to 9 is refused at frame 2's data
// offset.
const RefusalCase kCases[] = {
    // Wrong file sizes.
    {"ImageTruncated", File::kImage, [](Bytes& b) { b.resize(1000); }, 1000, "file size"},
    {"ImageOneByteLonger", File::kImage, [](Bytes& b) { b.push_back(0); }, L::kImageSize, "file size"},
    {"ImageEmpty", File::kImage, [](Bytes& b) { b.clear(); }, 0, "file size"},
    {"Bank1Truncated", File::kBank1, [](Bytes& b) { b.resize(L::kBankSize - 1); }, L::kBankSize - 1, "file size"},
    {"Bank2Longer", File::kBank2, [](Bytes& b) { b.resize(L::kBankSize + 10); }, L::kBankSize, "file size"},
    // The settings block as a whole.
    {"Checksum", File::kImage, [](Bytes& b) { b[kS + IS::kNodeId] ^= 1; }, kS + IS::kChecksum, "settings checksum"},
    {"TableAddress", File::kImage, [](Bytes& b) { set_setting(b, IS::kTpdoAddress, 0x68900); }, kS + IS::kTpdoAddress,
     "TPDO table address"},
    // Counts beyond their tables.
    {"ReceiveCount", File::kImage,
     [](Bytes& b) { set_setting(b, IS::kReceiveFrameCount, L::kReceiveFrames.records + 1); },
     kS + IS::kReceiveFrameCount, "receive frame count"},
    {"SdoWriteCount", File::kImage, [](Bytes& b) { set_setting(b, IS::kSdoWriteCount, 0xFFFFFFFF); },
     kS + IS::kSdoWriteCount, "SDO write count"},
    {"TpdoCount", File::kImage,
     [](Bytes& b) {
       // Both copies of the TPDO count are raised together, so they agree and the count itself is
       // refused; TpdoCountCopiesDisagree changes only the second copy.
       set_setting(b, IS::kTpdoCount, L::kTpdos.records + 1);
       set_setting(b, IS::kTpdoCountAgain, L::kTpdos.records + 1);
     },
     kS + IS::kTpdoCount, "TPDO count"},
    {"TpdoCountCopiesDisagree", File::kImage, [](Bytes& b) { set_setting(b, IS::kTpdoCountAgain, 4); },
     kS + IS::kTpdoCountAgain, "TPDO count (second copy)"},
    {"NodeGuardCount", File::kImage, [](Bytes& b) { set_setting(b, IS::kNodeGuardCount, L::kNodeGuard.records + 1); },
     kS + IS::kNodeGuardCount, "node-guarding count"},
    {"BankReceiveCount", File::kBank1,
     [](Bytes& b) { put_u16le(b, BS::kReceiveRowCount, L::kReceiveRows.capacity() + 1); }, BS::kReceiveRowCount,
     "receive row count"},
    {"BankTpdoCount", File::kBank1, [](Bytes& b) { put_u8(b, BS::kTpdoRowCount, L::kTpdoRows.capacity() + 1); },
     BS::kTpdoRowCount, "TPDO row count"},
    // Frame references that name no frame (the example has 5 receive and 3 transmit frames).
    {"SdoReadFrame", File::kImage, [](Bytes& b) { put_u16le(b, L::kSdoRead.record(2) + L::sdo_record::kFrame, 5); },
     L::kSdoRead.record(2) + L::sdo_record::kFrame, "SDO read object 3 frame"},
    {"SdoWriteFrame", File::kImage, [](Bytes& b) { put_u16le(b, L::kSdoWrite.record(0) + L::sdo_record::kFrame, 3); },
     L::kSdoWrite.record(0) + L::sdo_record::kFrame, "SDO write object 1 frame"},
    {"TpdoFrame", File::kImage, [](Bytes& b) { put_u16le(b, L::kTpdos.record(4) + L::tpdo_record::kFrame, 0xFFFF); },
     L::kTpdos.record(4) + L::tpdo_record::kFrame, "TPDO 5 frame"},
    {"RpdoFrame", File::kImage, [](Bytes& b) { put_u16le(b, L::kRpdos.record(1) + L::rpdo_record::kFrame, 3); },
     L::kRpdos.record(1) + L::rpdo_record::kFrame, "RPDO 2 frame"},
    {"BankSdoWriteFrameZero", File::kBank2,
     [](Bytes& b) { put_u8(b, L::kSdoWriteRows.row(1) + L::sdo_row::kFrame, 0); },
     L::kSdoWriteRows.row(1) + L::sdo_row::kFrame, "SDO write row 2 frame"},
    {"BankTpdoFrame", File::kBank1, [](Bytes& b) { put_u8(b, L::kTpdoRows.row(0) + L::pdo_row::kFrame, 6); },
     L::kTpdoRows.row(0) + L::pdo_row::kFrame, "TPDO 1 frame"},
    {"BankRpdoFrame", File::kBank1, [](Bytes& b) { put_u8(b, L::kRpdoRows.row(2) + L::pdo_row::kFrame, 4); },
     L::kRpdoRows.row(2) + L::pdo_row::kFrame, "RPDO 3 frame"},
    // Data offsets that disagree with the frame lengths.
    {"ReceiveDataOffset", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kReceiveFrames.record(4) + L::receive_record::kDataOffset, 40); },
     L::kReceiveFrames.record(4) + L::receive_record::kDataOffset, "receive frame 5 data offset"},
    {"ReceiveByteCount", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kReceiveFrames.record(0) + L::receive_record::kByteCount, 9); },
     L::kReceiveFrames.record(1) + L::receive_record::kDataOffset, "receive frame 2 data offset"},
    {"TransmitDataOffset", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kTransmitFrames.record(1) + L::transmit_record::kDataOffset, 0); },
     L::kTransmitFrames.record(1) + L::transmit_record::kDataOffset, "transmit frame 2 data offset"},
    {"SdoReadDataOffset", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kSdoRead.record(5) + L::sdo_record::kDataOffset, 24); },
     L::kSdoRead.record(5) + L::sdo_record::kDataOffset, "SDO read object 6 data offset"},
    {"SdoWriteDataOffset", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kSdoWrite.record(2) + L::sdo_record::kDataOffset, 8); },
     L::kSdoWrite.record(2) + L::sdo_record::kDataOffset, "SDO write object 3 data offset"},
    {"TpdoDataOffset", File::kImage,
     [](Bytes& b) { put_u16le(b, L::kTpdos.record(3) + L::tpdo_record::kDataOffset, 0); },
     L::kTpdos.record(3) + L::tpdo_record::kDataOffset, "TPDO 4 data offset"},
    // Fields with a fixed set of values.
    {"ObjectSize", File::kImage, [](Bytes& b) { b[L::kSdoRead.record(0) + L::sdo_record::kSize] = 3; },
     L::kSdoRead.record(0) + L::sdo_record::kSize, "SDO read object 1 object size"},
    {"BankObjectSize", File::kBank1, [](Bytes& b) { b[L::kSdoReadRows.row(3) + L::sdo_row::kSize] = 0; },
     L::kSdoReadRows.row(3) + L::sdo_row::kSize, "SDO read row 4 object size"},
    {"BankRowIndex", File::kBank1, [](Bytes& b) { b[L::kReceiveRows.row(2) + L::receive_row::kRowIndex] = 7; },
     L::kReceiveRows.row(2) + L::receive_row::kRowIndex, "receive row 3 row index"},
};

class DecodeRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecodeRefusal, NamesFileOffsetAndField) {
  const RefusalCase& c = GetParam();
  // A copy, so the spoilt bytes never reach the shared example.
  Forms forms = example();
  const char* file = c.file == File::kImage ? "bank.bin" : c.file == File::kBank1 ? "bank1.bin" : "bank2.bin";
  c.spoil(c.file == File::kImage ? forms.image : c.file == File::kBank1 ? forms.bank1 : forms.bank2);
  // The message starts with the file, then the offset in decimal and again in hex, such as
  // "bank2.bin, offset 100 (0x64)".
  const std::string expected = std::string(file) + ", offset " + std::to_string(c.offset) + " (";
  std::string message;
  if (c.file == File::kImage) {
    const Result<DecodedImage> decoded = decode_image(forms.image, file);
    ASSERT_FALSE(decoded.ok());
    message = decoded.error().message;
  } else {
    // Bank cases decode both banks together, one of them spoilt, so the message must name the
    // right one of the two files.
    const Result<DecodedBanks> decoded = decode_banks(forms.bank1, "bank1.bin", forms.bank2, "bank2.bin");
    ASSERT_FALSE(decoded.ok());
    message = decoded.error().message;
  }
  EXPECT_EQ(message.rfind(expected + "0x", 0), 0u) << message;
  // The field must sit between the closing parenthesis and a colon. So "), TPDO count: " does not
  // match a message for "TPDO count (second copy)", although one name starts with the other.
  EXPECT_NE(message.find(std::string("), ") + c.field + ": "), std::string::npos) << message;
}

// Each case runs as its own test named after it, such as
// Cases/DecodeRefusal.NamesFileOffsetAndField/Checksum.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeRefusal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The unspoilt example decodes: every case above fails on its own spoilt field alone.
TEST(DecodeExample, Decodes) {
  const Forms& forms = example();
  EXPECT_TRUE(decode_image(forms.image, "bank.bin").ok());
  EXPECT_TRUE(decode_banks(forms.bank1, "bank1.bin", forms.bank2, "bank2.bin").ok());
}

// Files: one larger than its form is refused before it is read, a missing one with its name.
TEST(DecodeFiles, RefusedWithTheirNames) {
  testing::TempDir dir;
  // One byte more than an image is refused at offset kImageSize, the first byte past the expected
  // size, with the full path in front.
  testing::write_text(dir / "bank.bin", std::string(L::kImageSize + 1, '\0'));
  const Result<DecodedImage> large = read_image_file(dir / "bank.bin");
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error().message.rfind((dir / "bank.bin").string() + ", offset " + std::to_string(L::kImageSize), 0),
            0u)
      << large.error().message;
  EXPECT_NE(large.error().message.find("file size"), std::string::npos);

  // bank1.bin exists at its full size and bank2.bin is never written, so the refusal must name
  // bank2.bin.
  testing::write_text(dir / "bank1.bin", std::string(L::kBankSize, '\0'));
  const Result<DecodedBanks> missing = read_bank_files(dir / "bank1.bin", dir / "bank2.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find((dir / "bank2.bin").string()), std::string::npos) << missing.error().message;

  fs::create_directory(dir / "folder");
  // A directory in place of the image file is refused as well.
  EXPECT_FALSE(read_image_file(dir / "folder").ok());
}

}  // namespace
}  // namespace brenvale
