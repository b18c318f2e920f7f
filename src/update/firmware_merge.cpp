#include "update/firmware_merge.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "project/atomic_file.h"
#include "project/input_file.h"

namespace brenvale {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// S-records are at most 514 characters; a longer line is not part of a firmware file, and
// refusing it keeps the memory bounded.
constexpr std::size_t kMaxLine = 1 << 16;
constexpr char kHex[] = "0123456789ABCDEF";

static_assert(kBankRecordCount == 512);

// Digit values by character, -1 for a character that is no hexadecimal digit.
constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}();

int hex_value(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

std::string system_reason() { return std::strerror(errno); }

bool is_dir(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct BankStage {
  const FirmwareBank* bank;
  std::string records;  // the 512 bank records, each ending with CR LF
  bool inserted = false;
};

FirmwareMergeResult failed(FirmwareMergeResult result, MergeFailure failure, int bank,
                           const std::filesystem::path& file, std::string detail = {}) {
  result.failure = failure;
  result.earlier_output = is_file(result.output);
  result.bank = bank;
  result.file = file;
  result.detail = std::move(detail);
  for (auto& b : result.banks) {
    if (b) b = BankMerge::kFailed;
  }
  return result;
}

}  // namespace

std::string new_firmware_name(const std::string& master_name) { return "New_" + master_name; }

std::string bank_record(std::uint32_t address, const std::uint8_t* data) {
  std::string line = "S224";
  unsigned sum = 0x24;
  const std::uint8_t address_bytes[3] = {static_cast<std::uint8_t>(address >> 16),
                                         static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  const auto put = [&](std::uint8_t byte) {
    line += kHex[byte >> 4];
    line += kHex[byte & 0x0F];
    sum += byte;
  };
  for (std::uint8_t b : address_bytes) put(b);
  for (std::size_t i = 0; i < kBankRecordBytes; ++i) put(data[i]);
  const std::uint8_t checksum = static_cast<std::uint8_t>(~sum & 0xFF);
  line += kHex[checksum >> 4];
  line += kHex[checksum & 0x0F];
  return line;
}

FirmwareMergeResult merge_firmware(const FirmwareJob& job, const MergeProgress& progress) {
  FirmwareMergeResult result;
  result.output = job.output;
  for (std::size_t i = 0; i < kFirmwareBanks.size(); ++i) {
    if (job.selected[i]) result.banks[i] = BankMerge::kFailed;
  }

  // The output must never be the master itself (a link to it, or the same name).
  struct stat master_id {};
  struct stat output_id {};
  if (::stat(job.master.c_str(), &master_id) == 0 && ::stat(job.output.c_str(), &output_id) == 0 &&
      master_id.st_dev == output_id.st_dev && master_id.st_ino == output_id.st_ino) {
    return failed(result, MergeFailure::kWriteFailed, 0, job.output,
                  "Cannot write " + job.output.string() + ": the output would replace the master file");
  }

  // The checks of every bank's turn, in the order the turns would meet them. An earlier output
  // stays as it is until the new one is complete: the flashing program is only ever started on
  // the output of a merge that succeeded.
  InputFile master;
  InputError input_error;
  const auto input_failure = [&](MergeFailure missing, int bank, const std::filesystem::path& file) {
    if (input_error.failure == InputFailure::kCannotOpen && input_error.reason == std::strerror(ENOENT)) {
      return failed(result, missing, bank, file);
    }
    if (input_error.failure == InputFailure::kNotAFile) return failed(result, missing, bank, file, input_error.reason);
    return failed(result, MergeFailure::kReadFailed, bank, file, input_error.reason);
  };
  // The master is streamed, so its size costs no memory.
  if (!InputFile::try_open(job.master, kNoSizeLimit, master, input_error)) {
    return input_failure(MergeFailure::kMasterMissing, 0, job.master);
  }
  if (job.output.filename().empty()) return failed(result, MergeFailure::kOutputNameEmpty, 0, job.output);
  std::vector<BankStage> stages;
  for (std::size_t i = 0; i < kFirmwareBanks.size(); ++i) {
    if (!job.selected[i]) continue;
    const FirmwareBank& bank = kFirmwareBanks[i];
    if (!is_dir(job.bin_folder)) return failed(result, MergeFailure::kBinFolderMissing, bank.number, job.bin_folder);
    const std::filesystem::path file = job.bin_folder / ("bank" + std::to_string(bank.number) + ".bin");
    const std::string too_large = "more than " + std::to_string(layout::kBankSize) + " bytes";
    InputFile bank_file;
    if (!InputFile::try_open(file, layout::kBankSize, bank_file, input_error)) {
      if (input_error.failure == InputFailure::kTooLarge) {
        return failed(result, MergeFailure::kBankFileSize, bank.number, file, too_large);
      }
      return input_failure(MergeFailure::kBankFileMissing, bank.number, file);
    }
    char data[layout::kBankSize + 1];
    std::size_t got = 0;
    if (!bank_file.read(data, sizeof data, got)) {
      return failed(result, MergeFailure::kReadFailed, bank.number, file, system_reason());
    }
    if (got != layout::kBankSize) {
      return failed(result, MergeFailure::kBankFileSize, bank.number, file,
                    got > layout::kBankSize
                        ? too_large
                        : std::to_string(got) + " bytes instead of " + std::to_string(layout::kBankSize));
    }
    BankStage stage{&bank, {}};
    stage.records.reserve(kBankRecordCount * 78);
    for (std::size_t r = 0; r < kBankRecordCount; ++r) {
      stage.records += bank_record(bank.first + static_cast<std::uint32_t>(r * kBankRecordBytes),
                                   reinterpret_cast<const std::uint8_t*>(data) + r * kBankRecordBytes);
      stage.records += "\r\n";
    }
    stages.push_back(std::move(stage));
  }

  std::uint64_t total = master.size();
  for (const BankStage& stage : stages) total += stage.records.size();

  // Written without a name beside the output, which it replaces only once it is complete.
  Result<OutputFile> created = OutputFile::create(job.output);
  if (!created) return failed(result, MergeFailure::kWriteFailed, 0, job.output, created.error().message);
  OutputFile& output = *created;
  const auto append_line = [&output](std::string_view line) {
    output.append(line);
    output.append("\r\n");
  };
  std::uint64_t done = 0;
  if (progress) progress(0, total);

  bool end_seen = false;
  std::size_t line_number = 0;
  std::string problem;
  std::string carry;  // the start of a line cut by the end of a chunk
  // Read in chunks of up to 1 MiB, no larger than the master needs; left uninitialised, as
  // every byte used is read first.
  const std::size_t chunk_size = static_cast<std::size_t>(std::clamp<std::uint64_t>(master.size() + 1, 4096, kChunk));
  const std::unique_ptr<char[]> chunk(new char[chunk_size]);

  // What becomes of one line (given without its line end): copied, dropped (it lies in a bank's
  // range), or unreadable, with the reason in `problem`. Bank records to put in its place are
  // left in `insert`.
  enum class Verdict { kCopy, kDrop, kFail };
  const std::string* insert = nullptr;
  const auto classify = [&](std::string_view line) -> Verdict {
    ++line_number;
    if (line.size() < 2 || line[0] != 'S') return Verdict::kCopy;
    if (line[1] == '1' || line[1] == '2') {
      const std::size_t digits = line[1] == '1' ? 4 : 6;
      if (line.size() < 4 + digits) {
        problem = "the record is too short to hold its address";
        return Verdict::kFail;
      }
      std::uint32_t address = 0;
      for (std::size_t i = 4; i < 4 + digits; ++i) {
        const int v = hex_value(line[i]);
        if (v < 0) {
          problem = "the address \"" + std::string(line.substr(4, digits)) + "\" is not hexadecimal";
          return Verdict::kFail;
        }
        address = address << 4 | static_cast<std::uint32_t>(v);
      }
      for (BankStage& stage : stages) {
        if (address >= stage.bank->first && address <= stage.bank->last) {
          ++result.records_replaced;
          if (!stage.inserted) {
            insert = &stage.records;
            done += stage.records.size();
            stage.inserted = true;
          }
          return Verdict::kDrop;
        }
      }
    } else if (line[1] == '7' || line[1] == '8' || line[1] == '9') {
      // The end record (S9 after 16-bit, S8 after 24-bit, S7 after 32-bit addresses) settles
      // each bank: its records went in, or its range is not there.
      end_seen = true;
      for (BankStage& stage : stages) {
        result.banks[static_cast<std::size_t>(stage.bank->number - 1)] =
            stage.inserted ? BankMerge::kInserted : BankMerge::kNotFound;
      }
    }
    return Verdict::kCopy;
  };
  const auto malformed = [&] {
    FirmwareMergeResult r = failed(result, MergeFailure::kMalformedLine, 0, job.master, problem);
    r.line = line_number;
    return r;
  };
  // A line handled on its own (not copied as part of a run): written with CR LF.
  const auto put_line = [&](std::string_view line) -> bool {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    insert = nullptr;
    const Verdict verdict = classify(line);
    if (verdict == Verdict::kFail) return false;
    if (insert) output.append(*insert);
    if (verdict == Verdict::kCopy) append_line(line);
    return true;
  };

  for (;;) {
    std::size_t n = 0;
    if (!master.read(chunk.get(), chunk_size, n)) {
      return failed(result, MergeFailure::kReadFailed, 0, job.master, system_reason());
    }
    if (n == 0) break;
    const char* p = chunk.get();
    const char* const end = p + n;
    done += static_cast<std::uint64_t>(n);
    if (!carry.empty()) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      carry.append(p, eol ? eol : end);
      if (carry.size() > kMaxLine) {
        problem = "the line is longer than " + std::to_string(kMaxLine) + " characters";
        ++line_number;
        return malformed();
      }
      if (!eol) continue;
      if (!put_line(carry)) return malformed();
      carry.clear();
      p = eol + 1;
    }
    // Lines that stay as they are, already ending with CR LF, go out as one run straight from
    // the chunk; only the lines around a change are handled one by one.
    const char* run = p;
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!eol) break;
      const bool crlf = eol > p && eol[-1] == '\r';
      std::string_view line(p, static_cast<std::size_t>(eol - p - (crlf ? 1 : 0)));
      insert = nullptr;
      const Verdict verdict = classify(line);
      if (verdict == Verdict::kFail) return malformed();
      if (verdict != Verdict::kCopy || !crlf) {
        output.append(std::string_view(run, static_cast<std::size_t>(p - run)));
        if (insert) output.append(*insert);
        if (verdict == Verdict::kCopy) append_line(line);
        run = eol + 1;
      }
      p = eol + 1;
    }
    output.append(std::string_view(run, static_cast<std::size_t>(p - run)));
    carry.assign(p, end);
    if (carry.size() > kMaxLine) {
      problem = "the line is longer than " + std::to_string(kMaxLine) + " characters";
      ++line_number;
      return malformed();
    }
    if (output.failed()) return failed(result, MergeFailure::kWriteFailed, 0, job.output, output.error().message);
    if (progress) progress(done, total);
  }
  if (!carry.empty() && !put_line(carry)) return malformed();
  if (output.failed()) return failed(result, MergeFailure::kWriteFailed, 0, job.output, output.error().message);

  if (!end_seen) return failed(result, MergeFailure::kNoEndRecord, 0, job.master);
  for (const BankStage& stage : stages) {
    if (!stage.inserted || result.banks[static_cast<std::size_t>(stage.bank->number - 1)] != BankMerge::kInserted) {
      result.banks_not_found.push_back(stage.bank->number);
    }
  }
  if (!result.banks_not_found.empty()) {
    result.failure = MergeFailure::kBanksNotInMaster;
    result.file = job.master;
    result.earlier_output = is_file(job.output);
    return result;
  }
  if (Status committed = output.commit(); !committed) {
    return failed(result, MergeFailure::kWriteFailed, 0, job.output, committed.error().message);
  }
  if (progress) progress(total, total);
  return result;
}

namespace {

// What went wrong, in the window's fixed English texts.
std::string firmware_failure_text(const FirmwareMergeResult& result) {
  const std::string file = result.file.string();
  const std::string reason = result.detail.empty() ? std::string() : ": " + result.detail;
  const std::string bank_file = "bank" + std::to_string(result.bank) + ".bin";
  switch (*result.failure) {
    case MergeFailure::kMasterMissing:
      return "File *.Sx Not Found,Abort Procedure\n" + file + reason;
    case MergeFailure::kOutputNameEmpty:
      return "File New *.Sx Not Found,Abort Procedure";
    case MergeFailure::kBinFolderMissing:
      return "Directory Bin Not Found,Abort Procedure" + (file.empty() ? std::string() : "\n" + file);
    case MergeFailure::kBankFileMissing:
      return "File " + bank_file + " Not Found,Abort Procedure\n" + file + reason;
    case MergeFailure::kBankFileSize:
      return "File " + bank_file + " Not Valid,Abort Procedure\n" + file + ": " + result.detail;
    case MergeFailure::kMalformedLine:
      return "File New Sx Not Create,Abort Procedure\n" + file + ": line " + std::to_string(result.line) + ": " +
             result.detail;
    case MergeFailure::kNoEndRecord:
      return "File New Sx Not Create,Abort Procedure\n" + file + ": no S7, S8 or S9 end record";
    case MergeFailure::kReadFailed:
      return "File New Sx Not Create,Abort Procedure\n" + file + ": " + result.detail;
    case MergeFailure::kWriteFailed:
      return "File New Sx Not Create,Abort Procedure\n" + result.detail;
    case MergeFailure::kBanksNotInMaster: {
      std::string text;
      for (int number : result.banks_not_found) {
        const FirmwareBank& bank = kFirmwareBanks[static_cast<std::size_t>(number - 1)];
        char range[64];
        std::snprintf(range, sizeof range, " (0x%06X-0x%06X)", static_cast<unsigned>(bank.first),
                      static_cast<unsigned>(bank.last));
        if (!text.empty()) text += "\n";
        text += "Bank " + std::to_string(number) + range + " Not Found in " + file + ",Abort Procedure";
      }
      return text;
    }
  }
  return {};
}

}  // namespace

std::string firmware_merge_message(const FirmwareMergeResult& result) {
  if (!result.failure) return {};
  return firmware_failure_text(result) + "\n" + failed_merge_outcome(result);
}

std::string failed_merge_outcome(const FirmwareMergeResult& result) {
  return result.earlier_output ? "The merge failed: " + result.output.string() +
                                     " was not changed and is still the firmware of an earlier merge."
                               : std::string("The merge failed: no firmware file was written.");
}

}  // namespace brenvale
