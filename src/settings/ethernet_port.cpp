/*
 * Reads which hardware variant a settings file names. read_ethernet_port treats a missing file as
 * with port, a missing Select_Device element as without port, and otherwise compares the element's
 * text. It passes on errors from checking whether the file exists and from loading the XML.
 * ethernet_port_test turns any such error into without port. device_text_port matches either
 * variant text ignoring case and gives neither for any other text.
 */
#include "settings/ethernet_port.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "project/table_registry.h"
#include "project/xml_table.h"
#include "text/ascii_case.h"

namespace brenvale {

EthernetPort device_text_port(std::string_view device) {
  if (equal_ignoring_case(device, kDeviceWithPort)) return EthernetPort::kWithPort;
  if (equal_ignoring_case(device, kDeviceWithoutPort)) return EthernetPort::kWithoutPort;
  return EthernetPort::kNeither;
}

Result<EthernetPort> read_ethernet_port(const std::filesystem::path& par_gen_file) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(par_gen_file, ec);
  // A folder that cannot be searched is no proof that the file is missing.
  if (ec) return Error{par_gen_file.string() + ": cannot be read (" + ec.message() + ")"};
  if (!exists) return EthernetPort::kWithPort;
  Result<XmlDocument> document = load_xml_file(par_gen_file);
  if (!document) return document.error();
  const std::optional<std::string> device = child_text(document->root(), schema::kSelectDevice);
  if (!device) return EthernetPort::kWithoutPort;
  return device_text_port(*device);
}

EthernetPort ethernet_port_test(const std::filesystem::path& par_gen_file) {
  Result<EthernetPort> result = read_ethernet_port(par_gen_file);
  return result ? *result : EthernetPort::kWithoutPort;
}

}  // namespace brenvale
