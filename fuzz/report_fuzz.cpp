// The configuration record and the diff over a configuration in which one table file is fuzzed
// among the valid files of the example: the record is always written and always well-formed XML,
// whatever bytes the tables hold; the byte map places every byte inside its frame; the diff
// against the example reads any configuration the compile accepts, and a configuration compared
// with itself shows no change.
#include <cstdlib>

#include <pugixml.hpp>

#include "configuration.h"
#include "diff/config_diff.h"
#include "report/byte_map.h"
#include "report/configuration_report.h"

using namespace brenvale;

namespace {

// The order is the fuzz driver's seed order; keep both alike.
constexpr const char* kNames[] = {"ParGen.xml",    "RCobDef.xml",       "TCobDef.xml",  "TpdoJ1939.xml",
                                  "pdoJ1939.xml",  "RInfoCob.xml",      "TInfoCob.xml", "SDOClient.xml",
                                  "NodeGuard.xml", "NG_J1939_Frame.xml"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FuzzedConfiguration configuration(BRENVALE_EXAMPLES "/Truck_Demo", kNames);
  static const bool fixed_date = ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1) == 0;
  fuzz::require(fixed_date, "SOURCE_DATE_EPOCH set");
  std::string name;
  const ConfigFiles files{configuration.lay_out(data, size, name)};

  const Result<std::string> record = configuration_report(files, Catalogue{});
  fuzz::require(record.ok(), "the record is always made", record ? "" : record.error().message);
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(record->data(), record->size());
  fuzz::require(static_cast<bool>(parsed), "the record is well-formed XML", parsed.description());

  if (const Result<ConfigurationMap> map = map_configuration(files)) {
    for (const auto* frames : {&map->receive_frames, &map->transmit_frames}) {
      for (const FrameMap& frame : *frames) {
        for (const MapUser& user : frame.users) {
          for (const int b : user.bytes) fuzz::require(b >= 1 && b <= frame.length, "a placed byte is in its frame");
        }
      }
    }
  }

  static const Result<ConfigurationMeaning> example = meaning_of_tables(BRENVALE_EXAMPLES "/Truck_Demo");
  fuzz::require(example.ok(), "the example compiles");
  if (const Result<ConfigurationMeaning> meaning = meaning_of_tables(files.folder)) {
    diff_configurations(*example, *meaning);
    fuzz::require(diff_configurations(*meaning, *meaning).empty(), "a configuration equals itself");
  }
  return 0;
}
