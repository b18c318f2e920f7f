// Where everything lies in the two compiled forms of a configuration.
//
// The configuration image is what a converter with Ethernet port receives: one block of 65280
// bytes written to its flash at device address 0x58C00, ten sections without gaps:
//
//   section                     offset   device addr  records x size
//   receive frame table         0x00000  0x58C00      256 x 16
//   transmit frame table        0x01000  0x59C00      256 x 12
//   SDO read table              0x01C00  0x5A800     1536 x 16
//   SDO write table             0x07C00  0x60800     1536 x 20
//   settings block              0x0F400  0x68000        1 x 2048
//   TPDO table                  0x0FC00  0x68800       16 x 16
//   RPDO table                  0x0FD00  0x68900       16 x 8
//   node-guarding table         0x0FD80  0x68980       32 x 4
//   node-guarding frame table   0x0FE00  0x68A00        8 x 16
//   SDO client frame table      0x0FE80  0x68A80        8 x 16
//
// The bank image is what the firmware file of a converter without Ethernet port carries: five
// banks of 16384 bytes, of which banks 1 and 2 hold data. Its capacities are the rows that fit
// before the next region of the same bank.
#pragma once

#include <cstddef>
#include <cstdint>

#include "project/table_registry.h"

namespace brenvale::layout {

// ---- configuration image ----
inline constexpr std::size_t kImageSize = 65280;
inline constexpr std::uint32_t kImageDeviceAddress = 0x58C00;

struct Section {
  std::size_t offset;
  std::size_t records;
  std::size_t record_size;
  constexpr std::size_t end() const { return offset + records * record_size; }
  constexpr std::uint32_t device_address() const { return kImageDeviceAddress + static_cast<std::uint32_t>(offset); }
  constexpr std::size_t record(std::size_t index) const { return offset + index * record_size; }
};

inline constexpr Section kReceiveFrames{0x00000, 256, 16};
inline constexpr Section kTransmitFrames{0x01000, 256, 12};
inline constexpr Section kSdoRead{0x01C00, 1536, 16};
inline constexpr Section kSdoWrite{0x07C00, 1536, 20};
inline constexpr Section kSettings{0x0F400, 1, 2048};
inline constexpr Section kTpdos{0x0FC00, 16, 16};
inline constexpr Section kRpdos{0x0FD00, 16, 8};
inline constexpr Section kNodeGuard{0x0FD80, 32, 4};
inline constexpr Section kNodeGuardFrames{0x0FE00, 8, 16};
inline constexpr Section kSdoClientFrames{0x0FE80, 8, 16};

static_assert(kReceiveFrames.end() == kTransmitFrames.offset);
static_assert(kTransmitFrames.end() == kSdoRead.offset);
static_assert(kSdoRead.end() == kSdoWrite.offset);
static_assert(kSdoWrite.end() == kSettings.offset);
static_assert(kSettings.end() == kTpdos.offset);
static_assert(kTpdos.end() == kRpdos.offset);
static_assert(kRpdos.end() == kNodeGuard.offset);
static_assert(kNodeGuard.end() == kNodeGuardFrames.offset);
static_assert(kNodeGuardFrames.end() == kSdoClientFrames.offset);
static_assert(kSdoClientFrames.end() == kImageSize);

// A table's records are the rows the image holds of it.
constexpr std::size_t image_capacity(Table table) { return table_descriptor(table).capacity.image; }
static_assert(kReceiveFrames.records == image_capacity(Table::kReceiveFrames));
static_assert(kTransmitFrames.records == image_capacity(Table::kTransmitFrames));
static_assert(kSdoRead.records == image_capacity(Table::kSdoRead));
static_assert(kSdoWrite.records == image_capacity(Table::kSdoWrite));
static_assert(kTpdos.records == image_capacity(Table::kTransmitPdos));
static_assert(kRpdos.records == image_capacity(Table::kReceivePdos));
static_assert(kNodeGuard.records == image_capacity(Table::kNodeGuard));

// The node-guarding and SDO client frame tables use their first five records.
inline constexpr std::size_t kFrameSetRows = image_capacity(Table::kNodeGuardFrames);
static_assert(kFrameSetRows == image_capacity(Table::kSdoClient));
static_assert(kFrameSetRows <= kNodeGuardFrames.records && kFrameSetRows <= kSdoClientFrames.records);

// Fields of the image records, as offsets within a record.
namespace receive_record {
inline constexpr std::size_t kIdentifier = 0;      // u32 identifier word, no priority
inline constexpr std::size_t kFlags = 4;           // u8
inline constexpr std::size_t kStartByte = 6;       // u16, multi-frame rows
inline constexpr std::size_t kByteCount = 8;       // u16, 8 for single frames
inline constexpr std::size_t kDataOffset = 10;     // u16, sum of the byte counts before
inline constexpr std::size_t kOnRequestTime = 12;  // u32
inline constexpr std::uint32_t kMultiFrame = 1u << 0;
inline constexpr std::uint32_t kDelete = 1u << 1;
inline constexpr std::uint32_t kOnRequest = 1u << 2;
// The data a single frame carries, and the data offset step of the transmit frames.
inline constexpr std::uint32_t kSingleFrameBytes = 8;
}  // namespace receive_record

namespace transmit_record {
inline constexpr std::size_t kIdentifier = 0;   // u32 identifier word with priority
inline constexpr std::size_t kFlags = 4;        // u8
inline constexpr std::size_t kDataOffset = 6;   // u16 = kFrameBytes x record index
inline constexpr std::size_t kOnTimerTime = 8;  // u32
inline constexpr std::uint32_t kOnRequest = 1u << 0;
inline constexpr std::uint32_t kOnDataChange = 1u << 1;
inline constexpr std::uint32_t kOnTimer = 1u << 2;
inline constexpr std::uint32_t kFrameBytes = 8;
}  // namespace transmit_record

// SDO read records (16 bytes) and SDO write records (20 bytes, with the send flag).
namespace sdo_record {
inline constexpr std::size_t kFrame = 0;        // u16 frame record index, 0-based
inline constexpr std::size_t kDataOffset = 2;   // u16 that frame's data offset
inline constexpr std::size_t kIndex = 4;        // u16 object index
inline constexpr std::size_t kSubIndex = 6;     // u8
inline constexpr std::size_t kSize = 7;         // u8 object size: 4, 2 or 1
inline constexpr std::size_t kByteChoices = 8;  // 4 x u16, B1..B4
inline constexpr std::size_t kSendFlag = 16;    // u8, write records only
inline constexpr std::size_t kByteChoiceCount = 4;
}  // namespace sdo_record

namespace tpdo_record {
inline constexpr std::size_t kCobId = 0;       // u16
inline constexpr std::size_t kDimension = 2;   // u8
inline constexpr std::size_t kFlags = 3;       // u8
inline constexpr std::size_t kStartByte = 4;   // u16
inline constexpr std::size_t kFrame = 6;       // u16 receive frame record index
inline constexpr std::size_t kDataOffset = 8;  // u16 that frame's data offset
inline constexpr std::size_t kSendTimer = 12;  // u32
inline constexpr std::uint32_t kOnDataChange = 1u << 0;
inline constexpr std::uint32_t kOnCan = 1u << 1;
inline constexpr std::uint32_t kOnTimer = 1u << 2;
}  // namespace tpdo_record

namespace rpdo_record {
inline constexpr std::size_t kCobId = 0;      // u16
inline constexpr std::size_t kDimension = 2;  // u8
inline constexpr std::size_t kStartByte = 4;  // u16
inline constexpr std::size_t kFrame = 6;      // u16 transmit frame record index
}  // namespace rpdo_record

namespace node_guard_record {
inline constexpr std::size_t kNodeId = 0;          // u8
inline constexpr std::size_t kLifeTimeFactor = 1;  // u8
inline constexpr std::size_t kGuardTime = 2;       // u16
}  // namespace node_guard_record

// Node-guarding and SDO client frame records: a u32 identifier word at their start.
inline constexpr std::size_t kFrameRecordIdentifier = 0;

// The settings block, as offsets within it. Unlisted bytes are 0.
namespace image_settings {
inline constexpr std::size_t kJ1939BitRate = 0x000;         // u32 bit/s
inline constexpr std::size_t kCanopenBitRate = 0x004;       // u32 bit/s
inline constexpr std::size_t kFixed9600 = 0x00C;            // u32 9600
inline constexpr std::size_t kIp = 0x028;                   // 4 x u8, first octet first
inline constexpr std::size_t kSubnetMask = 0x02C;           // 4 x u8
inline constexpr std::size_t kGateway = 0x030;              // 4 x u8; 255.255.255.255 without gateway
inline constexpr std::size_t kFixedPorts = 0x034;           // 3 x u16: 10000, 10001, 10001
inline constexpr std::size_t kReceiveFrameCount = 0x090;    // u32
inline constexpr std::size_t kTransmitFrameCount = 0x094;   // u32
inline constexpr std::size_t kJ1939Options = 0x098;         // u32
inline constexpr std::size_t kNodeId = 0x09C;               // u32
inline constexpr std::size_t kCanopenOptions = 0x0A0;       // u32
inline constexpr std::size_t kStartDelay = 0x0A4;           // u32 ms
inline constexpr std::size_t kSdoClientTimeout = 0x0A8;     // u32
inline constexpr std::size_t kRpdoCount = 0x0C4;            // u32
inline constexpr std::size_t kTpdoCount = 0x0CC;            // u32
inline constexpr std::size_t kNodeGuardSendPeriod = 0x108;  // u32 ms
inline constexpr std::size_t kSdoReadAddress = 0x118;       // u32 device addresses of the tables ...
inline constexpr std::size_t kSdoWriteAddress = 0x11C;
inline constexpr std::size_t kTpdoAddress = 0x120;
inline constexpr std::size_t kRpdoAddress = 0x124;
inline constexpr std::size_t kSdoClientFramesAddress = 0x128;
inline constexpr std::size_t kNodeGuardAddress = 0x12C;
inline constexpr std::size_t kNodeGuardFramesAddress = 0x130;
inline constexpr std::size_t kSdoReadCount = 0x13C;         // u32
inline constexpr std::size_t kSdoWriteCount = 0x140;        // u32
inline constexpr std::size_t kTpdoCountAgain = 0x144;       // u32, equal to kTpdoCount
inline constexpr std::size_t kRpdoCountAgain = 0x148;       // u32, equal to kRpdoCount
inline constexpr std::size_t kSdoClientFrameCount = 0x14C;  // u32
inline constexpr std::size_t kNodeGuardCount = 0x154;       // u32
inline constexpr std::size_t kDataTimeout = 0x184;          // u32 ms
inline constexpr std::size_t kJ1939Address = 0x18C;         // u32
inline constexpr std::size_t kFecaFilterTime = 0x190;       // u32 ms
inline constexpr std::size_t kFixedWords = 0x194;           // 5 x u32 0x101..0x505
inline constexpr std::size_t kFixedWordsAgain = 0x1A8;      // the same five
inline constexpr std::size_t kFixedWordCount = 5;
inline constexpr std::size_t kReceiveFramesAddress = 0x1BC;   // u32
inline constexpr std::size_t kTransmitFramesAddress = 0x1C0;  // u32
inline constexpr std::size_t kChecksum = 0x7FC;               // u32 byte sum of 0x000..0x7FB

// J1939 option bits.
inline constexpr std::uint32_t kPeerToPeer = 1u << 0;
inline constexpr std::uint32_t kFecaFilter = 1u << 1;
// CANopen option bits.
inline constexpr std::uint32_t kSetOperational = 1u << 0;
inline constexpr std::uint32_t kNetworkStart = 1u << 1;
inline constexpr std::uint32_t kSdoClient = 1u << 2;
inline constexpr std::uint32_t kNodeGuarding = 1u << 3;
inline constexpr std::uint32_t kSendNodeGuardState = 1u << 4;
}  // namespace image_settings

// ---- bank image ----
inline constexpr std::size_t kBankSize = 16384;
inline constexpr int kBankCount = 5;

// The files of the two forms in the bin folder of a configuration.
inline constexpr const char* kImageFileName = "bank.bin";
inline constexpr const char* kBankFileNames[kBankCount] = {"bank1.bin", "bank2.bin", "bank3.bin", "bank4.bin",
                                                           "bank5.bin"};

// A list of fixed-size rows in a bank: `capacity` rows fit before `limit`.
struct BankRegion {
  std::size_t offset;
  std::size_t row_size;
  std::size_t limit;
  constexpr std::size_t capacity() const { return (limit - offset) / row_size; }
  constexpr std::size_t row(std::size_t index) const { return offset + index * row_size; }
};

// Bank 1
inline constexpr BankRegion kReceiveRows{0, 6, 1000};
inline constexpr BankRegion kSdoReadRows{1000, 9, 4096};
inline constexpr std::size_t kReservedOffset = 4096;
inline constexpr std::size_t kReservedSize = 256;
inline constexpr BankRegion kRpdoRows{15500, 5, 15600};
inline constexpr BankRegion kTpdoRows{15600, 5, 15700};
inline constexpr BankRegion kNodeGuardRows{15700, 4, 15850};
inline constexpr BankRegion kNodeGuardFrameWords{15850, 4, 15900};
inline constexpr std::size_t kCommSettingsOffset = 16000;
inline constexpr std::size_t kDeleteBitmapOffset = 16100;
inline constexpr std::size_t kDeleteBitmapSize = 32;
inline constexpr BankRegion kSdoClientFrameWords{16200, 4, 16300};
// Rows of bank 1 and 2, as offsets within a row.
namespace receive_row {
inline constexpr std::size_t kPgn = 0;       // u32 PGN as typed
inline constexpr std::size_t kAddress = 4;   // u8
inline constexpr std::size_t kRowIndex = 5;  // u8 the row's own index
}  // namespace receive_row

// SDO read rows (9 bytes) and SDO write rows (10 bytes, with the send flag).
namespace sdo_row {
inline constexpr std::size_t kIndex = 0;        // u16
inline constexpr std::size_t kSubIndex = 2;     // u8
inline constexpr std::size_t kSize = 3;         // u8 object size
inline constexpr std::size_t kFrame = 4;        // u8 frame number, 1-based
inline constexpr std::size_t kByteChoices = 5;  // 4 x u8, B1..B4
inline constexpr std::size_t kSendFlag = 9;     // u8, write rows only
}  // namespace sdo_row

// RPDO and TPDO rows (5 bytes).
namespace pdo_row {
inline constexpr std::size_t kCobId = 0;      // u16
inline constexpr std::size_t kDimension = 2;  // u8
inline constexpr std::size_t kFrame = 3;      // u8 frame number, 1-based
inline constexpr std::size_t kStartByte = 4;  // u8
}  // namespace pdo_row

namespace node_guard_row {
inline constexpr std::size_t kNodeId = 0;          // u8
inline constexpr std::size_t kGuardTime = 1;       // u16
inline constexpr std::size_t kLifeTimeFactor = 3;  // u8
}  // namespace node_guard_row

// The byte the node-guarding rows and the frame words are pre-set to; the lists end at the
// first row or word that still holds it throughout, as the bank stores no count for them.
inline constexpr std::uint8_t kUnwrittenByte = 0xFF;

// Communication settings in bank 1 (absolute offsets).
namespace bank_settings {
inline constexpr std::size_t kJ1939BitRateCode = 16000;     // u8 bit-rate index + 1
inline constexpr std::size_t kCanType = 16001;              // u8
inline constexpr std::size_t kNodeId = 16002;               // u8
inline constexpr std::size_t kCanopenBitRate = 16003;       // u8 bit-rate index
inline constexpr std::size_t kSetOperational = 16004;       // u8
inline constexpr std::size_t kNetworkStart = 16005;         // u8
inline constexpr std::size_t kStartDelay = 16006;           // u8
inline constexpr std::size_t kDataTimeout = 16007;          // u8
inline constexpr std::size_t kFixedOne = 16008;             // u16 1
inline constexpr std::size_t kPeerToPeer = 16010;           // u8
inline constexpr std::size_t kReceiveRowCount = 16012;      // u16
inline constexpr std::size_t kTransmitWordCount = 16014;    // u16
inline constexpr std::size_t kSdoReadRowCount = 16016;      // u16
inline constexpr std::size_t kSdoWriteRowCount = 16018;     // u16
inline constexpr std::size_t kCompileDate = 16020;          // u16 day<<11 | month<<7 | year%100
inline constexpr std::size_t kCompileTime = 16022;          // u16 (second/2)<<11 | minute<<5 | hour
inline constexpr std::size_t kRpdoRowCount = 16024;         // u8
inline constexpr std::size_t kTpdoRowCount = 16025;         // u8
inline constexpr std::size_t kTpdoSendMethod = 16026;       // u8 1 on data change, 0 on timer
inline constexpr std::size_t kTpdoSendTime = 16027;         // u16
inline constexpr std::size_t kNodeGuarding = 16029;         // u8
inline constexpr std::size_t kSendNodeGuardState = 16030;   // u8
inline constexpr std::size_t kNodeGuardSendPeriod = 16031;  // u16
inline constexpr std::size_t kSdoClient = 16033;            // u8
inline constexpr std::size_t kSdoClientTimeout = 16034;     // u16
}  // namespace bank_settings

// Bank 2
inline constexpr BankRegion kTransmitWords{0, 4, 1000};
inline constexpr BankRegion kSdoWriteRows{1000, 10, kBankSize};

// A region's capacity is the rows the bank image holds of its table.
constexpr std::size_t bank_capacity(Table table) { return table_descriptor(table).capacity.bank; }
static_assert(kReceiveRows.capacity() == bank_capacity(Table::kReceiveFrames));
static_assert(kTransmitWords.capacity() == bank_capacity(Table::kTransmitFrames));
static_assert(kSdoReadRows.capacity() == bank_capacity(Table::kSdoRead));
static_assert(kSdoWriteRows.capacity() == bank_capacity(Table::kSdoWrite));
static_assert(kRpdoRows.capacity() == bank_capacity(Table::kReceivePdos));
static_assert(kTpdoRows.capacity() == bank_capacity(Table::kTransmitPdos));
static_assert(kNodeGuardRows.capacity() == bank_capacity(Table::kNodeGuard));
static_assert(kNodeGuardFrameWords.capacity() == bank_capacity(Table::kNodeGuardFrames));
static_assert(kSdoClientFrameWords.capacity() == bank_capacity(Table::kSdoClient));
// The delete bitmap has a bit for every receive row the bank can hold.
static_assert(kDeleteBitmapSize * 8 >= kReceiveRows.capacity());

}  // namespace brenvale::layout
