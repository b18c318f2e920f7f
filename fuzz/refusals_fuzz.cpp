// What `check` promises, over a configuration in which one table file is fuzzed among the valid
// files of the example: the compile goes through exactly when compile_refusals names nothing and
// stops at the first reason it names; the EDS is written exactly when eds_refusals names nothing;
// the PDO COB-ID warnings read any file without harm.
#include "canopen/pdo_cob_ids.h"
#include "compiler/compiler.h"
#include "configuration.h"
#include "eds/eds_writer.h"

using namespace brenvale;

namespace {

// The order is the fuzz driver's seed order; keep both alike.
constexpr const char* kNames[] = {"ParGen.xml",    "RCobDef.xml",       "TCobDef.xml",  "TpdoJ1939.xml",
                                  "pdoJ1939.xml",  "RInfoCob.xml",      "TInfoCob.xml", "SDOClient.xml",
                                  "NodeGuard.xml", "NG_J1939_Frame.xml"};

Result<LocalDateTime> fixed_eds_clock() { return LocalDateTime{2024, 3, 7, 14, 30}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FuzzedConfiguration configuration(BRENVALE_EXAMPLES "/Truck_Demo", kNames);
  std::string name;
  const ConfigFiles files{configuration.lay_out(data, size, name)};

  const std::vector<Error> compile_reasons = compile_refusals(files);
  Compiler compiler;
  const Status compiled = compiler.compile(files, fixed_clock(LocalDateTime{2024, 3, 7, 14, 30, 12}));
  fuzz::require(compiled.ok() == compile_reasons.empty(), "the compile refuses exactly when the check names a reason");
  // A value or file stops the compile at the first reason named; only tables too large are
  // refused together, after the passes.
  if (!compiled && compiled.error().message.rfind("Cannot compile:", 0) != 0) {
    fuzz::require(compiled.error().message == compile_reasons.front().message,
                  "the compile stops at the first reason the check names");
  }

  const EdsTemplate which = eds_template_for(files);
  const std::vector<Error> eds_reasons = eds_refusals(which, files);
  const Status written = write_eds(which, files, files.folder / "device.eds", fixed_eds_clock);
  fuzz::require(written.ok() == eds_reasons.empty(), "the EDS is refused exactly when the check names a reason");
  if (!written) fuzz::require(written.error().message == joined_errors(eds_reasons).message, "the same reasons");

  for (const std::string& warning : pdo_cob_id_warnings(files)) {
    fuzz::require(warning.find(": row ") != std::string::npos, "a warning names its row");
  }
  return 0;
}
