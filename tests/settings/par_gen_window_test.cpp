/*
 * Drives the communication-settings window through QtTest the way a user would: controls are
 * looked up by object name, then typed into, clicked, toggled and scrolled, and the test checks
 * what they show, which message boxes BoxRecorder caught, and what ParGen.xml holds afterwards.
 * Each test gets a new temporary folder, an AppState with the project "plant" active, and a new
 * window, built in init and destroyed in cleanup in reverse order, so nothing carries over between
 * tests. open() runs FormShow before showing the window, so a test that seeds ParGen.xml writes it
 * before opening. Write faults set with set_write_fault_after are cleared right after the call
 * that should fail, so later writes go through.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

#include "project/atomic_file.h"
#include "settings/par_gen_window.h"
#include "settings/settings_record.h"
#include "support/box_recorder.h"
#include "support/temp_dir.h"
#include "support/window_helpers.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::ConfigFiles;
using brenvale::SettingsRecord;
using brenvale::TFParGen2;
using brenvale::testing::BoxRecorder;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::when_dialog_shown;
using brenvale::testing::write_text;

namespace {

// Searches every descendant, not just direct children, for a widget of type T with this object
// name.
template <typename T>
T* find(QWidget* window, const char* name) {
  T* widget = window->findChild<T*>(name);
  // qFatal stops the whole run, so a renamed or retyped control fails loudly here instead of as a
  // null dereference inside a test.
  if (!widget) qFatal("no control %s", name);
  return widget;
}

// The row that holds a control: its top inside the panel and whether it takes room.
QWidget* row_of(QWidget* window, const char* control) { return find<QWidget>(window, control)->parentWidget(); }

// Visibility relative to the window, not the screen: a control counts as hidden when it or any
// ancestor below the window is hidden, as in a collapsed panel.
bool shown(QWidget* window, const char* name) { return find<QWidget>(window, name)->isVisibleTo(window); }

// Only QPushButton names work here; check boxes and tool buttons are clicked with QTest directly.
// Tests read the outcome as soon as this returns.
void click(QWidget* window, const char* name) { QTest::mouseClick(find<QPushButton>(window, name), Qt::LeftButton); }

// Only QLineEdit controls; find aborts for any other kind of widget.
QString text_of(QWidget* window, const char* name) { return find<QLineEdit>(window, name)->text(); }

QString address(QWidget* window, const char* prefix) {
  QStringList bytes;
  for (int i = 1; i <= 4; ++i) bytes << text_of(window, (QByteArray(prefix) + QByteArray::number(i)).constData());
  return bytes.join('.');
}

// Tops of the visible rows of a panel, in order.
QList<int> row_tops(QWidget* window, const char* panel_body) {
  QList<int> tops;
  QWidget* body = find<QWidget>(window, panel_body);
  // Only direct children of the body are counted, and only those visible to the window, so a
  // hidden row drops out of the list instead of leaving a gap in it.
  for (QObject* child : body->children()) {
    auto* row = qobject_cast<QWidget*>(child);
    if (row && row->isVisibleTo(window)) tops << row->y();
  }
  // children() follows creation order, not screen order; sorting by y gives top-to-bottom order,
  // so the spacing between entries shows the row pitch.
  std::sort(tops.begin(), tops.end());
  return tops;
}

}  // namespace

// QTEST_MAIN runs each private slot as one test, calling init before it and cleanup after it.
class ParGenWindowTest : public QObject {
  Q_OBJECT

 private:
  // Owns the folder everything else points into, so it is created first and destroyed last.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<AppState> state_;
  // Built from *state_, so cleanup destroys it before the state.
  std::unique_ptr<TFParGen2> window_;

  // Asks the active project on each call, so paths follow whichever project init activated.
  ConfigFiles files() const { return state_->active.files(); }
  std::filesystem::path par_gen() const { return files().path(brenvale::Table::kSettings); }

  // Opens the window on the current ParGen.xml and shows it without blocking.
  TFParGen2* open() {
    // A false result means the window declined to open, as it does for an unreadable file. open
    // then returns nullptr. Most tests dereference the result unchecked, so they only work with a
    // readable or absent file.
    if (!window_->FormShow()) return nullptr;
    window_->show();
    // Lets show and layout events run, so row positions, sizes and visibility are settled before
    // the test reads them.
    QApplication::processEvents();
    return window_.get();
  }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    state_ = std::make_unique<AppState>(AppFolders{dir_->path()});
    // The project folder is made before activate, so the settings path resolves to an existing
    // directory.
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "plant");
    state_->active.activate("plant");
    // The window comes last, after "plant" is active, so its file paths point into that project.
    window_ = std::make_unique<TFParGen2>(*state_, nullptr);
  }
  void cleanup() {
    // Reverse order of construction in init.
    window_.reset();
    state_.reset();
    dir_.reset();
  }

  void noFileShowsTheVariantWithPortAndItsDefaults() {
    TFParGen2* w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Set Communication"));
    // With no file, the variant with the Ethernet port is preselected, and the Ethernet panel
    // below is shown.
    QCOMPARE(find<QComboBox>(w, "CB_Select_Device_Device")->currentText(), QString("Device With Ethernet Port"));
    QCOMPARE(find<QComboBox>(w, "CB_J1939_Baudrate")->currentText(), QString("250K"));
    QCOMPARE(find<QComboBox>(w, "CB_CANopen_Baudrate")->currentText(), QString("250K"));
    QVERIFY(shown(w, "CP_Ethernet"));
    QCOMPARE(address(w, "E_Ethernet_IP"), QString("192.168.0.5"));
    QCOMPARE(address(w, "E_Ethernet_SM"), QString("255.255.255.0"));
    QCOMPARE(address(w, "E_Ethernet_GAT"), QString("192.168.0.1"));
    QVERIFY(!find<QCheckBox>(w, "CB_Ethernet_En_GAT")->isChecked());
    // This variant hides the TPDO send-method row but shows the J1939 device ID. The without-port
    // variant reverses both.
    QVERIFY(!shown(w, "CB_CANopen_TPDO_Send_Method"));
    QVERIFY(shown(w, "E_J1939_ID_Device"));
    QCOMPARE(find<QToolButton>(w, "CP_Select_Device_Header")->text(), QString("1. Select Device"));
    QCOMPARE(find<QToolButton>(w, "CP_J1939_Header")->text(), QString("2. J1939"));
    QCOMPARE(find<QToolButton>(w, "CP_CANopen_Header")->text(), QString("3. CANopen"));
    QCOMPARE(find<QToolButton>(w, "CP_Ethernet_Header")->text(), QString("4. Ethernet"));
    // Opening alone never creates the file.
    QVERIFY(!std::filesystem::exists(par_gen()));
  }

  void okWithoutFileWritesTheDefaults() {
    BoxRecorder boxes;
    TFParGen2* w = open();
    click(w, "Btn_OK");
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    // OK must produce exactly the text settings_file_text makes for a default record, so the
    // window's defaults and SettingsRecord{} have to agree field by field.
    QCOMPARE(read_text(par_gen()), brenvale::settings_file_text(SettingsRecord{}));
  }

  void rowsStackWithTheirPitchAndHiddenRowsTakeNoRoom() {
    TFParGen2* w = open();
    // Rows sit on a 28-pixel pitch starting at 4.
    QCOMPARE(row_tops(w, "CP_J1939_Body"), (QList<int>{4, 32, 60, 88, 116}));
    // The panel height is the last visible top plus 24 + 24 + 12: here 116 + 60 = 176. After the
    // switch below it is 60 + 60 = 120, which shows that hidden rows give back their room.
    QCOMPARE(find<QWidget>(w, "CP_J1939")->height(), 116 + 24 + 24 + 12);
    QCOMPARE(row_tops(w, "CP_CANopen_Body"), (QList<int>{4, 32, 60, 88, 116, 144}));

    // Index 0 is the variant without the Ethernet port.
    find<QComboBox>(w, "CB_Select_Device_Device")->setCurrentIndex(0);
    QCOMPARE(row_tops(w, "CP_J1939_Body"), (QList<int>{4, 32, 60}));
    QCOMPARE(find<QWidget>(w, "CP_J1939")->height(), 60 + 24 + 24 + 12);
    QVERIFY(!shown(w, "E_J1939_ID_Device"));
    QVERIFY(!shown(w, "CB_J1939_En_Filter_FECA"));
    QVERIFY(!shown(w, "CP_Ethernet"));
    QVERIFY(shown(w, "CB_CANopen_TPDO_Send_Method"));
    QVERIFY(!shown(w, "E_CANopen_TPDO_Send_Time"));
    // The CANopen panel grows from six to seven rows as the send-method row appears.
    QCOMPARE(row_tops(w, "CP_CANopen_Body").size(), 7);

    find<QComboBox>(w, "CB_CANopen_TPDO_Send_Method")->setCurrentIndex(1);  // On Timer
    QVERIFY(shown(w, "E_CANopen_TPDO_Send_Time"));
    // The timer row appears one pitch, 28 pixels, below the method row it depends on.
    QCOMPARE(row_of(w, "E_CANopen_TPDO_Send_Time")->y(), row_of(w, "CB_CANopen_TPDO_Send_Method")->y() + 28);

    QVERIFY(!shown(w, "E_CANopen_Nodeguard_Send_J1939_Time"));
    // A real mouse click at (8, 12) inside the box, not setChecked, so the toggle takes the same
    // path a user's click does.
    QTest::mouseClick(find<QCheckBox>(w, "CB_CANopen_Enable_NodeGuard"), Qt::LeftButton, {}, QPoint(8, 12));
    QVERIFY(shown(w, "E_CANopen_Nodeguard_Send_J1939_Time"));
    QVERIFY(shown(w, "CB_CANopen_Nodeguard_Send_J1939"));

    QVERIFY(!shown(w, "E_CANopen_SDO_Timeout"));
    QTest::mouseClick(find<QCheckBox>(w, "CB_CANopen_Enable_SDO_Client"), Qt::LeftButton, {}, QPoint(8, 12));
    QVERIFY(shown(w, "E_CANopen_SDO_Timeout"));
    // With both options on, ten rows remain evenly spaced at 28 pixels.
    QCOMPARE(row_tops(w, "CP_CANopen_Body"), (QList<int>{4, 32, 60, 88, 116, 144, 172, 200, 228, 256}));
    // The network-start delay and the gateway bytes show whatever their box says.
    QVERIFY(shown(w, "E_CANopen_NetOpe_Delay"));
  }

  void collapsedPanelKeepsOnlyItsHeader() {
    TFParGen2* w = open();
    auto* header = find<QToolButton>(w, "CP_J1939_Header");
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!shown(w, "E_J1939_TimeOut"));
    // Once collapsed, the panel shrinks to exactly its header's height, and the body rows are
    // hidden.
    QCOMPARE(find<QWidget>(w, "CP_J1939")->height(), header->height());
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(shown(w, "E_J1939_TimeOut"));
  }

  void switchingTheVariantNeverChangesAValue() {
    write_text(par_gen(),
               "<Par_Gen><Select_Device>Device Without Ethernet Port</Select_Device>"
               "<Ethernet_IP1>300</Ethernet_IP1><Ethernet_SM2>7</Ethernet_SM2><IDDev_J1939>999</IDDev_J1939>"
               "<Sent_TPDO>0</Sent_TPDO><Sent_TPDO_Time>250</Sent_TPDO_Time></Par_Gen>");
    TFParGen2* w = open();
    auto* device = find<QComboBox>(w, "CB_Select_Device_Device");
    // The file's Select_Device text picks index 0.
    QCOMPARE(device->currentIndex(), 0);
    QVERIFY(!shown(w, "CP_Ethernet"));
    const SettingsRecord before = w->read_controls();
    device->setCurrentIndex(1);
    QVERIFY(shown(w, "CP_Ethernet"));
    // The out-of-range 300 is kept as typed, not clamped. The other three bytes are the defaults,
    // since the file gave only IP1.
    QCOMPARE(address(w, "E_Ethernet_IP"), QString("300.168.0.5"));
    QCOMPARE(text_of(w, "E_J1939_ID_Device"), QString("999"));
    device->setCurrentIndex(0);
    // Switching the variant away and back changes no value: every field read from the controls
    // equals the first reading.
    QCOMPARE(w->read_controls(), before);
  }

  void hiddenValuesAreWrittenBackAsHeld() {
    BoxRecorder boxes;
    write_text(par_gen(),
               "<Par_Gen><Select_Device>Device Without Ethernet Port</Select_Device>"
               "<Ethernet_IP1>300</Ethernet_IP1><Filter_FECA_Time>0</Filter_FECA_Time>"
               "<Net_Start_CANopen>0</Net_Start_CANopen><Delay_CANopen>999</Delay_CANopen></Par_Gen>");
    TFParGen2* w = open();
    click(w, "Btn_OK");
    // No box appears although 300 is not a valid byte: the value sits in the hidden Ethernet
    // panel, while the same kind of value in a shown edit (the IP byte 256 row below) is refused.
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.last()));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const std::string written = read_text(par_gen());
    QVERIFY(written.find("<Ethernet_IP1>300</Ethernet_IP1>") != std::string::npos);
    QVERIFY(written.find("<Filter_FECA_Time>0</Filter_FECA_Time>") != std::string::npos);
    // The hidden values, including 0 for FECA and 999 for the delay, are written back exactly as
    // read.
    QVERIFY(written.find("<Delay_CANopen>999</Delay_CANopen>") != std::string::npos);
  }

  void failedCheckShowsItsMessageAndWritesNothing_data() {
    // Each row gives a control, the text typed into it, and the exact message the single error box
    // must show.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty timeout") << "E_J1939_TimeOut"
                                   << ""
                                   << "Error J1939!! TimeOut Data must between 0 and 255 seconds";
    // With the with-port variant chosen, FECA is shown and its range of 1 to 100000 applies,
    // whatever the filter box says.
    QTest::newRow("FECA 0 with filter off") << "E_J1939_Filter_FECA"
                                            << "0"
                                            << "Error J1939!! Filter FECA Time must between 1 and 100000 milliseconds";
    QTest::newRow("node ID 128") << "E_CANopen_IDDevice"
                                 << "128"
                                 << "Error CANopen!! ID Device must be between 1 and 127";
    QTest::newRow("IP byte 256") << "E_Ethernet_IP3"
                                 << "256"
                                 << "Error Ethernet!! IP Address 3 must between 0 and 255";
    // "2.5" is refused as a byte even though its leading part would fit.
    QTest::newRow("typed dot text") << "E_Ethernet_SM1"
                                    << "2.5"
                                    << "Error Ethernet!! SubNet Mask 1 must between 0 and 255";
  }
  void failedCheckShowsItsMessageAndWritesNothing() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    BoxRecorder boxes;
    // An empty root element, so every other value is a default and only the typed control is
    // wrong.
    write_text(par_gen(), "<Par_Gen/>\n");
    TFParGen2* w = open();
    // The with-port variant, so every control named in the rows is shown and therefore checked.
    find<QComboBox>(w, "CB_Select_Device_Device")->setCurrentIndex(1);
    find<QLineEdit>(w, control.toLatin1().constData())->setText(text);
    click(w, "Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    QCOMPARE(boxes.boxes[0].second, message);
    // A failed check keeps the window open and leaves the file byte for byte as it was.
    QVERIFY(w->isVisible());
    QCOMPARE(read_text(par_gen()), std::string("<Par_Gen/>\n"));
  }

  void sdoTimeoutIsCheckedOnlyWhileTheClientIsOn() {
    BoxRecorder boxes;
    TFParGen2* w = open();
    find<QLineEdit>(w, "E_CANopen_SDO_Timeout")->setText("100001");
    find<QCheckBox>(w, "CB_CANopen_Enable_SDO_Client")->setChecked(true);
    click(w, "Btn_OK");
    // With the client on, 100001 fails the 0 to 100000 range, and no file is written.
    QCOMPARE(boxes.last(), QString("Error CANopen!! SDO Client TimeOut must be between 0 and 100000"));
    QVERIFY(!std::filesystem::exists(par_gen()));
    find<QCheckBox>(w, "CB_CANopen_Enable_SDO_Client")->setChecked(false);
    click(w, "Btn_OK");
    // With the client off, the same value passes unchecked and is saved as typed. Its element
    // comes directly before Ethernet_IP1.
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY(read_text(par_gen()).find("<TO_SDO_Client>100001</TO_SDO_Client><Ethernet_IP1>") != std::string::npos);
  }

  void dotMovesTheFocusAlongTheAddressEdits() {
    TFParGen2* w = open();
    // Without an active window, focusWidget would not report the edit that holds the focus.
    w->activateWindow();
    struct Step {
      const char* from;
      const char* to;
    };
    const Step steps[] = {{"E_Ethernet_IP1", "E_Ethernet_IP2"},
                          {"E_Ethernet_IP4", "E_Ethernet_SM1"},
                          {"E_Ethernet_SM4", "E_Ethernet_GAT1"},
                          {"E_Ethernet_GAT3", "E_Ethernet_GAT4"},
                          {"E_Ethernet_GAT4", "E_Ethernet_GAT4"}};
    for (const Step& step : steps) {
      QLineEdit* from = find<QLineEdit>(w, step.from);
      from->setFocus();
      // The focus change is applied only once events run, before the key is sent.
      QApplication::processEvents();
      const QString before = from->text();
      QTest::keyClick(from, '.');
      // The dot is swallowed, never inserted into the text.
      QCOMPARE(from->text(), before);
      QCOMPARE(QApplication::focusWidget(), find<QWidget>(w, step.to));
    }
    // Nothing else is filtered: letters and signs go in and are caught by the checks.
    QLineEdit* ip1 = find<QLineEdit>(w, "E_Ethernet_IP1");
    ip1->setFocus();
    ip1->selectAll();
    QTest::keyClicks(ip1, "-a1");
    QCOMPARE(ip1->text(), QString("-a1"));
    // Elsewhere a dot is an ordinary character.
    QLineEdit* timeout = find<QLineEdit>(w, "E_J1939_TimeOut");
    timeout->setFocus();
    QTest::keyClick(timeout, '.');
    // The default "10" keeps its text and gains the dot at the end.
    QCOMPARE(timeout->text(), QString("10."));
  }

  void cancelAfterEditsLeavesTheFileAsItWas() {
    const std::string original = "<Par_Gen>\n  <TimeOut_Data>20</TimeOut_Data>\n  <Extra/>\n</Par_Gen>\n";
    write_text(par_gen(), original);
    TFParGen2* w = open();
    QCOMPARE(text_of(w, "E_J1939_TimeOut"), QString("20"));
    find<QLineEdit>(w, "E_J1939_TimeOut")->setText("30");
    find<QComboBox>(w, "CB_Select_Device_Device")->setCurrentIndex(0);
    click(w, "Btn_Cancel");
    QCOMPARE(w->result(), int(QDialog::Rejected));
    // Cancel leaves the file exactly as it was, including the unknown Extra element and the
    // original layout.
    QCOMPARE(read_text(par_gen()), original);
    // Opening again shows the file, not the cancelled edits.
    w = open();
    // FormShow reads the file again, so the cancelled 30 is gone.
    QCOMPARE(text_of(w, "E_J1939_TimeOut"), QString("20"));
  }

  void malformedFileShowsTheParserErrorAndDoesNotOpen() {
    BoxRecorder boxes;
    const std::string broken = "<Par_Gen>\n<TimeOut_Data>10</Timeout_Data>\n</Par_Gen>";
    write_text(par_gen(), broken);
    // open_modal returns Rejected without ever showing the window.
    QCOMPARE(window_->open_modal(), int(QDialog::Rejected));
    QVERIFY(!window_->isVisible());
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    QVERIFY2(boxes.last().contains("ParGen.xml") && boxes.last().contains("line 2") && boxes.last().contains("column"),
             qPrintable(boxes.last()));
    QCOMPARE(read_text(par_gen()), broken);
  }

  void failedWriteShowsTheErrorAndStaysOpen() {
    BoxRecorder boxes;
    write_text(par_gen(), "<Par_Gen><TimeOut_Data>20</TimeOut_Data></Par_Gen>");
    TFParGen2* w = open();
    // The fault cuts the write off after 30 bytes, so saving fails partway through.
    brenvale::set_write_fault_after(30);
    click(w, "Btn_OK");
    brenvale::set_write_fault_after(std::nullopt);
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY2(boxes.last().contains("ParGen.xml"), qPrintable(boxes.last()));
    QVERIFY(w->isVisible());
    QCOMPARE(read_text(par_gen()), std::string("<Par_Gen><TimeOut_Data>20</TimeOut_Data></Par_Gen>"));
    // Only ParGen.xml remains in its folder, so the failed save left no temporary file behind.
    QCOMPARE(brenvale::testing::entry_count(par_gen().parent_path()), std::size_t(1));
    // The user can try again once the disk has room.
    click(w, "Btn_OK");
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(read_text(par_gen()).find("<TimeOut_Data>20</TimeOut_Data>") != std::string::npos);
  }

  void openModalReturnsAcceptedAfterASave() {
    BoxRecorder boxes;
    // The callback runs once the modal window is showing, so it can act inside open_modal's own
    // event loop.
    when_dialog_shown(window_.get(), [this] {
      find<QLineEdit>(window_.get(), "E_CANopen_IDDevice")->setText("$7F");
      click(window_.get(), "Btn_OK");
    });
    QCOMPARE(window_->open_modal(), int(QDialog::Accepted));
    // "$7F" passes the 1 to 127 node-ID check and is written back as typed, not converted.
    QVERIFY(read_text(par_gen()).find("<IDDev_CANopen>$7F</IDDev_CANopen>") != std::string::npos);
  }

  void widthIsHeldAndTheGroupScrollsWithTheWheel() {
    TFParGen2* w = open();
    QCOMPARE(w->width(), 460);
    w->resize(700, 260);
    QApplication::processEvents();
    // Width stays fixed at 460 while the height follows the resize, which leaves the scroll area
    // too short for its content.
    QCOMPARE(w->width(), 460);
    QCOMPARE(w->height(), 260);

    auto* group = find<QScrollArea>(w, "CPG");
    QScrollBar* bar = group->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    // A backward notch over a list scrolls down and leaves the list's choice alone.
    auto* baud = find<QComboBox>(w, "CB_J1939_Baudrate");
    const QPoint at = baud->rect().center();
    QWheelEvent down(at, baud->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(baud, &down);
    // One notch scrolls wheelScrollLines() steps, capped at the maximum. For example, 3 lines at a
    // step of 20 give 60, unless the maximum is smaller.
    const int expected = std::min(bar->maximum(), QApplication::wheelScrollLines() * bar->singleStep());
    QCOMPARE(bar->value(), expected);
    // The wheel over a combo box scrolls the group instead of changing the box's choice.
    QCOMPARE(baud->currentText(), QString("250K"));
    QWheelEvent up(at, group->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // A forward notch sent to the viewport brings the bar back to the top.
    QApplication::sendEvent(group->viewport(), &up);
    QCOMPARE(bar->value(), 0);
  }

  void languageRoutineAppliesCaptionsAndHints() {
    // Only these catalogue entries are set. Controls whose entries are missing keep their built-in
    // English text, as the checks at the end show.
    state_->catalogue.set(1109, "Bitrate");
    state_->catalogue.set(1110, "Pick it");
    state_->catalogue.set(1157, "CANopen side");
    state_->catalogue.set(1092, "Fourth IP byte");
    state_->catalogue.set(1003, "Abort");
    window_->Set_Lang();
    QCOMPARE(find<QLabel>(window_.get(), "L_J1939_Baudrate")->text(), QString("Bitrate"));
    QCOMPARE(find<QComboBox>(window_.get(), "CB_J1939_Baudrate")->toolTip(), QString("Pick it"));
    // The header keeps its "3. " numbering in front of the translated caption.
    QCOMPARE(find<QToolButton>(window_.get(), "CP_CANopen_Header")->text(), QString("3. CANopen side"));
    QCOMPARE(find<QLineEdit>(window_.get(), "E_Ethernet_IP4")->toolTip(), QString("Fourth IP byte"));
    QCOMPARE(find<QLineEdit>(window_.get(), "E_Ethernet_SM1")->toolTip(), QString("Insert First byte of SubNet Mask"));
    QCOMPARE(find<QLineEdit>(window_.get(), "E_Ethernet_GAT4")->toolTip(),
             QString("Insert Fourth byte of Default Gateway"));
    QCOMPARE(find<QPushButton>(window_.get(), "Btn_Cancel")->text(), QString("Abort"));
    QCOMPARE(find<QCheckBox>(window_.get(), "CB_CANopen_NetOpe")->text(),
             QString("Network Start at Start-up. Delay (seconds)"));
  }

  void listChoicesRoundTrip() {
    BoxRecorder boxes;
    write_text(par_gen(),
               "<Par_Gen><Select_Device>device with ethernet port</Select_Device><BaudRateCAN>12</BaudRateCAN>"
               "<Baud_CANopen>9</Baud_CANopen><Peer_to_Peer>true</Peer_to_Peer></Par_Gen>");
    TFParGen2* w = open();
    // The value 12 matches no list entry, so no entry is selected, and OK writes it back as -1.
    QCOMPARE(find<QComboBox>(w, "CB_J1939_Baudrate")->currentIndex(), -1);
    // Out-of-list 9 shows an empty CANopen choice, yet it is written back as 9.
    QCOMPARE(find<QComboBox>(w, "CB_CANopen_Baudrate")->currentText(), QString());
    QVERIFY(!find<QCheckBox>(w, "CB_J1939_Enable_Peer_To_Peer")->isChecked());
    click(w, "Btn_OK");
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.last()));
    const std::string written = read_text(par_gen());
    // The device name is matched regardless of case and written back in its listed spelling.
    QVERIFY(written.find("<Select_Device>Device With Ethernet Port</Select_Device><BaudRateCAN>-1</BaudRateCAN>") !=
            std::string::npos);
    QVERIFY(written.find("<Baud_CANopen>9</Baud_CANopen>") != std::string::npos);
    // "true" does not count as on: the box starts unchecked, and OK writes 0.
    QVERIFY(written.find("<Peer_to_Peer>0</Peer_to_Peer>") != std::string::npos);
  }
};

// QTEST_MAIN creates the QApplication and runs the slots. The .moc include supplies the Q_OBJECT
// code for this class, which is defined in a .cpp file.
QTEST_MAIN(ParGenWindowTest)
#include "par_gen_window_test.moc"
