#include "text/catalogue_file.h"

namespace brenvale {

std::string catalogue_as_language_file(const Catalogue& catalogue) {
  static const Catalogue defaults;
  std::string out = "\xEF\xBB\xBF";
  for (int i = 0; i < kCatalogueSize; ++i) {
    const std::string& text = catalogue.get(i);
    // An entry left out keeps its default when the file is loaded, so only a default blank may go.
    if (text == " " && defaults.get(i) == " ") continue;
    // The marks keep leading and trailing blanks when the file is read back.
    out += "STR" + std::to_string(i) + " = \xC2\xB6" + text + "\xC2\xB6\n";
  }
  return out;
}

}  // namespace brenvale
