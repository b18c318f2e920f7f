// The decoder on fuzzed compiled forms. The first byte chooses the form: 0 a configuration image
// (the rest of the input), anything else the bank image (the next 16384 bytes bank 1, the rest
// bank 2). Either the form decodes, and then every count lies within its table and every frame
// reference names an existing frame, or it is refused with a message that starts with the file
// and the offset; both renderings of a decoded form are produced without fault.
#include <string>

#include "compiler/layout.h"
#include "decode/decode.h"
#include "decode/decode_render.h"
#include "fuzz_support.h"

using namespace brenvale;

namespace {

bool refers_within(std::uint32_t frame, std::size_t frames) { return frame >= 1 && frame <= frames; }

void check_refusal(const Error& error) {
  const bool named = error.message.rfind("bank.bin, offset ", 0) == 0 ||
                     error.message.rfind("bank1.bin, offset ", 0) == 0 ||
                     error.message.rfind("bank2.bin, offset ", 0) == 0;
  fuzz::require(named, "a refusal starts with the file and the offset");
}

void check_image(ConstByteSpan bytes) {
  const Result<DecodedImage> decoded = decode_image(bytes, "bank.bin");
  if (!decoded) return check_refusal(decoded.error());
  const DecodedImage& m = *decoded;
  fuzz::require(m.receive_frames.size() <= layout::kReceiveFrames.records &&
                    m.sdo_write.size() <= layout::kSdoWrite.records && m.tpdos.size() <= layout::kTpdos.records &&
                    m.guarded_nodes.size() <= layout::kNodeGuard.records,
                "a decoded image's counts lie within its tables");
  for (const SdoObjectRecord& o : m.sdo_read)
    fuzz::require(refers_within(o.frame, m.receive_frames.size()), "SDO read frame exists");
  for (const SdoObjectRecord& o : m.sdo_write)
    fuzz::require(refers_within(o.frame, m.transmit_frames.size()), "SDO write frame exists");
  for (const TpdoRecord& p : m.tpdos)
    fuzz::require(refers_within(p.frame, m.receive_frames.size()), "TPDO frame exists");
  for (const RpdoRecord& p : m.rpdos)
    fuzz::require(refers_within(p.frame, m.transmit_frames.size()), "RPDO frame exists");
  fuzz::require(!decoded_text(m, {"bank.bin"}).empty() && !decoded_json(m, {"bank.bin"}).empty(),
                "a decoded image renders");
}

void check_banks(ConstByteSpan bank1, ConstByteSpan bank2) {
  const Result<DecodedBanks> decoded = decode_banks(bank1, "bank1.bin", bank2, "bank2.bin");
  if (!decoded) return check_refusal(decoded.error());
  const DecodedBanks& m = *decoded;
  fuzz::require(m.receive_rows.size() <= layout::kReceiveRows.capacity() &&
                    m.sdo_write.size() <= layout::kSdoWriteRows.capacity() &&
                    m.guarded_nodes.size() <= layout::kNodeGuardRows.capacity(),
                "a decoded bank image's lists lie within their regions");
  for (const SdoObjectRow& o : m.sdo_read)
    fuzz::require(refers_within(o.frame, m.receive_rows.size()), "SDO read frame exists");
  for (const SdoObjectRow& o : m.sdo_write)
    fuzz::require(refers_within(o.frame, m.transmit_frames.size()), "SDO write frame exists");
  for (const PdoRow& p : m.tpdos) fuzz::require(refers_within(p.frame, m.receive_rows.size()), "TPDO frame exists");
  for (const PdoRow& p : m.rpdos) fuzz::require(refers_within(p.frame, m.transmit_frames.size()), "RPDO frame exists");
  fuzz::require(
      !decoded_text(m, {"bank1.bin", "bank2.bin"}).empty() && !decoded_json(m, {"bank1.bin", "bank2.bin"}).empty(),
      "a decoded bank image renders");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ConstByteSpan rest(data + 1, size - 1);
  if (data[0] == 0) {
    check_image(rest);
  } else {
    const std::size_t first = rest.size() < layout::kBankSize ? rest.size() : layout::kBankSize;
    check_banks(rest.first(first), rest.subspan(first));
  }
  return 0;
}
