/*
 * Resolves the decode arguments into the compiled files to read, taken either from a configuration
 * folder's bin folder or from the paths given. It then decodes them as one image or as banks 1 and
 * 2 and prints text or JSON. Usage mistakes exit 2; missing or undecodable files exit 1.
 */
#include "cli/decode_command.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "cli/configuration_folder.h"
#include "compiler/layout.h"
#include "decode/decode.h"
#include "decode/decode_render.h"
#include "project/project_store.h"
#include "settings/update_path.h"

namespace brenvale::cli {

namespace {

namespace fs = std::filesystem;

// The length of the list decides how the files are read: one file is read as an image, two as
// banks 1 and 2.
struct Job {
  std::vector<fs::path> files;  // one configuration image, or banks 1 and 2
};

int usage(const std::string& message) {
  std::cerr << "brenvale-cli decode: " << message << "\n";
  return 2;
}

// The compiled files of a configuration folder, in the form its device receives unless --form
// says otherwise; a message when they are not there.
std::optional<std::string> project_job(const DecodeOptions& options, Job& job) {
  if (const auto refusal = configuration_folder_refusal(options.paths[0])) return refusal;
  const ConfigFiles files{options.paths[0]};
  // With no --form, takes_ethernet_update on the settings file decides. Otherwise only "image"
  // selects the image, and the option check admits nothing but "banks" besides.
  const bool image =
      options.form.empty() ? takes_ethernet_update(files.path(Table::kSettings)) : options.form == "image";
  if (image) {
    job.files = {files.bin() / layout::kImageFileName};
  } else {
    job.files = {files.bin() / layout::kBankFileNames[0], files.bin() / layout::kBankFileNames[1]};
  }
  std::error_code ec;
  for (const fs::path& file : job.files) {
    // The first missing file is the one reported. An error from exists counts as missing, since
    // the error_code overload then returns false.
    if (!fs::exists(file, ec)) {
      return file.filename().string() + " not found in " + files.bin().string() + ": run brenvale-cli compile " +
             options.paths[0] + " first.";
    }
  }
  return std::nullopt;
}

template <typename Model>
int show(const Result<Model>& decoded, const std::vector<std::string>& names, bool json) {
  if (!decoded) {
    std::cerr << decoded.error().message << "\n";
    return 1;
  }
  std::cout << (json ? decoded_json(*decoded, names) : decoded_text(*decoded, names));
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int run_decode(const DecodeOptions& options) {
  if (options.paths.empty() || options.paths.size() > 2) {
    return usage("give a configuration folder, one configuration image (bank.bin) or bank1.bin and bank2.bin");
  }
  Job job;
  std::error_code ec;
  // Only a single path that is a directory is treated as a configuration folder. One plain file,
  // or any two paths, are read as compiled files.
  if (options.paths.size() == 1 && fs::is_directory(options.paths[0], ec)) {
    if (const auto problem = project_job(options, job)) {
      std::cerr << *problem << "\n";
      return 1;
    }
  } else {
    for (const std::string& path : options.paths) job.files.emplace_back(path);
    const bool image = job.files.size() == 1;
    // With files given directly, --form must match their count: one file with --form banks is a
    // usage error.
    if (!options.form.empty() && (options.form == "image") != image) {
      return usage(image ? "--form banks takes two files, bank1.bin and bank2.bin"
                         : "--form image takes one file, the configuration image");
    }
    // Only the exact swap, bank2.bin given before bank1.bin, is caught; files with other names are
    // read in the order given.
    if (!image && job.files[0].filename() == layout::kBankFileNames[1] &&
        job.files[1].filename() == layout::kBankFileNames[0]) {
      return usage("give bank1.bin first, then bank2.bin");
    }
  }

  std::vector<std::string> names;
  for (const fs::path& file : job.files) names.push_back(file.string());
  if (job.files.size() == 1) return show(read_image_file(job.files[0]), names, options.json);
  return show(read_bank_files(job.files[0], job.files[1]), names, options.json);
}

}  // namespace brenvale::cli
