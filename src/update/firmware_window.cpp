/*
 * Builds the firmware file for a converter without Ethernet port and hands it to the flashing
 * program. Each time the window is shown, it resets the bank boxes, progress bar and port, finds
 * the configuration's bin folder and checks that the master firmware exists; the button is enabled
 * only when the master is there. The button runs Merge and then Flash. Merge builds a FirmwareJob
 * from the fields set on show, runs merge_firmware and keeps its result in last_merge_ and
 * merged_. Flash reads those two fields and starts the flashing program only after a complete
 * merge.
 */
#include "update/firmware_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "update/program_runner.h"
#include "update/update_feedback.h"

namespace brenvale {

namespace {

constexpr int kClientWidth = 430;
constexpr int kClientHeight = 224;
// The bar counts in thousandths of the bytes handled: done 3,000,000 of total 12,000,000 gives
// 3,000,000 * 1000 / 12,000,000 = 250.
constexpr int kProgressSteps = 1000;

// Without auto-fill the palette's Window colour is not painted; this both resets a box to the
// dialog colour and marks a missing bank red.
void paint_background(QCheckBox* box, const QColor& colour) {
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, colour);
  box->setAutoFillBackground(true);
  box->setPalette(pal);
}

}  // namespace

TFModifyFileSx::TFModifyFileSx(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("TFModifyFileSx");
  // A tool window without system menu: only the X button closes it.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Generate Firmware");

  Avanzamento = ui::named<QProgressBar>(this, "Avanzamento");
  Avanzamento->setRange(0, kProgressSteps);
  Avanzamento->setTextVisible(false);
  cbport = ui::named<QComboBox>(this, "cbport");
  // The index, not the text, is passed to the flashing program, so COM1 is sent as 0 and COM8 as
  // 7.
  for (int i = 1; i <= 8; ++i) cbport->addItem(QString("COM%1").arg(i));
  LbButton2 = new QPushButton("Execute update firmware", this);
  LbButton2->setObjectName("LbButton2");
  LbButton2->setAutoDefault(false);
  LbButton1 = new QPushButton("X", this);
  LbButton1->setObjectName("LbButton1");
  LbButton1->setAutoDefault(false);

  // The bank selection of the firmware file; fixed for this converter (banks 1 and 2), so the
  // panel stays hidden.
  GbBank = ui::named<QGroupBox>(this, "GbBank");
  auto* banks = new QHBoxLayout(GbBank);
  for (int i = 0; i < 5; ++i) {
    Cbbank[i] = new QCheckBox(QString("Bank %1").arg(i + 1), GbBank);
    Cbbank[i]->setObjectName(QString("Cbbank%1").arg(i + 1));
    // Banks 1 and 2 are shown and checked, the same selection as FirmwareJob's default.
    Cbbank[i]->setVisible(i < 2);
    Cbbank[i]->setChecked(i < 2);
    banks->addWidget(Cbbank[i]);
  }
  GbBank->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(Avanzamento);
  auto* port_row = new QHBoxLayout;
  port_row->addWidget(cbport);
  port_row->addStretch();
  layout->addLayout(port_row);
  layout->addWidget(GbBank);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LbButton2);
  buttons->addStretch();
  buttons->addWidget(LbButton1);
  layout->addLayout(buttons);

  connect(LbButton2, &QPushButton::clicked, this, &TFModifyFileSx::LbButton2Click);
  connect(LbButton1, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(kClientWidth, kClientHeight);
}

void TFModifyFileSx::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  NomeFileSx = kMasterFirmwareName;
  GbBank->hide();
  // Centred horizontally, with the bottom edge at mid-height: an area of height 1080 from top 0
  // and a height of 224 give y = 540 - 224 = 316.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + area.height() / 2 - height());
  }
  for (int i = 0; i < 5; ++i) {
    Cbbank[i]->setVisible(i < 2);
    Cbbank[i]->setChecked(i < 2);
    paint_background(Cbbank[i], palette().color(QPalette::Window));
  }
  cbport->setCurrentIndex(0);
  Avanzamento->setValue(0);
  LbButton2->setEnabled(false);
  // Cleared on every show, so Flash refuses until a merge in this showing succeeds.
  merged_ = false;

  const std::filesystem::path folder = state_.active.folder();
  std::error_code ec;
  NomeDirBin.clear();
  // When there is no bin folder, NomeDirBin stays empty and the merge fails with kBinFolderMissing
  // for the first selected bank.
  if (!folder.empty() && std::filesystem::is_directory(folder / "bin", ec)) NomeDirBin = folder / "bin";
  const std::filesystem::path master = state_.folders.master() / kMasterFirmwareName;
  // Returning here leaves the button disabled, so neither Merge nor Flash can run without a
  // master.
  if (!std::filesystem::is_regular_file(master, ec)) {
    const Feedback where = {{feedback::kMasterMissing, master.string()}, {feedback::kUpdateStopped, {}}};
    ui::error_box(this, QString("Error file ") + kMasterFirmwareName + " not found\n" +
                            ui::qs(feedback_text(state_.catalogue, where)));
    return;
  }
  // The output goes into the active configuration's folder as "New_" + the master name.
  NomeDirSxNew = folder;
  NomeFileSxNew = new_firmware_name(NomeFileSx);
  LbButton2->setEnabled(true);
}

void TFModifyFileSx::LbButton2Click() {
  Merge();
  Flash();
}

void TFModifyFileSx::Merge() {
  for (QCheckBox* box : Cbbank) paint_background(box, palette().color(QPalette::Window));
  Avanzamento->setValue(0);
  LbButton2->setEnabled(false);

  FirmwareJob job;
  job.master = state_.folders.master() / NomeFileSx;
  job.output = NomeDirSxNew / NomeFileSxNew;
  job.bin_folder = NomeDirBin;
  // A bank is selected when its box is shown (within the hidden panel) and checked.
  for (int i = 0; i < 5; ++i)
    job.selected[static_cast<std::size_t>(i)] = !Cbbank[i]->isHidden() && Cbbank[i]->isChecked();
  // The merge runs on this thread; processing events without user input lets the bar repaint while
  // keeping clicks out until it returns.
  last_merge_ = merge_firmware(job, [this](std::uint64_t done, std::uint64_t total) {
    Avanzamento->setValue(total ? static_cast<int>(done * kProgressSteps / total) : 0);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // Set full even after a failure; the outcome is reported by Flash.
  Avanzamento->setValue(kProgressSteps);
  LbButton2->setEnabled(true);
  merged_ = last_merge_.complete();
  for (int number : last_merge_.banks_not_found) {
    // Bank numbers count from 1, so number - 1 is the box's index.
    paint_background(Cbbank[number - 1], Qt::red);
  }
}

void TFModifyFileSx::Flash() {
  // Only a firmware file that this merge made, with every bank in it, may reach the converter.
  if (!merged_) {
    ui::message_box(this, ui::qs(firmware_merge_message(last_merge_)));
    return;
  }
  const std::filesystem::path output = NomeDirSxNew / NomeFileSxNew;
  std::error_code ec;
  // The output is looked up again on disk before it is passed on.
  if (!std::filesystem::is_regular_file(output, ec)) {
    ui::message_box(this, "File *.Sx Not Found,Abort Procedure");
    return;
  }
  const Catalogue& cat = state_.catalogue;
  if (const Feedback missing = missing_flash_writer(state_.folders); !missing.empty()) {
    ui::message_box(this, "FlashWrite.exe Not Found, Procedure Aborted\n" + ui::qs(feedback_text(cat, missing)));
    return;
  }
  // The quoted output path, then the port index: with COM3 chosen the second parameter is "2".
  const std::string parameters = quote_parameter(output.string()) + " " + std::to_string(cbport->currentIndex());
  const bool started = start_program(state_.folders.flash_writer(), split_parameters(parameters));
  const QString outcome =
      ui::qs(feedback_text(cat, flash_writer_outcome(state_.folders, started, output, ui::us(cbport->currentText()))));
  // The outcome text is shown either way; a failed start adds the abort line in front of it.
  if (started) {
    ui::message_box(this, outcome);
  } else {
    ui::message_box(this, "FlashWrite.exe Not Started, Procedure Aborted\n" + outcome);
  }
}

}  // namespace brenvale
