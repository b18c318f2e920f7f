#include "compiler/compiler.h"

#include <array>
#include <string_view>
#include <system_error>
#include <vector>

#include "compiler/compile_passes.h"
#include "compiler/project_documents.h"
#include "project/atomic_file.h"
#include "settings/update_path.h"

namespace brenvale {

namespace {

// A table with more rows than the form its device receives holds.
struct CapacityExcess {
  const TableDescriptor& table;
  std::string beyond;  // " has n rows ..., but the ... holds at most m"
};

std::vector<CapacityExcess> capacity_excesses(const FormFill& fill, bool image_form) {
  std::vector<CapacityExcess> excesses;
  for (std::size_t i = 0; i < fill.size(); ++i) {
    const TableFill& table = fill[i];
    if (!table.overflows()) continue;
    const TableDescriptor& name = table_descriptor(static_cast<Table>(i));
    std::string beyond = " has " + std::to_string(table.rows) + " rows";
    // In the configuration image only the rows that name an existing frame take a record.
    if (image_form && name.refers_to_frames()) beyond += " that refer to an existing frame";
    beyond += image_form ? ", but the configuration image of a device with Ethernet port holds at most "
                         : ", but the bank image of a device without Ethernet port holds at most ";
    beyond += std::to_string(table.capacity);
    excesses.push_back({name, std::move(beyond)});
  }
  return excesses;
}

// Every table that does not fit the form the device receives, one line each.
Status check_capacities(const FormFill& fill, bool image_form) {
  std::string message;
  for (const CapacityExcess& excess : capacity_excesses(fill, image_form)) {
    message += std::string("Cannot compile: the ") + excess.table.description + " (" + excess.table.file + ")" +
               excess.beyond + ".\n";
  }
  if (message.empty()) return ok_status();
  return Error{message + "No file was written."};
}

// The device with Ethernet port receives the configuration image, the other one the bank image;
// ParGen.xml is still held from the passes, so it is not read a second time.
bool receives_image(ProjectDocuments& documents) {
  const Result<const XmlDocument*> settings = documents.get(Table::kSettings);
  return settings && takes_ethernet_update(*settings);
}

}  // namespace

Status run_passes(ByteSpan bank1, ByteSpan bank2, ByteSpan image, ProjectDocuments& documents,
                  const LocalDateTime& when, FormFill& bank_fill, FormFill& image_fill, std::vector<Error>* collected) {
  Result<FormFill> banks = run_bank_pass(bank1, bank2, documents, when, collected);
  if (!banks) return banks.error();
  // Every file the bank pass could parse is still held, so the image pass parses none again.
  Result<FormFill> configuration = run_image_pass(image, documents, collected != nullptr);
  if (!configuration) return configuration.error();
  bank_fill = *banks;
  image_fill = *configuration;
  return ok_status();
}

Compiler::Compiler() : banks_(static_cast<std::size_t>(kWrittenBanks) * layout::kBankSize, 0) {}

ConstByteSpan Compiler::image() const {
  // Every compile builds its image aside, so none is kept before the first one succeeds.
  static const std::array<std::uint8_t, layout::kImageSize> kNoImage{};
  return image_.empty() ? ConstByteSpan(kNoImage) : ConstByteSpan(image_);
}

ConstByteSpan Compiler::bank(int number) const {
  if (number < 1 || number > layout::kBankCount) std::abort();
  // No pass writes banks 3 to 5: they are zero for the whole run, and share one zero block.
  static const std::array<std::uint8_t, layout::kBankSize> kUnwrittenBank{};
  if (number > kWrittenBanks) return ConstByteSpan(kUnwrittenBank);
  return ConstByteSpan(banks_).subspan(static_cast<std::size_t>(number - 1) * layout::kBankSize, layout::kBankSize);
}

ByteSpan Compiler::mutable_bank(int number) {
  if (number < 1 || number > kWrittenBanks) std::abort();
  return ByteSpan(banks_).subspan(static_cast<std::size_t>(number - 1) * layout::kBankSize, layout::kBankSize);
}

Status Compiler::compile(const ConfigFiles& files, const Clock& clock) {
  // The stamp is taken first so that an unusable clock stops the compile before any byte changes.
  Result<LocalDateTime> when = clock();
  if (!when) return when.error();

  // The image is built aside: a compile that fails leaves the previous image as it was, as if
  // its image pass had not run.
  std::vector<std::uint8_t> image(layout::kImageSize);
  ProjectDocuments documents(files);
  FormFill bank_fill{};
  FormFill image_fill{};
  const Status passes = run_passes(mutable_bank(1), mutable_bank(2), image, documents, *when, bank_fill, image_fill);
  if (!passes) return passes;

  // Only the form the device receives must hold every row; the other form is cut to its capacity.
  const bool image_form = receives_image(documents);
  const FormFill& received = image_form ? image_fill : bank_fill;
  if (Status fits = check_capacities(received, image_form); !fits) return fits;
  image_.swap(image);
  update_path_ = image_form ? UpdatePath::kEthernetUpdate : UpdatePath::kFirmwareFile;
  form_rows_.clear();
  for (std::size_t i = 0; i < received.size(); ++i) {
    // The settings are no list of rows; the image takes a fixed set of node-guarding and SDO
    // client frames, without a count.
    const auto table = static_cast<Table>(i);
    if (table == Table::kSettings) continue;
    if (image_form && (table == Table::kNodeGuardFrames || table == Table::kSdoClient)) continue;
    form_rows_.push_back({table_descriptor(table).file, received[i].held()});
  }
  return ok_status();
}

std::vector<Error> compile_refusals(const ConfigFiles& files) {
  // Buffers of its own: a check leaves every compiler as it was.
  std::vector<std::uint8_t> banks(2 * layout::kBankSize);
  std::vector<std::uint8_t> image(layout::kImageSize);
  ProjectDocuments documents(files);
  FormFill bank_fill{};
  FormFill image_fill{};
  std::vector<Error> refusals;
  const ByteSpan all(banks);
  // With `refusals` to collect into, the passes always run to their end.
  (void)run_passes(all.subspan(0, layout::kBankSize), all.subspan(layout::kBankSize), image, documents, LocalDateTime{},
                   bank_fill, image_fill, &refusals);
  const bool image_form = receives_image(documents);
  for (const CapacityExcess& excess : capacity_excesses(image_form ? image_fill : bank_fill, image_form)) {
    refusals.push_back(
        Error{(files.folder / excess.table.file).string() + ": the " + excess.table.description + excess.beyond});
  }
  return refusals;
}

std::string bank_dump_text(ConstByteSpan bank1, ConstByteSpan bank2) {
  // Line j of a bank's block shows its bytes 16 x j .. 16 x j + 15, each as " 0xHH,"; the first
  // line opens the array, the others start with 17 blanks, and the last byte closes it with "};".
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::size_t kBytesPerLine = 16;
  static constexpr std::string_view kIndent = "                 ";
  static_assert(kIndent.size() == 17);
  std::string text = "#pragma CONST_SEG SEGMENT0\r\n";
  text.reserve(2 * (bank1.size() / kBytesPerLine) * (kIndent.size() + 6 * kBytesPerLine + 2) + 128);
  const auto dump = [&text](ConstByteSpan bank, std::string_view opening) {
    for (std::size_t at = 0; at < bank.size(); ++at) {
      if (at % kBytesPerLine == 0) text += at == 0 ? opening : kIndent;
      text += {' ', '0', 'x', kHex[bank[at] >> 4], kHex[bank[at] & 0x0F]};
      if (at + 1 == bank.size()) {
        text += "};\r\n\r\n";  // the last byte closes the array instead of a comma; an empty line follows
      } else {
        text += at % kBytesPerLine == kBytesPerLine - 1 ? ",\r\n" : ",";
      }
    }
  };
  dump(bank1, "const char Bank1 [] = {");
  dump(bank2, "const char Bank2 [] = {");
  text += "#pragma CONST_SEG DEFAULT\r\n";
  return text;
}

Status write_bank_files(const Compiler& compiler, const std::filesystem::path& bin_folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(bin_folder, ec)) {
    return Error{"The folder " + bin_folder.string() + " does not exist; no file was written."};
  }
  const auto as_text = [](ConstByteSpan bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };

  // The seven files are replaced as one set, also when the program is killed half way: a file
  // that cannot be written leaves every file as it was, so that no update ever takes a mix of
  // two compiles. Other files in the folder stay as they are.
  const std::string dump = bank_dump_text(compiler.bank(1), compiler.bank(2));
  std::vector<FileWrite> files;
  for (int n = 1; n <= layout::kBankCount; ++n) {
    files.push_back({bin_folder / layout::kBankFileNames[n - 1], as_text(compiler.bank(n))});
  }
  files.push_back({bin_folder / "bankg.c", dump});
  files.push_back({bin_folder / layout::kImageFileName, as_text(compiler.image())});
  return replace_files_in_folder(bin_folder, files);
}

Result<UpdatePath> compile_and_write(Compiler& compiler, const ConfigFiles& files, const Clock& clock) {
  if (Status compiled = compiler.compile(files, clock); !compiled) return compiled.error();
  if (Status written = write_bank_files(compiler, files.bin()); !written) return written.error();
  return compiler.update_path();
}

}  // namespace brenvale

namespace brenvale {

namespace {

void replace_all(std::string& text, std::string_view key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
}

}  // namespace

std::string compile_error_text(const Catalogue& catalogue, const Error& error) {
  if (!error.cell) return error.message;
  std::string text = catalogue.get(1268);
  replace_all(text, "{table}", catalogue.get(error.cell->table_title));
  replace_all(text, "{row}", std::to_string(error.cell->row));
  replace_all(text, "{column}", catalogue.get(error.cell->column_header));
  return text + "\n" + error.cell->file;
}

}  // namespace brenvale
