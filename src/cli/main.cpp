// brenvale-cli: the configurator's core without a display, for scripts and build servers.
#include <csignal>

#include "cli/commands.h"

int main(int argc, char** argv) {
  // A write beyond the file size limit must fail like a full disk, so that the output is left
  // as it was and the user gets a message; the default action would end the process mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  return brenvale::cli::run_cli(argc, argv);
}
