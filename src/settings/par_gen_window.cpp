/*
 * A dialog for a configuration's general settings, built as four collapsible panels of
 * fixed-height rows placed by absolute geometry. Edits and check boxes are indexed by Setting in
 * edits_ and checks_, so read_controls and write_controls move every value between the widgets and
 * a SettingsRecord in one loop; the combo boxes are handled one by one. Aggiorna_Layout reads the
 * controls, asks row_shown and panel_shown what the current values allow, and restacks the visible
 * rows; it runs on every change that can show or hide a row. FormShow loads the settings file into
 * the controls, and OK validates, saves and accepts. Wheel events over the group are captured and
 * scroll the group instead.
 */
#include "settings/par_gen_window.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "settings/ethernet_port.h"
#include "ui/button_panel.h"
#include "ui/dialog_frame.h"
#include "ui/dot_key.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"

namespace brenvale {

namespace {

using S = Setting;
using R = SettingsRow;

// Rows inside a panel: stacked from the top with a fixed pitch; a panel ends 12 pixels below its
// last visible control.
constexpr int kRowTop = 4;
// Rows are 24 high and stacked 28 apart, leaving a 4-pixel gap. The third shown row of a panel
// starts at 4 + 2·28 = 60 and ends at 84.
constexpr int kRowPitch = 28;
constexpr int kRowHeight = 24;
// A panel body ends this far below its last shown row: with three rows it is 84 + 12 = 96 high.
constexpr int kPanelBottomMargin = 12;
constexpr int kHeaderHeight = 24;
constexpr int kRowWidth = 420;
constexpr int kLabelLeft = 8;
// The left edge of a row's control column. fit_rows shifts children that start at or after it, and
// measures children that start before it as captions.
constexpr int kControlLeft = 290;
// A caption or check box to the left of a control stops 4 pixels short of it: 290 − 8 − 4 = 278
// wide.
constexpr int kCheckWidth = kControlLeft - kLabelLeft - 4;
constexpr int kEditWidth = 70;
// The window size before fit_rows widens the window by as much as the rows grew.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 700;

// Index 0 means on data change; read_controls and write_controls depend on this order.
constexpr const char* kSendMethodTexts[] = {"On Data Change", "On Timer"};

// Turns an enum value into an array index, so each enum's order must match the order of the array
// it indexes.
std::size_t at(S s) { return static_cast<std::size_t>(s); }
std::size_t at(R r) { return static_cast<std::size_t>(r); }
std::size_t at(SettingsPanel p) { return static_cast<std::size_t>(p); }

// The twelve Ethernet address edits in the order the "." key walks them.
constexpr S kEthernetAddressSettings[12] = {S::kEthernetIp1,  S::kEthernetIp2,  S::kEthernetIp3,  S::kEthernetIp4,
                                            S::kEthernetSm1,  S::kEthernetSm2,  S::kEthernetSm3,  S::kEthernetSm4,
                                            S::kEthernetGat1, S::kEthernetGat2, S::kEthernetGat3, S::kEthernetGat4};

}  // namespace

// Order matters here: the panels exist before build_rows puts rows in their bodies, the rows exist
// before the connections and event filters that refer to them, and Set_Lang fits the rows to their
// texts before Aggiorna_Layout stacks them.
TFParGen2::TFParGen2(AppState& state, QWidget* parent)
    : QDialog(parent), catalogue_(state.catalogue), active_(state.active) {
  setObjectName("TFParGen2");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  P_Title = new ui::TitlePanel(this);

  CPG = ui::named<QScrollArea>(this, "CPG");
  CPG->setWidgetResizable(true);
  CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  group_ = new QWidget;
  auto* stack = new QVBoxLayout(group_);
  stack->setContentsMargins(4, 4, 4, 4);
  stack->setSpacing(4);
  build_panel(SettingsPanel::kSelectDevice, "CP_Select_Device");
  build_panel(SettingsPanel::kJ1939, "CP_J1939");
  build_panel(SettingsPanel::kCanopen, "CP_CANopen");
  build_panel(SettingsPanel::kEthernet, "CP_Ethernet");
  // Panels are added in panels_ index order, so the on-screen order is the SettingsPanel order
  // whatever order they were built in.
  for (const Panel& panel : panels_) stack->addWidget(panel.frame);
  stack->addStretch();
  build_rows();
  CPG->setWidget(group_);

  const ui::OkCancelPanel buttons = ui::make_ok_cancel_panel(this);
  QWidget* P_Button = buttons.panel;
  Btn_OK = buttons.ok;
  Btn_Cancel = buttons.cancel;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(P_Title);
  layout->addWidget(CPG, 1);
  layout->addWidget(P_Button);

  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen2::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Each of these four controls can show or hide rows, so any change to them restacks the layout.
  connect(CB_Select_Device_Device, &QComboBox::currentIndexChanged, this, &TFParGen2::Aggiorna_Layout);
  connect(CB_CANopen_TPDO_Send_Method, &QComboBox::currentIndexChanged, this, &TFParGen2::Aggiorna_Layout);
  connect(checks_[at(S::kNodeGuard)], &QCheckBox::toggled, this, &TFParGen2::Aggiorna_Layout);
  connect(checks_[at(S::kEnSdoClient)], &QCheckBox::toggled, this, &TFParGen2::Aggiorna_Layout);

  // The wheel scrolls the group wherever the pointer is over it, also above a list or an edit,
  // so that a turn never changes a setting by accident.
  CPG->viewport()->installEventFilter(this);
  // Only widgets that are children of the group at this point get the filter.
  for (QWidget* child : group_->findChildren<QWidget*>()) child->installEventFilter(this);

  resize(kClientWidth, kClientHeight);
  Set_Lang();
  ui::center_on_screen(this);
  // Until FormShow loads the file, the controls hold the values of a default SettingsRecord.
  write_controls(SettingsRecord{});
  Aggiorna_Layout();
}

// The header is a checkable tool button where checked means expanded, shown with a down arrow.
// Rows in the body are placed by hand, not by a layout.
void TFParGen2::build_panel(SettingsPanel which, const char* name) {
  Panel& panel = panels_[at(which)];
  panel.frame = ui::named<QWidget>(group_, name);
  panel.header = ui::named<QToolButton>(panel.frame, QString(name) + "_Header");
  panel.header->setCheckable(true);
  panel.header->setChecked(true);
  panel.header->setArrowType(Qt::DownArrow);
  panel.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  panel.header->setAutoRaise(true);
  panel.header->setFixedHeight(kHeaderHeight);
  panel.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = panel.header->font();
  bold.setBold(true);
  panel.header->setFont(bold);
  panel.body = ui::named<QWidget>(panel.frame, QString(name) + "_Body");
  auto* layout = new QVBoxLayout(panel.frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel.header);
  layout->addWidget(panel.body);
  // The lambda holds a reference to the element of panels_, so that element must stay where it is
  // while the dialog exists.
  connect(panel.header, &QToolButton::toggled, this, [this, &panel](bool expanded) {
    panel.header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    Aggiorna_Layout();
  });
}

// Rows are children of their panel's body and are recorded in rows_ by SettingsRow;
// Aggiorna_Layout and fit_rows walk them in that order.
QWidget* TFParGen2::add_row(SettingsRow row) {
  auto* box = new QWidget(panels_[at(panel_of(row))].body);
  box->setFixedSize(kRowWidth, kRowHeight);
  rows_[at(row)] = box;
  return box;
}

QLabel* TFParGen2::add_label(QWidget* row, const char* name, int left, int width) {
  auto* label = ui::named<QLabel>(row, name);
  label->setGeometry(left, 0, width, kRowHeight);
  return label;
}

// Registering the edit under its Setting is what lets read_controls and write_controls carry its
// value. The 1-pixel inset makes it 22 high inside the 24-pixel row.
QLineEdit* TFParGen2::add_edit(QWidget* row, const char* name, Setting setting, int left, int width) {
  auto* edit = ui::named<QLineEdit>(row, name);
  edit->setGeometry(left, 1, width, kRowHeight - 2);
  edits_[at(setting)] = edit;
  return edit;
}

// Registered under its Setting, so read_controls and write_controls treat the check state as that
// setting's flag.
QCheckBox* TFParGen2::add_check(QWidget* row, const char* name, Setting setting, int left, int width) {
  auto* check = ui::named<QCheckBox>(row, name);
  check->setGeometry(left, 0, width, kRowHeight);
  checks_[at(setting)] = check;
  return check;
}

// Combo boxes are not registered; their indexes are read and written one by one.
QComboBox* TFParGen2::add_combo(QWidget* row, const char* name, int left, int width) {
  auto* combo = ui::named<QComboBox>(row, name);
  combo->setGeometry(left, 0, width, kRowHeight);
  return combo;
}

void TFParGen2::build_rows() {
  QWidget* row = add_row(R::kSelectDevice);
  CB_Select_Device_Device = add_combo(row, "CB_Select_Device_Device", kLabelLeft, 260);
  // The order of these two items matters: index 1 means with port in read_controls and
  // write_controls.
  CB_Select_Device_Device->addItems({kDeviceWithoutPort, kDeviceWithPort});

  row = add_row(R::kJ1939Baudrate);
  L_J1939_Baudrate = add_label(row, "L_J1939_Baudrate", kLabelLeft, kCheckWidth);
  CB_J1939_Baudrate = add_combo(row, "CB_J1939_Baudrate", kControlLeft, 110);
  // The combo index is stored as the setting, so the order of kBitRateTexts decides the stored
  // value.
  for (const char* text : kBitRateTexts) CB_J1939_Baudrate->addItem(text);

  row = add_row(R::kJ1939TimeOut);
  L_J1939_TimeOut = add_label(row, "L_J1939_TimeOut", kLabelLeft, kCheckWidth);
  add_edit(row, "E_J1939_TimeOut", S::kTimeOutData, kControlLeft, kEditWidth);

  row = add_row(R::kJ1939PeerToPeer);
  add_check(row, "CB_J1939_Enable_Peer_To_Peer", S::kPeerToPeer, kLabelLeft, kRowWidth - kLabelLeft);

  row = add_row(R::kJ1939IdDevice);
  L_J1939_ID_Device = add_label(row, "L_J1939_ID_Device", kLabelLeft, kCheckWidth);
  add_edit(row, "E_J1939_ID_Device", S::kIdDevJ1939, kControlLeft, kEditWidth);

  row = add_row(R::kJ1939FilterFeca);
  add_check(row, "CB_J1939_En_Filter_FECA", S::kEnableFilterFeca, kLabelLeft, kCheckWidth);
  add_edit(row, "E_J1939_Filter_FECA", S::kFilterFecaTime, kControlLeft, kEditWidth);

  row = add_row(R::kCanopenIdDevice);
  L_CANopen_IDDevice = add_label(row, "L_CANopen_IDDevice", kLabelLeft, kCheckWidth);
  add_edit(row, "E_CANopen_IDDevice", S::kIdDevCanopen, kControlLeft, kEditWidth);

  row = add_row(R::kCanopenBaudrate);
  L_CANopen_Baudrate = add_label(row, "L_CANopen_Baudrate", kLabelLeft, kCheckWidth);
  CB_CANopen_Baudrate = add_combo(row, "CB_CANopen_Baudrate", kControlLeft, 110);
  for (const char* text : kBitRateTexts) CB_CANopen_Baudrate->addItem(text);
  CB_CANopen_Baudrate->addItem(QString());  // the empty tenth entry, stored as "9"

  row = add_row(R::kCanopenSetOperational);
  add_check(row, "CB_CANopen_SetOpe", S::kSetOpeCanopen, kLabelLeft, kRowWidth - kLabelLeft);

  row = add_row(R::kCanopenNetworkStart);
  add_check(row, "CB_CANopen_NetOpe", S::kNetStartCanopen, kLabelLeft, kCheckWidth);
  add_edit(row, "E_CANopen_NetOpe_Delay", S::kDelayCanopen, kControlLeft, kEditWidth);

  row = add_row(R::kCanopenTpdoSendMethod);
  L_CANopen_TPDO_Send_Method = add_label(row, "L_CANopen_TPDO_Send_Method", kLabelLeft, kCheckWidth);
  CB_CANopen_TPDO_Send_Method = add_combo(row, "CB_CANopen_TPDO_Send_Method", kControlLeft, 130);
  for (const char* text : kSendMethodTexts) CB_CANopen_TPDO_Send_Method->addItem(text);

  row = add_row(R::kCanopenTpdoSendTime);
  L_CANopen_TPDO_Send_Time = add_label(row, "L_CANopen_TPDO_Send_Time", kLabelLeft, kCheckWidth);
  add_edit(row, "E_CANopen_TPDO_Send_Time", S::kSentTpdoTime, kControlLeft, kEditWidth);

  row = add_row(R::kCanopenEnableNodeGuard);
  add_check(row, "CB_CANopen_Enable_NodeGuard", S::kNodeGuard, kLabelLeft, kRowWidth - kLabelLeft);

  row = add_row(R::kCanopenNodeGuardSendJ1939);
  add_check(row, "CB_CANopen_Nodeguard_Send_J1939", S::kSendNgJ1939, kLabelLeft, kCheckWidth);
  add_edit(row, "E_CANopen_Nodeguard_Send_J1939_Time", S::kBgSendEvery, kControlLeft, kEditWidth);

  row = add_row(R::kCanopenEnableSdoClient);
  add_check(row, "CB_CANopen_Enable_SDO_Client", S::kEnSdoClient, kLabelLeft, kRowWidth - kLabelLeft);

  row = add_row(R::kCanopenSdoTimeout);
  L_CANopen_SDO_Timeout = add_label(row, "L_CANopen_SDO_Timeout", kLabelLeft, kCheckWidth);
  add_edit(row, "E_CANopen_SDO_Timeout", S::kToSdoClient, kControlLeft, kEditWidth);

  // Four byte edits with dots between them, behind a caption or the gateway's check box.
  static const char* const kEditNames[12] = {
      "E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3",  "E_Ethernet_IP4",  "E_Ethernet_SM1",  "E_Ethernet_SM2",
      "E_Ethernet_SM3", "E_Ethernet_SM4", "E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3", "E_Ethernet_GAT4"};
  // On each address line the edits start at 140 + byte·56 and are 42 wide, with a 14-pixel dot
  // after each edit except the last. The fourth byte starts at 140 + 3·56 = 308.
  const R address_rows[3] = {R::kEthernetIp, R::kEthernetSubnetMask, R::kEthernetGateway};
  for (int line = 0; line < 3; ++line) {
    row = add_row(address_rows[line]);
    if (line == 0) L_Ethernet_IP = add_label(row, "L_Ethernet_IP", kLabelLeft, 120);
    if (line == 1) L_Ethernet_SM = add_label(row, "L_Ethernet_SM", kLabelLeft, 120);
    // The gateway line has a check box where the other two lines have a caption.
    if (line == 2) add_check(row, "CB_Ethernet_En_GAT", S::kEthernetEnGat, kLabelLeft, 120);
    for (int byte = 0; byte < 4; ++byte) {
      const int index = line * 4 + byte;
      const int left = 140 + byte * 56;
      QLineEdit* edit = add_edit(row, kEditNames[index], kEthernetAddressSettings[index], left, 42);
      ethernet_edits_[static_cast<std::size_t>(index)] = edit;
      if (byte < 3) {
        auto* dot = new QLabel(".", row);
        dot->setAlignment(Qt::AlignCenter);
        dot->setGeometry(left + 42, 0, 14, kRowHeight);
      }
    }
  }
  // The "." key moves focus through the twelve edits in kEthernetAddressSettings order.
  ui::move_on_dot(this, {ethernet_edits_.begin(), ethernet_edits_.end()});
}

// Captions left of a control that need more room than the default column push the controls to
// the right; captions that span the row widen it. The window's width follows the rows.
void TFParGen2::fit_rows() {
  // Records each child's geometry the first time it is seen. Later calls after a language change
  // then start from the first layout and do not add to the earlier widening.
  auto base = [&](QWidget* w) {
    if (!w->property("base_geometry").isValid()) w->setProperty("base_geometry", w->geometry());
    return w->property("base_geometry").toRect();
  };
  // The width a caption's text needs; a check box adds its indicator and spacing, and any other
  // widget claims nothing.
  auto needed = [](QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->fontMetrics().horizontalAdvance(label->text());
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
      const QStyle* style = check->style();
      return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
             style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) +
             check->fontMetrics().horizontalAdvance(check->text());
    }
    return 0;
  };
  int control_left = kControlLeft;
  int row_width = kRowWidth;
  for (QWidget* row : rows_) {
    for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect at_start = base(w);
      // Controls are only moved, never measured.
      if (at_start.left() >= kControlLeft) continue;
      // A child ending before the control column is a caption, and its needed width plus 4 can
      // push the column right. A caption at 8 needing 300 moves the column to 312, a shift of 22.
      if (at_start.right() < kControlLeft)
        control_left = std::max(control_left, at_start.left() + needed(w) + 4);
      else
        row_width = std::max(row_width, at_start.left() + needed(w));
    }
  }
  const int shift = control_left - kControlLeft;
  // The row widens at least by the shift so the moved controls keep their room: 420 + 22 = 442.
  row_width = std::max(row_width, kRowWidth + shift);
  for (QWidget* row : rows_) {
    row->setFixedSize(row_width, kRowHeight);
    for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect at_start = base(w);
      if (at_start.left() >= kControlLeft) {
        w->setGeometry(at_start.translated(shift, 0));
      } else if (at_start.right() < kControlLeft) {
        // Captions grow by the shift so that they reach the moved control column.
        w->setGeometry(at_start.adjusted(0, 0, shift, 0));
      } else {
        // Row-spanning widgets grow by however much the row widened.
        w->setGeometry(at_start.adjusted(0, 0, row_width - kRowWidth, 0));
      }
    }
  }
  // Only the height follows the user; the rows are laid out for this width.
  const int width = kClientWidth + row_width - kRowWidth;
  // A row width of 442 gives a window 460 + 22 = 482 wide. The width is fixed, and the minimum
  // height of 200 is the only limit on height.
  setMinimumSize(width, 200);
  setMaximumWidth(width);
  if (this->width() != width) resize(width, height());
}

void TFParGen2::Set_Lang() {
  const Catalogue& cat = catalogue_;
  auto text = [&cat](int index) { return ui::qs(cat.get(index)); };
  auto edit = [this](S s) { return edits_[at(s)]; };
  auto check = [this](S s) { return checks_[at(s)]; };

  // The numbers are catalogue indices of the texts.
  setWindowTitle(text(1000));
  P_Title->set_description(text(1001));
  Btn_OK->setText(text(1002));
  Btn_OK->setToolTip(text(1004));
  Btn_Cancel->setText(text(1003));
  Btn_Cancel->setToolTip(text(1005));

  // Panel captions follow the language too, so that a language change leaves no stale heading.
  panels_[at(SettingsPanel::kSelectDevice)].header->setText("1. " + text(1006));
  panels_[at(SettingsPanel::kJ1939)].header->setText("2. " + text(1108));
  panels_[at(SettingsPanel::kCanopen)].header->setText("3. " + text(1157));
  panels_[at(SettingsPanel::kEthernet)].header->setText("4. " + text(1087));

  CB_Select_Device_Device->setToolTip(text(1007));

  L_J1939_Baudrate->setText(text(1109));
  CB_J1939_Baudrate->setToolTip(text(1110));
  L_J1939_TimeOut->setText(text(1111));
  edit(S::kTimeOutData)->setToolTip(text(1112));
  check(S::kPeerToPeer)->setText(text(1115));
  check(S::kPeerToPeer)->setToolTip(text(1116));
  L_J1939_ID_Device->setText(text(1117));
  edit(S::kIdDevJ1939)->setToolTip(text(1118));
  check(S::kEnableFilterFeca)->setText(text(1119));
  edit(S::kFilterFecaTime)->setToolTip(text(1120));

  L_CANopen_IDDevice->setText(text(1158));
  edit(S::kIdDevCanopen)->setToolTip(text(1159));
  L_CANopen_Baudrate->setText(text(1160));
  CB_CANopen_Baudrate->setToolTip(text(1161));
  check(S::kSetOpeCanopen)->setText(text(1162));
  check(S::kSetOpeCanopen)->setToolTip(text(1163));
  check(S::kNetStartCanopen)->setText(text(1164));
  check(S::kNetStartCanopen)->setToolTip(text(1165));
  edit(S::kDelayCanopen)->setToolTip(text(1166));
  L_CANopen_TPDO_Send_Method->setText(text(1167));
  CB_CANopen_TPDO_Send_Method->setToolTip(text(1168));
  L_CANopen_TPDO_Send_Time->setText(text(1169));
  edit(S::kSentTpdoTime)->setToolTip(text(1170));
  check(S::kNodeGuard)->setText(text(1171));
  check(S::kNodeGuard)->setToolTip(text(1172));
  check(S::kSendNgJ1939)->setText(text(1173));
  check(S::kSendNgJ1939)->setToolTip(text(1174));
  edit(S::kBgSendEvery)->setToolTip(text(1175));
  check(S::kEnSdoClient)->setText(text(1176));
  check(S::kEnSdoClient)->setToolTip(text(1177));
  L_CANopen_SDO_Timeout->setText(text(1178));
  edit(S::kToSdoClient)->setToolTip(text(1179));

  L_Ethernet_IP->setText(text(1088));
  L_Ethernet_SM->setText(text(1093));
  check(S::kEthernetEnGat)->setText(text(1098));
  check(S::kEthernetEnGat)->setToolTip(text(1099));
  // The byte hints run 1089-1092 (IP), 1094-1097 (mask) and 1100-1103 (gateway).
  const int first_hint[3] = {1089, 1094, 1100};
  for (int index = 0; index < 12; ++index) {
    // The second subnet mask byte, at index 5, takes hint 1094 + 5 % 4 = 1095.
    ethernet_edits_[static_cast<std::size_t>(index)]->setToolTip(text(first_hint[index / 4] + index % 4));
  }
  // Text widths change with the language, so the rows are fitted again after every text has been
  // set.
  fit_rows();
}

SettingsRecord TFParGen2::read_controls() const {
  SettingsRecord record;
  // Only index 1 counts as with port; any other index, including −1 when nothing is selected,
  // gives without port.
  record.set_variant(CB_Select_Device_Device->currentIndex() == 1 ? HardwareVariant::kWithPort
                                                                  : HardwareVariant::kWithoutPort);
  record.set_index(S::kBaudRateCan, CB_J1939_Baudrate->currentIndex());
  record.set_index(S::kBaudCanopen, CB_CANopen_Baudrate->currentIndex());
  // The send method is stored as a flag that is true for the first entry.
  record.set_flag(S::kSentTpdo, CB_CANopen_TPDO_Send_Method->currentIndex() == 0);
  // Every Setting with a registered edit gets that edit's text, and every Setting with a
  // registered check box gets its check state. Settings with neither keep the values of a default
  // record.
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    const S s = static_cast<S>(i);
    if (edits_[i]) record.set_number(s, ui::us(edits_[i]->text()));
    if (checks_[i]) record.set_flag(s, checks_[i]->isChecked());
  }
  return record;
}

void TFParGen2::write_controls(const SettingsRecord& record) {
  // This reverses read_controls: with port selects index 1, and on data change selects send method
  // 0.
  CB_Select_Device_Device->setCurrentIndex(record.with_port() ? 1 : 0);
  CB_J1939_Baudrate->setCurrentIndex(record.index(S::kBaudRateCan));
  CB_CANopen_Baudrate->setCurrentIndex(record.index(S::kBaudCanopen));
  CB_CANopen_TPDO_Send_Method->setCurrentIndex(record.tpdo_on_data_change() ? 0 : 1);
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    const S s = static_cast<S>(i);
    if (edits_[i]) edits_[i]->setText(ui::qs(record.number(s)));
    if (checks_[i]) checks_[i]->setChecked(record.flag(s));
  }
}

void TFParGen2::Aggiorna_Layout() {
  // Which rows are shown depends on the values now in the controls, not on the saved file.
  const SettingsRecord record = read_controls();
  std::array<int, static_cast<std::size_t>(SettingsPanel::kCount)> bottom{};
  std::array<int, static_cast<std::size_t>(SettingsPanel::kCount)> next_top;
  next_top.fill(kRowTop);
  // The shown rows of each panel are stacked in SettingsRow order, and hidden rows take no space.
  // A panel with no shown row keeps a bottom of 0, so its body is 12 high.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const R row = static_cast<R>(i);
    const std::size_t panel = at(panel_of(row));
    const bool shown = row_shown(record, row);
    rows_[i]->setVisible(shown);
    if (!shown) continue;
    rows_[i]->move(0, next_top[panel]);
    bottom[panel] = next_top[panel] + kRowHeight;
    next_top[panel] += kRowPitch;
  }
  for (std::size_t p = 0; p < panels_.size(); ++p) {
    const Panel& panel = panels_[p];
    const bool expanded = panel.header->isChecked();
    panel.body->setFixedHeight(bottom[p] + kPanelBottomMargin);
    panel.body->setVisible(expanded);
    // A collapsed panel is its 24-pixel header alone; an expanded panel adds the body's height.
    panel.frame->setFixedHeight(kHeaderHeight + (expanded ? bottom[p] + kPanelBottomMargin : 0));
    // panel_shown can hide a whole panel, whatever the state of its header.
    panel.frame->setVisible(panel_shown(record, static_cast<SettingsPanel>(p)));
  }
}

bool TFParGen2::FormShow() {
  // The path is kept because Btn_OKClick saves to the same file.
  par_gen_ = active_.files().path(Table::kSettings);
  Result<SettingsRecord> record = load_settings(par_gen_);
  if (!record) {
    // Before the dialog is visible, the error box belongs to the parent window if there is one.
    ui::error_box(isVisible() || !parentWidget() ? this : parentWidget(), ui::qs(record.error().message));
    return false;
  }
  write_controls(*record);
  Aggiorna_Layout();
  // Each opening starts with the group scrolled to the top.
  CPG->verticalScrollBar()->setValue(0);
  return true;
}

int TFParGen2::open_modal() {
  if (!FormShow()) return QDialog::Rejected;
  return exec();
}

bool TFParGen2::Controllo_dati(const SettingsRecord& record) {
  // validate_settings reports one failure as a catalogue index, and only that message is shown.
  const std::optional<SettingsFailure> failure = validate_settings(record);
  if (!failure) return true;
  ui::error_box(this, ui::qs(catalogue_.get(failure->message_index)));
  return false;
}

// Nothing is saved while validation fails. After a failed save the dialog stays open, so the
// entered values are kept.
void TFParGen2::Btn_OKClick() {
  const SettingsRecord record = read_controls();
  if (!Controllo_dati(record)) return;
  const Status saved = save_settings(par_gen_, record);
  if (!saved) {
    ui::error_box(this, ui::qs(saved.error().message));
    return;
  }
  accept();
}

void TFParGen2::scroll_group(int notches) {
  QScrollBar* bar = CPG->verticalScrollBar();
  // Each notch moves wheelScrollLines single steps: 2 notches with 3 lines per notch is 6 steps.
  const int lines = std::abs(notches) * QApplication::wheelScrollLines();
  const QAbstractSlider::SliderAction step =
      notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  for (int i = 0; i < lines; ++i) bar->triggerAction(step);
}

bool TFParGen2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Deltas add up across events, so a fine-step wheel scrolls only once a full notch of 120 has
    // gathered. 50 then 50 gives nothing; another 50 gives one notch and leaves 30.
    wheel_rest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    const int notches = wheel_rest_ / QWheelEvent::DefaultDeltasPerStep;
    // Integer division truncates toward zero, so a remainder in either direction keeps its sign
    // and is never over one notch.
    wheel_rest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    scroll_group(notches);
    // Returning true consumes the event, so the list or edit under the pointer never receives it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace brenvale
