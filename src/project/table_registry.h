// The ten table files of a configuration, each described once: its file name, its root element,
// its attributes (for ParGen.xml: its setting elements) in the fixed order of the file, which
// frames table its rows refer to by frame number, and how many rows each compiled form holds.
// Every reader, writer, window, compiler pass and command takes these from here instead of
// typing them again.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace brenvale {

// The table files. The order is the compiler's: the settings, then the tables as the summary of a
// compile lists them.
enum class Table {
  kSettings,         // ParGen.xml
  kReceiveFrames,    // RCobDef.xml
  kTransmitFrames,   // TCobDef.xml
  kSdoRead,          // RInfoCob.xml
  kSdoWrite,         // TInfoCob.xml
  kTransmitPdos,     // TpdoJ1939.xml
  kReceivePdos,      // pdoJ1939.xml
  kNodeGuard,        // NodeGuard.xml
  kNodeGuardFrames,  // NG_J1939_Frame.xml
  kSdoClient,        // SDOClient.xml
  kCount
};
inline constexpr std::size_t kTableCount = static_cast<std::size_t>(Table::kCount);

// The attribute names of the table rows and the element names of the settings file; a name that
// several tables share is one constant.
namespace schema {
// J1939 frames
inline constexpr const char* kPriority = "Priority";
inline constexpr const char* kDp = "DP";
inline constexpr const char* kDataPage = "DataPage";
inline constexpr const char* kPgn = "PGN";
inline constexpr const char* kIdDev = "ID_DEV";
inline constexpr const char* kSa = "SA";
inline constexpr const char* kMultiFrame = "MultiFrame";
inline constexpr const char* kStartByte = "StartByte";
inline constexpr const char* kNByte = "NByte";
inline constexpr const char* kNumByte = "NumByte";
inline constexpr const char* kDelete = "Delete";
inline constexpr const char* kOnRequest = "OnRequest";
inline constexpr const char* kOnReqTime = "OnReq_Time";
inline constexpr const char* kDataChange = "DataChange";
inline constexpr const char* kOnTimer = "OnTimer";
inline constexpr const char* kOnTimerTime = "OnTimer_Time";
inline constexpr const char* kMnemonic = "Mnemonic";
// PDOs
inline constexpr const char* kCobId = "COB-ID";
inline constexpr const char* kDimension = "Dimension";
inline constexpr const char* kOffset = "Offset";
inline constexpr const char* kFrameJ1939 = "Frame_J1939";
inline constexpr const char* kOnCan = "OnCAN";
inline constexpr const char* kSendTimer = "SendTimer";
// server SDO objects
inline constexpr const char* kNrPdo = "NrPdo";
inline constexpr const char* kIndex = "Index";
inline constexpr const char* kSubIndex = "SubIndex";
inline constexpr const char* kB1 = "B1";
inline constexpr const char* kB2 = "B2";
inline constexpr const char* kB3 = "B3";
inline constexpr const char* kB4 = "B4";
inline constexpr const char* kSendSdo = "Send_SDO";
// node guarding
inline constexpr const char* kNodeId = "NodeID";
inline constexpr const char* kGuardTime = "GuardTime";
inline constexpr const char* kLifeTimeFactor = "LifeTimeFactor";
// settings (ParGen.xml)
inline constexpr const char* kSelectDevice = "Select_Device";
inline constexpr const char* kBaudRateCan = "BaudRateCAN";
inline constexpr const char* kCanType = "CANType";
inline constexpr const char* kTimeOutData = "TimeOut_Data";
inline constexpr const char* kPeerToPeer = "Peer_to_Peer";
inline constexpr const char* kIdDevJ1939 = "IDDev_J1939";
inline constexpr const char* kEnableFilterFeca = "Enable_Filter_FECA";
inline constexpr const char* kFilterFecaTime = "Filter_FECA_Time";
inline constexpr const char* kIdDevCanopen = "IDDev_CANopen";
inline constexpr const char* kBaudCanopen = "Baud_CANopen";
inline constexpr const char* kSetOpeCanopen = "Set_Ope_CANopen";
inline constexpr const char* kNetStartCanopen = "Net_Start_CANopen";
inline constexpr const char* kDelayCanopen = "Delay_CANopen";
inline constexpr const char* kSentTpdo = "Sent_TPDO";
inline constexpr const char* kSentTpdoTime = "Sent_TPDO_Time";
inline constexpr const char* kNodeGuard = "NodeGuard";
inline constexpr const char* kSendNgJ1939 = "Send_NG_J1939";
inline constexpr const char* kBgSendEvery = "BG_Send_Every";
inline constexpr const char* kEnSdoClient = "EN_SDO_Client";
inline constexpr const char* kToSdoClient = "TO_SDO_Client";
inline constexpr const char* kEthernetIp1 = "Ethernet_IP1";
inline constexpr const char* kEthernetIp2 = "Ethernet_IP2";
inline constexpr const char* kEthernetIp3 = "Ethernet_IP3";
inline constexpr const char* kEthernetIp4 = "Ethernet_IP4";
inline constexpr const char* kEthernetSm1 = "Ethernet_SM1";
inline constexpr const char* kEthernetSm2 = "Ethernet_SM2";
inline constexpr const char* kEthernetSm3 = "Ethernet_SM3";
inline constexpr const char* kEthernetSm4 = "Ethernet_SM4";
inline constexpr const char* kEthernetGat1 = "Ethernet_GAT1";
inline constexpr const char* kEthernetGat2 = "Ethernet_GAT2";
inline constexpr const char* kEthernetGat3 = "Ethernet_GAT3";
inline constexpr const char* kEthernetGat4 = "Ethernet_GAT4";
inline constexpr const char* kEthernetEnGat = "Ethernet_EN_GAT";
}  // namespace schema

// Rows of a table that each compiled form holds; rows beyond are left out of that form.
struct FormCapacity {
  std::size_t bank = 0;   // the bank image of a device without Ethernet port
  std::size_t image = 0;  // the configuration image of a device with Ethernet port
};

struct TableDescriptor {
  Table table;
  const char* file;                         // e.g. "RCobDef.xml"
  const char* root;                         // the root element
  const char* description;                  // e.g. "receive frame table", for messages
  std::span<const char* const> attributes;  // in the order of the file
  // The frames table whose rows this table's rows name by position (counted from 1), and the
  // attribute that holds the number; Table::kCount and nullptr for the tables that name none.
  Table frames = Table::kCount;
  const char* frame_attribute = nullptr;
  FormCapacity capacity{};  // none for the settings file, which is not a list of rows

  constexpr bool refers_to_frames() const { return frame_attribute != nullptr; }
};

namespace table_schema {
using namespace schema;
inline constexpr std::array<const char*, 33> kSettings = {
    kSelectDevice,   kBaudRateCan,  kCanType,      kTimeOutData,   kPeerToPeer,      kIdDevJ1939,   kEnableFilterFeca,
    kFilterFecaTime, kIdDevCanopen, kBaudCanopen,  kSetOpeCanopen, kNetStartCanopen, kDelayCanopen, kSentTpdo,
    kSentTpdoTime,   kNodeGuard,    kSendNgJ1939,  kBgSendEvery,   kEnSdoClient,     kToSdoClient,  kEthernetIp1,
    kEthernetIp2,    kEthernetIp3,  kEthernetIp4,  kEthernetSm1,   kEthernetSm2,     kEthernetSm3,  kEthernetSm4,
    kEthernetGat1,   kEthernetGat2, kEthernetGat3, kEthernetGat4,  kEthernetEnGat};
inline constexpr std::array<const char*, 10> kReceiveFrames = {kDp,    kPgn,    kIdDev,     kMultiFrame, kStartByte,
                                                               kNByte, kDelete, kOnRequest, kOnReqTime,  kMnemonic};
inline constexpr std::array<const char*, 10> kTransmitFrames = {
    kPriority, kDp, kPgn, kIdDev, kNumByte, kOnRequest, kDataChange, kOnTimer, kOnTimerTime, kMnemonic};
inline constexpr std::array<const char*, 8> kSdoRead = {kNrPdo, kIndex, kSubIndex, kDimension, kB1, kB2, kB3, kB4};
inline constexpr std::array<const char*, 9> kSdoWrite = {kNrPdo, kIndex, kSubIndex, kDimension, kB1,
                                                         kB2,    kB3,    kB4,       kSendSdo};
inline constexpr std::array<const char*, 9> kTransmitPdos = {kCobId, kDimension, kOffset,    kFrameJ1939, kDataChange,
                                                             kOnCan, kOnTimer,   kSendTimer, kMnemonic};
inline constexpr std::array<const char*, 5> kReceivePdos = {kCobId, kDimension, kOffset, kFrameJ1939, kMnemonic};
inline constexpr std::array<const char*, 4> kNodeGuard = {kNodeId, kGuardTime, kLifeTimeFactor, kMnemonic};
// The node-guarding and SDO client frame files share one row shape.
inline constexpr std::array<const char*, 5> kFrameSet = {kPriority, kDataPage, kPgn, kSa, kMnemonic};
}  // namespace table_schema

// In the order of Table.
inline constexpr std::array<TableDescriptor, kTableCount> kTables = {{
    {.table = Table::kSettings,
     .file = "ParGen.xml",
     .root = "Par_Gen",
     .description = "settings",
     .attributes = table_schema::kSettings},
    {.table = Table::kReceiveFrames,
     .file = "RCobDef.xml",
     .root = "COBID",
     .description = "receive frame table",
     .attributes = table_schema::kReceiveFrames,
     .capacity = {.bank = 166, .image = 256}},
    {.table = Table::kTransmitFrames,
     .file = "TCobDef.xml",
     .root = "COBID",
     .description = "transmit frame table",
     .attributes = table_schema::kTransmitFrames,
     .capacity = {.bank = 250, .image = 256}},
    {.table = Table::kSdoRead,
     .file = "RInfoCob.xml",
     .root = "RInfoCob",
     .description = "SDO read table",
     .attributes = table_schema::kSdoRead,
     .frames = Table::kReceiveFrames,
     .frame_attribute = schema::kNrPdo,
     .capacity = {.bank = 344, .image = 1536}},
    {.table = Table::kSdoWrite,
     .file = "TInfoCob.xml",
     .root = "DefineSDOServerTraJ1939",
     .description = "SDO write table",
     .attributes = table_schema::kSdoWrite,
     .frames = Table::kTransmitFrames,
     .frame_attribute = schema::kNrPdo,
     .capacity = {.bank = 1538, .image = 1536}},
    {.table = Table::kTransmitPdos,
     .file = "TpdoJ1939.xml",
     .root = "PDOJ1939",
     .description = "transmit PDO table",
     .attributes = table_schema::kTransmitPdos,
     .frames = Table::kReceiveFrames,
     .frame_attribute = schema::kFrameJ1939,
     .capacity = {.bank = 20, .image = 16}},
    {.table = Table::kReceivePdos,
     .file = "pdoJ1939.xml",
     .root = "Define_RPDO",
     .description = "receive PDO table",
     .attributes = table_schema::kReceivePdos,
     .frames = Table::kTransmitFrames,
     .frame_attribute = schema::kFrameJ1939,
     .capacity = {.bank = 20, .image = 16}},
    {.table = Table::kNodeGuard,
     .file = "NodeGuard.xml",
     .root = "Node_Guarding",
     .description = "node-guarding table",
     .attributes = table_schema::kNodeGuard,
     .capacity = {.bank = 37, .image = 32}},
    // The configuration image takes a fixed set of five frames of each frame set.
    {.table = Table::kNodeGuardFrames,
     .file = "NG_J1939_Frame.xml",
     .root = "NG_J1939_Frames",
     .description = "node-guarding frame table",
     .attributes = table_schema::kFrameSet,
     .capacity = {.bank = 12, .image = 5}},
    {.table = Table::kSdoClient,
     .file = "SDOClient.xml",
     .root = "J1939_Frames_SDOClient",
     .description = "SDO client frame table",
     .attributes = table_schema::kFrameSet,
     .capacity = {.bank = 25, .image = 5}},
}};

constexpr const TableDescriptor& table_descriptor(Table table) { return kTables[static_cast<std::size_t>(table)]; }

// The frames table the rows of `table` refer to; nothing for a table that names no frames.
constexpr std::optional<Table> frames_of(Table table) {
  const TableDescriptor& d = table_descriptor(table);
  return d.refers_to_frames() ? std::optional<Table>(d.frames) : std::nullopt;
}

// Whether a table module's own column list names the registered attributes, in their order.
template <typename Columns>
constexpr bool names_registered_attributes(const Columns& columns, Table table) {
  const std::span<const char* const> names = table_descriptor(table).attributes;
  if (std::size(columns) != names.size()) return false;
  std::size_t i = 0;
  for (const auto& column : columns) {
    if (std::string_view(column.attribute) != names[i++]) return false;
  }
  return true;
}

// The file of a table in a configuration folder.
std::filesystem::path table_path(const std::filesystem::path& folder, Table table);

}  // namespace brenvale
