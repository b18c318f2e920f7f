// brenvale-dbc-bench FILE.dbc...: reads each DBC file as the configurator does and prints its
// message and signal counts, so that dbc_bench.py can time a whole reading process against
// canmatrix loading the same file and check that both saw the same database.
#include <cstdio>

#include "dbc/dbc_reader.h"
#include "dbc/j1939_groups.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brenvale-dbc-bench FILE.dbc...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const brenvale::Result<brenvale::dbc::Database> db = brenvale::dbc::read_dbc_file(argv[i]);
    if (!db) {
      std::fprintf(stderr, "%s\n", db.error().message.c_str());
      return 1;
    }
    std::size_t signals = 0;
    std::size_t groups = 0;
    for (const brenvale::dbc::Message& m : db->messages) {
      signals += m.signals.size();
      groups += brenvale::dbc::is_parameter_group(*db, m) ? 1 : 0;
    }
    std::printf("%zu %zu %zu\n", db->messages.size(), signals, groups);
  }
  return 0;
}
