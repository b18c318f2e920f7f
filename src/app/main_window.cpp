/*
 * Builds the main window at fixed positions, captions it from the catalogue and sends every button
 * through one slot. The constructor runs the state's start-up first, then lays out the labels and
 * buttons, arms the update timer and sets the captions. Btn_Click closes the window on Btn_Close,
 * refuses steps while no configuration is open, and otherwise runs the action registered with
 * set_step under the button's object name. The update timer fires once after the first interval
 * and from then on after the later one; closing the window saves the settings and quits the
 * application.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "eds/eds_writer.h"
#include "options/update_timer.h"
#include "report/configuration_report.h"
#include "state/product.h"
#include "ui/dialog_frame.h"
#include "ui/file_dialog.h"
#include "ui/glyphs.h"
#include "ui/link_label.h"
#include "ui/message_box.h"
#include "ui/named.h"

namespace brenvale {

namespace {

// QTimer::setInterval takes an int, so both intervals are turned into their counts, which are used
// as milliseconds.
constexpr int kFirstCheckMs = static_cast<int>(UpdateCheckTimer::kFirstInterval.count());
constexpr int kLaterChecksMs = static_cast<int>(UpdateCheckTimer::kLaterInterval.count());

// Buttons that work without an open configuration.
bool needs_configuration(const QString& name) {
  // Every other name needs an open configuration, including an empty name or one with no
  // registered step.
  return name != "Btn_New" && name != "Btn_Open" && name != "Btn_Close" && name != "Btn_Info" && name != "Btn_Opz";
}

}  // namespace

TFMain::TFMain(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  // Creation is the start-up: folders, settings, language and the remembered configuration come
  // first, since every later window reads them at its own creation.
  state_.start_up();
  setObjectName("TFMain");
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  // The size hint and the fixed size set at the end keep the hand-placed widget positions valid.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  L_SW_Code = add_label("L_SW_Code", 16, 8);
  L_SW_Code->setText(QString::fromUtf8(kProductCode));
  QFont big = L_SW_Code->font();
  big.setPointSize(20);
  big.setBold(true);
  L_SW_Code->setFont(big);
  ui::set_text_colour(L_SW_Code, QColor(128, 128, 128));
  L_SW_Code->adjustSize();

  L_SW_Desc = add_label("L_SW_Desc", 16, 42);
  L_SW_Desc->setText(QString::fromUtf8(kProductDescription));
  QFont bold = L_SW_Desc->font();
  bold.setBold(true);
  L_SW_Desc->setFont(bold);
  ui::set_text_colour(L_SW_Desc, QColor(128, 128, 128));
  L_SW_Desc->adjustSize();

  // The update link stays hidden until Timer_UpdateTimer finds a newer version.
  LL_Update = new ui::LinkLabel(this);
  LL_Update->setObjectName("LL_Update");
  LL_Update->move(208, 19);
  LL_Update->hide();

  Btn_Info = add_button("Btn_Info", 516, 8, 50, 50);
  Btn_Info->setIcon(ui::glyph_icon(ui::Glyph::kInformation));
  Btn_Opz = add_button("Btn_Opz", 574, 8, 50, 50);
  Btn_Opz->setIcon(ui::glyph_icon(ui::Glyph::kOptions));
  Btn_Close = add_button("Btn_Close", 632, 8, 50, 50);
  Btn_Close->setIcon(ui::glyph_icon(ui::Glyph::kClose));

  L_Begin = add_label("L_Begin", 16, 84);
  auto* Shape2 = ui::named<QFrame>(this, "Shape2");
  Shape2->setFrameShape(QFrame::Box);
  Shape2->setGeometry(80, 70, 348, 36);
  L_Name_Conf = add_label("L_Name_Conf", 87, 75);
  L_Name_Conf_L2 = add_label("L_Name_Conf_L2", 87, 88);

  // Each step label sits 16 pixels below the top of its button row: the first row is at 112 and
  // its label at 128, and so on down to 420 and 436.
  const int step_tops[8] = {128, 172, 216, 260, 304, 348, 392, 436};
  for (int i = 0; i < 8; ++i) {
    // The object names run from L_Step_1 to L_Step_8.
    L_Step[i] = add_label(QString("L_Step_%1").arg(i + 1).toUtf8().constData(), 16, step_tops[i]);
  }

  Btn_New = add_button("Btn_New", 80, 112);
  Btn_Open = add_button("Btn_Open", 258, 112);
  Btn_Prm_Gen = add_button("Btn_Prm_Gen", 80, 156);
  Btn_Receive_J1939 = add_button("Btn_Receive_J1939", 80, 200);
  Btn_Define_Receive_SDO = add_button("Btn_Define_Receive_SDO", 258, 200);
  Btn_Define_Receive_TPDO = add_button("Btn_Define_Receive_TPDO", 436, 200);
  Btn_Transmit_J1939 = add_button("Btn_Transmit_J1939", 80, 244);
  Btn_Define_Transmit_SDO = add_button("Btn_Define_Transmit_SDO", 258, 244);
  Btn_Define_Transmit_RPDO = add_button("Btn_Define_Transmit_RPDO", 436, 244);
  Btn_Set_SDO_Client = add_button("Btn_Set_SDO_Client", 80, 288);
  Btn_Set_NodeGuard = add_button("Btn_Set_NodeGuard", 80, 332);
  Btn_CANopen_EDSFile = add_button("Btn_CANopen_EDSFile", 80, 376);
  Btn_CreateBin = add_button("Btn_CreateBin", 80, 420);
  Btn_Mapping = add_button("Btn_Mapping", 258, 332);
  Btn_Report = add_button("Btn_Report", 258, 420);
  Btn_DryRun = add_button("Btn_DryRun", 436, 420);

  maker_link_ = new ui::LinkLabel(this);
  maker_link_->setObjectName("L_Maker_Link");
  QString site = QString::fromStdString(maker_server());
  const int scheme = site.indexOf("://");
  maker_link_->set_link(scheme >= 0 ? site.mid(scheme + 3) : site, QString::fromStdString(maker_home_page()));
  maker_link_->adjustSize();
  maker_link_->move(565, 436);

  auto* Shape1 = ui::named<QFrame>(this, "Shape1");
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setGeometry(10, 471, 674, 1);

  Timer_Update = ui::named<QTimer>(this, "Timer_Update");
  Timer_Update->setInterval(kFirstCheckMs);
  connect(Timer_Update, &QTimer::timeout, this, &TFMain::Timer_UpdateTimer);

  // The client height is the top of the last step's button plus 152.
  ui::fix_size_centered(this, 694, 420 + 152);

  // Runs before Set_Lang, which reads the update link's visibility and url.
  Switch_Update_Timer();
  Set_Lang();
}

QPushButton* TFMain::add_button(const char* name, int left, int top, int width, int height) {
  auto* button = ui::named<QPushButton>(this, name);
  button->setGeometry(left, top, width, height);
  connect(button, &QPushButton::clicked, this, &TFMain::Btn_Click);
  return button;
}

QLabel* TFMain::add_label(const char* name, int left, int top) {
  auto* label = ui::named<QLabel>(this, name);
  label->move(left, top);
  return label;
}

void TFMain::Set_Lang() {
  const Catalogue& cat = state_.catalogue;
  auto text = [&](int index) { return QString::fromStdString(cat.get(index)); };
  auto set_label = [](QLabel* label, const QString& t) {
    label->setText(t);
    label->adjustSize();
  };
  set_label(L_Begin, text(0));
  // Steps 1 to 7 take catalogue texts 1 to 7, while step 8 takes text 336.
  for (int i = 0; i < 7; ++i) set_label(L_Step[i], text(1 + i));
  set_label(L_Step[7], text(336));
  Btn_New->setText(text(11));
  Btn_Open->setText(text(12));
  Btn_Prm_Gen->setText(text(13));
  Btn_Receive_J1939->setText(text(14));
  Btn_Transmit_J1939->setText(text(15));
  Btn_CreateBin->setText(text(18));
  Btn_Info->setToolTip(text(19));
  Btn_Opz->setToolTip(text(20));
  Btn_Close->setToolTip(text(21));
  Btn_Define_Receive_SDO->setText(text(337));
  Btn_Define_Transmit_SDO->setText(text(338));
  Btn_Define_Receive_TPDO->setText(text(339));
  Btn_Define_Transmit_RPDO->setText(text(340));
  Btn_Set_SDO_Client->setText(text(341));
  Btn_Set_NodeGuard->setText(text(342));
  Btn_CANopen_EDSFile->setText(text(343));
  Btn_Mapping->setText(text(1311));
  Btn_Report->setText(text(1310));
  Btn_DryRun->setText(text(1290));
  // The update link is re-captioned only if it is showing or has already been given a url, and it
  // keeps that url.
  if (LL_Update->isVisible() || !LL_Update->url().isEmpty()) LL_Update->set_link(text(23), LL_Update->url());
  // Ends with the configuration lines, so a language change re-captions them as well.
  Show_Configuration();
}

void TFMain::Show_Configuration() {
  const Catalogue& cat = state_.catalogue;
  // An open configuration shows caption 10 and its name; with none open, texts 8 and 9 fill both
  // lines.
  if (state_.active.is_open()) {
    L_Name_Conf->setText(QString::fromStdString(cat.get(10)));
    L_Name_Conf_L2->setText(QString::fromStdString(state_.active.name()));
  } else {
    L_Name_Conf->setText(QString::fromStdString(cat.get(8)));
    L_Name_Conf_L2->setText(QString::fromStdString(cat.get(9)));
  }
  L_Name_Conf->adjustSize();
  L_Name_Conf_L2->adjustSize();
}

void TFMain::set_step(const QString& button_name, std::function<void()> action) {
  // A second registration under the same name replaces the first.
  steps_[button_name] = std::move(action);
}

void TFMain::Change_Language() {
  // When it is set, the callback re-captions every window; without it, only this window changes.
  if (change_language_) {
    change_language_();
  } else {
    Set_Lang();
  }
}

void TFMain::Btn_Click() {
  // Called directly with no sender, the name is empty, so the call can only show the
  // no-configuration error or do nothing.
  const QString name = sender() ? sender()->objectName() : QString();
  if (name == "Btn_Close") {
    close();
    return;
  }
  if (needs_configuration(name) && !state_.active.is_open()) {
    ui::error_box(this, QString::fromStdString(state_.catalogue.get(22)));
    return;
  }
  const auto step = steps_.find(name);
  // A registered but empty function is skipped, just as a missing entry is.
  if (step != steps_.end() && step->second) step->second();
}

void TFMain::Switch_Update_Timer() {
  if (state_.settings.update_check_enabled()) {
    // Switching on a running timer must not restart its countdown.
    if (!Timer_Update->isActive()) Timer_Update->start();
  } else {
    Timer_Update->stop();
  }
}

void TFMain::Timer_UpdateTimer() {
  // Stopped during the check, so no timeout can fire while it runs; the countdown restarts only
  // after the check ends.
  Timer_Update->stop();
  // With no check set, the answer counts as "no newer version" and the link is hidden.
  const bool newer = version_check_ && version_check_();
  if (newer) {
    LL_Update->set_link(QString::fromStdString(state_.catalogue.get(23)),
                        QString::fromStdString(maker_download_page()));
    LL_Update->adjustSize();
    LL_Update->show();
  } else {
    LL_Update->hide();
  }
  Timer_Update->setInterval(kLaterChecksMs);
  Timer_Update->start();
}

void TFMain::Create_EDS() {
  const ConfigFiles files = state_.active.files();
  // The dialog starts in the configuration's folder.
  const QString chosen = ui::save_file_name(this, "SaveEDS", ui::qs(files.folder.string()),
                                            QString::fromUtf8(kEdsFileFilter), QString::fromUtf8(kEdsExtension));
  // An empty name means the dialog was cancelled, so nothing is written.
  if (chosen.isEmpty()) return;
  const Status written = write_eds_for_configuration(files, ui::us(chosen));
  if (!written.ok()) ui::error_box(this, ui::qs(written.error().message));
}

bool TFMain::Create_Report() {
  const ConfigFiles files = state_.active.files();
  // The record always has the same name in the configuration folder, so each report replaces the
  // last one.
  const std::filesystem::path output = files.folder / kReportFileName;
  const Status written = write_configuration_report(files, state_.catalogue, output);
  if (!written.ok()) {
    ui::error_box(this, ui::qs(written.error().message));
    return false;
  }
  // The browser is opened only after a successful write.
  ui::open_url(QUrl::fromLocalFile(ui::qs(output.string())).toString());
  return true;
}

bool TFMain::Update_Device() {
  // Passing the member compiler_ lets each compile reuse its buffers.
  const Result<UpdatePath> compiled = compile_and_write(compiler_, state_.active.files(), compile_clock());
  if (!compiled) {
    ui::error_box(this, ui::qs(compile_error_text(state_.catalogue, compiled.error())));
    return false;
  }
  // The compile has decided the update path; the update window follows it.
  if (show_update_window_) show_update_window_(*compiled);
  return true;
}

void TFMain::Save_Setting() {
  const Status saved = state_.save_settings();
  if (!saved.ok()) ui::error_box(this, QString::fromStdString(saved.error().message));
}

void TFMain::closeEvent(QCloseEvent* event) {
  // The settings are saved before the close is accepted; a failed save is shown but does not stop
  // the close.
  Save_Setting();
  event->accept();
  // Quitting explicitly ends the event loop even if other top-level windows are still open.
  QApplication::quit();
}

void TFMain::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Because of painted_, only the first paint schedules a quit; the zero-delay single shot lets
  // that paint finish before the loop ends.
  if (quit_when_shown_ && !painted_) {
    painted_ = true;
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }
}

}  // namespace brenvale
