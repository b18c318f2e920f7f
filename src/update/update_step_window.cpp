/*
 * Shows, modally, either the Ethernet update window or the firmware file window, according to the
 * update path the caller has already decided.
 */
#include "update/update_step_window.h"

#include "update/boot_window.h"
#include "update/firmware_window.h"

namespace brenvale {

void show_update_window(UpdatePath path, TFBoot& boot, TFModifyFileSx& firmware) {
  if (path == UpdatePath::kEthernetUpdate) {
    // Form_Type is set before the window opens, so it shows in the mode for value 1.
    boot.Form_Type = 1;
    boot.open_modal();
  } else {
    firmware.open_modal();
  }
}

}  // namespace brenvale
