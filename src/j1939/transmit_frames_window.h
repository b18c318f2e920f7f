// The window over the transmit frames table: the J1939 parameter groups the converter sent.
#pragma once

#include "grid/table_window.h"
#include "j1939/transmit_frames.h"

namespace brenvale {

class TFTransmit_J1939 : public TableWindow {
  Q_OBJECT
 public:
  TFTransmit_J1939(AppState& state, QWidget* parent);

 protected:
  Status load_table() override;
  CellTable& cells() override { return table_.cells; }
  EthernetPort port() const override { return table_.port; }
  std::vector<int> column_widths() const override;
  std::optional<RowFailure> validate() const override;
  Status save_table() const override;
  std::optional<FramesSave> frames_save() const override;

 private:
  TransmitFrames table_;
};

}  // namespace brenvale
