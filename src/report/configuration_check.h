// What `check` finds in a configuration, as data: the OK-validation of every table window on the
// files as stored, in the order of the main window's steps, each failure as "<file>: <message>";
// every row that refers to a frame that does not exist; every reason the compile, and the EDS
// writer with the template of the configuration's hardware variant, would refuse the
// configuration, found by their own rules. Then the warnings: PDO COB-IDs that collide with each
// other or with the node's predefined connection set. The command line and the configuration
// record show the same words.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/project_store.h"
#include "text/catalogue.h"

namespace brenvale {

// One table window's OK-validation over the stored files: its failures as "<file>: <message>"
// lines (a table window stops at its first failure, so usually one line or none).
using TableCheck = std::function<std::vector<std::string>(const ConfigFiles&, const Catalogue&)>;

// The checks in the order of the main window's steps.
const std::vector<TableCheck>& table_checks();

struct CheckReport {
  // What stops a later step, as "<file>: <message>" or "<file>: row <n>: <message>", in order.
  std::vector<std::string> problems;
  // What is allowed but probably not meant, in the same form, without the "warning: " prefix.
  std::vector<std::string> warnings;
};

CheckReport check_configuration(const ConfigFiles& files, const Catalogue& catalogue);

}  // namespace brenvale
