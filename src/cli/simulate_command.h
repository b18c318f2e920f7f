// brenvale-cli simulate: a dry run of the converter. Runs the compiled configuration of
// PROJECT_DIR (its bin folder, in the form its device receives, unless --form says) against a
// recorded J1939 log and optionally a CANopen log, writes the frames the converter would send
// to -o as one candump log, and prints the summary on stderr (or as JSON on stdout with
// --json). Exit 0 when the run completed, 1 with the message on stderr when it was refused (a
// malformed line, a log of several interfaces without a choice, a configuration that is not
// compiled or does not decode; nothing is written then), 2 for a usage error.
#pragma once

#include <string>

namespace brenvale::cli {

struct SimulateOptions {
  std::string project_dir;
  std::string j1939_log;
  std::string canopen_log;
  std::string output;
  std::string j1939_if;
  std::string canopen_if;
  std::string j1939_out = "j1939";
  std::string canopen_out = "canopen";
  std::string form;  // "", "image" or "banks"
  bool json = false;
};

int run_simulate(const SimulateOptions& options);

}  // namespace brenvale::cli
