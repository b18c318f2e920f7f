/*
 * Maps J1939 frames to DBC messages and byte ranges to signal names. message_of parses a frame's
 * data page, PGN and source address from cell text, then scans the extended messages for that PGN.
 * A message from that exact source address is preferred, otherwise a single other sender is
 * accepted. signal_bytes gives the bytes a signal covers, and signals_in_bytes tests those bytes
 * against a range or a list. read_configuration_signals loads a folder's signals file when it is
 * there.
 */
#include "dbc/signal_names.h"

#include <algorithm>
#include <system_error>

#include "compiler/j1939_id.h"
#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"
#include "text/int_text.h"

namespace brenvale::dbc {

const Message* message_of(const Database& db, const FrameIdentity& frame) {
  const std::optional<std::int32_t> dp = parse_int(frame.data_page);
  const std::optional<std::int32_t> pgn = parse_int(frame.pgn);
  const std::optional<std::int32_t> sa = parse_int(frame.source_address);
  // A PGN that does not parse, or lies outside 0..0xFFFF, matches no message.
  if (!pgn || *pgn < 0 || *pgn > 0xFFFF) return nullptr;
  // Only the lowest bit of the data page counts, and it goes into bit 16: page 1 with PGN 0xFEF1
  // gives 0x1FEF1.
  const std::uint32_t page = dp ? static_cast<std::uint32_t>(*dp) & 1u : 0u;
  return message_of(db,
                    FrameNumbers{page << 16 | static_cast<std::uint32_t>(*pgn),
                                 sa ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*sa)) : std::nullopt});
}

const Message* message_of(const Database& db, const FrameNumbers& frame) {
  const Message* exact = nullptr;
  const Message* other_sender = nullptr;
  int other_senders = 0;
  for (const Message& message : db.messages) {
    const std::optional<std::uint32_t> id29 = extended_id(message.id);
    if (!id29) continue;
    const J1939Id id = split_j1939_id(*id29);
    if (id.pgn_cell_with_pages() != frame.pgn) continue;
    if (frame.source_address && id.source_address == *frame.source_address) {
      exact = &message;
      break;
    }
    other_sender = &message;
    ++other_senders;
  }
  if (exact != nullptr) return exact;
  // Without an exact source match, a PGN sent by exactly one other node still resolves; two or
  // more senders are ambiguous and give null.
  return other_senders == 1 ? other_sender : nullptr;
}

std::pair<std::uint32_t, std::uint32_t> signal_bytes(const Signal& signal) {
  // A zero length counts as one bit, so the last byte is the start bit's own byte.
  const std::uint32_t length = signal.length == 0 ? 1 : signal.length;
  if (signal.byte_order == ByteOrder::kLittleEndian) {
    return {signal.start_bit / 8, (signal.start_bit + length - 1) / 8};
  }
  // Big-endian: the start bit is the most significant one; the value runs down through that
  // byte's lower bits and on into the following bytes.
  const std::uint32_t first = signal.start_bit / 8;
  const std::uint32_t in_first = signal.start_bit % 8 + 1;
  const std::uint32_t rest = length > in_first ? length - in_first : 0;
  // For example, start bit 13 with length 12: 6 bits fit in byte 1, 6 remain, and (6+7)/8 adds one
  // more byte, so the signal covers bytes 1 to 2.
  return {first, first + (rest + 7) / 8};
}

namespace {

// "Message.Signal [unit]" for every signal of `message` that `takes` a byte of, in database order.
template <typename Takes>
std::vector<std::string> signals_where(const Message& message, Takes takes) {
  std::vector<std::string> names;
  for (const Signal& signal : message.signals) {
    const auto [from, to] = signal_bytes(signal);
    if (!takes(from, to)) continue;
    std::string name = std::string(long_name(message)) + "." + std::string(long_name(signal));
    if (!signal.unit.empty()) name += " [" + std::string(signal.unit) + "]";
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

std::vector<std::string> signals_in_bytes(const Message& message, std::uint32_t first, std::uint32_t last) {
  // An overlap test: a signal covering bytes 2..3 is listed for the range 3..5 but not for 4..5.
  return signals_where(message, [&](std::uint32_t from, std::uint32_t to) { return to >= first && from <= last; });
}

std::vector<std::string> signals_in_bytes(const Message& message, const std::vector<std::uint32_t>& bytes) {
  return signals_where(message, [&](std::uint32_t from, std::uint32_t to) {
    return std::any_of(bytes.begin(), bytes.end(), [&](std::uint32_t b) { return b >= from && b <= to; });
  });
}

Result<std::optional<Database>> read_configuration_signals(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kSignalsFile;
  std::error_code error;
  // A missing file, or a failure while checking for it, gives an empty optional; only a failed
  // read is an error.
  if (!std::filesystem::exists(path, error)) return std::optional<Database>();
  Result<Database> db = read_dbc_file(path);
  if (!db) return db.error();
  return std::optional<Database>(std::move(*db));
}

}  // namespace brenvale::dbc
