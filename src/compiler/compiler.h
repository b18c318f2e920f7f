// The configuration compiler: turns a configuration's table files into the two forms the
// converter can receive, the configuration image (device with Ethernet port) and the bank image
// (firmware file of the device without), and writes them into the configuration's bin folder.
//
// One Compiler lives for the whole program run. Its five bank buffers start zero-filled and are
// reused by every compile, which writes only its pre-sets and rows into them; the configuration
// image is rebuilt completely at every compile.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/byte_pack.h"
#include "compiler/compile_clock.h"
#include "compiler/layout.h"
#include "project/project_store.h"
#include "project/result.h"
#include "text/catalogue.h"

namespace brenvale {

// The update that follows a successful compile.
enum class UpdatePath {
  kEthernetUpdate,  // the update window sends bank.bin to the device
  kFirmwareFile,    // banks 1 and 2 are merged into the firmware file
};

// How many rows of one table file went into the form the device receives.
struct CompiledRows {
  const char* file;  // the table file, e.g. "RCobDef.xml"
  std::size_t rows;
};

class Compiler {
 public:
  Compiler();

  // Bank pass, then image pass, over the files of `files`, each file parsed once. Fails with the
  // first file that cannot be parsed or strict value that cannot be converted (bank bytes written
  // up to that point stay written, the image stays as it was), or when a table does not fit the
  // form this configuration's update takes; rows beyond the capacity of the other form are left
  // out of it.
  Status compile(const ConfigFiles& files, const Clock& clock);

  // Bank 1..5, 16384 bytes each.
  ConstByteSpan bank(int number) const;
  // The configuration image, 65280 bytes (all zero before the first compile).
  ConstByteSpan image() const;
  // The update path of the configuration last compiled (the update-path test on its ParGen.xml).
  UpdatePath update_path() const { return update_path_; }
  // The rows of each table that the form the device of the last compile receives counts (the
  // configuration image with Ethernet port, banks 1 and 2 without), in the order of the bank
  // pass, for a summary; empty before the first compile succeeds.
  const std::vector<CompiledRows>& form_rows() const { return form_rows_; }

 private:
  ByteSpan mutable_bank(int number);

  // Banks 1 and 2, the only ones the passes write.
  static constexpr int kWrittenBanks = 2;
  std::vector<std::uint8_t> banks_;
  std::vector<std::uint8_t> image_;  // empty until a compile succeeds
  UpdatePath update_path_ = UpdatePath::kFirmwareFile;
  std::vector<CompiledRows> form_rows_;
};

// Every reason compile() refuses this configuration, one per value, file or table: each file that
// cannot be parsed and each value the bank pass cannot convert (the compile stops at the first),
// and each table too large for the form the device receives. Each names its file (and row); the
// clock and the writing of the files are not looked at. Empty when the compile goes through.
// Changes no compiler.
std::vector<Error> compile_refusals(const ConfigFiles& files);

// The text of bin/bankg.c: banks 1 and 2 as C arrays, 2052 lines each ending in CR LF.
std::string bank_dump_text(ConstByteSpan bank1, ConstByteSpan bank2);

// Writes bank1.bin .. bank5.bin, bankg.c and bank.bin into `bin_folder`, in this order, each
// replaced whole. A missing bin folder is an error and nothing is written (it is not created).
// Every file that cannot be written is named in the error.
Status write_bank_files(const Compiler& compiler, const std::filesystem::path& bin_folder);

// The Update Device step up to the update: compile, write the seven files, then the update-path
// test. An error stops the step before any update window opens.
Result<UpdatePath> compile_and_write(Compiler& compiler, const ConfigFiles& files, const Clock& clock);

// A compile error as the user reads it: a cell left empty is named by its window's title, its
// row and its column's header (catalogue 1268), then its file on a line of its own; any other
// error by its message.
std::string compile_error_text(const Catalogue& catalogue, const Error& error);

}  // namespace brenvale
