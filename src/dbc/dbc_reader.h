// Reading a DBC file into a Database. The file is UTF-8 (with or without a byte-order mark) or,
// when it is not valid UTF-8, Windows-1252. What the configurator does not use (signal groups,
// environment variables, signal value types, relations, ...) is skipped with a warning that
// names the line; anything else that does not follow the format stops the reading with an
// error naming the file, the line and the column (counted in characters, as editors do).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "dbc/dbc_database.h"
#include "project/result.h"

namespace brenvale::dbc {

// The largest DBC file read. A database of a whole vehicle with every J1939 parameter group and
// signal takes a few MB; 32 MiB leaves room for several times that, while the database read
// from the largest file allowed stays under half a GB (330 MB measured for the costliest
// content, 32 MiB of bare message lines; a file of real messages and signals costs about 3
// times its size, the file's text included).
inline constexpr std::uint64_t kMaxDbcFileBytes = std::uint64_t{32} << 20;

// The database in `text`, which it keeps; `file` is the name the messages give.
Result<Database> parse_dbc(std::string text, std::string_view file);

// The database in the file at `path`, which may hold at most kMaxDbcFileBytes.
Result<Database> read_dbc_file(const std::filesystem::path& path);

}  // namespace brenvale::dbc
