/*
 * Reads and writes Brenvale.xml, where each value sits in its own container element under
 * Conf_Settings, with the two internet flags sharing one container. Reading looks up each value
 * separately, so a missing container or element resets only that value. Writing rebuilds the whole
 * document from the struct and saves it through write_file_atomic.
 */
#include "state/app_settings.h"

#include "project/atomic_file.h"
#include "project/xml_table.h"

#include <sstream>

namespace brenvale {

namespace {

// Element names of Brenvale.xml.
constexpr const char* kRoot = "Conf_Settings";
constexpr const char* kLastProject = "lastproj";
constexpr const char* kProjectName = "projectname";
constexpr const char* kLastIp = "lastipadd";
constexpr const char* kIpAddress = "ipaddress";
constexpr const char* kLastLanguage = "lastlang";
constexpr const char* kLanguage = "language";
constexpr const char* kLastInternet = "lastinternet";
constexpr const char* kEnableInternet = "enable_internet";
constexpr const char* kEnableUpdate = "enable_update";

// Returns nothing when the container is missing; otherwise it returns the child lookup's result.
std::optional<std::string> nested_text(pugi::xml_node root, const char* container, const char* name) {
  const pugi::xml_node parent = root.child(container);
  if (!parent) return std::nullopt;
  return child_text(parent, name);
}

}  // namespace

AppSettings read_app_settings(const std::filesystem::path& file) {
  AppSettings settings;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return settings;
  Result<XmlDocument> document = load_xml_file(file);
  if (!document) return settings;
  const pugi::xml_node root = document->root();

  settings.project_name = nested_text(root, kLastProject, kProjectName).value_or("");
  settings.ip_address = nested_text(root, kLastIp, kIpAddress).value_or(kDefaultIpAddress);
  settings.language = nested_text(root, kLastLanguage, kLanguage).value_or("English");
  // Only the exact text "1" turns this on, so "true", an empty element or a missing one all read
  // as off.
  settings.enable_internet = nested_text(root, kLastInternet, kEnableInternet).value_or("") == "1";
  settings.enable_update = nested_text(root, kLastInternet, kEnableUpdate).value_or("") == "1";
  return settings;
}

std::string app_settings_text(const AppSettings& settings) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(kRoot);
  auto text_child = [](pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    // An empty value becomes an element with no text node; for example, an empty project_name
    // still writes an empty projectname element.
    if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
  };
  text_child(root.append_child(kLastProject), kProjectName, settings.project_name);
  text_child(root.append_child(kLastIp), kIpAddress, settings.ip_address);
  text_child(root.append_child(kLastLanguage), kLanguage, settings.language);
  pugi::xml_node internet = root.append_child(kLastInternet);
  // The flags are always written as "1" or "0", which matches how the reader treats them.
  text_child(internet, kEnableInternet, settings.enable_internet ? "1" : "0");
  text_child(internet, kEnableUpdate, settings.enable_update ? "1" : "0");

  std::ostringstream out;
  // The document is written as raw UTF-8 without indentation or an XML declaration.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

Status save_app_settings(const std::filesystem::path& file, const AppSettings& settings) {
  return write_file_atomic(file, app_settings_text(settings));
}

}  // namespace brenvale
