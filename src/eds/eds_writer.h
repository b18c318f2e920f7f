// The electronic data sheet (EDS) of the configured converter, for the CANopen master. Two
// templates exist, one per hardware variant; most of each is fixed, and the configuration adds
// its PDOs and its server SDO objects. The whole text is built in memory and written in one
// piece, so a failed generation leaves any earlier file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eds/eds_inputs.h"
#include "eds/eds_time.h"
#include "project/project_store.h"
#include "project/result.h"

namespace brenvale {

enum class EdsTemplate { kWithPort, kWithoutPort };

// The PDO files, then the read and the write server SDO files of a configuration; every reason
// they cannot be described goes to `refusals` (see read_server_sdo_objects).
EdsInputs read_eds_inputs(const ConfigFiles& files, std::vector<Error>& refusals);
Result<EdsInputs> read_eds_inputs(const ConfigFiles& files);

// The text of the data sheet: CR LF line ends, ASCII. `time` stamps the without-port template
// only. The entries of every SDO_Index are written in sub-index order. A server SDO object whose
// index the template describes itself (the PDO data objects of the device without Ethernet
// port, for example) is refused.
Result<std::string> eds_text(EdsTemplate which, EdsInputs inputs, const LocalDateTime& time);

// Every reason write_eds refuses to describe this configuration with `which`, one a line, each
// naming the file and, where there is one, the row: unreadable table files, rows without a
// required value, server SDO objects with two sizes, with sub-index 255, with a sub-index 0 of
// other than one byte beside other sub-indices, or with an index the template uses itself.
// Empty when the sheet can be written (the clock and the write are not looked at).
std::vector<Error> eds_refusals(EdsTemplate which, const ConfigFiles& files);

using EdsClock = std::function<Result<LocalDateTime>()>;

// Reads the configuration, builds the text and replaces `output` with it. Any error (every
// reason of eds_refusals, a bad clock, a failed write) comes back as a message and leaves
// `output` as it was. When written, `objects` (if given) receives the sheet's object count.
Status write_eds(EdsTemplate which, const ConfigFiles& files, const std::filesystem::path& output,
                 const EdsClock& clock = local_time_now, std::size_t* objects = nullptr);

// The objects a sheet describes: the sum of the SupportedObjects of its object lists.
std::size_t eds_object_count(std::string_view text);

// The template of a configuration's hardware variant, by the Ethernet-port test on ParGen.xml:
// with port (also without ParGen.xml) the with-port template, otherwise the without-port one.
EdsTemplate eds_template_for(const ConfigFiles& files);

// The "EDS File" step once the user has chosen a file: the template by the Ethernet-port test,
// the name completed by with_eds_extension, then write_eds.
Status write_eds_for_configuration(const ConfigFiles& files, const std::filesystem::path& chosen,
                                   const EdsClock& clock = local_time_now);

// The save dialog's file type.
inline constexpr const char* kEdsFileFilter = "Electronic Data Sheet (*.eds)";
inline constexpr const char* kEdsExtension = "eds";

// A file name typed without an extension gets ".eds"; any other name is kept as typed.
std::filesystem::path with_eds_extension(const std::filesystem::path& typed);

}  // namespace brenvale
