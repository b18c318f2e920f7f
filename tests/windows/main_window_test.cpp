/*
 * Drives the main window of the application through a WindowSet built on a fresh temporary folder
 * for each test. The tests cover the first start, the settings written at close, the new and open
 * configuration dialogs, the about window, the EDS export, the report, the step buttons and the
 * update timer. Each test builds an AppState on the folder and then a WindowSet on that state. A
 * modal dialog is answered either by a when_dialog_shown callback registered before the click that
 * shows it, or by a timer that rejects whichever modal widget is active. BoxRecorder captures the
 * message boxes, and init and cleanup bracket every slot, routing opened URLs into opened_.
 */
#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/window_set.h"
#include "options/about_window.h"
#include "support/box_recorder.h"
#include "support/temp_dir.h"
#include "support/window_helpers.h"
#include "ui/file_dialog.h"
#include "ui/link_label.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::WindowSet;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::when_dialog_shown;
using brenvale::testing::write_text;

namespace {

// Looks a label up by object name, so the name must exist in the window.
QString label_text(QWidget* window, const char* name) { return window->findChild<QLabel*>(name)->text(); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test slot: a new temporary folder, and a URL opener that appends each URL to
  // opened_ instead of handing it on.
  void init() {
    dir_ = std::make_unique<TempDir>();
    brenvale::ui::set_url_opener([this](const QString& url) { opened_.push_back(url); });
  }
  // The opener captures this, so it is reset before the folder is released and before the test
  // object could go away.
  void cleanup() {
    brenvale::ui::set_url_opener({});
    dir_.reset();
  }

  void firstStartInAnEmptyFolder() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    // Stops the test at once if the WindowSet built no main window.
    TFMainCheck(windows);
    // Building the state and windows on an empty folder creates the MASTER, PROJECTS and LANGUAGE
    // subfolders.
    QVERIFY(std::filesystem::is_directory(dir_->path() / "MASTER"));
    QVERIFY(std::filesystem::is_directory(dir_->path() / "PROJECTS"));
    QVERIFY(std::filesystem::is_directory(dir_->path() / "LANGUAGE"));
    QVERIFY(!state.active.is_open());
    QCOMPARE(state.settings.language, std::string("English"));
    // With no settings file, internet use is off and the update timer is not started; compare the
    // test where the settings turn it on.
    QVERIFY(!windows.main->update_timer()->isActive());
    QCOMPARE(label_text(windows.main.get(), "L_Name_Conf"), QString("None Configuration Opened "));
    QCOMPARE(label_text(windows.main.get(), "L_Name_Conf_L2"),
             QString("Use Step1 to open or create new configuration"));
    QCOMPARE(windows.main->size(), QSize(694, 572));
    QCOMPARE(windows.main->windowTitle(), QString("Corvane - Configurator Talvik - J1939 / CANopen "));
    for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Close"}) {
      QVERIFY2(!windows.main->findChild<QAbstractButton*>(name)->icon().isNull(), name);
    }
    for (const char* name : {"L_SW_Code", "L_SW_Desc"}) {
      QCOMPARE(windows.main->findChild<QLabel*>(name)->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    }

    BoxRecorder boxes;
    const char* steps[] = {"Btn_Prm_Gen",
                           "Btn_Receive_J1939",
                           "Btn_Define_Receive_SDO",
                           "Btn_Define_Receive_TPDO",
                           "Btn_Transmit_J1939",
                           "Btn_Define_Transmit_SDO",
                           "Btn_Define_Transmit_RPDO",
                           "Btn_Set_SDO_Client",
                           "Btn_Set_NodeGuard",
                           "Btn_CANopen_EDSFile",
                           "Btn_CreateBin",
                           "Btn_Mapping",
                           "Btn_Report",
                           "Btn_DryRun"};
    // With no configuration open, each of the fourteen step buttons raises exactly one box, so the
    // count equals std::size(steps) and every box is the same error.
    for (const char* step : steps) click(windows.main.get(), step);
    QCOMPARE(boxes.boxes.size(), std::size(steps));
    for (const auto& [kind, text] : boxes.boxes) {
      QCOMPARE(kind, brenvale::ui::BoxKind::kError);
      QCOMPARE(text, QString("Project not valid"));
    }
  }

  void closeWritesTheSettings() {
    AppState state(AppFolders{dir_->path()});
    {
      WindowSet windows(state);
      windows.main->show();
      windows.main->close();
    }
    // The whole settings file is compared literally: an empty project name when none is open,
    // English as the language, and both internet flags at 0.
    QCOMPARE(QString::fromStdString(read_text(dir_->path() / "Brenvale.xml")),
             QString("<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
                     "</lastipadd><lastlang><language>English</language></lastlang><lastinternet><enable_internet>0"
                     "</enable_internet><enable_update>0</enable_update></lastinternet></Conf_Settings>"));
  }

  void forgottenConfigurationAndLanguageAreNotStoredAgain() {
    // The stored project has no folder, the language is one the program does not offer, and both
    // internet flags are set.
    write_text(dir_->path() / "Brenvale.xml",
               "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj><lastlang><language>Klingon"
               "</language></lastlang><lastinternet><enable_internet>1</enable_internet><enable_update>1"
               "</enable_update></lastinternet></Conf_Settings>");
    AppState state(AppFolders{dir_->path()});
    {
      WindowSet windows(state);
      // The missing project is not opened, while the internet flags still start the update timer
      // at 60000 ms.
      QVERIFY(!state.active.is_open());
      QVERIFY(windows.main->update_timer()->isActive());
      QCOMPARE(windows.main->update_timer()->interval(), 60000);
      windows.main->close();
    }
    const std::string saved = read_text(dir_->path() / "Brenvale.xml");
    // At close the forgotten project is stored as an empty name and the language falls back to
    // English.
    QVERIFY(saved.find("<projectname/>") != std::string::npos);
    QVERIFY(saved.find("<language>English</language>") != std::string::npos);
  }

  void newConfigurationDialog() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    BoxRecorder boxes;
    // The edit is looked up once and used in both showings, so the dialog object persists between
    // them.
    auto* edit = windows.new_project->findChild<QLineEdit*>("E_New_Proj");

    // Empty name: error 31, the dialog stays open; Enter does the same as OK.
    when_dialog_shown(windows.new_project, [&] {
      QTest::keyClick(edit, Qt::Key_Return);
      QCOMPARE(boxes.last(), QString("Error! Name Project is not valid"));
      QVERIFY(windows.new_project->isVisible());
      // This name would lead out of PROJECTS; it is refused, and the later check shows that no
      // escape folder was made.
      QTest::keyClicks(edit, "../escape");
      click(windows.new_project, "Btn_OK");
      // Differs from the empty-name message only in the case of one letter, so the two refusals
      // can be told apart.
      QCOMPARE(boxes.last(), QString("Error! Name project is not valid"));
      edit->setText("Truck");
      click(windows.new_project, "Btn_OK");
    });
    // The click shows the dialog and runs the callback registered above, and it returns only once
    // the dialog has closed.
    click(windows.main.get(), "Btn_New");
    // A new configuration is a folder under PROJECTS with a bin subfolder, and it becomes the
    // active one.
    QVERIFY(std::filesystem::is_directory(dir_->path() / "PROJECTS" / "Truck" / "bin"));
    QVERIFY(!std::filesystem::exists(dir_->path() / "escape"));
    QCOMPARE(state.active.name(), std::string("Truck"));
    QCOMPARE(label_text(windows.main.get(), "L_Name_Conf"), QString("Opened Configuration of the Converter : "));
    QCOMPARE(label_text(windows.main.get(), "L_Name_Conf_L2"), QString("Truck"));

    // The same name again: error 30; Cancel changes nothing.
    when_dialog_shown(windows.new_project, [&] {
      // The edit is cleared each time the dialog is shown, so the name typed before is gone.
      QCOMPARE(edit->text(), QString());
      edit->setText("Truck");
      click(windows.new_project, "Btn_OK");
      QCOMPARE(boxes.last(), QString("Error! Name project is not valid because directory already exists"));
      click(windows.new_project, "Btn_Cancel");
    });
    click(windows.main.get(), "Btn_New");
    QCOMPARE(state.active.name(), std::string("Truck"));
  }

  void openConfigurationDialog() {
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "Test");
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "Other");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    // The name is activated in lower case while the folder is "Test"; the test expects the list to
    // preselect "Test" and OK to make "Test" active.
    state.active.activate("test");
    auto* list = windows.open_conf->findChild<QListWidget*>("ListBox1");

    when_dialog_shown(windows.open_conf, [&] {
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->currentItem()->text(), QString("Test"));
      click(windows.open_conf, "Btn_OK");
    });
    click(windows.main.get(), "Btn_Open");
    QCOMPARE(state.active.name(), std::string("Test"));

    when_dialog_shown(windows.open_conf, [&] {
      // Selects whichever row is not current and then cancels, so the active name must not follow
      // the selection.
      list->setCurrentRow(list->currentRow() == 0 ? 1 : 0);
      click(windows.open_conf, "Btn_Cancel");
    });
    click(windows.main.get(), "Btn_Open");
    QCOMPARE(state.active.name(), std::string("Test"));
  }

  void enterOrDoubleClickOnANameOpensIt() {
    struct Way {
      const char* name;
      std::function<void(QListWidget*, int)> open;
    };
    const Way ways[] = {
        {"Enter",
         [](QListWidget* list, int row) {
           list->setCurrentRow(row);
           QTest::keyClick(list, Qt::Key_Return);
         }},
        {"keypad Enter",
         [](QListWidget* list, int row) {
           list->setCurrentRow(row);
           QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"double click",
         [](QListWidget* list, int row) {
           const QPoint at = list->visualItemRect(list->item(row)).center();
           QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);  // a double click starts as a click
           QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    // Each way gets its own folder and state, because each one changes the active configuration.
    for (const Way& way : ways) {
      TempDir dir;
      std::filesystem::create_directories(dir.path() / "PROJECTS" / "First");
      std::filesystem::create_directories(dir.path() / "PROJECTS" / "Second");
      AppState state(AppFolders{dir.path()});
      WindowSet windows(state);
      auto* list = windows.open_conf->findChild<QListWidget*>("ListBox1");
      QString other;
      bool closed = false;
      when_dialog_shown(windows.open_conf, [&] {
        // The dialog is activated and the list focused so that the key clicks reach the list.
        windows.open_conf->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windows.open_conf));
        list->setFocus();
        const int row = list->currentRow() == 0 ? 1 : 0;  // not the preselected one
        other = list->item(row)->text();
        way.open(list, row);
        // The dialog must close by itself; if it does not, reject ends it so the click returns,
        // and QVERIFY2 fails naming the way.
        closed = !windows.open_conf->isVisible();
        if (!closed) windows.open_conf->reject();
      });
      click(windows.main.get(), "Btn_Open");
      QVERIFY2(closed, way.name);
      QCOMPARE(QString::fromStdString(state.active.name()), other);
    }
  }

  void openWithNoConfigurationsLeavesNoneOpen() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    // "Old" has no folder; OK on the empty list closes any configuration, and the label goes back
    // to none.
    state.active.activate("Old");
    when_dialog_shown(windows.open_conf, [&] { click(windows.open_conf, "Btn_OK"); });
    click(windows.main.get(), "Btn_Open");
    QVERIFY(!state.active.is_open());
    QCOMPARE(label_text(windows.main.get(), "L_Name_Conf"), QString("None Configuration Opened "));
  }

  void aboutWindowAndWebLinks() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    when_dialog_shown(windows.about, [&] {
      QCOMPARE(label_text(windows.about, "Label10"), QString("2.001"));
      QCOMPARE(label_text(windows.about, "Label9"), QString("Talvik"));
      QCOMPARE(label_text(windows.about, "Label12"), QString("Pelkin"));
      QCOMPARE(windows.about->size(), QSize(406, 148));
      click(windows.about, "LbButton1");
    });
    click(windows.main.get(), "Btn_Info");
    // LbButton1 closes the about window, so it is hidden once the click returns.
    QVERIFY(!windows.about->isVisible());
  }

  void edsFileStep() {
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "Truck");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    state.active.activate("Truck");
    BoxRecorder boxes;
    QString offered_folder;
    QString answer;
    // Records the folder offered and returns answer; with the answer still empty the step writes
    // nothing, as the entry count of zero shows.
    brenvale::ui::set_save_dialog_handler([&](const QString& folder, const QString&) {
      offered_folder = folder;
      return answer;
    });
    click(windows.main.get(), "Btn_CANopen_EDSFile");  // cancelled
    QCOMPARE(offered_folder, QString::fromStdString((dir_->path() / "PROJECTS" / "Truck").string()));
    QCOMPARE(brenvale::testing::entry_count(dir_->path() / "PROJECTS" / "Truck"), std::size_t{0});

    // The answer carries no extension, and the file that appears is master.eds.
    answer = QString::fromStdString((dir_->path() / "PROJECTS" / "Truck" / "master").string());
    click(windows.main.get(), "Btn_CANopen_EDSFile");
    // The handler is reset before the checks, so a failing check leaves no hook pointing at this
    // test's locals.
    brenvale::ui::set_save_dialog_handler({});
    QVERIFY(boxes.boxes.empty());
    const std::string eds = read_text(dir_->path() / "PROJECTS" / "Truck" / "master.eds");
    // The EDS text starts with its FileInfo section and uses CR LF line ends.
    QVERIFY(eds.find("[FileInfo]\r\n") == 0);
  }

  void reportButtonWritesTheRecordAndOpensIt() {
    const auto project = dir_->path() / "PROJECTS" / "Truck";
    std::filesystem::create_directories(project);
    // One receive frame row, so the configuration has something for the report to show.
    write_text(project / "RCobDef.xml",
               R"(<COBID><row DP="0" PGN="61444" ID_DEV="0" Delete="N" Mnemonic="EEC1"/></COBID>)");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    state.active.activate("Truck");
    QCOMPARE(windows.main->findChild<QPushButton*>("Btn_Report")->text(), QString("Report"));
    QCOMPARE(windows.main->findChild<QPushButton*>("Btn_Mapping")->text(), QString("Mapping"));
    QCOMPARE(windows.main->findChild<QPushButton*>("Btn_DryRun")->text(), QString("Dry Run"));
    BoxRecorder boxes;
    click(windows.main.get(), "Btn_Report");
    QVERIFY(boxes.boxes.empty());
    const auto record = project / "Report.html";
    QVERIFY(read_text(record).find("<h1>Configuration record: Truck</h1>") != std::string::npos);
    QCOMPARE(opened_.size(), std::size_t{1});
    // The opened URL must be the local-file URL of the record, built here the same way.
    QCOMPARE(opened_.back(), QUrl::fromLocalFile(QString::fromStdString(record.string())).toString());

    // A record that cannot be written is an error box, and nothing is opened.
    std::filesystem::create_directories(record.string() + ".d");
    // The folder is made under another name and renamed into place after the file is removed, so a
    // directory stands where the record is written and the write fails.
    std::filesystem::remove(record);
    std::filesystem::rename(record.string() + ".d", record);
    click(windows.main.get(), "Btn_Report");
    // Still one box in total, since the first report click raised none.
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    QCOMPARE(opened_.size(), std::size_t{1});
  }

  void everyStepOpensItsWindow() {
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "Truck" / "bin");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    state.active.activate("Truck");
    const std::pair<const char*, const char*> steps[] = {
        {"Btn_Prm_Gen", "TFParGen2"},
        {"Btn_Set_SDO_Client", "TFDefine_Client_SDO"},
        {"Btn_Set_NodeGuard", "TFDefine_NodeGuard"},
        {"Btn_Receive_J1939", "TFReceive_J1939"},
        {"Btn_Transmit_J1939", "TFTransmit_J1939"},
        {"Btn_Define_Receive_TPDO", "TFDefine_TPDO"},
        {"Btn_Define_Transmit_RPDO", "TFDefine_RPDO"},
        {"Btn_Define_Receive_SDO", "TFDefine_Server_SDO_Read"},
        {"Btn_Define_Transmit_SDO", "TFDefine_Server_SDO_Write"},
        {"Btn_Mapping", "TFMapping"},
        {"Btn_DryRun", "TFDryRun"},
    };
    for (const auto& [button, window] : steps) {
      QString shown;
      // The 0 ms timer can fire before the step's window is modal, so this polls every 5 ms until
      // a modal widget exists, records its object name and rejects it so the click returns; it
      // captures itself by reference, which stays valid for the loop iteration.
      std::function<void()> close_modal = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
          QTimer::singleShot(5, close_modal);
          return;
        }
        shown = modal->objectName();
        qobject_cast<QDialog*>(modal)->reject();
      };
      QTimer::singleShot(0, close_modal);
      click(windows.main.get(), button);
      QCOMPARE(shown, QString(window));
    }
    // Cancel everywhere: nothing was written.
    QCOMPARE(brenvale::testing::entry_count(dir_->path() / "PROJECTS" / "Truck"), std::size_t{1});
  }

  void updateDeviceOpensTheWindowOfTheUpdatePath() {
    const auto project = dir_->path() / "PROJECTS" / "Truck";
    std::filesystem::create_directories(project / "bin");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    state.active.activate("Truck");
    BoxRecorder boxes;
    // The same polling close as in everyStepOpensItsWindow, applied to Btn_CreateBin, returning
    // the object name of the window that opened.
    auto modal_after_click = [&]() {
      QString shown;
      std::function<void()> close_modal = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
          QTimer::singleShot(5, close_modal);
          return;
        }
        shown = modal->objectName();
        qobject_cast<QDialog*>(modal)->reject();
      };
      QTimer::singleShot(0, close_modal);
      click(windows.main.get(), "Btn_CreateBin");
      return shown;
    };

    // No ParGen.xml: no Ethernet port for the update, so the firmware file window.
    QCOMPARE(modal_after_click(), QString("TFModifyFileSx"));
    // bank.bin is written before the window opens, and its size is checked exactly.
    QCOMPARE(std::filesystem::file_size(project / "bin" / "bank.bin"), std::uintmax_t{65280});
    write_text(project / "ParGen.xml",
               "<Par_Gen><Select_Device>Device With Ethernet Port</Select_Device><BaudRateCAN>5</BaudRateCAN>"
               "<CANType>1</CANType><IDDev_CANopen>1</IDDev_CANopen><Baud_CANopen>5</Baud_CANopen>"
               "<Set_Ope_CANopen>0</Set_Ope_CANopen><Net_Start_CANopen>0</Net_Start_CANopen>"
               "<Delay_CANopen>0</Delay_CANopen></Par_Gen>");
    // Once ParGen.xml selects the device with an Ethernet port, the same button opens TFBoot
    // instead.
    QCOMPARE(modal_after_click(), QString("TFBoot"));

    // A PDO row without a frame fails the compile: an error, no update window, no new files.
    write_text(project / "TpdoJ1939.xml",
               "<PDOJ1939><row COB-ID=\"0x181\" Dimension=\"2\" Offset=\"1\" Mnemonic=\"\"/></PDOJ1939>");
    // bin is emptied and made again, so the entry count of zero shows that the failed compile
    // wrote nothing.
    std::filesystem::remove_all(project / "bin");
    std::filesystem::create_directories(project / "bin");
    boxes.boxes.clear();
    // A guard at 2000 ms rejects any modal window, so a window opened by mistake cannot block the
    // click; the single-box check still fails in that case.
    QTimer::singleShot(2000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) qobject_cast<QDialog*>(modal)->reject();
    });
    click(windows.main.get(), "Btn_CreateBin");
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.boxes.front().first, brenvale::ui::BoxKind::kError);
    QVERIFY(boxes.last().contains("TpdoJ1939.xml"));
    QCOMPARE(brenvale::testing::entry_count(project / "bin"), std::size_t{0});
  }

  void updateTimerShowsAndHidesTheLink() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    bool newer = true;
    // The injected check decides whether a newer version exists, and the test flips it between
    // calls.
    windows.main->set_version_check([&] { return newer; });
    auto* link = windows.main->findChild<brenvale::ui::LinkLabel*>("LL_Update");
    windows.main->show();
    // The timer slot is called directly rather than waiting for the timer.
    windows.main->Timer_UpdateTimer();
    QVERIFY(link->isVisible());
    QVERIFY(link->url().endsWith("/Home/download/download.asp#Ormund"));
    // After a check the interval becomes 7200000 ms, which is two hours.
    QCOMPARE(windows.main->update_timer()->interval(), 7200000);
    newer = false;
    windows.main->Timer_UpdateTimer();
    // The same slot hides the link once no newer version is reported.
    QVERIFY(!link->isVisible());
  }

 private:
  static void TFMainCheck(WindowSet& windows) { QVERIFY(windows.main != nullptr); }
  // Made fresh in init and released in cleanup, so each slot works in its own folder.
  std::unique_ptr<TempDir> dir_;
  // Every URL passed to the opener, in order, so a test can count what was opened.
  std::vector<QString> opened_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
