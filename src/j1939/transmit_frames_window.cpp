/*
 * Binds the transmit frames table to the shared table window in the same way as the receive
 * window. The constructor adds a DBC import button and fills the grid. load_table reads the port
 * setting and the transmit frames file into table_. The overrides pass table_ to the transmit
 * frames functions for validation, saving and the row moves that other tables reference.
 */
#include "j1939/transmit_frames_window.h"

#include <QPushButton>

#include "ui/dialog_frame.h"

namespace brenvale {

TFTransmit_J1939::TFTransmit_J1939(AppState& state, QWidget* parent)
    : TableWindow(state, parent, "TFTransmit_J1939",
                  Captions{548, 549, kTransmitRowNumberHeader, 550, 551, 552, 553, kTransmitDeleteQuestion}, 784, 337) {
  // The button is created and connected before fill_grid runs.
  Btn_Import_DBC = add_extra_button("Btn_Import_DBC");
  connect(Btn_Import_DBC, &QPushButton::clicked, this, &TFTransmit_J1939::Btn_Import_DBCClick);
  fill_grid();
}

void TFTransmit_J1939::Set_Lang() {
  TableWindow::Set_Lang();
  // Uses catalogue entry 1340, the same caption as the receive window's button. The null check
  // covers a call made before the button exists.
  if (Btn_Import_DBC != nullptr) Btn_Import_DBC->setText(ui::qs(state_.catalogue.get(1340)));
}

// The transmit window passes true where the receive window passes false.
void TFTransmit_J1939::Btn_Import_DBCClick() { import_rows(true); }

Status TFTransmit_J1939::load_table() {
  const ConfigFiles files = state_.active.files();
  Result<TransmitFrames> table = open_transmit_frames(files.path(Table::kSettings), files.path(Table::kTransmitFrames));
  // On failure table_ keeps what it held before.
  if (!table) return table.error();
  table_ = std::move(*table);
  return ok_status();
}

// Eleven widths, one per grid column, while TransmitColumn has ten data columns.
std::vector<int> TFTransmit_J1939::column_widths() const { return {30, 60, 70, 60, 90, 60, 80, 85, 70, 70, 130}; }

std::optional<RowFailure> TFTransmit_J1939::validate() const { return validate_transmit_frames(table_); }

Status TFTransmit_J1939::save_table() const {
  return save_transmit_frames(table_, state_.active.files().path(Table::kTransmitFrames));
}

std::optional<FramesSave> TFTransmit_J1939::frames_save() const { return transmit_frames_save(table_); }

}  // namespace brenvale
