// The Dry Run window: the open configuration, as last compiled, run against a recorded J1939 log
// and, when chosen, a recorded CANopen log (dryrun/dry_run.h). It shows the summary and the
// frames the converter would send, and saves them as a log by running again into the chosen file,
// so that what is saved comes from the same writer as the command line's. A run reads the logs in
// steps, between which the window answers its Cancel button and shows the progress.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QDialog>

#include "dryrun/dry_run.h"
#include "state/app_state.h"
#include "text/catalogue.h"
#include "ui/captioned.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace brenvale {

namespace ui {
class TitlePanel;
}

class TFDryRun : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  // The table keeps the first frames only, so that a long run costs bounded memory; the saved log
  // holds them all.
  static constexpr int kMaxRows = 10000;

  TFDryRun(AppState& state, QWidget* parent);

  void Set_Lang() override;
  // Opens with the logs chosen before and no run shown.
  int open_modal();

 public slots:
  void Btn_J1939Click();
  void Btn_CANopenClick();
  void Btn_RunClick();
  void Btn_CancelClick();
  void Btn_SaveClick();
  void Btn_CloseClick();
  void reject() override;

 private:
  void choose_log(QLineEdit* edit, const char* dialog_name);
  DryRunOptions options_of_controls() const;
  // Runs the dry run into `output` (none: no file); false after an error box or a cancel. A run
  // that is refused, fails or is cancelled clears the table; only a missing J1939 log leaves it.
  bool run(const std::optional<std::filesystem::path>& output);
  void show_rows();
  void set_running(bool running);
  QString source_text(const SentFrame& sent) const;

  const Catalogue& catalogue_;
  const ActiveConfiguration& active_;
  bool running_ = false;
  bool cancel_ = false;
  bool has_run_ = false;
  std::vector<SentFrame> rows_;
  std::vector<std::string> row_signals_;  // per row: the signals of what sent it (column and tool tip)
  bool has_signal_names_ = false;         // the configuration keeps a DBC database
  std::uint64_t frames_sent_ = 0;

  ui::TitlePanel* P_Title;
  QLabel* L_J1939;
  QLineEdit* E_J1939;
  QPushButton* Btn_J1939;
  QLabel* L_J1939_If;
  QLineEdit* E_J1939_If;
  QLabel* L_CANopen;
  QLineEdit* E_CANopen;
  QPushButton* Btn_CANopen;
  QLabel* L_CANopen_If;
  QLineEdit* E_CANopen_If;
  QPushButton* Btn_Run;
  QPushButton* Btn_Cancel;
  QProgressBar* PB_Progress;
  QLabel* L_Stale;
  QPlainTextEdit* M_Summary;
  QTableWidget* T_Frames;
  QLabel* L_Rows;
  QPushButton* Btn_Save;
  QPushButton* Btn_Close;
};

}  // namespace brenvale
