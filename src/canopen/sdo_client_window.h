// The SDO client window: the five J1939 frames of the converter's SDO client, one line each,
// loaded from SDOClient.xml of the open configuration when shown and written back on OK.
#pragma once

#include <array>

#include <QDialog>

#include "canopen/frame_line_window.h"
#include "canopen/sdo_client_table.h"
#include "project/project_store.h"
#include "state/app_state.h"
#include "ui/captioned.h"

class QLabel;
class QPushButton;

namespace brenvale {

namespace ui {
class TitlePanel;
}

class TFDefine_Client_SDO : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  TFDefine_Client_SDO(AppState& state, QWidget* parent);

  void Set_Lang() override;
  // Loads the file into the controls; false after an error box when the file cannot be read, and
  // then the window must not open.
  bool FormShow();
  // Loads and runs the window modally; QDialog::Accepted only after a save.
  int open_modal();

 public slots:
  void Btn_OKClick();
  void Btn_CancelClick();
  // Cancel, Escape and the title bar's close box: asks before edits not saved are dropped.
  void reject() override;

 private:
  SdoClientTable read_controls() const;
  // Checks the frames; shows the first failure and returns false.
  bool Controllo_dati(const SdoClientTable& table);

  const Catalogue& catalogue_;
  const ActiveConfiguration& active_;
  SdoClientTable shown_;  // as the controls showed it when the window opened

  // Places the controls: the row titles as wide as the widest one needs, at least their default
  // width, and the columns and the window moved and widened by as much.
  void place_controls();

  ui::TitlePanel* P_Title;
  std::array<QLabel*, kSdoClientFrameCount> row_titles_{};
  std::array<QLabel*, 5> column_titles_{};
  std::array<FrameLineControls, kSdoClientFrameCount> lines_{};
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

}  // namespace brenvale
