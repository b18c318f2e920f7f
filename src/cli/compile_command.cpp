#include "cli/compile_command.h"

#include <iostream>

#include "cli/configuration_folder.h"
#include "compiler/compile_clock.h"
#include "compiler/compiler.h"
#include "project/project_store.h"

namespace brenvale::cli {

int run_compile(const CompileOptions& options) {
  if (const auto refusal = configuration_folder_refusal(options.project_dir)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const ConfigFiles files{options.project_dir};
  // One compile per process: the bank buffers start zero-filled, as at program start.
  Compiler compiler;
  const Result<UpdatePath> done = compile_and_write(compiler, files, compile_clock());
  if (!done) {
    std::cerr << done.error().message << "\n";
    return 1;
  }
  return 0;
}

}  // namespace brenvale::cli
