// The catalogue written in the language-file format: the template that translators start from,
// and a file that, saved as LANGUAGE/<name>.lng, loads back to the same catalogue.
#pragma once

#include <string>

#include "text/catalogue.h"

namespace brenvale {

// The UTF-8 byte-order mark, then one line "STR<n> = ¶<text>¶" for each entry in index order,
// leaving out only the entries that hold the single blank by default and still do. The mark makes
// readers take the file as UTF-8; without it they would read it in the 8-bit code page.
std::string catalogue_as_language_file(const Catalogue& catalogue);

}  // namespace brenvale
