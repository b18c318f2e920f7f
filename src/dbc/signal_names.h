// The names of the signals that a mapped byte range of a J1939 frame carries, from the DBC
// database the configuration was filled from, so that a byte map reads
// "TPDO 0x185 byte 1-2 = EEC1.EngSpeed [rpm]" instead of bare byte numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbc/dbc_database.h"
#include "project/result.h"

namespace brenvale::dbc {

// The copy of the imported DBC file that a configuration folder keeps. Optional: the compiler and
// the EDS writer never read it, and a folder without it simply shows no signal names.
inline constexpr const char* kSignalsFile = "Signals.dbc";

// A frame as its table row gives it: data page, PGN cell (PDU format and PDU specific) and
// source address, each as typed.
struct FrameIdentity {
  std::string data_page;
  std::string pgn;
  std::string source_address;
};

// The message a frame row stands for: the one whose identifier has the same data page, PGN cell
// and source address; else, when only the source address differs, the one message of that group
// (a database describes a group once, a network may have it from another address). Nothing when
// the cells are no numbers or no such message exists.
const Message* message_of(const Database& db, const FrameIdentity& frame);

// A frame as the compiled configuration gives it: the parameter group number with its data
// pages (extended data page, data page, PDU format and PDU specific as bits 17-0) and the source
// address, when there is one.
struct FrameNumbers {
  std::uint32_t pgn = 0;
  std::optional<std::uint32_t> source_address;
};

// The same rule for a frame given in numbers.
const Message* message_of(const Database& db, const FrameNumbers& frame);

// The bytes of the message (counted from 0) that a signal occupies, first and last.
std::pair<std::uint32_t, std::uint32_t> signal_bytes(const Signal& signal);

// "Message.Signal [unit]" for every signal of `message` with a byte in first … last (message
// bytes counted from 0), in the order of the database; the unit is left out when it has none.
std::vector<std::string> signals_in_bytes(const Message& message, std::uint32_t first, std::uint32_t last);
// The same for bytes that need not follow each other (message bytes counted from 0).
std::vector<std::string> signals_in_bytes(const Message& message, const std::vector<std::uint32_t>& bytes);

// The database kept in a configuration folder: nothing when the folder has none, an error when
// the file cannot be read.
Result<std::optional<Database>> read_configuration_signals(const std::filesystem::path& folder);

}  // namespace brenvale::dbc
