// The ten table files of a configuration as the compiler reads them. Each file is parsed at most
// once, on first use, so that the bank pass meets a file that cannot be parsed at the step that
// reads it, and the image pass reads the same document again without a second parse. Both passes
// only read, so sharing the parse gives what each pass would get reading the file on its own.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "project/project_store.h"
#include "project/result.h"
#include "project/xml_table.h"

namespace brenvale {


class ProjectDocuments {
 public:
  explicit ProjectDocuments(ConfigFiles files) : files_(std::move(files)) {}

  // The parsed file; nullptr when the file does not exist; an error naming the file, line and
  // column when it exists but cannot be read or parsed (the same error on every call).
  Result<const XmlDocument*> get(Table which);
  // Frees a parsed file that no step needs any more; a later get() parses it again.
  void release(Table which) { slots_[static_cast<std::size_t>(which)] = Slot{}; }
  std::filesystem::path path(Table which) const { return files_.path(which); }
  const ConfigFiles& files() const { return files_; }

 private:
  struct Slot {
    bool loaded = false;
    bool exists = false;
    std::optional<XmlDocument> document;
    std::optional<Error> error;
  };
  ConfigFiles files_;
  std::array<Slot, kTableCount> slots_;
};

// The rows of a table: the child elements of `root`, in document order.
std::vector<pugi::xml_node> element_rows(pugi::xml_node root);

}  // namespace brenvale
