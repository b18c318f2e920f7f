/*
 * Writes the EDS of a configuration folder, using the template chosen from the folder unless
 * --template names one, and reports the number of objects written.
 */
#include "cli/eds_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "eds/eds_writer.h"
#include "project/project_store.h"

namespace brenvale::cli {

int run_eds(const EdsOptions& options) {
  // Missing table files are empty tables; a mistyped folder must not pass for an empty one.
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const ConfigFiles files{options.project_dir};
  EdsTemplate which = eds_template_for(files);
  // An empty template_name matches neither test, which leaves the template chosen by
  // eds_template_for.
  if (options.template_name == "with-port") which = EdsTemplate::kWithPort;
  if (options.template_name == "without-port") which = EdsTemplate::kWithoutPort;

  // write_eds fills objects through the pointer; the count is printed only after writing
  // succeeded.
  std::size_t objects = 0;
  const Status written = write_eds(which, files, options.output, local_time_now, &objects);
  if (!written) {
    std::cerr << "brenvale-cli eds: " << written.error().message << "\n";
    return 1;
  }
  if (!options.quiet) {
    std::cout << "Wrote " << options.output << " from the "
              << (which == EdsTemplate::kWithPort ? "with-port" : "without-port") << " template: " << objects
              << " objects\n";
  }
  return 0;
}

}  // namespace brenvale::cli
