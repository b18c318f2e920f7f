// The last part of Update Device, after the compile and the bank files: the update window that
// fits the configuration's converter.
#pragma once

#include "compiler/compiler.h"

namespace brenvale {

class TFBoot;
class TFModifyFileSx;

// The update path the compile decided: the Ethernet update window for a converter with Ethernet
// port, the firmware file window for any other; either is shown modally.
void show_update_window(UpdatePath path, TFBoot& boot, TFModifyFileSx& firmware);

}  // namespace brenvale
