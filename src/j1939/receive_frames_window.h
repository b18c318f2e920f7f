// The window over the receive frames table: the J1939 parameter groups the converter received.
#pragma once

#include "grid/table_window.h"
#include "j1939/receive_frames.h"

namespace brenvale {

class TFReceive_J1939 : public TableWindow {
  Q_OBJECT
 public:
  TFReceive_J1939(AppState& state, QWidget* parent);

  void Set_Lang() override;

 public slots:
  // Appends parameter groups of a DBC file after the grid's filled rows.
  void Btn_Import_DBCClick();

 protected:
  Status load_table() override;
  CellTable& cells() override { return table_.cells; }
  EthernetPort port() const override { return table_.port; }
  std::vector<int> column_widths() const override;
  std::optional<RowFailure> validate() const override;
  Status save_table() const override;
  std::optional<FramesSave> frames_save() const override;

 private:
  QPushButton* Btn_Import_DBC = nullptr;
  ReceiveFrames table_;
};

}  // namespace brenvale
