// brenvale-cli check PROJECT_DIR: the one command to run before the update. It runs the
// OK-validation of every table window on the files as stored, in the order of the main window's
// steps, and prints each failure as "<file>: <message>"; lists every row that refers to a frame
// that does not exist; then every reason the compile, and the EDS writer with the template of the
// configuration's hardware variant, would refuse the configuration, found by their own rules.
// Exit 1 when any of these was printed. Last come warnings, each on a line beginning "warning: ":
// PDO COB-IDs that collide with each other or with the node's predefined connection set; they
// change the exit code only with --strict. When nothing at all was found, one line says so unless
// quiet.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/project_store.h"
#include "text/catalogue.h"

namespace brenvale::cli {

// One table window's OK-validation over the stored files: its failures as "<file>: <message>"
// lines (a table window stops at its first failure, so usually one line or none).
using TableCheck = std::function<std::vector<std::string>(const ConfigFiles&, const Catalogue&)>;

// The checks in the order of the main window's steps.
const std::vector<TableCheck>& table_checks();

struct CheckOptions {
  std::string project_dir;
  bool strict = false;  // warnings fail the check too
  bool quiet = false;  // no line when nothing was found
};

int run_check(const CheckOptions& options);

struct CheckReport {
  // What stops a later step, as "<file>: <message>" or "<file>: row <n>: <message>", in order.
  std::vector<std::string> problems;
  // What is allowed but probably not meant, in the same form, without the "warning: " prefix.
  std::vector<std::string> warnings;
};

CheckReport check_configuration(const ConfigFiles& files, const Catalogue& catalogue);

}  // namespace brenvale::cli
