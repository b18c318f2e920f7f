// brenvale-cli texts: the catalogue as loaded for a language, as a template for translators.
#pragma once

#include <optional>
#include <string>

namespace brenvale::cli {

struct TextsOptions {
  std::string app_dir;
  // Nothing: English, from LANGUAGE/English.lng when there is one, else the built-in texts.
  std::optional<std::string> language;
};

// A language named on the command line must have its file in LANGUAGE (English excepted, whose
// texts are built in): a missing one is refused with exit 1 instead of the windows' silent
// fall-back to English, which would hand a script the wrong texts.
int run_texts(const TextsOptions& options);

}  // namespace brenvale::cli
