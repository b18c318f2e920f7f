/*
 * Tests the two J1939 frame windows. Each case builds a fresh Configuration, writes the table
 * files it needs, opens the window through open_and with a callback that drives the grid and
 * buttons, and then checks the files written and the boxes a BoxRecorder collected. The cases
 * cover the window's shape and captions, language changes through Set_Lang, the checks and writes
 * done on OK, and columns hidden for a device without an Ethernet port. They also cover row insert
 * and delete with their questions, failures to read or write a file, and how rows of other tables
 * that name frames by number follow those frames when rows move.
 */
#include <QHeaderView>
#include <QtTest>

#include <QUndoStack>

#include "compiler/frame_references.h"
#include "j1939/receive_frames_window.h"
#include "j1939/transmit_frames_window.h"
#include "project/atomic_file.h"
#include "support/box_recorder.h"
#include "table_window_support.h"
#include "ui/column_grid.h"

using brenvale::AppState;
using brenvale::TFReceive_J1939;
using brenvale::TFTransmit_J1939;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::Configuration;
using brenvale::testing::open_and;
using brenvale::testing::read_text;
using brenvale::testing::write_text;
using brenvale::ui::BoxKind;
using brenvale::ui::ColumnGrid;

namespace {

// A settings file that selects the device without an Ethernet port; the hidden-column tests write
// it before opening a window.
constexpr const char* kWithoutPort = "<ParGen><Select_Device>Device Without Ethernet Port</Select_Device></ParGen>";

// A complete receive frame row in which only the PGN varies.
std::string receive_frame_row(int pgn) {
  return "<row DP=\"0\" PGN=\"" + std::to_string(pgn) +
         "\" ID_DEV=\"0\" MultiFrame=\"N\" StartByte=\"0\" NByte=\"8\" Delete=\"N\" OnRequest=\"N\" "
         "OnReq_Time=\"1000\" Mnemonic=\"F\"/>";
}

// A transmit PDO row whose Frame_J1939 names a receive frame by number; the reference tests watch
// that number change.
std::string tpdo_row(int frame) {
  return "<row COB-ID=\"0x181\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"" + std::to_string(frame) +
         "\" DataChange=\"Y\" OnCAN=\"N\" OnTimer=\"N\" SendTimer=\"100\" Mnemonic=\"P\"/>";
}

// An SDO read row whose NrPdo names a frame; it takes a string so that an emptied reference can be
// built with "".
std::string sdo_read_row(const std::string& frame) {
  return "<row NrPdo=\"" + frame +
         "\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"1\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\"/>";
}

// Wraps the rows in the root and appends the version comment after it, matching the files the
// windows write, so that whole texts compare exactly.
std::string table_file(const char* root, const std::string& rows) {
  return "<" + std::string(root) + ">" + rows + "</" + root + "><!--SW_VERSION = 2.001-->";
}

// Sets the cells of one row, starting from column 0, by calling set_cell directly rather than
// through key presses.
void type_row(ColumnGrid* grid, int row, const QStringList& texts) {
  for (int c = 0; c < texts.size(); ++c) grid->set_cell(row, c, texts[c]);
}

}  // namespace

class FrameWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  // Checks a window that has been built but not opened. The grid has 100 data rows and 11 columns;
  // the extra column, headed "N°", comes ahead of the ten data columns that data_columns counts.
  void receiveWindowShapeAndCaptions() {
    Configuration config;
    TFReceive_J1939 window(config.state, nullptr);
    QCOMPARE(window.objectName(), QString("TFReceive_J1939"));
    QCOMPARE(window.size(), QSize(876, 337));
    QCOMPARE(window.windowTitle(), QString("Receive J1939 Frames"));
    ColumnGrid* grid = window.findChild<ColumnGrid*>("sga");
    QVERIFY(grid);
    QCOMPARE(grid->data_rows(), 100);
    QCOMPARE(grid->columnCount(), 11);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("N°"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Data Page"));
    QCOMPARE(grid->horizontalHeaderItem(10)->text(), QString("Mnemonic"));
    QCOMPARE(window.findChild<QPushButton*>("Btn_InsRow")->text(), QString("Insert Row"));
    QCOMPARE(window.findChild<QPushButton*>("Btn_DelRow")->text(), QString("Delete Row"));
  }

  // Texts set in the catalogue after construction reach the window only once Set_Lang runs. Here
  // 548 is the caption, 555 the header of column 1 and 550 the OK button, as the comparisons show.
  void languageChangeReappliesCaptionsAndHeaders() {
    Configuration config;
    TFTransmit_J1939 window(config.state, nullptr);
    config.state.catalogue.set(548, "Trames J1939 émises");
    config.state.catalogue.set(555, "Priorité");
    config.state.catalogue.set(550, "Valider");
    window.Set_Lang();
    QCOMPARE(window.windowTitle(), QString("Trames J1939 émises"));
    QCOMPARE(window.grid()->horizontalHeaderItem(1)->text(), QString("Priorité"));
    QCOMPARE(window.findChild<QPushButton*>("Btn_OK")->text(), QString("Valider"));
  }

  // OK on an empty grid, with no file yet, writes an empty root element followed by the version
  // comment.
  void noFileOkWritesRootAndComment() {
    Configuration config;
    TFReceive_J1939 window(config.state, nullptr);
    const int result = open_and(window, [&] { click(&window, "Btn_OK"); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kReceiveFrames)),
             std::string("<COBID/><!--SW_VERSION = 2.001-->"));
  }

  // The first OK fails because column 0, the data page, is empty: one error box names row 1,
  // counted from 1, and the window stays open. After that cell is set, the second OK writes the
  // row, and the columns typed as empty are written as empty attributes.
  void failedCheckShowsRowErrorAndKeepsTheWindowOpen() {
    Configuration config;
    BoxRecorder boxes;
    TFReceive_J1939 window(config.state, nullptr);
    bool still_open = false;
    const int result = open_and(window, [&] {
      type_row(window.grid(), 0, {"", "61444", "0", "", "", "", "N", "N", "1000", "EEC1"});
      click(&window, "Btn_OK");
      still_open = window.isVisible();
      window.grid()->set_cell(0, 0, "0");
      click(&window, "Btn_OK");
    });
    QVERIFY(still_open);
    QCOMPARE(result, int(QDialog::Accepted));
    // Only the error box is expected, so the OK that succeeds shows none.
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.boxes[0].first, BoxKind::kError);
    QCOMPARE(boxes.boxes[0].second, QString("Error in row 1!! DataPage must be 0 or 1"));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kReceiveFrames)),
             std::string("<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" MultiFrame=\"\" StartByte=\"\" NByte=\"\" "
                         "Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"EEC1\"/></COBID>"
                         "<!--SW_VERSION = 2.001-->"));
  }

  // With the device without a port, columns 0, 3, 4, 5, 7 and 8 are hidden. The saved row's values
  // in those columns, such as DP="1" and NByte="30", must be written back unchanged on OK.
  void withoutPortHiddenCellsSurvive() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kSettings), kWithoutPort);
    const std::string saved =
        "<COBID><row DP=\"1\" PGN=\"65226\" ID_DEV=\"3\" MultiFrame=\"Y\" StartByte=\"4\" NByte=\"30\" Delete=\"N\" "
        "OnRequest=\"Y\" OnReq_Time=\"1\" Mnemonic=\"DM1\"/></COBID><!--SW_VERSION = 2.001-->";
    write_text(config.files().path(brenvale::Table::kReceiveFrames), saved);
    TFReceive_J1939 window(config.state, nullptr);
    QList<bool> shown;
    const int result = open_and(window, [&] {
      // Column visibility is read while the window is shown, after it has applied the device
      // setting.
      for (int c = 0; c < window.grid()->data_columns(); ++c) shown << window.grid()->column_shown(c);
      click(&window, "Btn_OK");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shown, QList<bool>({false, true, true, false, false, false, true, false, false, true}));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kReceiveFrames)), saved);
  }

  // With column 1 holding 1 to 100, inserting at row 1 empties row 1, moves "2" and its "Y" to row
  // 2, and drops the old last row, so row 99 holds "99". Deleting row 2 asks about "Row number 3".
  // The first answer is No, which keeps "2"; after answer(true), the delete pulls "3" into row 2
  // and leaves an empty last row. Cancel then asks to discard, giving three boxes in all.
  void insertAndDeleteRowsAskBeforeDeleting() {
    Configuration config;
    BoxRecorder boxes(false);
    TFReceive_J1939 window(config.state, nullptr);
    QStringList after_insert, after_no, after_yes;
    open_and(window, [&] {
      ColumnGrid* grid = window.grid();
      for (int r = 0; r < 100; ++r) grid->set_cell(r, 1, QString::number(r + 1));
      grid->set_cell(1, 3, "Y");
      grid->set_current_data_cell(1, 1);
      click(&window, "Btn_InsRow");
      after_insert << grid->cell(1, 1) << grid->cell(2, 1) << grid->cell(2, 3) << grid->cell(99, 1);
      grid->set_current_data_cell(2, 1);
      click(&window, "Btn_DelRow");
      after_no << grid->cell(2, 1);
      boxes.answer(true);
      click(&window, "Btn_DelRow");
      after_yes << grid->cell(2, 1) << grid->cell(2, 3) << grid->cell(99, 1);
      click(&window, "Btn_Cancel");
    });
    QCOMPARE(after_insert, QStringList({"", "2", "Y", "99"}));
    QCOMPARE(after_no, QStringList({"2"}));
    QCOMPARE(after_yes, QStringList({"3", "", ""}));
    QCOMPARE(boxes.boxes.size(), std::size_t(3));
    QCOMPARE(boxes.boxes[0].first, BoxKind::kQuestion);
    QCOMPARE(boxes.boxes[0].second, QString("Are you sure to delete the Row number 3"));
    QCOMPARE(boxes.last(), QString("There are changes that have not been saved. Discard them?"));
    QVERIFY(!std::filesystem::exists(config.files().path(brenvale::Table::kReceiveFrames)));  // Cancel writes nothing
  }

  // The three cases are malformed XML, a frame row lacking most of its attributes, and a truncated
  // settings file. Each must make open_modal return Rejected without showing the window, show one
  // box naming the file, and leave the file as it was.
  void unreadableFilesKeepTheWindowClosed() {
    const std::pair<const char*, const char*> cases[] = {
        {"RCobDef.xml", "<COBID>\n<row PGN=\"1\"\n</COBID>"},
        {"RCobDef.xml", "<COBID><row PGN=\"1\" ID_DEV=\"2\" Delete=\"N\"/></COBID>"},
        {"ParGen.xml", "<ParGen>"},
    };
    for (const auto& [file, text] : cases) {
      // A fresh configuration and recorder for each case, so files and boxes do not carry over
      // between cases.
      Configuration config;
      BoxRecorder boxes;
      write_text(config.files().folder / file, text);
      TFReceive_J1939 window(config.state, nullptr);
      QCOMPARE(window.open_modal(), int(QDialog::Rejected));
      QVERIFY(!window.isVisible());
      QCOMPARE(boxes.boxes.size(), std::size_t(1));
      QVERIFY2(boxes.last().contains(file), qPrintable(boxes.last()));
      QCOMPARE(read_text(config.files().folder / file), std::string(text));
    }
  }

  // A write fault is armed just for the OK. The window must report the failure naming the file and
  // stay open, and the old file must remain. The later Cancel then asks whether to drop the edits.
  void failedWriteKeepsWindowOpenAndOldFile() {
    Configuration config;
    const std::string old = "<COBID/><!--SW_VERSION = 2.001-->";
    write_text(config.files().path(brenvale::Table::kReceiveFrames), old);
    BoxRecorder boxes;
    TFReceive_J1939 window(config.state, nullptr);
    bool still_open = false;
    open_and(window, [&] {
      type_row(window.grid(), 0, {"0", "1", "2", "", "", "", "N", "N", "1000", "a mnemonic long enough"});
      brenvale::set_write_fault_after(5);
      click(&window, "Btn_OK");
      // Disarmed right after the OK's click, before the Cancel runs.
      brenvale::set_write_fault_after(std::nullopt);
      still_open = window.isVisible();
      click(&window, "Btn_Cancel");
    });
    QVERIFY(still_open);
    QCOMPARE(boxes.boxes.size(), std::size_t(2));  // the write error, then whether to drop the edits
    QVERIFY2(boxes.boxes[0].second.contains("RCobDef.xml"), qPrintable(boxes.boxes[0].second));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kReceiveFrames)), old);
  }

  // OnTimer_Time sits in a column hidden by the device setting, yet its value is still checked on
  // OK. The error names row 1, the window stays open, and only Cancel closes it, hence Rejected.
  void transmitWindowChecksHiddenTimer() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kSettings), kWithoutPort);
    write_text(config.files().path(brenvale::Table::kTransmitFrames),
               "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65262\" ID_DEV=\"0\" OnTimer=\"Y\" OnTimer_Time=\"0\" "
               "Mnemonic=\"ET1\"/></COBID>");
    BoxRecorder boxes;
    TFTransmit_J1939 window(config.state, nullptr);
    QCOMPARE(window.size(), QSize(784, 337));
    QCOMPARE(window.windowTitle(), QString("Transmit J1939 Frames"));
    QList<bool> shown;
    const int result = open_and(window, [&] {
      for (int c = 0; c < window.grid()->data_columns(); ++c) shown << window.grid()->column_shown(c);
      click(&window, "Btn_OK");
      click(&window, "Btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(shown, QList<bool>({true, true, true, true, false, false, false, false, false, true}));
    QCOMPARE(boxes.last(), QString("Error in row 1!! Time(ms) must be between 0 and 10000000ms"));
  }

  // Receive frames 1-3; the transmit PDOs name frames 1 and 3, the SDO read objects 2 and 3.
  void referencesFollowTheirFramesWhenTheUserSaysSo() {
    // kInsertThenUndo inserts and fills a top row and then undoes twice; the case expects no frame
    // to have moved, so OK asks nothing.
    enum Edit { kInsertAtTop, kDeleteSecond, kInsertThenUndo };
    struct Case {
      const char* name;
      Edit edit;
      bool yes;
      std::string tpdo;  // the files after OK
      std::string sdo_read;
      QStringList questions;  // the questions asked, in order
    };
    const char* const tpdo_root = "PDOJ1939";
    const char* const sdo_root = "RInfoCob";
    const std::string tpdo_before = table_file(tpdo_root, tpdo_row(1) + tpdo_row(3));
    const std::string sdo_before = table_file(sdo_root, sdo_read_row("2") + sdo_read_row("3"));
    // Each table is listed with the number of its rows affected. Inserting at the top moves frames
    // 1-3 to 2-4, so both TPDO rows (frames 1 and 3) and both SDO rows (frames 2 and 3) change,
    // giving 2 and 2.
    const QString references =
        "Rows of other tables refer to frames that moved or were deleted:\nDefine SDO Server in Read: 2\n"
        "Define Transmit PDO: 2\nUpdate them to keep naming the same frames?";
    // Deleting frame 2 empties the SDO reference to 2 and turns 3 into 2, so both SDO rows are
    // affected; for the TPDO only frame 3 becomes 2, since frame 1 stays, giving 1. Answering No
    // asks the same question but leaves both files as they were.
    const Case cases[] = {
        {"insert, yes",
         kInsertAtTop,
         true,
         table_file(tpdo_root, tpdo_row(2) + tpdo_row(4)),
         table_file(sdo_root, sdo_read_row("3") + sdo_read_row("4")),
         {references}},
        {"insert, no", kInsertAtTop, false, tpdo_before, sdo_before, {references}},
        {"delete, yes",
         kDeleteSecond,
         true,
         table_file(tpdo_root, tpdo_row(1) + tpdo_row(2)),
         table_file(sdo_root, sdo_read_row("") + sdo_read_row("2")),
         {"Are you sure to delete the Row number 2",
          "Rows of other tables refer to frames that moved or were deleted:\nDefine SDO Server in Read: 2\n"
          "Define Transmit PDO: 1\nUpdate them to keep naming the same frames?"}},
        {"insert undone: nothing moved, nothing asked", kInsertThenUndo, true, tpdo_before, sdo_before, {}},
    };
    for (const Case& c : cases) {
      Configuration config;
      const brenvale::ConfigFiles files = config.files();
      write_text(files.path(brenvale::Table::kReceiveFrames),
                 table_file("COBID", receive_frame_row(1) + receive_frame_row(2) + receive_frame_row(3)));
      write_text(files.path(brenvale::Table::kTransmitPdos), tpdo_before);
      write_text(files.path(brenvale::Table::kSdoRead), sdo_before);
      // The recorder gives every question the case's answer, including the delete question in the
      // delete case.
      BoxRecorder boxes(c.yes);
      TFReceive_J1939 window(config.state, nullptr);
      const int result = open_and(window, [&] {
        ColumnGrid* grid = window.grid();
        // Row index 1 holds frame 2 for the delete; inserting works at row 0, the top.
        grid->set_current_data_cell(c.edit == kDeleteSecond ? 1 : 0, 1);
        click(&window, c.edit == kDeleteSecond ? "Btn_DelRow" : "Btn_InsRow");
        if (c.edit != kDeleteSecond) type_row(grid, 0, {"0", "9", "0", "N", "0", "8", "N", "N", "1000", "New"});
        if (c.edit == kInsertThenUndo) {
          grid->undo_stack()->undo();
          grid->undo_stack()->undo();
        }
        click(&window, "Btn_OK");
      });
      QVERIFY2(result == QDialog::Accepted, c.name);
      QStringList questions;
      // Only question boxes are compared; boxes of any other kind are ignored.
      for (const auto& [kind, text] : boxes.boxes) {
        if (kind == BoxKind::kQuestion) questions << text;
      }
      QCOMPARE(questions, c.questions);
      QVERIFY2(read_text(files.path(brenvale::Table::kTransmitPdos)) == c.tpdo, c.name);
      QVERIFY2(read_text(files.path(brenvale::Table::kSdoRead)) == c.sdo_read, c.name);
      // A reference to a deleted frame is empty, and the check lists it.
      const brenvale::FrameReferenceReport report = brenvale::find_dangling_frame_references(files);
      // Only the delete answered yes leaves an emptied reference: the first SDO read row, which
      // named frame 2, is reported as row 1.
      QCOMPARE(report.dangling.size(), std::size_t(c.edit == kDeleteSecond && c.yes ? 1 : 0));
      if (!report.dangling.empty()) {
        QCOMPARE(report.dangling[0].file, std::string("RInfoCob.xml"));
        QCOMPARE(report.dangling[0].row, 1);
      }
    }
  }

  // Deleting the first transmit frame of the example: the receive PDOs and SDO write objects on
  // later frames move up with it, those on frame 1 are emptied; the other tables stay as they are.
  void transmitFrameReferencesFollowOnlyInTheirTables() {
    Configuration config;
    const brenvale::ConfigFiles files = config.files();
    // The example configuration is reached relative to the fixtures folder, and only its regular
    // files are copied.
    const std::filesystem::path example = std::filesystem::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo";
    for (const auto& entry : std::filesystem::directory_iterator(example)) {
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), files.folder / entry.path().filename());
    }
    const std::string rpdo_before = read_text(files.path(brenvale::Table::kReceivePdos));
    const std::string tpdo_before = read_text(files.path(brenvale::Table::kTransmitPdos));
    BoxRecorder boxes;
    TFTransmit_J1939 window(config.state, nullptr);
    const int result = open_and(window, [&] {
      window.grid()->set_current_data_cell(0, 1);
      click(&window, "Btn_DelRow");
      click(&window, "Btn_OK");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(boxes.last().contains("Define Receive PDO: 3\n"));
    QVERIFY(boxes.last().contains("Define SDO Server in Write: "));
    // Each reference to frame 1 is emptied and each reference to frame 2 becomes 1, in that order;
    // the reverse order would empty the rewritten 1s as well.
    std::string rpdo_expected = rpdo_before;
    for (const auto& [from, to] :
         {std::pair{"Frame_J1939=\"1\"", "Frame_J1939=\"\""}, {"Frame_J1939=\"2\"", "Frame_J1939=\"1\""}}) {
      // The search resumes just past the start of each replacement, so every occurrence is
      // replaced.
      for (std::size_t at = rpdo_expected.find(from); at != std::string::npos; at = rpdo_expected.find(from, at + 1)) {
        rpdo_expected.replace(at, std::string(from).size(), to);
      }
    }
    QCOMPARE(read_text(files.path(brenvale::Table::kReceivePdos)), rpdo_expected);
    // Transmit PDOs name receive frames, so deleting a transmit frame leaves their file as it was.
    QCOMPARE(read_text(files.path(brenvale::Table::kTransmitPdos)), tpdo_before);
  }
};

QTEST_MAIN(FrameWindowsTest)
#include "frame_windows_test.moc"
