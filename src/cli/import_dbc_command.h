// brenvale-cli import-dbc PROJECT_DIR FILE.dbc --receive PGN[/SA]... --transmit PGN[/SA]...:
// appends parameter groups of a DBC database to the receive and transmit frame tables, so that
// their identifiers, lengths and names are taken from the engineer's database instead of typed.
#pragma once

#include <string>
#include <vector>

namespace brenvale::cli {

struct ImportDbcOptions {
  std::string project_dir;
  std::string dbc_file;
  std::vector<std::string> receive;
  std::vector<std::string> transmit;
  bool quiet = false;
};

// 0 when both tables are written, with a summary unless quiet; 1 with the reason on stderr and
// every file as it was; 2 when neither --receive nor --transmit names a group.
int run_import_dbc(const ImportDbcOptions& options);

}  // namespace brenvale::cli
