/*
 * Decides whether a configuration's bin folder matches its tables. The settings table chooses the
 * form: one image file, or two bank files. The files must exist, then the tables are compiled in
 * memory. For the image, the stored image's meaning is compared with meaning_of_tables of the
 * folder; the compile only establishes that the tables compile. For banks, the stored bank files
 * and the compiler's banks are decoded and compared list by list. Each failing step returns at
 * once with its state and its reason, so a missing file is reported before compiling and a failed
 * compile before any reading.
 */
#include "report/bin_freshness.h"

#include <system_error>

#include "compiler/compiler.h"
#include "compiler/layout.h"
#include "decode/decode.h"
#include "diff/config_diff.h"
#include "settings/update_path.h"

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// The lists of the bank image that differ, by name.
std::vector<std::string> bank_differences(DecodedBanks stored, DecodedBanks fresh) {
  // The parameters are copies, so clearing the compile stamp on both leaves the caller's data
  // intact and stops the stamp alone from marking the output stale.
  stored.settings.compiled = {};
  fresh.settings.compiled = {};
  std::vector<std::string> names;
  // Each differing list adds one line, in the fixed order below.
  const auto compare = [&](bool same, const char* name) {
    if (!same) names.push_back(std::string(name) + " differ");
  };
  compare(stored.settings == fresh.settings, "the settings");
  compare(stored.receive_rows == fresh.receive_rows, "the receive frames");
  compare(stored.transmit_frames == fresh.transmit_frames, "the transmit frames");
  compare(stored.sdo_read == fresh.sdo_read, "the SDO read objects");
  compare(stored.sdo_write == fresh.sdo_write, "the SDO write objects");
  compare(stored.tpdos == fresh.tpdos, "the TPDOs");
  compare(stored.rpdos == fresh.rpdos, "the RPDOs");
  compare(stored.guarded_nodes == fresh.guarded_nodes, "the guarded nodes");
  compare(stored.node_guard_frames == fresh.node_guard_frames, "the node-guarding frames");
  compare(stored.sdo_client_frames == fresh.sdo_client_frames, "the SDO client frames");
  return names;
}

}  // namespace

BinFreshness bin_freshness(const ConfigFiles& files) {
  BinFreshness result;
  const bool image = takes_ethernet_update(files.path(Table::kSettings));
  if (image) {
    result.files = {layout::kImageFileName};
  } else {
    result.files = {layout::kBankFileNames[0], layout::kBankFileNames[1]};
  }
  std::error_code ec;
  // Every missing file is listed, not just the first, before the function returns.
  for (const std::string& name : result.files) {
    if (!fs::exists(files.bin() / name, ec)) {
      result.state = BinState::kMissing;
      result.details.push_back(name + " is not in " + files.bin().string());
    }
  }
  if (!result.details.empty()) return result;

  Compiler compiler;
  // A fixed clock makes the compile independent of the current time.
  if (Status compiled = compiler.compile(files, fixed_clock(LocalDateTime{})); !compiled) {
    result.state = BinState::kNotCompilable;
    result.details.push_back(compiled.error().message);
    return result;
  }
  if (image) {
    Result<ConfigurationMeaning> stored = read_configuration_meaning(files.bin() / layout::kImageFileName);
    if (!stored) {
      result.state = BinState::kUnreadable;
      result.details.push_back(stored.error().message);
      return result;
    }
    Result<ConfigurationMeaning> fresh = meaning_of_tables(files.folder);
    if (!fresh) {
      result.state = BinState::kNotCompilable;
      result.details.push_back(fresh.error().message);
      return result;
    }
    // Equal images are current without running the diff at all.
    if (stored->image == fresh->image) {
      result.state = BinState::kCurrent;
      return result;
    }
    result.state = BinState::kStale;
    for (const DiffLine& line : diff_configurations(*stored, *fresh)) result.details.push_back(line.text());
    // Records equal by meaning can still differ in the image (rows in another order).
    if (result.details.empty()) result.details.push_back("the tables now put the same rows in another order");
    return result;
  }
  Result<DecodedBanks> stored =
      read_bank_files(files.bin() / layout::kBankFileNames[0], files.bin() / layout::kBankFileNames[1]);
  if (!stored) {
    result.state = BinState::kUnreadable;
    result.details.push_back(stored.error().message);
    return result;
  }
  // The fresh banks come from the compiler's memory and carry the bin file names, so their decode
  // messages read like those of the stored files.
  Result<DecodedBanks> fresh =
      decode_banks(compiler.bank(1), layout::kBankFileNames[0], compiler.bank(2), layout::kBankFileNames[1]);
  if (!fresh) {
    result.state = BinState::kNotCompilable;
    result.details.push_back(fresh.error().message);
    return result;
  }
  result.details = bank_differences(*stored, *fresh);
  // An empty list of differences means every compared list matched.
  result.state = result.details.empty() ? BinState::kCurrent : BinState::kStale;
  return result;
}

}  // namespace brenvale
