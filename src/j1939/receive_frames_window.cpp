/*
 * Binds the receive frames table to the shared table window. The constructor adds the DBC import
 * button, then fills the grid. load_table reads the Ethernet port setting and the frames file into
 * table_. cells() and port() expose table_ to the base class, and validate, save_table and
 * frames_save pass it to the receive frames functions.
 */
#include "j1939/receive_frames_window.h"

#include <QPushButton>

#include "ui/dialog_frame.h"

namespace brenvale {

TFReceive_J1939::TFReceive_J1939(AppState& state, QWidget* parent)
    : TableWindow(state, parent, "TFReceive_J1939",
                  Captions{522, 523, kReceiveRowNumberHeader, 524, 525, 526, 527, kReceiveDeleteQuestion}, 876, 337) {
  Btn_Import_DBC = add_extra_button("Btn_Import_DBC");
  connect(Btn_Import_DBC, &QPushButton::clicked, this, &TFReceive_J1939::Btn_Import_DBCClick);
  // The grid is filled only after the extra button exists and its click is connected.
  fill_grid();
}

void TFReceive_J1939::Set_Lang() {
  TableWindow::Set_Lang();
  // The caption comes from catalogue entry 1340. The null check covers a call made before the
  // constructor has created the button.
  if (Btn_Import_DBC != nullptr) Btn_Import_DBC->setText(ui::qs(state_.catalogue.get(1340)));
}

// The receive window passes false where the transmit window passes true.
void TFReceive_J1939::Btn_Import_DBCClick() { import_rows(false); }

Status TFReceive_J1939::load_table() {
  const ConfigFiles files = state_.active.files();
  Result<ReceiveFrames> table = open_receive_frames(files.path(Table::kSettings), files.path(Table::kReceiveFrames));
  // On a failed read the error is returned and table_ keeps its previous rows.
  if (!table) return table.error();
  table_ = std::move(*table);
  return ok_status();
}

// One width per grid column, in column order.
std::vector<int> TFReceive_J1939::column_widths() const { return {30, 70, 60, 90, 110, 70, 70, 80, 80, 70, 120}; }

std::optional<RowFailure> TFReceive_J1939::validate() const { return validate_receive_frames(table_); }

Status TFReceive_J1939::save_table() const {
  return save_receive_frames(table_, state_.active.files().path(Table::kReceiveFrames));
}

std::optional<FramesSave> TFReceive_J1939::frames_save() const { return receive_frames_save(table_); }

}  // namespace brenvale
