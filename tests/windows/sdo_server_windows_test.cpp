/*
 * Checks the two SDO server windows, read and write. Each pairs an index and sub-index with a
 * frame picked from a list and with up to four byte positions in that frame. Tests write the frame
 * and object tables, construct a window over a Configuration and drive it inside open_and, finding
 * widgets by object name. The editor is compared as text through editor_texts. Covered are the
 * byte choices offered per frame, the checks on Create, a copy buffer that outlives one showing,
 * focus versus picking a frame, undo and redo with the question before dropping edits, and
 * refusing a damaged object file.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "canopen/sdo_server_window.h"
#include "support/box_recorder.h"
#include "table_window_support.h"

using brenvale::TFDefine_Server_SDO_Read;
using brenvale::TFDefine_Server_SDO_Write;
using brenvale::testing::BoxRecorder;
using brenvale::testing::child;
using brenvale::testing::click;
using brenvale::testing::Configuration;
using brenvale::testing::open_and;
using brenvale::testing::read_text;
using brenvale::testing::write_text;

namespace {

// The second frame is multi-frame with 20 bytes; its padded, lowercase MultiFrame value still
// counts, as the 21 byte choices offered for it show.
constexpr const char* kReceiveFrames =
    "<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"\"/>"
    "<row DP=\"1\" PGN=\"65226\" ID_DEV=\"3\" MultiFrame=\" y \" NByte=\"20\" Delete=\"N\" Mnemonic=\"\"/></COBID>";
// A single frame for the write window.
constexpr const char* kTransmitFrames =
    "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"1\" Mnemonic=\"\"/></COBID>";

QComboBox* box(QWidget* window, const char* name) { return child<QComboBox>(window, name); }
QString edit(QWidget* window, const char* name) { return child<QLineEdit>(window, name)->text(); }

void set_editor(QWidget* window, const QString& index, const QString& sub) {
  child<QLineEdit>(window, "E_Index_SDO")->setText(index);
  child<QLineEdit>(window, "E_Sub_SDO")->setText(sub);
}

// Texts of the editor: index, sub-index, size, the four bytes (and the send flag).
QStringList editor_texts(QWidget* window) {
  QStringList texts = {edit(window, "E_Index_SDO"), edit(window, "E_Sub_SDO"),
                       box(window, "CB_Dim_SDO")->currentText()};
  for (const char* name : {"CB_Byte1_SDO", "CB_Byte2_SDO", "CB_Byte3_SDO", "CB_Byte4_SDO"})
    texts << box(window, name)->currentText();
  // Only the write window has the send box, so read-window lists hold seven texts and write-window
  // lists hold eight.
  if (auto* send = window->findChild<QComboBox*>("CB_SDO_Send_on_Write")) texts << send->currentText();
  return texts;
}

}  // namespace

class SdoServerWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  // Each frame is listed as DP, PGN and ID_DEV separated by tabs. Frame 2 offers None plus Byte 1
  // to Byte 20, which is 21 choices, so index 20 is Byte 20.
  void readWindowFramesBytesAndSizeRule() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kReceiveFrames), kReceiveFrames);
    TFDefine_Server_SDO_Read window(config.state, nullptr);
    QCOMPARE(window.size(), QSize(629, 572));
    QCOMPARE(window.windowTitle(), QString("Define SDO Server in Read"));
    QStringList frames;
    int bytes_offered = 0;
    QStringList after_two_bytes;
    bool byte3_enabled = true;
    open_and(window, [&] {
      auto* list = child<QListWidget>(&window, "LB_J1939_Frames");
      for (int i = 0; i < list->count(); ++i) frames << list->item(i)->text();
      list->setCurrentRow(1);
      bytes_offered = box(&window, "CB_Byte1_SDO")->count();
      box(&window, "CB_Byte3_SDO")->setCurrentIndex(20);
      box(&window, "CB_Byte4_SDO")->setCurrentIndex(19);
      // Index 1 is 2 Bytes. Changing the size returns every byte box to None and disables Byte 3,
      // as after_two_bytes and byte3_enabled show.
      box(&window, "CB_Dim_SDO")->setCurrentIndex(1);
      after_two_bytes = editor_texts(&window);
      byte3_enabled = box(&window, "CB_Byte3_SDO")->isEnabled();
      click(&window, "Btn_Cancel");
    });
    QCOMPARE(frames, QStringList({"0\t61444\t0", "1\t65226\t3"}));
    QCOMPARE(bytes_offered, 21);
    QCOMPARE(after_two_bytes, QStringList({"", "", "2 Bytes", "None", "None", "None", "None"}));
    QVERIFY(!byte3_enabled);
  }

  // Objects are saved with NrPdo as the 1-based frame number; Dimension and B1 to B4 keep combo
  // indexes, so 4 Bytes is 0 and Byte 3 is 3.
  void createChecksAndOkSaves() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kReceiveFrames), kReceiveFrames);
    BoxRecorder boxes;
    TFDefine_Server_SDO_Read window(config.state, nullptr);
    QStringList objects;
    const int result = open_and(window, [&] {
      set_editor(&window, "0x2000", "1");
      click(&window, "Btn_Create");  // no frame selected: nothing
      auto* frames = child<QListWidget>(&window, "LB_J1939_Frames");
      frames->setCurrentRow(0);
      set_editor(&window, "0x2000", "1");
      box(&window, "CB_Byte1_SDO")->setCurrentIndex(3);
      click(&window, "Btn_Create");
      frames->setCurrentRow(1);  // the editor keeps "Byte 3": frame 2 has it too
      // 8192 and "01" are read as numbers, so they equal 0x2000 and 1. The duplicate is found
      // although it was made on frame 1, so the check spans every frame.
      set_editor(&window, "8192", "01");
      click(&window, "Btn_Create");
      // 0x6000 lies above 0x5FFF and is refused.
      set_editor(&window, "0x6000", "0");
      click(&window, "Btn_Create");
      set_editor(&window, "0x2000", "2");
      click(&window, "Btn_Create");
      auto* list = child<QListWidget>(&window, "LB_SDOs");
      // The list shows only the objects of the selected frame, so just the one made on frame 2
      // appears.
      for (int i = 0; i < list->count(); ++i) objects << list->item(i)->text();
      click(&window, "Btn_OK");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(boxes.boxes.size(), std::size_t(2));
    QCOMPARE(boxes.boxes[0].second, QString("Error!! Index and SubIndex of SDO is already used"));
    QCOMPARE(boxes.boxes[1].second, QString("Error!! Index of SDO must be between 0x2000 and 0x5FFF"));
    QCOMPARE(objects, QStringList({"Index : 0x2000; Sub : 2;"}));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kSdoRead)),
             std::string("<RInfoCob><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"0\" B1=\"3\" B2=\"0\" "
                         "B3=\"0\" B4=\"0\"/><row NrPdo=\"2\" Index=\"0x2000\" SubIndex=\"2\" Dimension=\"0\" B1=\"3\" "
                         "B2=\"0\" B3=\"0\" B4=\"0\"/></RInfoCob><!--SW_VERSION = 2.001-->"));
  }

  // The copy buffer lives in the window object. Before any copy, Paste resets the editor to its
  // defaults and drops the typed text; a copy made in one showing is pasted in the next.
  void clipboardLivesAcrossShowingsAndStartsEmpty() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kTransmitFrames), kTransmitFrames);
    write_text(config.files().path(brenvale::Table::kSdoWrite),
               "<DefineSDOServerTraJ1939><row NrPdo=\"1\" Index=\"0x2100\" SubIndex=\"3\" Dimension=\"1\" B1=\"2\" "
               "B2=\"1\" B3=\"0\" B4=\"0\" Send_SDO=\"1\"/></DefineSDOServerTraJ1939>");
    TFDefine_Server_SDO_Write window(config.state, nullptr);
    QCOMPARE(window.windowTitle(), QString("Define SDO Server in Write"));
    QStringList before_copy, after_copy;
    open_and(window, [&] {
      child<QListWidget>(&window, "LB_J1939_Frames")->setCurrentRow(0);
      set_editor(&window, "typed", "typed");
      click(&window, "Btn_Paste");
      before_copy = editor_texts(&window);
      child<QListWidget>(&window, "LB_SDOs")->setCurrentRow(0);
      click(&window, "Btn_Copy");
      click(&window, "Btn_Cancel");
    });
    open_and(window, [&] {
      child<QListWidget>(&window, "LB_J1939_Frames")->setCurrentRow(0);
      click(&window, "Btn_Paste");
      after_copy = editor_texts(&window);
      click(&window, "Btn_Cancel");
    });
    QCOMPARE(before_copy, QStringList({"", "", "4 Bytes", "None", "None", "None", "None", "False"}));
    // Stored indexes map back to texts: Dimension 1 is 2 Bytes, B1 2 is Byte 2, B2 1 is Byte 1 and
    // Send_SDO 1 is True.
    QCOMPARE(after_copy, QStringList({"0x2100", "3", "2 Bytes", "Byte 2", "Byte 1", "None", "None", "True"}));
  }

  // Only the user picks a frame: the focus entering a list chooses nothing, the chosen frame stays
  // selected, and what was typed in the editor survives both.
  void focusChoosesNoFrameAndTheEditorKeepsItsText() {
    // The stored object belongs to frame 1 and stays unlisted until frame 1 is picked.
    Configuration config;
    write_text(config.files().path(brenvale::Table::kReceiveFrames), kReceiveFrames);
    const std::string objects =
        "<RInfoCob><row NrPdo=\"1\" Index=\"0x2100\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"0\" B3=\"0\" "
        "B4=\"0\"/></RInfoCob><!--SW_VERSION = 2.001-->";
    write_text(config.files().path(brenvale::Table::kSdoRead), objects);
    BoxRecorder boxes;
    TFDefine_Server_SDO_Read window(config.state, nullptr);
    QStringList steps;  // per step: selected frames, listed objects, editor index and sub-index
    open_and(window, [&] {
      auto* frames = child<QListWidget>(&window, "LB_J1939_Frames");
      auto* list = child<QListWidget>(&window, "LB_SDOs");
      auto step = [&](const char* name) {
        QStringList selected, listed;
        for (QListWidgetItem* item : frames->selectedItems()) selected << QString::number(frames->row(item) + 1);
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        steps << QString("%1: [%2] [%3] %4 %5")
                     .arg(name, selected.join(','), listed.join(','), edit(&window, "E_Index_SDO"),
                          edit(&window, "E_Sub_SDO"));
      };
      // Clicks the centre of the row in the viewport, as a user would, unlike setCurrentRow, which
      // the other tests use.
      auto pick = [](QListWidget* from, int row) {
        QTest::mouseClick(from->viewport(), Qt::LeftButton, {}, from->visualItemRect(from->item(row)).center());
      };
      // Activating the window lets focus changes and clicks reach it; qWaitForWindowActive fails
      // the test on timeout.
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      step("shown");
      set_editor(&window, "0x2000", "5");
      // Focus arrives as if by Tab; the step records the selected rows, which must stay empty.
      frames->setFocus(Qt::TabFocusReason);
      step("tab into frames");
      // With no frame picked, Create neither adds an object nor shows a message.
      click(&window, "Btn_Create");
      step("create without frame");
      list->setFocus(Qt::TabFocusReason);
      step("tab into objects");
      pick(frames, 1);
      step("frame 2 picked");
      click(&window, "Btn_Create");
      step("created");
      pick(frames, 0);
      step("frame 1 picked");
    });
    // The empty editor at the start leaves two trailing spaces in the first step.
    QCOMPARE(steps, QStringList({
                        "shown: [] []  ",
                        "tab into frames: [] [] 0x2000 5",
                        "create without frame: [] [] 0x2000 5",
                        "tab into objects: [] [] 0x2000 5",
                        "frame 2 picked: [2] [] 0x2000 5",
                        "created: [2] [Index : 0x2000; Sub : 5;] 0x2000 5",
                        "frame 1 picked: [1] [Index : 0x2100; Sub : 1;] 0x2000 5",
                    }));
    QVERIFY(boxes.boxes.empty());
    // No OK is clicked, so the object file must be unchanged.
    QCOMPARE(read_text(config.files().path(brenvale::Table::kSdoRead)), objects);
  }

  // Create, Modify and Delete can be taken back and done again; closing with changes asks.
  void undoRedoAndTheQuestionBeforeDroppingEdits() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kTransmitFrames), kTransmitFrames);
    const std::string objects =
        "<DefineSDOServerTraJ1939><row NrPdo=\"1\" Index=\"0x2100\" SubIndex=\"3\" Dimension=\"1\" B1=\"2\" "
        "B2=\"1\" B3=\"0\" B4=\"0\" Send_SDO=\"1\"/></DefineSDOServerTraJ1939><!--SW_VERSION = 2.001-->";
    write_text(config.files().path(brenvale::Table::kSdoWrite), objects);
    // BoxRecorder(false) answers No to the discard question, which keeps the window open.
    BoxRecorder boxes(false);
    TFDefine_Server_SDO_Write window(config.state, nullptr);
    QStringList listed;  // the object list after each step
    QList<bool> open;
    const int result = open_and(window, [&] {
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      auto* list = child<QListWidget>(&window, "LB_SDOs");
      auto look = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        listed << texts.join(',');
      };
      // Keys go to whichever widget has focus, so undo and redo must work from there.
      auto keys = [&](Qt::KeyboardModifiers modifiers, Qt::Key k) {
        QTest::keyClick(window.focusWidget(), k, modifiers);
        look();
      };
      child<QListWidget>(&window, "LB_J1939_Frames")->setCurrentRow(0);
      set_editor(&window, "0x2000", "1");
      click(&window, "Btn_Create");
      look();
      // Row 0 is the loaded object 0x2100, modified here to 0x2101; row 1, deleted next, is the
      // object just created.
      list->setCurrentRow(0);
      set_editor(&window, "0x2101", "3");
      click(&window, "Btn_Modify");
      look();
      list->setCurrentRow(1);
      click(&window, "Btn_Delete");
      look();
      // Two undos take back Delete and then Modify; Ctrl+Y and Ctrl+Shift+Z both redo, restoring
      // Modify and then Delete.
      keys(Qt::ControlModifier, Qt::Key_Z);
      keys(Qt::ControlModifier, Qt::Key_Z);
      keys(Qt::ControlModifier, Qt::Key_Y);
      keys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
      QTest::keyClick(window.focusWidget(), Qt::Key_Escape);  // answered No
      open << window.isVisible();
      // Three undos take back Delete, Modify and Create, leaving only the object as loaded.
      for (int i = 0; i < 3; ++i) QTest::keyClick(window.focusWidget(), Qt::Key_Z, Qt::ControlModifier);
      look();
      QTest::keyClick(window.focusWidget(), Qt::Key_Escape);  // all taken back: no question
      open << window.isVisible();
    });
    // Closing by Escape gives Rejected; the single message is the question asked at the first
    // Escape.
    QCOMPARE(result, int(QDialog::Rejected));
    const QString both = "Index : 0x2101; Sub : 3;,Index : 0x2000; Sub : 1;";
    QCOMPARE(listed, QStringList({"Index : 0x2100; Sub : 3;,Index : 0x2000; Sub : 1;", both, "Index : 0x2101; Sub : 3;",
                                  both, "Index : 0x2100; Sub : 3;,Index : 0x2000; Sub : 1;", both,
                                  "Index : 0x2101; Sub : 3;", "Index : 0x2100; Sub : 3;"}));
    QCOMPARE(open, QList<bool>({true, false}));
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.last(), QString("There are changes that have not been saved. Discard them?"));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kSdoWrite)), objects);
  }

  // An object row lacking its other attributes makes opening fail with Rejected and a message
  // naming TInfoCob.xml, and the file is left as written.
  void unreadableObjectFileKeepsTheWindowClosed() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kTransmitFrames), kTransmitFrames);
    const std::string objects =
        "<DefineSDOServerTraJ1939><row NrPdo=\"1\" Index=\"0x2100\"/></DefineSDOServerTraJ1939>";
    write_text(config.files().path(brenvale::Table::kSdoWrite), objects);
    BoxRecorder boxes;
    TFDefine_Server_SDO_Write window(config.state, nullptr);
    QCOMPARE(window.open_modal(), int(QDialog::Rejected));
    QVERIFY2(boxes.last().contains("TInfoCob.xml"), qPrintable(boxes.last()));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kSdoWrite)), objects);
  }
};

QTEST_MAIN(SdoServerWindowsTest)
#include "sdo_server_windows_test.moc"
