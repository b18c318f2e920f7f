/*
 * A Qt dialog where the user picks a J1939 log, an optional CANopen log and their interfaces, runs
 * dry_run_configuration on the active project, and sees the summary, a stale warning, progress and
 * a table of the first sent frames. The run executes on the GUI thread: the progress callback
 * pumps events, so Cancel or Close can set cancel_ while it runs. Save does not write the stored
 * rows but reruns the dry run with an output path. run() fills rows_, row_signals_, has_run_ and
 * frames_sent_, show_rows() draws from them, and open_modal() resets them.
 */
#include "dryrun/dry_run_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"

namespace brenvale {

namespace {

namespace fs = std::filesystem;

// Indices into the text catalogue for the dialog's labels, buttons and messages.
constexpr int kTitleText = 1291;
constexpr int kJ1939LogText = 1292;
constexpr int kCanopenLogText = 1293;
constexpr int kInterfaceText = 1294;
constexpr int kRunText = 1295;
constexpr int kCancelText = 1296;
constexpr int kSaveText = 1297;
constexpr int kCloseText = 1298;
// The first five column headers are consecutive entries starting here; the signals column has its
// own entry.
constexpr int kFirstColumnText = 1299;  // time, network, identifier, data, sent by
constexpr int kSignalsColumnText = 1347;
constexpr int kColumns = 6;
constexpr int kSignalsColumn = 5;  // shown when the configuration keeps a DBC database
constexpr int kTpdoText = 1304;
constexpr int kTransmitFrameText = 1305;
constexpr int kSdoText = 1306;
constexpr int kNoJ1939LogText = 1307;
constexpr int kCancelledText = 1308;
constexpr int kRowsShownText = 1309;
// The progress bar runs from 0 to kProgressSteps, so a value is a fraction of it.
constexpr int kProgressSteps = 1000;
constexpr const char* kLogFilter = "CAN logs (*.log);;All files (*)";

}  // namespace

TFDryRun::TFDryRun(AppState& state, QWidget* parent)
    : QDialog(parent), catalogue_(state.catalogue), active_(state.active) {
  setObjectName("TFDryRun");
  resize(820, 640);
  auto* layout = new QVBoxLayout(this);
  P_Title = new ui::TitlePanel(this);
  P_Title->setObjectName("P_Title");
  layout->addWidget(P_Title);

  auto* logs = new QGridLayout;
  // Builds one grid row and names its widgets from `name`, so the J1939 row gets "E_J1939" and
  // "E_J1939_If". Interface names are limited to 15 characters.
  const auto log_row = [&](int row, QLabel*& label, QLineEdit*& edit, QPushButton*& browse, QLabel*& if_label,
                           QLineEdit*& if_edit, const char* name) {
    label = ui::named<QLabel>(this, QString("L_%1").arg(name));
    edit = ui::named<QLineEdit>(this, QString("E_%1").arg(name));
    browse = ui::named<QPushButton>(this, QString("Btn_%1").arg(name));
    browse->setText("...");
    if_label = ui::named<QLabel>(this, QString("L_%1_If").arg(name));
    if_edit = ui::named<QLineEdit>(this, QString("E_%1_If").arg(name));
    if_edit->setMaxLength(15);
    if_edit->setFixedWidth(90);
    logs->addWidget(label, row, 0);
    logs->addWidget(edit, row, 1);
    logs->addWidget(browse, row, 2);
    logs->addWidget(if_label, row, 3);
    logs->addWidget(if_edit, row, 4);
  };
  log_row(0, L_J1939, E_J1939, Btn_J1939, L_J1939_If, E_J1939_If, "J1939");
  log_row(1, L_CANopen, E_CANopen, Btn_CANopen, L_CANopen_If, E_CANopen_If, "CANopen");
  logs->setColumnStretch(1, 1);
  layout->addLayout(logs);

  auto* run_row = new QHBoxLayout;
  Btn_Run = ui::named<QPushButton>(this, "Btn_Run");
  Btn_Cancel = ui::named<QPushButton>(this, "Btn_Cancel");
  PB_Progress = ui::named<QProgressBar>(this, "PB_Progress");
  PB_Progress->setRange(0, kProgressSteps);
  run_row->addWidget(Btn_Run);
  run_row->addWidget(Btn_Cancel);
  run_row->addWidget(PB_Progress, 1);
  layout->addLayout(run_row);

  L_Stale = ui::named<QLabel>(this, "L_Stale");
  L_Stale->setWordWrap(true);
  L_Stale->setStyleSheet("color: #B00000; font-weight: bold");
  L_Stale->hide();
  layout->addWidget(L_Stale);
  M_Summary = ui::named<QPlainTextEdit>(this, "M_Summary");
  M_Summary->setReadOnly(true);
  M_Summary->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(M_Summary, 2);
  T_Frames = ui::named<QTableWidget>(this, "T_Frames");
  T_Frames->setColumnCount(kColumns);
  T_Frames->setEditTriggers(QAbstractItemView::NoEditTriggers);
  T_Frames->setSelectionBehavior(QAbstractItemView::SelectRows);
  T_Frames->verticalHeader()->hide();
  T_Frames->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(T_Frames, 3);
  L_Rows = ui::named<QLabel>(this, "L_Rows");
  L_Rows->hide();
  layout->addWidget(L_Rows);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Btn_Save = ui::named<QPushButton>(this, "Btn_Save");
  Btn_Close = ui::named<QPushButton>(this, "Btn_Close");
  buttons->addWidget(Btn_Save);
  buttons->addWidget(Btn_Close);
  layout->addLayout(buttons);

  connect(Btn_J1939, &QPushButton::clicked, this, &TFDryRun::Btn_J1939Click);
  connect(Btn_CANopen, &QPushButton::clicked, this, &TFDryRun::Btn_CANopenClick);
  connect(Btn_Run, &QPushButton::clicked, this, &TFDryRun::Btn_RunClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFDryRun::Btn_CancelClick);
  connect(Btn_Save, &QPushButton::clicked, this, &TFDryRun::Btn_SaveClick);
  connect(Btn_Close, &QPushButton::clicked, this, &TFDryRun::Btn_CloseClick);
  set_running(false);
  Set_Lang();
}

void TFDryRun::Set_Lang() {
  const auto text = [&](int index) { return ui::qs(catalogue_.get(index)); };
  setWindowTitle(text(kTitleText));
  P_Title->set_description(text(kTitleText));
  L_J1939->setText(text(kJ1939LogText));
  L_CANopen->setText(text(kCanopenLogText));
  L_J1939_If->setText(text(kInterfaceText));
  L_CANopen_If->setText(text(kInterfaceText));
  Btn_Run->setText(text(kRunText));
  Btn_Cancel->setText(text(kCancelText));
  Btn_Save->setText(text(kSaveText));
  Btn_Close->setText(text(kCloseText));
  QStringList headers;
  // Header texts come from consecutive catalogue entries: column c uses kFirstColumnText + c.
  for (int c = 0; c < kSignalsColumn; ++c) headers << text(kFirstColumnText + c);
  headers << text(kSignalsColumnText);
  T_Frames->setHorizontalHeaderLabels(headers);
  // The source column's prefix comes from the catalogue, so the table is redrawn to follow a
  // language change.
  if (has_run_) show_rows();
}

int TFDryRun::open_modal() {
  // The last run may be of another configuration: only the chosen logs stay.
  has_run_ = false;
  rows_.clear();
  frames_sent_ = 0;
  M_Summary->clear();
  L_Stale->hide();
  PB_Progress->setValue(0);
  set_running(false);
  show_rows();
  return exec();
}

void TFDryRun::choose_log(QLineEdit* edit, const char* dialog_name) {
  QString folder;
  // The starting folder is the current file's folder. Without one it is the project's "dry-run"
  // subfolder when that exists, or else the project folder; without an open project it stays
  // empty.
  if (!edit->text().isEmpty()) {
    folder = QFileInfo(edit->text()).absolutePath();
  } else if (active_.is_open()) {
    const fs::path project = active_.files().folder;
    folder = ui::qs((fs::is_directory(project / "dry-run") ? project / "dry-run" : project).string());
  }
  const QString chosen = ui::open_file_name(this, dialog_name, folder, QString::fromUtf8(kLogFilter));
  if (!chosen.isEmpty()) edit->setText(chosen);
}

void TFDryRun::Btn_J1939Click() { choose_log(E_J1939, "OpenJ1939Log"); }

void TFDryRun::Btn_CANopenClick() { choose_log(E_CANopen, "OpenCANopenLog"); }

void TFDryRun::Btn_RunClick() {
  // The running_ check stops a nested run if a click is delivered while processEvents runs inside
  // a run.
  if (!running_) run(std::nullopt);
}

// The flag is read only by the progress callback, so the run stops at its next progress call, at
// most 65536 frames later.
void TFDryRun::Btn_CancelClick() { cancel_ = true; }

void TFDryRun::Btn_SaveClick() {
  // Saving needs a finished run, because it repeats that run with the output file set; the dialog
  // starts in the J1939 log's folder.
  if (running_ || !has_run_) return;
  const QString chosen = ui::save_file_name(this, "SaveOutputLog", QFileInfo(E_J1939->text()).absolutePath(),
                                            QString::fromUtf8(kLogFilter), "log");
  if (chosen.isEmpty()) return;
  run(fs::path(ui::us(chosen)));
}

void TFDryRun::Btn_CloseClick() { reject(); }

void TFDryRun::reject() {
  // Closing during a run cancels it first; the window closes when asked again.
  if (running_) {
    cancel_ = true;
    return;
  }
  QDialog::reject();
}

void TFDryRun::set_running(bool running) {
  running_ = running;
  // Every input and the Run and Close buttons are disabled while running, so the options cannot
  // change under the run. Cancel is the only button enabled then.
  for (QWidget* control : std::initializer_list<QWidget*>{E_J1939, Btn_J1939, E_J1939_If, E_CANopen, Btn_CANopen,
                                                          E_CANopen_If, Btn_Run, Btn_Close}) {
    control->setEnabled(!running);
  }
  Btn_Save->setEnabled(!running && has_run_);
  Btn_Cancel->setEnabled(running);
}

DryRunOptions TFDryRun::options_of_controls() const {
  // The refusal for a log with several interfaces quotes the interface field's label, telling the
  // user where to type the name.
  const std::string how_to_choose = "\"" + catalogue_.get(kInterfaceText) + "\"";
  const auto path = [](const QLineEdit* edit) { return fs::path(ui::us(edit->text().trimmed())); };
  DryRunOptions options;
  options.j1939 = {path(E_J1939), ui::us(E_J1939_If->text().trimmed()), how_to_choose};
  // A CANopen log is used only when its path field is not blank after trimming.
  if (!E_CANopen->text().trimmed().isEmpty()) {
    options.canopen = LogInput{path(E_CANopen), ui::us(E_CANopen_If->text().trimmed()), how_to_choose};
  }
  return options;
}

bool TFDryRun::run(const std::optional<fs::path>& output) {
  if (E_J1939->text().trimmed().isEmpty()) {
    ui::error_box(this, ui::qs(catalogue_.get(kNoJ1939LogText)));
    return false;
  }
  DryRunOptions options = options_of_controls();
  options.output = output;
  std::vector<SentFrame> rows;
  // Only the first kMaxRows sent frames are kept for the table. The lambda captures the local
  // vector by reference, which holds because the run finishes before run() returns.
  options.on_sent = [&rows](const SentFrame& sent) {
    if (rows.size() < static_cast<std::size_t>(kMaxRows)) rows.push_back(sent);
  };
  options.progress = [this](std::uint64_t read, std::uint64_t total) {
    // Example: 250 of 1000 bytes read gives 250 * 1000 / 1000 = 250 steps. A total of 0 shows 0
    // instead of dividing.
    PB_Progress->setValue(total == 0 ? 0 : static_cast<int>(read * kProgressSteps / total));
    QCoreApplication::processEvents();
    return !cancel_;
  };
  cancel_ = false;
  PB_Progress->setValue(0);
  set_running(true);
  // Synchronous: this call returns only after the whole dry run, with events processed only inside
  // the progress callback.
  const auto outcome = dry_run_configuration(active_.files().folder, options);
  set_running(false);
  if (!outcome) {
    // A cancelled run comes back as an error, so cancel_ decides whether to show the cancelled
    // text instead of an error box.
    if (cancel_) {
      M_Summary->setPlainText(ui::qs(catalogue_.get(kCancelledText)));
    } else {
      ui::error_box(this, ui::qs(outcome.error().message));
    }
  } else {
    M_Summary->setPlainText(ui::qs(outcome->summary));
  }
  // A failed run clears what the table showed of the run before.
  has_run_ = outcome.ok();
  rows_ = outcome ? std::move(rows) : std::vector<SentFrame>{};
  row_signals_.clear();
  // Signal texts are computed once per kept row here, so show_rows() only reads them.
  has_signal_names_ = outcome && outcome->signal_names.names;
  if (has_signal_names_) {
    for (const SentFrame& sent : rows_) {
      row_signals_.push_back(sent_frame_signals(sent, outcome->model, *outcome->signal_names.names));
    }
  }
  frames_sent_ = outcome ? outcome->result.frames_written : 0;
  L_Stale->setText(outcome ? ui::qs(stale_warning(outcome->compiled)) : QString());
  // The warning label is visible only when the compiled files were marked stale.
  L_Stale->setVisible(outcome && outcome->compiled.stale);
  PB_Progress->setValue(outcome ? kProgressSteps : 0);
  Btn_Save->setEnabled(has_run_);
  show_rows();
  return has_run_;
}

QString TFDryRun::source_text(const SentFrame& sent) const {
  // Any origin other than TPDO or transmit frame takes the SDO prefix.
  const int prefix = sent.origin == SentFrame::Origin::kTpdo            ? kTpdoText
                     : sent.origin == SentFrame::Origin::kTransmitFrame ? kTransmitFrameText
                                                                        : kSdoText;
  return ui::qs(catalogue_.get(prefix) + sent_frame_cells(sent).source);
}

void TFDryRun::show_rows() {
  // Each call rebuilds every row's items, because language changes and new runs both come through
  // here.
  T_Frames->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const SentFrame& sent = rows_[static_cast<std::size_t>(r)];
    const SentFrameCells cells = sent_frame_cells(sent);
    // row_signals_ is empty without signal names, so rows past its end show no signals.
    const QString signal_names = static_cast<std::size_t>(r) < row_signals_.size()
                                     ? ui::qs(row_signals_[static_cast<std::size_t>(r)])
                                     : QString();
    const QString texts[kColumns] = {ui::qs(cells.time),       sent.network == Network::kJ1939 ? "J1939" : "CANopen",
                                     ui::qs(cells.identifier), ui::qs(cells.data),
                                     source_text(sent),        signal_names};
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // Each cell carries the row's signals as a tooltip, even while the signals column is hidden.
      item->setToolTip(signal_names);
      T_Frames->setItem(r, c, item);
    }
  }
  T_Frames->setColumnHidden(kSignalsColumn, !has_signal_names_);
  T_Frames->resizeColumnsToContents();
  // The count line shows only when rows were cut off, for example 1000 rows shown of 5000 frames
  // sent.
  const bool cut = frames_sent_ > rows_.size();
  L_Rows->setText(
      ui::qs(catalogue_.get(kRowsShownText) + std::to_string(rows_.size()) + " / " + std::to_string(frames_sent_)));
  L_Rows->setVisible(cut);
}

}  // namespace brenvale
