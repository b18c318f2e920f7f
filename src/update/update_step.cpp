/*
 * Shows the update window that matches the active configuration: the Ethernet update window when
 * the settings table's file calls for it, otherwise the firmware file window, each modally.
 */
#include "update/update_step.h"

#include "app/update_path.h"
#include "update/boot_window.h"
#include "update/firmware_window.h"

namespace brenvale {

void show_update_window(AppState& state, TFBoot& boot, TFModifyFileSx& firmware) {
  if (takes_ethernet_update(state.active.files().path(Table::kSettings))) {
    // Form_Type is set before exec so that the boot window opens in its update mode.
    boot.Form_Type = 1;
    boot.exec();
  } else {
    firmware.exec();
  }
}

}  // namespace brenvale
