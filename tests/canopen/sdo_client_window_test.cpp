/*
 * Drives the `TFDefine_Client_SDO` dialog against a fresh temporary project named "plant", with
 * default catalogue texts. `init` builds the folder, the `AppState` and the window before every
 * test, and `cleanup` tears them down in reverse order and clears any forced write failure.
 * Widgets are found by object name, made from a field prefix plus the row suffix of each frame.
 * `FormShow` fills them from the project's SDO client file, and clicking OK either writes that
 * file and accepts or shows a message box. `BoxRecorder` captures those boxes so their kind, count
 * and text can be checked.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "canopen/sdo_client_window.h"
#include "project/atomic_file.h"
#include "support/box_recorder.h"
#include "support/temp_dir.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::TFDefine_Client_SDO;
using brenvale::testing::BoxRecorder;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::write_text;

namespace {

// The bytes expected after OK on an untouched default form are the same ones the table test
// expects from a default save.
constexpr const char* kDefaultFile =
    "<J1939_Frames_SDOClient>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0001\" SA=\"0x01\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0002\" SA=\"0x02\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0003\" SA=\"0x03\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0004\" SA=\"0x04\" Mnemonic=\"\"/>"
    "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0005\" SA=\"0x05\" Mnemonic=\"\"/>"
    "</J1939_Frames_SDOClient><!--SW_VERSION = 2.001-->";

// The suffixes are in frame order 1 to 5, so index 2 ("Req_Write1") is frame 3. The error texts
// call it "Request SDO Write (1/2)".
const char* const kRowSuffixes[] = {"Req_Read", "Res_Read", "Req_Write1", "Req_Write2", "Res_Write"};

}  // namespace

class SdoClientWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    state_ = std::make_unique<AppState>(AppFolders{dir_->path()});
    state_->catalogue.reset_to_defaults();
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "plant");
    // The window is built after the project is activated, since `file()` and the dialog's file
    // both resolve through `state_->active`.
    state_->active.activate("plant");
    window_ = std::make_unique<TFDefine_Client_SDO>(*state_, nullptr);
  }
  void cleanup() {
    // The window goes before the state it was built from, and the temporary directory goes last,
    // reversing the order used in `init`.
    brenvale::set_write_fault_after(std::nullopt);
    window_.reset();
    state_.reset();
    dir_.reset();
  }

  void captionsAndSize() {
    QCOMPARE(window_->size(), QSize(784, 278));
    QCOMPARE(window_->windowTitle(), QString("Define SDO Client"));
    QCOMPARE(label("L_SW_Code"), QString("Talvik"));
    QCOMPARE(label("L_SW_Desc"), QString("Define J1939 Frames to use the Client SDO Requests"));
    QCOMPARE(label("L_Title_Row_Res_Write"), QString("Answer frame J1939 for awrite SDO"));
    QCOMPARE(label("L_Title_Col_SA"), QString("Source Addr."));
    // Only the two answers have a priority list.
    QVERIFY(window_->findChild<QComboBox*>("CB_Pri_Res_Read"));
    QVERIFY(window_->findChild<QComboBox*>("CB_Pri_Res_Write"));
    QVERIFY(!window_->findChild<QComboBox*>("CB_Pri_Req_Read"));
    QCOMPARE(list("CB_Pri_Res_Read")->count(), 8);
    QCOMPARE(list("CB_DP_Req_Write2")->count(), 2);

    // After catalogue entries 379 and 391 change, `Set_Lang` must show the new texts in the title
    // and the OK button. This shows the captions are read from the catalogue rather than fixed.
    state_->catalogue.set(379, "SDO-Client");
    state_->catalogue.set(391, "Ja");
    window_->Set_Lang();
    QCOMPARE(window_->windowTitle(), QString("SDO-Client"));
    QCOMPARE(window_->findChild<QPushButton*>("Btn_OK")->text(), QString("Ja"));
  }

  void firstOpeningShowsAndOkWritesTheDefaults() {
    // No file exists yet, so the widgets show the defaults. OK must then pass without any box and
    // write exactly `kDefaultFile`.
    QVERIFY(window_->FormShow());
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(edit("E_PGN_", i)->text(), QString("0x000%1").arg(i + 1));
      QCOMPARE(edit("E_SA_", i)->text(), QString("0x0%1").arg(i + 1));
      QCOMPARE(list(("CB_DP_" + std::string(kRowSuffixes[i])).c_str())->currentIndex(), 0);
    }
    BoxRecorder boxes;
    click("Btn_OK");
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    QCOMPARE(read_text(file()), std::string(kDefaultFile));
  }

  void sourceAddressRangeIsChecked() {
    QVERIFY(window_->FormShow());
    BoxRecorder boxes;
    // SA 254 is one past the allowed 253. OK shows a single error box, writes no file and leaves
    // the dialog unaccepted.
    edit("E_SA_", 2)->setText("254");
    click("Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    QCOMPARE(boxes.last(), QString("Error in Request SDO Write (1/2)!! Source Address must be between 0 and 253"));
    QVERIFY(!std::filesystem::exists(file()));
    QVERIFY(window_->result() != QDialog::Accepted);

    // 0xFD is 253, so OK now succeeds with no new box. The SA is saved as the typed text, not
    // converted to decimal.
    edit("E_SA_", 2)->setText("0xFD");
    click("Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    QVERIFY(read_text(file()).find("PGN=\"0x0003\" SA=\"0xFD\"") != std::string::npos);
  }

  void chosenPriorityIsStoredAndShownAgain() {
    QVERIFY(window_->FormShow());
    // List index 6 is saved as Priority="6". The mnemonic's "<" is escaped as "&lt;" while ">" is
    // written as is, and a second window reading the file shows the original text again.
    list("CB_Pri_Res_Write")->setCurrentIndex(6);
    list("CB_DP_Res_Read")->setCurrentIndex(1);
    edit("E_Mnemonic_", 4)->setText("answer <w>");
    click("Btn_OK");
    QVERIFY(read_text(file()).find("<row Priority=\"6\" DataPage=\"0\" PGN=\"0x0005\" SA=\"0x05\" "
                                   "Mnemonic=\"answer &lt;w>\"/>") != std::string::npos);

    TFDefine_Client_SDO again(*state_, nullptr);
    QVERIFY(again.FormShow());
    QCOMPARE(again.findChild<QComboBox*>("CB_Pri_Res_Write")->currentIndex(), 6);
    QCOMPARE(again.findChild<QComboBox*>("CB_DP_Res_Read")->currentIndex(), 1);
    QCOMPARE(again.findChild<QLineEdit*>("E_Mnemonic_Res_Write")->text(), QString("answer <w>"));
  }

  // A mnemonic longer than its field shows its beginning, where the user starts reading.
  void longTextsShowTheirBeginning() {
    const std::string long_name = "Engine retarder torque request from the cab controller";
    write_text(file(),
               "<J1939_Frames_SDOClient>"
               "<row Priority=\"0\" DataPage=\"0\" PGN=\"0x0001\" SA=\"0x01\" Mnemonic=\"" +
                   long_name +
                   "\"/>"
                   "</J1939_Frames_SDOClient>");
    QVERIFY(window_->FormShow());
    // The window must be shown for the field to have its real width. Without that, the overflow
    // check below would not prove anything.
    window_->show();
    QLineEdit* mnemonic = edit("E_Mnemonic_", 0);
    QCOMPARE(mnemonic->text(), QString::fromStdString(long_name));
    // This confirms the text really is wider than the field, so a cursor at position 0 means the
    // start is what is visible.
    QVERIFY(mnemonic->fontMetrics().horizontalAdvance(mnemonic->text()) > mnemonic->width());
    QCOMPARE(mnemonic->cursorPosition(), 0);
    window_->hide();
  }

  // Frame 1's DataPage 3 and frame 5's Priority 9 have no list entry, so those lists show index -1
  // and OK saves "-1" for them. Frame 2's row is unreadable, so its stored 7s and DataPage 1 are
  // ignored for the defaults.
  void numberOutsideItsListShowsNoChoiceAndSavesMinusOne() {
    write_text(file(),
               "<J1939_Frames_SDOClient>"
               "<row Priority=\"0\" DataPage=\"3\" PGN=\"1\" SA=\"1\" Mnemonic=\"\"/>"
               "<row DataPage=\"1\" PGN=\"7\" SA=\"7\"/>"  // no Priority: frame 2 takes its defaults
               "<row Priority=\"0\" DataPage=\"0\" PGN=\"3\" SA=\"3\"/>"
               "<row Priority=\"0\" DataPage=\"1\" PGN=\"4\" SA=\"4\"/>"
               "<row Priority=\"9\" DataPage=\"0\" PGN=\"5\" SA=\"5\"/>"
               "</J1939_Frames_SDOClient>");
    QVERIFY(window_->FormShow());
    QCOMPARE(list("CB_DP_Req_Read")->currentIndex(), -1);
    QCOMPARE(list("CB_Pri_Res_Write")->currentIndex(), -1);
    QCOMPARE(edit("E_PGN_", 1)->text(), QString("0x0002"));
    QCOMPARE(edit("E_SA_", 1)->text(), QString("0x02"));
    QCOMPARE(list("CB_DP_Res_Read")->currentIndex(), 0);
    QCOMPARE(list("CB_DP_Req_Write2")->currentIndex(), 1);
    click("Btn_OK");
    const std::string saved = read_text(file());
    QVERIFY(saved.find("<row Priority=\"0\" DataPage=\"-1\" PGN=\"1\"") != std::string::npos);
    QVERIFY(saved.find("<row Priority=\"-1\" DataPage=\"0\" PGN=\"5\"") != std::string::npos);
  }

  void malformedFileKeepsTheWindowClosed() {
    write_text(file(), "<J1939_Frames_SDOClient>\n<row PGN=\"1\"\n");
    BoxRecorder boxes;
    // `open_modal` returns Rejected without ever showing the window. The one error box names the
    // file and the line of the parse error.
    QCOMPARE(window_->open_modal(), int(QDialog::Rejected));
    QVERIFY(!window_->isVisible());
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY(boxes.last().contains("SDOClient.xml"));
    QVERIFY(boxes.last().contains("line "));
  }

  void failedWriteKeepsTheOldFileAndTheWindow() {
    write_text(file(), kDefaultFile);
    QVERIFY(window_->FormShow());
    edit("E_PGN_", 0)->setText("0x1234");
    BoxRecorder boxes;
    // The forced write failure produces one box naming the file. The dialog stays unaccepted, and
    // the file keeps its earlier bytes, including the old PGN.
    brenvale::set_write_fault_after(10);
    click("Btn_OK");
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY(boxes.last().contains("SDOClient.xml"));
    QVERIFY(window_->result() != QDialog::Accepted);
    QCOMPARE(read_text(file()), std::string(kDefaultFile));
  }

  void cancelWritesNothing() {
    QVERIFY(window_->FormShow());
    // Cancel rejects the dialog, and because no file existed before, none may exist afterwards.
    click("Btn_Cancel");
    QCOMPARE(window_->result(), int(QDialog::Rejected));
    QVERIFY(!std::filesystem::exists(file()));
  }

 private:
  // This is the SDO client file path inside the active project, the same file `FormShow` reads and
  // OK writes.
  std::filesystem::path file() const { return state_->active.files().path(brenvale::Table::kSdoClient); }
  QString label(const char* name) const { return window_->findChild<QLabel*>(name)->text(); }
  QComboBox* list(const char* name) const { return window_->findChild<QComboBox*>(name); }
  QLineEdit* edit(const char* prefix, int frame) const {
    return window_->findChild<QLineEdit*>(QString(prefix) + kRowSuffixes[frame]);
  }
  // A real mouse click is sent, so the button's click handling runs just as it does for a user.
  void click(const char* name) { QTest::mouseClick(window_->findChild<QPushButton*>(name), Qt::LeftButton); }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<TFDefine_Client_SDO> window_;
};

QTEST_MAIN(SdoClientWindowTest)
#include "sdo_client_window_test.moc"
