// The signals of the DBC database a configuration was filled from that the converter's maps
// carry, for the dry run's summary and its sent frames: a TPDO names the signals of the message
// bytes it takes, an RPDO and an SDO write object those of the transmit frame bytes they fill,
// an SDO read object those of the bytes it chooses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dryrun/converter_model.h"
#include "dryrun/simulation.h"

namespace brenvale {

namespace dbc {
struct Database;
}

// "EEC1.EngSpeed [rpm]" lists, one per record of the model, in the model's order; empty where
// the frame's message is not in the database or no signal lies in the bytes.
struct ModelSignals {
  std::vector<std::vector<std::string>> tpdos;
  std::vector<std::vector<std::string>> rpdos;
  // The signals of the bytes that the frame's RPDOs and SDO write objects fill.
  std::vector<std::vector<std::string>> transmit_frames;
  std::vector<std::vector<std::string>> sdo_read;
  std::vector<std::vector<std::string>> sdo_write;
};

ModelSignals model_signals(const ConverterModel& model, const dbc::Database& db);

// The signal names of a configuration folder: none when it keeps no DBC copy; when the copy
// cannot be read, none and the reason, and the dry run goes on without them.
struct ConfigurationSignals {
  std::optional<ModelSignals> names;
  std::string problem;
};
ConfigurationSignals configuration_signals(const std::filesystem::path& folder, const ConverterModel& model);

// The signals a sent frame carries, joined by ", ": a TPDO's or a transmit frame's, and an SDO
// answer's object's (an upload answer's read object, a download answer's write object, found
// by the index and sub-index the answer carries). Empty when there are none.
std::string sent_frame_signals(const SentFrame& sent, const ConverterModel& model, const ModelSignals& names);

}  // namespace brenvale
