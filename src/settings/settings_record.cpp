/*
 * Converts between ParGen.xml and a SettingsRecord, which holds each setting as the hardware
 * variant, a list position, a flag or a number text. The descriptor table drives every step. Its
 * order is the order in which elements are written, and its kind decides how each element is read
 * and stored. Its window default fills a fresh record and stands in for a missing or unreadable
 * element. load_settings starts from a default record and overrides it element by element.
 * settings_file_text writes every descriptor back, and save_settings writes that text through
 * write_file_atomic.
 */
#include "settings/settings_record.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "project/atomic_file.h"
#include "project/table_registry.h"
#include "project/xml_table.h"
#include "settings/ethernet_port.h"
#include "text/int_text.h"

namespace brenvale {

namespace {

// The root name comes from the table registry, so the settings root matches the one registered for
// Table::kSettings.
constexpr const char* kRootElement = table_descriptor(Table::kSettings).root;
constexpr int kJ1939BitRates = 9;
constexpr int kCanopenBitRates = 10;  // the bit-rate list and its empty tenth entry

using K = SettingKind;
using S = Setting;

// Setting values serve directly as indexes into the record's choices_ and numbers_ arrays.
std::size_t at(Setting s) { return static_cast<std::size_t>(s); }

// The value of one setting from its element text; nothing when the element is missing.
int choice_from_text(const SettingDescriptor& d, const std::optional<std::string>& text) {
  // Only the exact text "1" turns a flag on, so "true" or " 1" reads as off; a missing element
  // uses the table default instead.
  if (d.kind == K::kFlag) return (text ? *text : std::string(d.window_default)) == "1" ? 1 : 0;
  // Index: a text that is not an integer gives the default position; an integer outside the
  // list leaves nothing chosen.
  const int fallback = parse_int_or(d.window_default, -1);
  // Example for the J1939 bit rate (default "5", list size 9): "abc" gives 5, a missing element
  // gives 5, "3" gives 3, and "12" gives -1, meaning nothing is chosen.
  const int position = text ? parse_int_or(*text, fallback) : fallback;
  return position >= 0 && position < d.list_size ? position : -1;
}

// The window's variant for a Select_Device text: a text that is neither variant counts as the
// variant without port.
HardwareVariant variant_of(std::string_view text) {
  return device_text_port(text) == EthernetPort::kWithPort ? HardwareVariant::kWithPort : HardwareVariant::kWithoutPort;
}

}  // namespace

// The order of this table is the order of the elements in a written ParGen.xml. The kind of each
// entry picks where the record keeps it: variant_ for kVariant, choices_ for kIndex and kFlag,
// numbers_ for kNumber, and nowhere for kConstant.
const std::array<SettingDescriptor, kSettingCount> kSettingDescriptors = {{
    {S::kSelectDevice, schema::kSelectDevice, K::kVariant, kDeviceWithPort},
    {S::kBaudRateCan, schema::kBaudRateCan, K::kIndex, "5", kJ1939BitRates},
    {S::kCanType, schema::kCanType, K::kConstant, "1"},  // CAN 2.0B, 29-bit identifiers
    {S::kTimeOutData, schema::kTimeOutData, K::kNumber, "10"},
    {S::kPeerToPeer, schema::kPeerToPeer, K::kFlag, "0"},
    {S::kIdDevJ1939, schema::kIdDevJ1939, K::kNumber, "1"},
    {S::kEnableFilterFeca, schema::kEnableFilterFeca, K::kFlag, "0"},
    {S::kFilterFecaTime, schema::kFilterFecaTime, K::kNumber, "50"},
    {S::kIdDevCanopen, schema::kIdDevCanopen, K::kNumber, "1"},
    {S::kBaudCanopen, schema::kBaudCanopen, K::kIndex, "5", kCanopenBitRates},
    {S::kSetOpeCanopen, schema::kSetOpeCanopen, K::kFlag, "0"},
    {S::kNetStartCanopen, schema::kNetStartCanopen, K::kFlag, "0"},
    {S::kDelayCanopen, schema::kDelayCanopen, K::kNumber, "0"},
    {S::kSentTpdo, schema::kSentTpdo, K::kFlag, "1"},  // "1" On Data Change, "0" On Timer
    {S::kSentTpdoTime, schema::kSentTpdoTime, K::kNumber, "1000"},
    {S::kNodeGuard, schema::kNodeGuard, K::kFlag, "0"},
    {S::kSendNgJ1939, schema::kSendNgJ1939, K::kFlag, "0"},
    {S::kBgSendEvery, schema::kBgSendEvery, K::kNumber, "1000"},
    {S::kEnSdoClient, schema::kEnSdoClient, K::kFlag, "0"},
    {S::kToSdoClient, schema::kToSdoClient, K::kNumber, "10000"},  // tenths of a millisecond
    {S::kEthernetIp1, schema::kEthernetIp1, K::kNumber, "192"},
    {S::kEthernetIp2, schema::kEthernetIp2, K::kNumber, "168"},
    {S::kEthernetIp3, schema::kEthernetIp3, K::kNumber, "0"},
    {S::kEthernetIp4, schema::kEthernetIp4, K::kNumber, "5"},
    {S::kEthernetSm1, schema::kEthernetSm1, K::kNumber, "255"},
    {S::kEthernetSm2, schema::kEthernetSm2, K::kNumber, "255"},
    {S::kEthernetSm3, schema::kEthernetSm3, K::kNumber, "255"},
    {S::kEthernetSm4, schema::kEthernetSm4, K::kNumber, "0"},
    {S::kEthernetGat1, schema::kEthernetGat1, K::kNumber, "192"},
    {S::kEthernetGat2, schema::kEthernetGat2, K::kNumber, "168"},
    {S::kEthernetGat3, schema::kEthernetGat3, K::kNumber, "0"},
    {S::kEthernetGat4, schema::kEthernetGat4, K::kNumber, "1"},
    {S::kEthernetEnGat, schema::kEthernetEnGat, K::kFlag, "0"},
}};

const char* variant_text(HardwareVariant variant) {
  return variant == HardwareVariant::kWithPort ? kDeviceWithPort : kDeviceWithoutPort;
}

// A fresh record holds every table default: flags and indexes go through choice_from_text with no
// text, and numbers take their default text.
SettingsRecord::SettingsRecord() {
  for (const SettingDescriptor& d : kSettingDescriptors) {
    if (d.kind == K::kVariant) variant_ = variant_of(d.window_default);
    if (d.kind == K::kIndex || d.kind == K::kFlag) choices_[at(d.setting)] = choice_from_text(d, std::nullopt);
    if (d.kind == K::kNumber) numbers_[at(d.setting)] = d.window_default;
  }
}

int SettingsRecord::index(Setting s) const { return choices_[at(s)]; }

void SettingsRecord::set_index(Setting s, int position) {
  const int size = descriptor_of(s).list_size;
  // An out-of-range position is kept as -1; for example, set_index(kBaudCanopen, 10) with a list
  // size of 10 stores -1.
  choices_[at(s)] = position >= 0 && position < size ? position : -1;
}

// set_flag and the loaders only ever store 0 or 1 here.
bool SettingsRecord::flag(Setting s) const { return choices_[at(s)] != 0; }

void SettingsRecord::set_flag(Setting s, bool on) { choices_[at(s)] = on ? 1 : 0; }

const std::string& SettingsRecord::number(Setting s) const { return numbers_[at(s)]; }

void SettingsRecord::set_number(Setting s, std::string text) { numbers_[at(s)] = std::move(text); }

std::string SettingsRecord::stored_text(Setting s) const {
  const SettingDescriptor& d = descriptor_of(s);
  switch (d.kind) {
    case K::kVariant:
      return variant_text(variant_);
    case K::kIndex:
      // A position of -1 is written as "-1". The next load reads it as an integer outside the
      // list, so the setting stays unchosen.
      return std::to_string(index(s));
    case K::kFlag:
      return flag(s) ? "1" : "0";
    case K::kConstant:
      // Constants ignore the record and are always written as their table default.
      return d.window_default;
    case K::kNumber:
      return number(s);
  }
  return {};
}

Result<SettingsRecord> load_settings(const std::filesystem::path& par_gen_file) {
  SettingsRecord record;
  std::error_code ec;
  // A failed existence check is reported as an error, while a file that does not exist gives the
  // default record rather than an error.
  const bool exists = std::filesystem::exists(par_gen_file, ec);
  if (ec) return Error{par_gen_file.string() + ": cannot be read (" + ec.message() + ")"};
  if (!exists) return record;

  Result<XmlDocument> document = load_xml_file(par_gen_file);
  // A document that cannot be parsed passes its error up, so the caller gets no partly filled
  // record.
  if (!document) return document.error();
  const pugi::xml_node root = document->root();

  for (const SettingDescriptor& d : kSettingDescriptors) {
    const std::optional<std::string> text = child_text(root, d.element);
    switch (d.kind) {
      case K::kVariant:
        // A missing element or a text that is neither variant: the variant without port.
        record.set_variant(text ? variant_of(*text) : HardwareVariant::kWithoutPort);
        break;
      case K::kIndex:
        record.set_index(d.setting, choice_from_text(d, text));
        break;
      case K::kFlag:
        record.set_flag(d.setting, choice_from_text(d, text) != 0);
        break;
      // A constant's element in the file is not read, and the next save replaces it with the table
      // default.
      case K::kConstant:
        break;
      case K::kNumber:
        // A missing element keeps the default text. A present one is stored exactly as written,
        // and range checks happen later in validate_settings.
        if (text) record.set_number(d.setting, *text);
        break;
    }
  }
  return record;
}

std::string settings_file_text(const SettingsRecord& record) {
  XmlWriter writer(kRootElement);
  for (const SettingDescriptor& d : kSettingDescriptors) {
    // Every setting is written, including those whose rows are hidden.
    writer.add_text_element(writer.root(), d.element, record.stored_text(d.setting));
  }
  return writer.text();
}

Status save_settings(const std::filesystem::path& par_gen_file, const SettingsRecord& record) {
  return write_file_atomic(par_gen_file, settings_file_text(record));
}

}  // namespace brenvale
