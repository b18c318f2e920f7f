// A seeded generator of valid configurations: the ten table files of a configuration, as the
// table editors would write them, with values in the ranges the editors accept. The same seed
// gives the same files from the same build (the numbers are drawn without the standard
// library's distributions, whose results differ between implementations; the order in which a
// compiler evaluates function arguments can still differ).
//
// Every table's size stays within both compiled forms, so that both hold every row: empty
// tables (no rows, or no file), full tables (as many rows as the smaller form holds), and sizes
// in between; multi-packet receive frames; both hardware variants; numbers written in the
// decimal and hexadecimal forms the editors store.
#pragma once

#include <cstdint>
#include <filesystem>

namespace brenvale::testing {

struct GeneratedShape {
  bool with_port = false;
  bool full = false;   // every table at its largest
  bool empty = false;  // every table without rows
};

// Writes the table files into `folder` (which exists) and says what was chosen.
GeneratedShape write_generated_configuration(const std::filesystem::path& folder, std::uint32_t seed);

}  // namespace brenvale::testing
