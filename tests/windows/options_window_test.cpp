/*
 * Drives the options window through its widgets in a Qt test, covering language paging, the
 * question before a language change, the two connection check boxes, the manual update check and
 * the main window's update timer. Each test gets a fresh temporary folder from init, which also
 * routes URL opening into opened_; cleanup undoes both. A test builds an AppState over that folder
 * and a WindowSet, then either shows the options window directly or opens it from the main
 * window's Btn_Opz, with when_dialog_shown supplying the steps taken while it is open. Results are
 * read back from the window's labels, from state.settings, from Brenvale.xml and from the main
 * window's update timer.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "app/main_window.h"
#include "app/new_project_dialog.h"
#include "app/window_set.h"
#include "options/options_window.h"
#include "support/box_recorder.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "support/window_helpers.h"
#include "ui/link_label.h"

namespace fs = std::filesystem;
using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::TFSoftOptions;
using brenvale::VersionAnswer;
using brenvale::WindowSet;
using brenvale::testing::BoxRecorder;
using brenvale::testing::child;
using brenvale::testing::click;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::when_dialog_shown;
using brenvale::testing::write_text;

namespace {

QString label_text(QWidget* window, const QString& name) { return child<QLabel>(window, name)->text(); }

// The slots of the page shown, as (name, flag shown) pairs in slot order.
std::vector<std::pair<QString, bool>> shown_slots(TFSoftOptions* options) {
  std::vector<std::pair<QString, bool>> shown;
  // Slots run from 1 to 6 to match the object names L_L1 to L_L6 and I_L1 to I_L6. A slot counts
  // only while its name label is visible, and its flag counts as shown only when the picture label
  // is visible and holds a non-null pixmap, so a visible but empty flag reads false.
  for (int k = 1; k <= 6; ++k) {
    auto* name = child<QLabel>(options, QString("L_L%1").arg(k));
    auto* flag = child<QLabel>(options, QString("I_L%1").arg(k));
    if (name->isVisible()) shown.emplace_back(name->text(), flag->isVisible() && !flag->pixmap().isNull());
  }
  return shown;
}

// Settings with English and both connection flags at 1; tests write it before building AppState,
// so the boxes start ticked and, as the tests check, the main window's update timer already runs.
const char* kSettingsBothOn =
    "<Conf_Settings><lastlang><language>English</language></lastlang><lastinternet>"
    "<enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet></Conf_Settings>";

}  // namespace

class OptionsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Each test starts from an empty temporary folder, and link activation is recorded in opened_ so
  // that the update link can be followed without a browser.
  void init() {
    dir_ = std::make_unique<TempDir>();
    opened_.clear();
    brenvale::ui::set_url_opener([this](const QString& url) { opened_.push_back(url); });
  }
  // The opener that captures this is dropped before the folder goes, so no later link activation
  // reaches a finished test.
  void cleanup() {
    brenvale::ui::set_url_opener({});
    dir_.reset();
  }

  // Seven listed languages at six slots a page give two pages: page 1 holds six, and page 2 holds
  // only Suomi.
  void sevenLanguagesGiveTwoPages() {
    ship_languages();
    write_text(language_dir() / "Suomi.lng", "STR0 = Alku\n");
    write_text(language_dir() / "nederlands.lng", "STR0 = Begin\n");
    write_text(language_dir() / "Locked.lng", "STR0 = x\n");
    // A write-protected file here and, below, a directory with the .lng suffix; the count of seven
    // expects neither to be listed.
    fs::permissions(language_dir() / "Locked.lng",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(language_dir() / "Folder.lng");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    TFSoftOptions* options = windows.options;
    options->show();

    // Seven is the five shipped languages seen on page 1 plus Suomi and nederlands.
    QCOMPARE(options->SL_Languages().size(), std::size_t(7));
    QCOMPARE(label_text(options, "L_Page_Lang"), QString("Page 1 / 2"));
    QCOMPARE(label_text(options, "L_Sel_Lang"), QString("Selected Language : English"));
    QVERIFY(!child(options, "Btn_Prev")->isVisible());
    QVERIFY(child(options, "Btn_Next")->isVisible());
    // The page line and its buttons fit inside the language tab.
    const QRect tab = child(options, "TS_Language")->rect();
    // Each geometry is in its parent's coordinates and is checked against the tab's own rectangle;
    // QVERIFY2 names the widget that falls outside.
    for (const char* name : {"Btn_Prev", "Btn_Next", "L_Page_Lang", "I_L6", "L_L6"}) {
      QVERIFY2(tab.contains(child(options, name)->geometry()), name);
    }
    // Suomi and nederlands have no flag of their own: the default flag stands in.
    const std::vector<std::pair<QString, bool>> first = {{"Deutsch", true},  {"English", true},  {"Español", true},
                                                         {"Français", true}, {"Italiano", true}, {"nederlands", true}};
    // The order ignores case: nederlands comes before Suomi, although a plain byte comparison
    // would put the capital S first.
    QCOMPARE(shown_slots(options), first);

    // Next moves to page 2, hides itself because no page follows, and shows Prev.
    click(options, "Btn_Next");
    QCOMPARE(options->Show_Page(), 2);
    QCOMPARE(label_text(options, "L_Page_Lang"), QString("Page 2 / 2"));
    QVERIFY(child(options, "Btn_Prev")->isVisible());
    QVERIFY(!child(options, "Btn_Next")->isVisible());
    QCOMPARE(shown_slots(options), (std::vector<std::pair<QString, bool>>{{"Suomi", true}}));

    // Prev brings back the same six slots as before.
    click(options, "Btn_Prev");
    QCOMPARE(options->Show_Page(), 1);
    QCOMPARE(shown_slots(options), first);
  }

  // Five shipped languages plus Suomi make exactly six, one full page, so neither arrow shows.
  void sixLanguagesGiveOnePage() {
    ship_languages();
    write_text(language_dir() / "Suomi.lng", "STR0 = Alku\n");
    // The shipped set includes DefaultFlag.bmp; deleting the copy is what leaves Suomi without a
    // picture.
    fs::remove(language_dir() / "DefaultFlag.bmp");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.options->show();
    QCOMPARE(label_text(windows.options, "L_Page_Lang"), QString("Page 1 / 1"));
    QVERIFY(!child(windows.options, "Btn_Prev")->isVisible());
    QVERIFY(!child(windows.options, "Btn_Next")->isVisible());
    const auto shown = shown_slots(windows.options);
    QCOMPARE(shown.size(), std::size_t(6));
    // Without a default flag a language without its own picture shows none.
    QCOMPARE(shown.back(), std::make_pair(QString("Suomi"), false));
  }

  // Without a LANGUAGE folder the page count is zero while the page number stays at 1, hence "Page
  // 1 / 0" and no visible slot.
  void noLanguageFilesShowPageOneOfZero() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.options->show();
    QCOMPARE(label_text(windows.options, "L_Page_Lang"), QString("Page 1 / 0"));
    QVERIFY(shown_slots(windows.options).empty());
  }

  // BoxRecorder(true) answers yes, so the language switches while the window is open; the later
  // Cancel leaves the translated texts in place but does not store the choice.
  void cancelAfterALanguageChangeKeepsTheSavedLanguage() {
    ship_languages();
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    BoxRecorder boxes(true);
    when_dialog_shown(windows.options, [&] {
      // Clicking a name label picks its language and asks first; L_L1 holds Deutsch because page 1
      // is sorted.
      QTest::mouseClick(child<QLabel>(windows.options, "L_L1"), Qt::LeftButton);  // Deutsch
      QCOMPARE(boxes.last(), QString("Do you want to change the Language from English to Deutsch?"));
      click(windows.options, "Btn_Cancel");
    });
    // Btn_Opz opens the options window from the main window; the lambda given to when_dialog_shown
    // makes the clicks while it is open.
    click(windows.main.get(), "Btn_Opz");

    // Every window speaks German for the rest of the run...
    QCOMPARE(child<QPushButton>(windows.main.get(), "Btn_New")->text(), QString("Neue Konfiguration"));
    QCOMPARE(windows.new_project->windowTitle(), QString("Neue Konfiguration anlegen"));
    QCOMPARE(windows.options->windowTitle(), QString("Software-Optionen"));
    QCOMPARE(label_text(windows.options, "L_Sel_Lang"), QString("Gewählte Sprache : Deutsch"));
    // ...while the saved language stays English.
    QCOMPARE(state.settings.language, std::string("English"));
    // The file is read only after the main window closes, where the test expects the settings to
    // have been written.
    windows.main->close();
    QVERIFY(read_text(dir_->path() / "Brenvale.xml").find("<language>English</language>") != std::string::npos);
  }

  // Picking by flag works like picking by name. OK stores the language in state and in
  // Brenvale.xml without the main window closing, and the main window is relabelled at once.
  void okStoresTheChosenLanguage() {
    ship_languages();
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    BoxRecorder boxes(true);
    when_dialog_shown(windows.options, [&] {
      QTest::mouseClick(child<QLabel>(windows.options, "I_L5"), Qt::LeftButton);  // Italiano, by its flag
      click(windows.options, "Btn_OK");
    });
    click(windows.main.get(), "Btn_Opz");
    QCOMPARE(state.settings.language, std::string("Italiano"));
    QVERIFY(read_text(dir_->path() / "Brenvale.xml").find("<language>Italiano</language>") != std::string::npos);
    QCOMPARE(child<QPushButton>(windows.main.get(), "Btn_Open")->text(), QString("Apri configurazione"));
  }

  // The window is shown directly and BoxRecorder(false) answers no, so the single question is the
  // only effect: the language, the title and the catalogue texts stay English.
  void answeringNoChangesNothing() {
    ship_languages();
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.options->show();
    BoxRecorder boxes(false);
    QTest::mouseClick(child<QLabel>(windows.options, "L_L3"), Qt::LeftButton);  // Español
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(windows.options->Language_In_Use(), std::string("English"));
    QCOMPARE(windows.options->windowTitle(), QString("Software Options"));
    QCOMPARE(state.catalogue.get(28), std::string("Cancel"));
  }

  // Both flags start on from kSettingsBothOn, so the timer is active before the window opens.
  void untickingTheConnectionDisablesTheUpdateBoxButKeepsItsTick() {
    write_text(dir_->path() / "Brenvale.xml", kSettingsBothOn);
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    QVERIFY(windows.main->update_timer()->isActive());
    when_dialog_shown(windows.options, [&] {
      auto* en_con = child<QCheckBox>(windows.options, "CB_En_Con");
      auto* update = child<QCheckBox>(windows.options, "CB_Update");
      auto* check = child<QPushButton>(windows.options, "Btn_Check_Update");
      QVERIFY(en_con->isChecked() && update->isChecked());
      QVERIFY(update->isEnabled() && check->isEnabled());
      // Unticking the connection greys out the update box and the check button but keeps the
      // update tick. OK then saves enable_update 1 beside enable_internet 0, and the timer stops
      // because the connection is off.
      en_con->click();
      QVERIFY(!update->isEnabled());
      QVERIFY(!check->isEnabled());
      QVERIFY(update->isChecked());
      click(windows.options, "Btn_OK");
    });
    click(windows.main.get(), "Btn_Opz");
    const std::string saved = read_text(dir_->path() / "Brenvale.xml");
    QVERIFY(saved.find("<enable_internet>0</enable_internet><enable_update>1</enable_update>") != std::string::npos);
    QVERIFY(!windows.main->update_timer()->isActive());
  }

  // The update box is enabled exactly when the connection box is ticked, and the check button only
  // when both are. The last case shows that an update tick alone enables nothing. Each row sets
  // the connection box first and the update box second, and the expected states must hold after
  // both.
  void enablingRuleOfTheTwoBoxes() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.options->show();
    auto* en_con = child<QCheckBox>(windows.options, "CB_En_Con");
    auto* update = child<QCheckBox>(windows.options, "CB_Update");
    auto* check = child<QPushButton>(windows.options, "Btn_Check_Update");
    const struct {
      bool internet, update, update_enabled, check_enabled;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {true, true, true, true},
                 {false, true, false, false}};
    for (const auto& c : cases) {
      en_con->setChecked(c.internet);
      update->setChecked(c.update);
      QCOMPARE(update->isEnabled(), c.update_enabled);
      QCOMPARE(check->isEnabled(), c.check_enabled);
    }
  }

  // Unticking the update box and cancelling must leave both saved flags and the running timer as
  // they were.
  void cancelKeepsTheFlags() {
    write_text(dir_->path() / "Brenvale.xml", kSettingsBothOn);
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    when_dialog_shown(windows.options, [&] {
      child<QCheckBox>(windows.options, "CB_Update")->click();
      click(windows.options, "Btn_Cancel");
    });
    click(windows.main.get(), "Btn_Opz");
    QVERIFY(state.settings.enable_internet && state.settings.enable_update);
    QVERIFY(windows.main->update_timer()->isActive());
    // Reopening resets the boxes to the saved flags and hides the last check's result.
    windows.options->show();
    QVERIFY(child<QCheckBox>(windows.options, "CB_Update")->isChecked());
    QVERIFY(!child(windows.options, "LL_Check_Update")->isVisible());
    QCOMPARE(child<QTabWidget>(windows.options, "PC_Options")->currentWidget()->objectName(), QString("TS_Language"));
  }

  // The version check is replaced by a lambda that reads answer by reference, so changing answer
  // between calls changes what the next check reports, without any network.
  void manualCheckShowsItsResult() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    VersionAnswer answer = VersionAnswer::kNewer;
    windows.options->set_version_check([&] { return answer; });
    windows.options->show();
    // The link sits on the second tab, so it can only be visible while that tab is current.
    child<QTabWidget>(windows.options, "PC_Options")->setCurrentIndex(1);
    auto* link = child<brenvale::ui::LinkLabel>(windows.options, "LL_Check_Update");
    QVERIFY(!link->isVisible());

    // Calling the slot directly works whether or not the check button is enabled; this test ticks
    // neither box.
    windows.options->Btn_Check_UpdateClick();
    QVERIFY(link->isVisible());
    QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
    QVERIFY(link->url().endsWith("/Home/download/download.asp#Ormund"));
    // Emitting linkActivated acts as a click on the link; the opener installed in init records the
    // URL instead of opening it.
    emit link->linkActivated(link->url());
    QCOMPARE(opened_.size(), std::size_t(1));
    QCOMPARE(opened_.back(), link->url());

    // A not-newer answer shows plain text with no URL, so nothing can be opened.
    answer = VersionAnswer::kNotNewer;
    windows.options->Btn_Check_UpdateClick();
    QVERIFY(link->isVisible());
    QCOMPARE(link->text(), QString("No Update Available"));
    QVERIFY(link->url().isEmpty());

    // Without libcurl no server was asked, so "No Update Available" would be untrue.
    answer = VersionAnswer::kNoHttpLibrary;
    windows.options->Btn_Check_UpdateClick();
    QVERIFY(link->isVisible());
    QCOMPARE(link->text(), QString("libcurl.so.4 not found"));
    QVERIFY(link->url().isEmpty());
  }

  // A local HTTP server answering "VER. 2.002" receives the check, and BRENVALE_SERVER points the
  // application at it. Both boxes are ticked because the check button is enabled only then.
  void theCheckButtonAsksTheMakersServer() {
    brenvale::testing::LocalHttpServer server(brenvale::testing::ok_reply("VER. 2.002"));
    qputenv("BRENVALE_SERVER", server.url().c_str());
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.options->show();
    child<QTabWidget>(windows.options, "PC_Options")->setCurrentIndex(1);
    child<QCheckBox>(windows.options, "CB_En_Con")->setChecked(true);
    child<QCheckBox>(windows.options, "CB_Update")->setChecked(true);
    click(windows.options, "Btn_Check_Update");
    // Unset at once, because the variable is process-wide and would otherwise reach the later
    // tests.
    qunsetenv("BRENVALE_SERVER");
    auto* link = child<brenvale::ui::LinkLabel>(windows.options, "LL_Check_Update");
    QVERIFY(link->isVisible());
    // A non-empty URL is what the kNewer answer produced above, so the reply counts as a newer
    // version; the URL is built on the server's own base.
    QCOMPARE(link->url(), QString::fromStdString(server.url() + "/Home/download/download.asp#Ormund"));
    // The request must be an HTTP/1.0 GET for the version page, with the software name in the
    // query.
    QVERIFY(server.last_request().starts_with("GET /home/download/GetversionSW.asp?nomesw=Talvik HTTP/1.0"));
  }

  // The main window's check always answers false, so a tick only counts down. In a fresh folder
  // both flags are off and the timer is idle.
  void optionsSwitchTheUpdateTimerKeepingItsInterval() {
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    windows.main->set_version_check([] { return false; });
    QTimer* timer = windows.main->update_timer();
    QVERIFY(!timer->isActive());

    set_both_options(windows, true, true);
    QVERIFY(timer->isActive());
    // Turning both flags on starts the timer with a first interval of 60000 ms, one minute.
    QCOMPARE(timer->interval(), 60000);

    // After the first tick the interval becomes 7200000 ms, two hours, and the timer keeps
    // running.
    windows.main->Timer_UpdateTimer();
    QCOMPARE(timer->interval(), 7200000);
    QVERIFY(timer->isActive());

    // Turning the update flag off stops the timer. Turning it back on restarts it with the
    // two-hour interval, not the one-minute start.
    set_both_options(windows, true, false);
    QVERIFY(!timer->isActive());
    set_both_options(windows, true, true);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 7200000);
  }

  // OK with both flags unchanged must leave a running countdown alone.
  void okWithBothStillOnDoesNotRestartTheCountdown() {
    write_text(dir_->path() / "Brenvale.xml", kSettingsBothOn);
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    QTimer* timer = windows.main->update_timer();
    // A precise timer, so that the remaining time shows whether the countdown started again.
    timer->stop();
    timer->setTimerType(Qt::PreciseTimer);
    timer->start();
    QTest::qWait(100);
    const int before = timer->remainingTime();
    set_both_options(windows, true, true);
    QVERIFY(timer->isActive());
    // Had OK restarted the timer, the remaining time would be back near the full interval, above
    // before, which was read 100 ms into the countdown.
    QVERIFY(timer->remainingTime() <= before);
  }

 private:
  // The folder where AppState finds the language files, as the paging tests show.
  fs::path language_dir() const { return dir_->path() / "LANGUAGE"; }

  // The translations that the configurator ships, with their flags.
  void ship_languages() {
    // BRENVALE_LANGUAGES names the source folder. copy_file throws if a target already exists, so
    // this runs once per test, before any extra language file is written.
    fs::create_directories(language_dir());
    for (const auto& entry : fs::directory_iterator(BRENVALE_LANGUAGES)) {
      fs::copy_file(entry.path(), language_dir() / entry.path().filename());
    }
  }

  // Opens the options window from the main window, sets both boxes and confirms with OK, so the
  // flags take the same path as a user's change.
  void set_both_options(WindowSet& windows, bool internet, bool update) {
    when_dialog_shown(windows.options, [&] {
      child<QCheckBox>(windows.options, "CB_En_Con")->setChecked(internet);
      child<QCheckBox>(windows.options, "CB_Update")->setChecked(update);
      click(windows.options, "Btn_OK");
    });
    click(windows.main.get(), "Btn_Opz");
  }

  // Recreated in init and released in cleanup, so each test sees an empty folder.
  std::unique_ptr<TempDir> dir_;
  // URLs passed to the opener, in the order they were opened.
  std::vector<QString> opened_;
};

QTEST_MAIN(OptionsWindowTest)
#include "options_window_test.moc"
