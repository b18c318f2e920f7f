// brenvale-cli decode: shows what the compiled files of a configuration tell the converter.
// `decode PROJECT_DIR` reads the form the configuration's device receives from its bin folder
// (bank.bin with Ethernet port, bank1.bin and bank2.bin without; --form chooses the other);
// `decode FILE` reads one configuration image, `decode FILE1 FILE2` banks 1 and 2. Exit 0 with
// the decoded configuration on stdout (text, or JSON with --json); 1 with the message on stderr
// when a file cannot be read or does not decode; 2 for a usage error.
#pragma once

#include <string>
#include <vector>

namespace brenvale::cli {

struct DecodeOptions {
  std::vector<std::string> paths;
  bool json = false;
  std::string form;  // "", "image" or "banks"
};

int run_decode(const DecodeOptions& options);

}  // namespace brenvale::cli
