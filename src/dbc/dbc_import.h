// Filling the J1939 frame tables from a DBC database: the engineer names parameter groups by
// their number (and, where several nodes send one, by source address), and each becomes a row of
// the receive or transmit frames table with the identifier fields and length the database gives.
// The rows go through the tables' own checks, so an import leaves a table the windows accept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbc/dbc_database.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "project/result.h"
#include "text/catalogue.h"

namespace brenvale::dbc {

// A parameter group as the user names it: "PGN" or "PGN/SA", each number decimal or hexadecimal
// with "0x" (61444, 0xF004/0).
struct GroupChoice {
  std::uint32_t pgn = 0;
  std::optional<std::uint8_t> source_address;
  std::string text;  // as typed, for messages
};

Result<GroupChoice> parse_group_choice(std::string_view text);

// The message of the database that a choice names. Refused, each with the file and the line of
// the message in question: no message with that PGN (and source address); several, when no
// source address chooses one (all are listed); a message that is not a J1939 parameter group.
Result<const Message*> find_group(const Database& db, std::string_view file, const GroupChoice& choice);

// Every parameter group of the database, in file order: what the frame windows offer.
std::vector<const Message*> parameter_groups(const Database& db);

// Whether a parameter group answers the search line of the import list: its PGN (decimal, or
// hexadecimal with or without "0x") or its name contains the text, letters in any case. An empty
// text (blanks aside) matches every group.
bool group_matches(const Message& message, std::string_view search);

enum class FrameDirection { kReceive, kTransmit };

// The cells a message gives a frame row. The PGN cell holds the PDU format and PDU specific
// bits of the message's identifier (the data page has its own cell): for a group sent to one
// destination (PDU1) that keeps the destination address the database gives, since the converter
// forms and matches identifiers from this cell. Receive rows of more than 8 bytes arrive over the
// transport protocol, taken whole from byte 0; transmit rows carry 8 bytes, and a message with a
// cycle time (GenMsgCycleTime) goes out on that timer.
struct FrameRow {
  std::uint8_t priority = 6;
  std::uint8_t data_page = 0;
  std::uint16_t pgn_cell = 0;
  std::uint8_t source_address = 0;
  std::uint32_t length = 8;
  std::optional<std::uint32_t> cycle_ms;
  std::string mnemonic;
};

// The row of a message, or why it cannot be one: not a parameter group, an extended data page
// (which the tables have no cell for), a transmit message longer than 8 bytes, a receive message
// longer than the transport protocol carries.
Result<FrameRow> frame_row(const Database& db, std::string_view file, const Message& message, FrameDirection direction);

// Appends the messages' rows after the table's content, then runs the table's own check.
// Refused, with the table left as it was: a row that cannot be made, more rows than the table
// holds, or the check's first failure (in the catalogue's words).
Status append_receive_rows(ReceiveFrames& table, const Database& db, std::string_view file,
                           const std::vector<const Message*>& messages, const Catalogue& catalogue);
Status append_transmit_rows(TransmitFrames& table, const Database& db, std::string_view file,
                            const std::vector<const Message*>& messages, const Catalogue& catalogue);

// The cells, every column in the table's order, that the messages give new rows of the receive
// or transmit frames table: what a frames window appends to its grid after its `filled_rows`.
// Refused like the rows of the import, and when they would not fit in the table. Nothing else is
// checked; the table's check runs when the window saves.
Result<std::vector<std::vector<std::string>>> frame_row_cells(const Database& db, std::string_view file,
                                                              const std::vector<const Message*>& messages,
                                                              FrameDirection direction, int filled_rows);

struct ImportSummary {
  int receive_rows = 0;
  int transmit_rows = 0;
};

// The import of the command line: reads the DBC file, appends the chosen groups to the receive
// and transmit frame tables of the configuration folder and writes both tables, with a copy of
// the database (kSignalsFile, replacing one an earlier import kept), as one set. Any refusal
// writes nothing.
Result<ImportSummary> import_dbc(const std::filesystem::path& folder, const std::filesystem::path& dbc_file,
                                 const std::vector<GroupChoice>& receive, const std::vector<GroupChoice>& transmit,
                                 const Catalogue& catalogue);

}  // namespace brenvale::dbc
