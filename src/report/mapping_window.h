// The Mapping window: the byte map of the open configuration (report/byte_map.h), every frame's
// bytes as a row of buttons coloured as in the configuration record. Clicking a byte names the
// PDOs and objects that use it and opens the window of the first of them; the map is read again
// when that window closes, so what it saved shows at once.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "project/project_store.h"
#include "report/byte_map.h"
#include "state/app_state.h"
#include "text/catalogue.h"
#include "ui/captioned.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brenvale {

namespace ui {
class TitlePanel;
}

class TFMapping : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  TFMapping(AppState& state, QWidget* parent);

  void Set_Lang() override;
  // Reads the map of the open configuration into the window; false after an error box when a
  // table cannot be read, and then the window must not open.
  bool FormShow();
  int open_modal();
  // What opens the window of a PDO or object kind (set by the window set).
  void set_open_window(std::function<void(MapUserKind)> open) { open_window_ = std::move(open); }

  const ConfigurationMap& map() const { return map_; }

 public slots:
  void Byte_Click();
  void Btn_CloseClick();

 private:
  void Show_Map();
  void add_frames(const std::vector<FrameMap>& frames, char side);

  const Catalogue& catalogue_;
  const ActiveConfiguration& active_;
  std::function<void(MapUserKind)> open_window_;
  ConfigurationMap map_;

  ui::TitlePanel* P_Title;
  QLabel* L_Hint;
  QScrollArea* sga;
  QWidget* content_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* L_Selected;
  QPushButton* Btn_Close;
};

}  // namespace brenvale
