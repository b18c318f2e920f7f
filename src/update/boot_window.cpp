/*
 * The Ethernet update dialog: the user types the device address into four byte edits, picks an
 * update option and whether to read back, and presses Update. The constructor builds fixed-height
 * panels in one vertical layout and calls Set_Lang, which sets every text from the catalogue and
 * sizes the window. showEvent calls Set_Lang again and loads the saved address, option and
 * read-back flag. Btn_UpdateClick checks for the needed files, pings the address, writes the
 * request file, starts the updater through start_program_and_wait and reports the outcome in a
 * box.
 */
#include "update/boot_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/dot_key.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"
#include "update/ethernet_update_file.h"
#include "update/icmp_pinger.h"
#include "update/ip_split.h"
#include "update/program_runner.h"
#include "update/update_feedback.h"

namespace brenvale {

namespace {

// These are the stacked panel heights; their sum, 69 + 49 + 72 + 40 = 230, is the client height at
// this width.
constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kIpHeight = 49;
constexpr int kOptionsHeight = 72;
constexpr int kButtonHeight = 40;

QWidget* panel(QWidget* parent, const char* name, int height) {
  auto* p = ui::named<QWidget>(parent, name);
  p->setFixedHeight(height);
  return p;
}

}  // namespace

TFBoot::TFBoot(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("TFBoot");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Ping builds a new pinger from this factory for every attempt.
  pinger_factory_ = [] { return std::make_unique<IcmpPinger>(); };

  P_Title = new ui::TitlePanel(this, kTitleHeight);

  P_IP_Address = panel(this, "P_IP_Address", kIpHeight);
  L_IP_Address = ui::named<QLabel>(P_IP_Address, "L_IP_Address");
  auto* ip_row = new QHBoxLayout(P_IP_Address);
  ip_row->setContentsMargins(16, 4, 16, 4);
  ip_row->addWidget(L_IP_Address);
  ip_row->addStretch();
  // Dot labels go only between edits, so the row reads: label, stretch, E_IP1 . E_IP2 . E_IP3 .
  // E_IP4.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ip_row->addWidget(new QLabel(".", P_IP_Address));
    E_IP[i] = new QLineEdit("0", P_IP_Address);
    E_IP[i]->setObjectName(QString("E_IP%1").arg(i + 1));
    E_IP[i]->setFixedWidth(40);
    ip_row->addWidget(E_IP[i]);
  }
  // Typing "." in one byte edit jumps to the next edit instead of entering the dot.
  ui::move_on_dot(this, {E_IP[0], E_IP[1], E_IP[2], E_IP[3]});

  // The device search and the COM port belong to other converters' update modes; this one has
  // only the Ethernet mode, where both stay hidden.
  P_Eth_Search = ui::named<QWidget>(this, "P_Eth_Search");
  P_Eth_Search->hide();
  P_Serial = ui::named<QWidget>(this, "P_Serial");
  P_Serial->hide();

  P_Options = panel(this, "P_Options", kOptionsHeight);
  L_Update_Option = ui::named<QLabel>(P_Options, "L_Update_Option");
  CB_Update_Options = ui::named<QComboBox>(P_Options, "CB_Update_Options");
  CB_Update_Option_Read_Back = ui::named<QCheckBox>(P_Options, "CB_Update_Option_Read_Back");
  auto* options = new QVBoxLayout(P_Options);
  options->setContentsMargins(16, 4, 16, 4);
  auto* option_row = new QHBoxLayout;
  option_row->addWidget(L_Update_Option);
  option_row->addWidget(CB_Update_Options, 1);
  options->addLayout(option_row);
  options->addWidget(CB_Update_Option_Read_Back);

  P_Button = panel(this, "P_Button", kButtonHeight);
  Btn_Cancel = ui::named<QPushButton>(P_Button, "Btn_Cancel");
  // Neither button is auto-default, so Enter does not click one of them even when it has the
  // focus.
  Btn_Cancel->setAutoDefault(false);
  Btn_Update = ui::named<QPushButton>(P_Button, "Btn_Update");
  Btn_Update->setAutoDefault(false);
  auto* buttons = new QHBoxLayout(P_Button);
  buttons->setContentsMargins(16, 4, 16, 4);
  buttons->addWidget(Btn_Cancel);
  buttons->addStretch();
  buttons->addWidget(Btn_Update);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(P_Title);
  layout->addWidget(P_IP_Address);
  layout->addWidget(P_Options);
  layout->addWidget(P_Button);

  // Tab walks the four byte edits, then the option list, the read-back box, Cancel and Update.
  setTabOrder(E_IP[0], E_IP[1]);
  setTabOrder(E_IP[1], E_IP[2]);
  setTabOrder(E_IP[2], E_IP[3]);
  setTabOrder(E_IP[3], CB_Update_Options);
  setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
  setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
  setTabOrder(Btn_Cancel, Btn_Update);

  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

  Set_Lang();
}

TFBoot::~TFBoot() = default;

void TFBoot::Set_Lang() {
  const Catalogue& cat = state_.catalogue;
  setWindowTitle(ui::qs(cat.get(782)));
  P_Title->set_description(ui::qs(cat.get(783)));
  L_IP_Address->setText(ui::qs(cat.get(786)));
  for (int i = 0; i < 4; ++i) E_IP[i]->setToolTip(ui::qs(cat.get(801 + i)));
  L_Update_Option->setText(ui::qs(cat.get(794)));
  // The list is cleared first so that it still holds three entries when Set_Lang runs again on
  // each show. The index is reset to 0 here, and showEvent then picks the saved option.
  CB_Update_Options->clear();
  CB_Update_Options->addItems({ui::qs(cat.get(795)), ui::qs(cat.get(796)), ui::qs(cat.get(797))});
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Options->setToolTip(ui::qs(cat.get(812)));
  CB_Update_Option_Read_Back->setText(ui::qs(cat.get(798)));
  CB_Update_Option_Read_Back->setToolTip(ui::qs(cat.get(813)));
  Btn_Cancel->setText(ui::qs(cat.get(799)));
  Btn_Cancel->setToolTip(ui::qs(cat.get(814)));
  Btn_Update->setText(ui::qs(cat.get(800)));
  Btn_Update->setToolTip(ui::qs(cat.get(815)));
  ui::fit_size_centered(this, kClientWidth, kTitleHeight + kIpHeight + kOptionsHeight + kButtonHeight);
}

void TFBoot::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Running Set_Lang on every show picks up catalogue texts that changed since the last showing.
  Set_Lang();
  const IpParts ip = split_ip_address(state_.settings.ip_address);
  // An address that does not split validly leaves the edits as they were, which is "0" on the
  // first show.
  if (ip.valid) {
    for (int i = 0; i < 4; ++i) E_IP[i]->setText(ui::qs(ip.parts[static_cast<std::size_t>(i)]));
  }
  const int option = state_.update_option_index;
  // A saved index outside the three entries, for example -1 or 3, falls back to the first option.
  CB_Update_Options->setCurrentIndex(option >= 0 && option < CB_Update_Options->count() ? option : 0);
  CB_Update_Option_Read_Back->setChecked(state_.read_back);
  E_IP[0]->setFocus();
}

std::string TFBoot::address_text() const {
  return join_ip_address(
      {ui::us(E_IP[0]->text()), ui::us(E_IP[1]->text()), ui::us(E_IP[2]->text()), ui::us(E_IP[3]->text())});
}

bool TFBoot::Ping() {
  const std::unique_ptr<Pinger> pinger = pinger_factory_();
  // Events keep being processed while the ping runs, so the window can be closed or clicked
  // meanwhile. The raw result is kept in ping_res to choose the box.
  const PingOutcome outcome = ping_device(*pinger, address_text(), *clock_, [] { QApplication::processEvents(); });
  ping_res = static_cast<int>(outcome.ping_res);
  return outcome.found;
}

void TFBoot::Btn_UpdateClick() {
  // The window stays responsive while it pings; a second click must not start a second update.
  if (!Btn_Update->isEnabled()) return;
  const Catalogue& cat = state_.catalogue;
  // currentIndex is -1 when the list has no entry; it is clamped to 0 before the cast.
  const auto option = static_cast<UpdateOption>(std::max(0, CB_Update_Options->currentIndex()));
  // Without the files to send or the program to send them, asking the device is pointless.
  const Feedback missing = missing_for_ethernet_update(state_.folders, state_.active.folder(), option);
  if (!missing.empty()) {
    ui::error_box(this, ui::qs(feedback_text(cat, missing)));
    return;
  }
  // The button is disabled only for the ping, which is what the early return above relies on.
  Btn_Update->setEnabled(false);
  const bool found = Ping();
  Btn_Update->setEnabled(true);
  // Closed while it pinged: the user no longer wants the update.
  if (!isVisible()) return;
  if (!found) {
    const std::string where = feedback_text(cat, no_answer(address_text()));
    // No reply gives a warning and any other ping failure gives an error; both append the feedback
    // text for the unanswered address.
    if (ping_res == static_cast<int>(PingResult::kNoReply)) {
      ui::warning_box(this, ui::qs(cat.get(816) + "\n" + where));
    } else {
      ui::error_box(this, ui::qs(cat.get(817) + "\n" + where));
    }
    return;
  }

  // The updater receives the address, the option, the read-back flag and both folders through the
  // Ethernet update file.
  EthernetUpdateRequest request;
  request.ip_address = address_text();
  request.option = option;
  request.read_back = CB_Update_Option_Read_Back->isChecked();
  request.master_folder = state_.folders.master();
  request.configuration_folder = state_.active.folder();
  const Status written = write_ethernet_update_file(state_.folders.ethernet_update_file(), request);
  if (!written) {
    ui::error_box(this, ui::qs(written.error().message));
    return;
  }
  const ProgramRun run = start_program_and_wait(state_.folders.ethernet_updater(), {}, ShowState::kNormal, wait_limit_);
  const QString outcome = ui::qs(feedback_text(cat, updater_outcome(state_.folders, run.end)));
  // Only an updater that never started is shown as an error; any other end is reported in a plain
  // message box with its outcome text.
  if (run.end == ProgramEnd::kNotStarted) {
    ui::error_box(this, outcome);
  } else {
    ui::message_box(this, outcome);
  }
}

}  // namespace brenvale
