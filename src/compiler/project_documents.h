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

}  // namespace brenvale
