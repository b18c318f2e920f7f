/*
 * Builds every window of the configurator once and connects them through callbacks. The main
 * window is owned here and is built first; every other window receives it as parent.
 * recaption_order_ fixes which windows re-read their catalogue texts and in what order. wire_steps
 * binds each named button of the main window, and each map-user kind of the mapping window, to the
 * window or action it opens. Dialog results decide the follow-up: the active configuration, the
 * shown configuration and the saved settings change only on Accepted.
 */
#include "app/window_set.h"

#include "app/main_window.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "canopen/node_guard_window.h"
#include "canopen/rpdo_window.h"
#include "canopen/sdo_client_window.h"
#include "canopen/sdo_server_window.h"
#include "canopen/tpdo_window.h"
#include "dbc/import_dbc_dialog.h"
#include "dryrun/dry_run_window.h"
#include "grid/table_window.h"
#include "j1939/receive_frames_window.h"
#include "j1939/transmit_frames_window.h"
#include "options/about_window.h"
#include "options/options_window.h"
#include "options/version_check.h"
#include "report/mapping_window.h"
#include "settings/par_gen_window.h"
#include "update/boot_window.h"
#include "update/firmware_window.h"
#include "update/update_step_window.h"

namespace brenvale {

WindowSet::WindowSet(AppState& app_state) : state(app_state) {
  // Set on the class before any window is created, so every table window built below already has
  // the importer.
  TableWindow::set_row_importer(choose_dbc_rows);
  main = std::make_unique<TFMain>(state, nullptr);
  new_project = new TFNew_Project(state, main.get());
  open_conf = new TFOpenConf(state, main.get());
  about = new TFAbout(state, main.get());
  options = new TFSoftOptions(state, main.get());
  tpdo = new TFDefine_TPDO(state, main.get());
  rpdo = new TFDefine_RPDO(state, main.get());
  sdo_read = new TFDefine_Server_SDO_Read(state, main.get());
  sdo_write = new TFDefine_Server_SDO_Write(state, main.get());
  sdo_client = new TFDefine_Client_SDO(state, main.get());
  node_guard = new TFDefine_NodeGuard(state, main.get());
  receive_frames = new TFReceive_J1939(state, main.get());
  transmit_frames = new TFTransmit_J1939(state, main.get());
  boot = new TFBoot(state, main.get());
  par_gen = new TFParGen2(state, main.get());
  firmware = new TFModifyFileSx(state, main.get());
  mapping = new TFMapping(state, main.get());
  dry_run = new TFDryRun(state, main.get());

  // The update window sets its captions each time it is shown; the firmware and about windows
  // have fixed English texts.
  recaption_order_ = {main.get(), new_project, open_conf, options, sdo_client,     node_guard,
                      rpdo,       sdo_read,    sdo_write, tpdo,    receive_frames, transmit_frames,
                      par_gen,    mapping,     dry_run};
  // A language change started from the main window recaptions every window listed in
  // recaption_order_. The options window instead calls the main window's own Change_Language.
  main->set_change_language([this] { Change_Language(); });
  options->set_change_language([this] { main->Change_Language(); });
  // Both the timer and the options window ask the maker's server.
  main->set_version_check([] { return check_version(); });
  options->set_version_check([] { return ask_version(); });
  wire_steps();
}

WindowSet::~WindowSet() = default;

void WindowSet::Change_Language() {
  // Windows left out of recaption_order_ (about, boot, firmware) keep whatever captions they
  // already have.
  for (ui::Captioned* window : recaption_order_) window->Set_Lang();
}

void WindowSet::wire_steps() {
  main->set_step("Btn_New", [this] {
    // A cancelled new-project dialog leaves the shown configuration as it was.
    if (new_project->open_modal() == QDialog::Accepted) main->Show_Configuration();
  });
  main->set_step("Btn_Open", [this] {
    if (open_conf->open_modal() == QDialog::Accepted) {
      // The active configuration changes only on OK; the name is read after the dialog has closed.
      state.active.activate(open_conf->Name_Conf());
      main->Show_Configuration();
    }
  });
  main->set_step("Btn_Info", [this] { about->open_modal(); });
  main->set_step("Btn_Opz", [this] {
    if (options->open_modal() == QDialog::Accepted) {
      // The accepted options are saved before the update timer is switched, so the switch sees the
      // stored settings.
      main->Save_Setting();
      main->Switch_Update_Timer();
    }
  });
  main->set_step("Btn_CANopen_EDSFile", [this] { main->Create_EDS(); });
  main->set_step("Btn_CreateBin", [this] { main->Update_Device(); });
  // The main window chooses the UpdatePath; both update windows are handed over, and
  // show_update_window picks between them.
  main->set_update_window([this](UpdatePath path) { show_update_window(path, *boot, *firmware); });
  main->set_step("Btn_Prm_Gen", [this] { par_gen->open_modal(); });
  main->set_step("Btn_Set_SDO_Client", [this] { sdo_client->open_modal(); });
  main->set_step("Btn_Set_NodeGuard", [this] { node_guard->open_modal(); });
  main->set_step("Btn_Receive_J1939", [this] { receive_frames->open_modal(); });
  main->set_step("Btn_Transmit_J1939", [this] { transmit_frames->open_modal(); });
  main->set_step("Btn_Define_Receive_TPDO", [this] { tpdo->open_modal(); });
  main->set_step("Btn_Define_Transmit_RPDO", [this] { rpdo->open_modal(); });
  main->set_step("Btn_Define_Receive_SDO", [this] { sdo_read->open_modal(); });
  main->set_step("Btn_Define_Transmit_SDO", [this] { sdo_write->open_modal(); });
  main->set_step("Btn_Report", [this] { main->Create_Report(); });
  main->set_step("Btn_Mapping", [this] { mapping->open_modal(); });
  main->set_step("Btn_DryRun", [this] { dry_run->open_modal(); });
  // A byte of the map opens the window of the table that uses it.
  mapping->set_open_window([this](MapUserKind kind) {
    // A kind without a case here opens no window.
    switch (kind) {
      case MapUserKind::kTpdo:
        tpdo->open_modal();
        break;
      case MapUserKind::kRpdo:
        rpdo->open_modal();
        break;
      case MapUserKind::kSdoRead:
        sdo_read->open_modal();
        break;
      case MapUserKind::kSdoWrite:
        sdo_write->open_modal();
        break;
    }
  });
}

}  // namespace brenvale
