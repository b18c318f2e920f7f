// The window over the transmit PDOs: CANopen process data taken from bytes of received J1939 frames.
#pragma once

#include "canopen/pdo_table.h"
#include "grid/table_window.h"

namespace brenvale {

class TFDefine_TPDO : public TableWindow {
  Q_OBJECT
 public:
  TFDefine_TPDO(AppState& state, QWidget* parent);

 protected:
  Status load_table() override;
  CellTable& cells() override { return table_.cells; }
  EthernetPort port() const override { return table_.port; }
  std::vector<int> column_widths() const override;
  std::optional<RowFailure> validate() const override;
  Status save_table() const override;
  QStringList list_choices(int column) const override;

 private:
  PdoTable table_{PdoVariant::kTransmit, EthernetPort::kWithPort};
};

}  // namespace brenvale
