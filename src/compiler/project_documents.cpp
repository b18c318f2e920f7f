#include "compiler/project_documents.h"

#include <system_error>

namespace brenvale {

Result<const XmlDocument*> ProjectDocuments::get(Table which) {
  Slot& slot = slots_[static_cast<std::size_t>(which)];
  if (!slot.loaded) {
    slot.loaded = true;
    const std::filesystem::path file = path(which);
    std::error_code ec;
    // A path that cannot even be examined is not a missing table: let the load report it.
    slot.exists = std::filesystem::exists(file, ec) || ec;
    if (slot.exists) {
      Result<XmlDocument> loaded = load_xml_file(file);
      if (loaded) {
        slot.document.emplace(std::move(loaded).value());
      } else {
        slot.error = loaded.error();
      }
    }
  }
  if (slot.error) return *slot.error;
  if (!slot.exists) return static_cast<const XmlDocument*>(nullptr);
  return static_cast<const XmlDocument*>(&*slot.document);
}

}  // namespace brenvale
