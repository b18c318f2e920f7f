// The converter as a dry run drives it: the compiled configuration, read back by decode, in one
// shape for both compiled forms. The two forms tell the device different things: the
// configuration image (device with Ethernet port) carries each frame's and each PDO's own
// sending conditions, data page and transport protocol window; the bank image (device without)
// carries none of them, and what the device is assumed to do there is set down here once, for
// the simulation and its summary alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode/decoded_configuration.h"
#include "project/result.h"

namespace brenvale {

enum class CompiledForm { kImage, kBanks };

// A J1939 parameter group the converter takes; its data is `byte_count` bytes of the message
// from `start_byte` (counted from 0) on.
struct ModelReceiveFrame {
  std::uint32_t pgn = 0;  // 18 bits: data page and PGN
  std::uint32_t source = 0;
  std::uint32_t start_byte = 0;
  std::uint32_t byte_count = 8;
};

// A J1939 frame the converter sends: 8 bytes under a fixed identifier.
struct ModelTransmitFrame {
  std::uint32_t can_id = 0;  // the identifier word's low 29 bits
  bool on_request = false;
  bool on_change = false;
  bool on_timer = false;
  std::uint32_t timer_ms = 0;
};

struct ModelTpdo {
  std::uint32_t cob_id = 0;
  std::uint32_t dimension = 0;
  std::uint32_t start_byte = 1;  // counted from 1
  std::uint32_t frame = 0;       // receive frame index, from 0
  bool on_change = false;
  bool on_can = false;
  bool on_timer = false;
  std::uint32_t timer_ms = 0;
};

struct ModelRpdo {
  std::uint32_t cob_id = 0;
  std::uint32_t dimension = 0;
  std::uint32_t start_byte = 1;  // counted from 1
  std::uint32_t frame = 0;       // transmit frame index, from 0
};

struct ModelSdoObject {
  std::uint32_t index = 0;
  std::uint32_t sub_index = 0;
  std::uint32_t size = 4;                  // 4, 2 or 1 bytes
  std::array<std::uint32_t, 4> choices{};  // frame byte (from 1) of value byte 1 (MSB) ... 4; 0 none
  std::uint32_t frame = 0;                 // frame index, from 0
  bool send = false;                       // write objects: send the frame after a write
};

struct ConverterModel {
  CompiledForm form = CompiledForm::kImage;
  std::uint32_t node_id = 0;
  std::optional<std::uint32_t> j1939_address;  // the image form only
  std::vector<ModelReceiveFrame> receive_frames;
  std::vector<ModelTransmitFrame> transmit_frames;
  std::vector<ModelTpdo> tpdos;
  std::vector<ModelRpdo> rpdos;
  std::vector<ModelSdoObject> sdo_read;
  std::vector<ModelSdoObject> sdo_write;
  // What the configuration asks for that the dry run leaves out, a sentence each.
  std::vector<std::string> not_simulated;
};

// Refuses a configuration the converter could not run as it stands: a node ID outside 1 ... 127,
// a PDO of no 1 ... 8 bytes or whose bytes lie outside its frame, an object whose byte choice
// names no byte of its frame. The message names the table and the record (from 1).
Result<ConverterModel> model_of(const DecodedImage& image);
Result<ConverterModel> model_of(const DecodedBanks& banks);

}  // namespace brenvale
