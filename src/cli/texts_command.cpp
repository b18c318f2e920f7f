/*
 * Prints the catalogue as loaded for a language, in the form of a language file, on stdout.
 */
#include "cli/texts_command.h"

#include <iostream>

#include "project/project_store.h"
#include "text/catalogue.h"
#include "text/catalogue_file.h"

namespace brenvale::cli {

int run_texts(const TextsOptions& options) {
  const AppFolders folders{options.app_dir.empty() ? executable_folder() : std::filesystem::path(options.app_dir)};
  std::string language = options.language.value_or(kDefaultLanguage);
  // Only an explicitly named language other than the default must have its file; the default may
  // rely on the built-in texts.
  if (options.language && language != kDefaultLanguage && !find_language_file(folders.language(), language)) {
    std::cerr << "brenvale-cli texts: the language file " << (folders.language() / (language + ".lng")).string()
              << " does not exist\n";
    return 1;
  }
  Catalogue catalogue;
  catalogue.load(folders.language(), language);
  std::cout << catalogue_as_language_file(catalogue);
  std::cout.flush();
  // The flush comes before the check, so a failed write to stdout gives exit 1.
  return std::cout.good() ? 0 : 1;
}

}  // namespace brenvale::cli
