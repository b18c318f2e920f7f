/*
 * Tests the node-guarding dialog end to end through its widgets. Each test gets a fresh temporary
 * app folder, default catalogue texts, an active project "plant" and a new window. The test fills
 * the grid of node rows and the five J1939 frame fields, clicks Btn_OK, and checks the two XML
 * files the window writes, the message boxes it raises and the dialog result. The grid is looked
 * up by its object name "sga", and the frame widgets by a name prefix plus the frame number 1 to
 * 5.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "canopen/node_guard_window.h"
#include "project/atomic_file.h"
#include "support/box_recorder.h"
#include "support/temp_dir.h"
#include "ui/column_grid.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::TFDefine_NodeGuard;
using brenvale::testing::BoxRecorder;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::write_text;

namespace {

// The frame file the window writes when no frame file exists yet: frame n gets PGN 0x000n and SA
// 0x0n, with priority and data page at combo index 0.
constexpr const char* kDefaultFrameFile =
    "<NG_J1939_Frames>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0001\" SA=\"0x01\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0002\" SA=\"0x02\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0003\" SA=\"0x03\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0004\" SA=\"0x04\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0005\" SA=\"0x05\" Mnemonic=\"\"/>"
    "</NG_J1939_Frames><!--SW_VERSION = 2.001-->";

}  // namespace

class NodeGuardWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Order matters: the catalogue is reset before the window is built so that its captions come
  // from the default texts, and the project folder is created before activate. The window is built
  // last because it reads the state in its constructor.
  void init() {
    dir_ = std::make_unique<TempDir>();
    state_ = std::make_unique<AppState>(AppFolders{dir_->path()});
    state_->catalogue.reset_to_defaults();
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "plant");
    state_->active.activate("plant");
    window_ = std::make_unique<TFDefine_NodeGuard>(*state_, nullptr);
  }
  // The write fault is cleared first so that a fault armed by one test cannot reach the next; the
  // objects are then freed in the reverse order of init.
  void cleanup() {
    brenvale::set_write_fault_after(std::nullopt);
    window_.reset();
    state_.reset();
    dir_.reset();
  }

  void captionsSizeAndGrid() {
    QCOMPARE(window_->size(), QSize(635, 495));
    QCOMPARE(window_->windowTitle(), QString("Define Node Guarding"));
    QCOMPARE(label("L_SW_Desc"), QString("Define Node Guarding"));
    QCOMPARE(label("L_NG_J1939_Title1"), QString("Insert here the ID of CANopen Devices to check with Node Guard"));
    QCOMPARE(label("L_NG_J1939_Title2"), QString("Insert the Frames J1939 with state of Node Guard"));
    QCOMPARE(label("L_NG_J1939_SA"), QString("Source Addr."));
    // 32 node rows; column 0 holds the row number and columns 1 to 4 hold the data.
    QCOMPARE(grid()->rowCount(), 32);
    QCOMPARE(grid()->columnCount(), 5);
    const QStringList headers{"N°", "Node ID", "Guard Time", "Life Time Factor", "Mnemonic"};
    for (int c = 0; c < 5; ++c) QCOMPARE(grid()->horizontalHeaderItem(c)->text(), headers[c]);
    // Each priority and data-page combo offers 8 entries, so a stored value of 8 or more has no
    // entry to select.
    QCOMPARE(list("CB_NG_J1939_Pri3")->count(), 8);
    QCOMPARE(list("CB_NG_J1939_DP5")->count(), 8);

    // Catalogue entry 407 backs the Node ID header, so Set_Lang re-reads the header captions from
    // the catalogue without the window being rebuilt.
    state_->catalogue.set(407, "Knoten");
    window_->Set_Lang();
    QCOMPARE(grid()->horizontalHeaderItem(1)->text(), QString("Knoten"));
  }

  void firstOpeningShowsAndOkWritesTheDefaults() {
    // With neither file present, FormShow fills an empty grid and the default frames.
    QVERIFY(window_->FormShow());
    for (int r = 0; r < 32; ++r) {
      QCOMPARE(cell(r, 0), QString::number(r + 1));
      // The row-number column is read-only, while the data columns can be edited.
      QVERIFY(!(grid()->item(r, 0)->flags() & Qt::ItemIsEditable));
      for (int c = 1; c < 5; ++c) QCOMPARE(cell(r, c), QString());
    }
    QVERIFY(grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
    for (int n = 1; n <= 5; ++n) {
      QCOMPARE(edit("E_NG_J1939_PGN", n)->text(), QString("0x000%1").arg(n));
      QCOMPARE(edit("E_NG_J1939_SA", n)->text(), QString("0x0%1").arg(n));
      QCOMPARE(list(("CB_NG_J1939_Pri" + std::to_string(n)).c_str())->currentIndex(), 0);
      QCOMPARE(list(("CB_NG_J1939_DP" + std::to_string(n)).c_str())->currentIndex(), 0);
    }
    BoxRecorder boxes;
    click("Btn_OK");
    // No box means that no check failed and that the write succeeded.
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    // An empty node list is written as a self-closing root element.
    QCOMPARE(read_text(nodes()), std::string("<Node_Guarding/><!--SW_VERSION = 2.001-->"));
    QCOMPARE(read_text(frames()), std::string(kDefaultFrameFile));
  }

  // The node rows end at the first row with an empty Node ID: row 4 is filled but comes after the
  // empty row 3, so neither check nor save sees it.
  void rowsAfterTheFirstEmptyNodeIdAreDropped() {
    QVERIFY(window_->FormShow());
    set_row(0, "5", "200", "3", "pump");
    set_row(1, "6", "100", "2", "");
    set_row(3, "200", "0", "0", "after the gap");
    list("CB_NG_J1939_DP4")->setCurrentIndex(7);
    BoxRecorder boxes;
    click("Btn_OK");
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(read_text(nodes()),
             std::string("<Node_Guarding>"
                         "<row NodeID=\"5\" GuardTime=\"200\" LifeTimeFactor=\"3\" Mnemonic=\"pump\"/>"
                         "<row NodeID=\"6\" GuardTime=\"100\" LifeTimeFactor=\"2\" Mnemonic=\"\"/>"
                         "</Node_Guarding><!--SW_VERSION = 2.001-->"));
    // Data-page combo index 7 is saved as DataPage="7", so the index itself is the stored value.
    QVERIFY(read_text(frames()).find("<row Priority=\"0\" DataPage=\"7\" PGN=\"0x0004\"") != std::string::npos);

    // A second window reads the saved files back: the dropped row is empty, yet it keeps its row
    // number, and an empty mnemonic shows as an empty cell.
    TFDefine_NodeGuard again(*state_, nullptr);
    QVERIFY(again.FormShow());
    auto* sga = again.findChild<QTableWidget*>("sga");
    QCOMPARE(sga->item(1, 4)->text(), QString(""));
    QCOMPARE(sga->item(0, 4)->text(), QString("pump"));
    QCOMPARE(sga->item(3, 1)->text(), QString(""));
    QCOMPARE(sga->item(3, 0)->text(), QString("4"));
  }

  void nodesPastedFromASpreadsheetAreSaved() {
    QVERIFY(window_->FormShow());
    auto* sga = window_->findChild<brenvale::ui::ColumnGrid*>("sga");
    // Data cell (0, 0) maps to the Node ID column, because the row-number column is not counted.
    sga->set_current_data_cell(0, 0);
    // Tabs split columns and newlines split rows; a fifth field has no data column to land in and
    // is dropped.
    sga->paste_text("7\t250\t3\tDoor module\n8\t500\t2\tSeat\textra column left out\n");
    BoxRecorder boxes;
    click("Btn_OK");
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(read_text(nodes()),
             std::string("<Node_Guarding>"
                         "<row NodeID=\"7\" GuardTime=\"250\" LifeTimeFactor=\"3\" Mnemonic=\"Door module\"/>"
                         "<row NodeID=\"8\" GuardTime=\"500\" LifeTimeFactor=\"2\" Mnemonic=\"Seat\"/>"
                         "</Node_Guarding><!--SW_VERSION = 2.001-->"));
  }

  void textStillBeingTypedIsTakenByOk() {
    QVERIFY(window_->FormShow());
    // The window must be shown and exposed, or the cell editor opened below would not take focus.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Row 1 is left without a Node ID so that only the digits typed into the open editor can
    // supply it.
    set_row(0, "", "100", "3", "typed");
    grid()->setCurrentCell(0, 1);
    grid()->editItem(grid()->item(0, 1));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid());
    QTest::keyClicks(editor, "12");
    BoxRecorder boxes;
    click("Btn_OK");
    QVERIFY(boxes.boxes.empty());
    // OK commits the text of the cell editor before it reads the grid.
    QVERIFY(read_text(nodes()).find("<row NodeID=\"12\" GuardTime=\"100\"") != std::string::npos);
  }

  // Node rows are checked before the frames, and a check that fails shows one error box and stops,
  // so at most one error is reported per click.
  void nodeRowErrorComesFirstAndNothingIsWritten() {
    QVERIFY(window_->FormShow());
    set_row(0, "1", "100", "3", "");
    set_row(1, "128", "100", "3", "");
    edit("E_NG_J1939_SA", 5)->setText("254");
    BoxRecorder boxes;
    click("Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    // 128 is one past the largest allowed Node ID.
    QCOMPARE(boxes.last(), QString("Error in row 2!! Node ID must be between 1 and 127"));

    set_row(1, "127", "100", "3", "");
    click("Btn_OK");
    // With the node rows valid, the frame check runs next; 254 is one past the largest allowed
    // source address.
    QCOMPARE(boxes.last(), QString("Error in Frame J1939 5. Source Address must be between 0 and 253"));
    // A failed check leaves both files unwritten and the dialog open.
    QVERIFY(!std::filesystem::exists(nodes()));
    QVERIFY(!std::filesystem::exists(frames()));
    QVERIFY(window_->result() != QDialog::Accepted);

    edit("E_NG_J1939_SA", 5)->setText("253");
    click("Btn_OK");
    // The third click adds no box: the count is still the two error boxes from before.
    QCOMPARE(boxes.boxes.size(), std::size_t(2));
    QCOMPARE(window_->result(), int(QDialog::Accepted));
  }

  // Files that were not written by the window are still shown: they may have too many rows, too
  // few frames, missing attributes or values with no combo entry.
  void shortAndOddFilesAreShownSafely() {
    write_text(frames(),
               "<NG_J1939_Frames>"
               "<row Priority=\"2\" DataPage=\"8\" PGN=\"10\" SA=\"20\" Mnemonic=\"a\"/>"
               "<row Priority=\"9\" DataPage=\"6\" PGN=\"11\" SA=\"21\" Mnemonic=\"b\"/>"
               "</NG_J1939_Frames>");
    std::string many = "<Node_Guarding>";
    for (int i = 1; i <= 40; ++i)
      many += "<row NodeID=\"" + std::to_string(i) + "\" GuardTime=\"10\" LifeTimeFactor=\"2\"/>";
    write_text(nodes(), many + "</Node_Guarding>");

    QVERIFY(window_->FormShow());
    // Only the first 32 of the 40 stored rows fit in the grid; a row with no Mnemonic attribute
    // shows an empty mnemonic.
    QCOMPARE(cell(31, 1), QString("32"));
    QCOMPARE(cell(31, 4), QString(""));
    QCOMPARE(list("CB_NG_J1939_Pri1")->currentIndex(), 2);
    // DataPage 8 and Priority 9 have no entry among the 8 combo items, so nothing is selected and
    // currentIndex is -1.
    QCOMPARE(list("CB_NG_J1939_DP1")->currentIndex(), -1);
    QCOMPARE(list("CB_NG_J1939_Pri2")->currentIndex(), -1);
    QCOMPARE(edit("E_NG_J1939_Mnemonic", 2)->text(), QString("b"));
    // Frames 3 to 5 are absent from the file and fall back to the defaults.
    for (int n = 3; n <= 5; ++n) {
      QCOMPARE(edit("E_NG_J1939_PGN", n)->text(), QString("0x000%1").arg(n));
      QCOMPARE(edit("E_NG_J1939_SA", n)->text(), QString("0x0%1").arg(n));
    }
    click("Btn_OK");
    const std::string saved = read_text(frames());
    // An unselected combo is saved as its index, -1.
    QVERIFY(saved.find("<row Priority=\"2\" DataPage=\"-1\" PGN=\"10\"") != std::string::npos);
    QVERIFY(saved.find("<row Priority=\"-1\" DataPage=\"6\" PGN=\"11\"") != std::string::npos);
  }

  void malformedFileKeepsTheWindowClosed() {
    write_text(frames(), "<NG_J1939_Frames>\n<row PGN=1/>\n</NG_J1939_Frames>");
    BoxRecorder boxes;
    // A frame file that cannot be parsed makes open_modal return Rejected without ever showing the
    // window; the one box names the file and the line of the fault.
    QCOMPARE(window_->open_modal(), int(QDialog::Rejected));
    QVERIFY(!window_->isVisible());
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY(boxes.last().contains("NG_J1939_Frame.xml"));
    QVERIFY(boxes.last().contains("line 2"));
  }

  // Both files are replaced together: if the second write fails, the first is not kept either, and
  // the user is told that nothing changed.
  void failedFrameWriteIsReportedAndTheWindowStaysOpen() {
    write_text(nodes(), "<Node_Guarding/><!--SW_VERSION = 2.001-->");
    write_text(frames(), kDefaultFrameFile);
    QVERIFY(window_->FormShow());
    set_row(0, "7", "100", "3", "");
    BoxRecorder boxes;
    // set_write_fault_after(200) makes writing fail after 200 bytes.
    brenvale::set_write_fault_after(200);  // the node list fits, the frames do not
    click("Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY(boxes.last().contains("NG_J1939_Frame.xml"));
    QVERIFY(boxes.last().contains("No file was changed."));
    QVERIFY(window_->result() != QDialog::Accepted);
    // Row 1 was given Node ID 7, yet the node file still holds its old contents.
    QCOMPARE(read_text(nodes()), std::string("<Node_Guarding/><!--SW_VERSION = 2.001-->"));
    QCOMPARE(read_text(frames()), std::string(kDefaultFrameFile));
  }

 private:
  // Both paths come from the active project, so they point into the project activated in init.
  std::filesystem::path nodes() const { return state_->active.files().path(brenvale::Table::kNodeGuard); }
  std::filesystem::path frames() const { return state_->active.files().path(brenvale::Table::kNodeGuardFrames); }
  QTableWidget* grid() const { return window_->findChild<QTableWidget*>("sga"); }
  QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
  // Sets the four data columns of a row directly, without going through a cell editor.
  void set_row(int row, const char* id, const char* guard, const char* life, const char* name) {
    grid()->item(row, 1)->setText(id);
    grid()->item(row, 2)->setText(guard);
    grid()->item(row, 3)->setText(life);
    grid()->item(row, 4)->setText(name);
  }
  QString label(const char* name) const { return window_->findChild<QLabel*>(name)->text(); }
  QComboBox* list(const char* name) const { return window_->findChild<QComboBox*>(name); }
  // Frame widgets are named by prefix plus frame number, e.g. E_NG_J1939_SA5 for the source
  // address of frame 5.
  QLineEdit* edit(const char* prefix, int frame) const {
    return window_->findChild<QLineEdit*>(QString(prefix) + QString::number(frame));
  }
  void click(const char* name) { QTest::mouseClick(window_->findChild<QPushButton*>(name), Qt::LeftButton); }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<TFDefine_NodeGuard> window_;
};

QTEST_MAIN(NodeGuardWindowTest)
#include "node_guard_window_test.moc"
