#include "cli/compile_command.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/configuration_folder.h"
#include "compiler/compile_clock.h"
#include "compiler/compiler.h"
#include "project/project_store.h"

namespace brenvale::cli {

namespace {

// What was written, which form the device takes, and how many rows of each table it holds.
std::string compile_summary(const std::string& project_dir, UpdatePath path, const std::vector<CompiledRows>& rows) {
  std::string line = "Compiled " + project_dir + ": 7 files written into " +
                     (std::filesystem::path(project_dir) / "bin").string() + "; ";
  line += path == UpdatePath::kEthernetUpdate
              ? "the device with Ethernet port takes bank.bin, with rows "
              : "the device without Ethernet port takes bank1.bin and bank2.bin (in its firmware file), with rows ";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    line += (i == 0 ? "" : ", ") + std::string(rows[i].file) + " " + std::to_string(rows[i].rows);
  }
  return line;
}

}  // namespace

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
  if (!options.quiet) std::cout << compile_summary(options.project_dir, *done, compiler.form_rows()) << "\n";
  return 0;
}

}  // namespace brenvale::cli
