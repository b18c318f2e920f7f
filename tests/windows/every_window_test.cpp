// Every window of the configurator, opened in every shipped language: its caption, and no text
// of a label, button, check box, group title, grid header or list entry wider than the place it
// is shown in.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

#include "app/application.h"
#include "app/main_window.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/window_set.h"
#include "canopen/node_guard_window.h"
#include "canopen/rpdo_window.h"
#include "canopen/sdo_client_window.h"
#include "canopen/sdo_server_window.h"
#include "canopen/tpdo_window.h"
#include "dbc/import_dbc_dialog.h"
#include "dryrun/dry_run_window.h"
#include "j1939/receive_frames_window.h"
#include "j1939/transmit_frames_window.h"
#include "options/about_window.h"
#include "options/options_window.h"
#include "report/mapping_window.h"
#include "settings/par_gen_window.h"
#include "state/app_settings.h"
#include "support/box_recorder.h"
#include "support/temp_dir.h"
#include "support/window_helpers.h"
#include "update/boot_window.h"
#include "update/firmware_window.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::WindowSet;
using brenvale::testing::BoxRecorder;
using brenvale::testing::TempDir;
using brenvale::testing::when_dialog_shown;

namespace fs = std::filesystem;

namespace {

// A window, how its caption is made (a catalogue text, or fixed when the index is negative) and
// how it is opened.
struct WindowCase {
  // Matched against the chain of names in open_window; a name with no branch there fails its row
  // with "no window".
  const char* name;
  // Index into the state's catalogue, read in the row's language; any negative value means the
  // caption is fixed_title in every language.
  int title_index;
  // Read only when title_index is negative, and null for every catalogue entry, so no QString is
  // ever built from a null pointer.
  const char* fixed_title;
};

// Nineteen windows, three of them with fixed captions; everyWindow_data crosses each with every
// shipped language, so adding a language file or an entry here adds rows without other changes.
const WindowCase kWindows[] = {
    {"TFMain", -1, "Corvane - Configurator Talvik - J1939 / CANopen "},
    {"TFNew_Project", 24, nullptr},
    {"TFOpenConf", 32, nullptr},
    {"TFAbout", -1, "About..."},
    {"TFSoftOptions", 189, nullptr},
    {"TFDefine_TPDO", 500, nullptr},
    {"TFDefine_RPDO", 433, nullptr},
    {"TFDefine_Server_SDO_Read", 451, nullptr},
    {"TFDefine_Server_SDO_Write", 475, nullptr},
    {"TFDefine_Client_SDO", 379, nullptr},
    {"TFDefine_NodeGuard", 403, nullptr},
    {"TFReceive_J1939", 522, nullptr},
    {"TFTransmit_J1939", 548, nullptr},
    {"TFBoot", 782, nullptr},
    {"TFParGen2", 1000, nullptr},
    {"TFModifyFileSx", -1, "Generate Firmware"},
    {"TFMapping", 1312, nullptr},
    {"TFDryRun", 1291, nullptr},
    {"TFImportDbc", 1341, nullptr},
};

// Takes the stem of each .lng file in the source language folder and skips other files; sorting
// gives the data rows a stable order whatever order the directory iterator yields.
QStringList shipped_languages() {
  QStringList names;
  for (const auto& entry : fs::directory_iterator(BRENVALE_LANGUAGES)) {
    if (entry.path().extension() == ".lng") names << QString::fromStdString(entry.path().stem().string());
  }
  names.sort();
  return names;
}

// The configurator in an application folder of its own, with every shipped language, the
// language chosen and one configuration open.
struct Installed {
  // state is built from dir.path() before any file exists; windows is made only after every file
  // below is written, so whatever it reads at construction finds them.
  explicit Installed(const QString& language) : state(AppFolders{dir.path()}) {
    fs::create_directories(dir.path() / "LANGUAGE");
    for (const auto& entry : fs::directory_iterator(BRENVALE_LANGUAGES)) {
      // Every file of the language folder is copied, not only the .lng ones, so the installed
      // folder matches the source one.
      fs::copy_file(entry.path(), dir.path() / "LANGUAGE" / entry.path().filename());
    }
    // A configuration whose tables hold the widest values: source addresses 128 and 255.
    fs::create_directories(dir.path() / "PROJECTS" / "demo");
    // The project folder is named demo to match project_name in the settings written below, which
    // makes it the configuration that opens.
    for (const auto& entry : fs::directory_iterator(BRENVALE_FIXTURES "/compiler/without_port/project")) {
      fs::copy_file(entry.path(), dir.path() / "PROJECTS" / "demo" / entry.path().filename());
    }
    brenvale::AppSettings settings;
    settings.language = language.toStdString();
    settings.project_name = "demo";
    // qFatal aborts the whole process rather than failing only the current row.
    if (!brenvale::save_app_settings(dir.path() / "Brenvale.xml", settings)) qFatal("cannot write the settings");
    // Held by unique_ptr so that its construction can wait until the settings file is in place.
    windows = std::make_unique<WindowSet>(state);
  }

  // Declared first because members are built in declaration order: the folder exists before state
  // takes its path, and it is destroyed last, after the windows and state that use it.
  TempDir dir;
  AppState state;
  std::unique_ptr<WindowSet> windows;
};

// Registers look to run once the window is shown, then opens it modally; open_modal returns only
// after the callback has run, so look always sees the window on screen.
template <typename Window>
void open_then(Window* window, const std::function<void(QWidget*)>& look) {
  when_dialog_shown(window, [window, look] {
    look(window);
    // A window that look, or the window itself, already closed is not rejected a second time.
    if (window->isVisible()) window->reject();
  });
  window->open_modal();
}

// Opens the named window and hands it, on screen, to `look`.
void open_window(WindowSet& w, const QString& name, const std::function<void(QWidget*)>& look) {
  // The main window is not modal, so it is shown directly and the test waits until it is exposed,
  // which makes sizes and layouts final before look measures them. If the wait fails, QVERIFY
  // returns from open_window without calling look; everyWindow catches that through its opened
  // flag.
  if (name == "TFMain") {
    w.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
    look(w.main.get());
    w.main->hide();
  } else if (name == "TFNew_Project") {
    open_then(w.new_project, look);
  } else if (name == "TFOpenConf") {
    open_then(w.open_conf, look);
  } else if (name == "TFAbout") {
    open_then(w.about, look);
  } else if (name == "TFSoftOptions") {
    open_then(w.options, look);
  } else if (name == "TFDefine_TPDO") {
    open_then(w.tpdo, look);
  } else if (name == "TFDefine_RPDO") {
    open_then(w.rpdo, look);
  } else if (name == "TFDefine_Server_SDO_Read") {
    open_then(w.sdo_read, look);
  } else if (name == "TFDefine_Server_SDO_Write") {
    open_then(w.sdo_write, look);
  } else if (name == "TFDefine_Client_SDO") {
    open_then(w.sdo_client, look);
  } else if (name == "TFDefine_NodeGuard") {
    open_then(w.node_guard, look);
  } else if (name == "TFReceive_J1939") {
    open_then(w.receive_frames, look);
  } else if (name == "TFTransmit_J1939") {
    open_then(w.transmit_frames, look);
  } else if (name == "TFBoot") {
    open_then(w.boot, look);
  } else if (name == "TFParGen2") {
    open_then(w.par_gen, look);
  } else if (name == "TFModifyFileSx") {
    open_then(w.firmware, look);
  } else if (name == "TFMapping") {
    open_then(w.mapping, look);
  } else if (name == "TFDryRun") {
    open_then(w.dry_run, look);
  } else if (name == "TFImportDbc") {
    // The import dialog is built on the stack, without a parent, for this one opening and from the
    // same state; it is not taken from WindowSet.
    brenvale::TFImportDbc import_dbc(w.state, nullptr);
    open_then(&import_dbc, look);
  } else {
    // QFAIL records the failure and returns, so look is never called for an unknown name.
    QFAIL(qPrintable("no window " + name));
  }
}

// Rich-text tags would count toward the width, so such a label is reduced to the text it draws;
// plain text passes unchanged.
QString plain(const QString& text) {
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The width a button's text needs: mnemonic marks take no room.
int text_width(const QFontMetrics& fm, QString text) {
  // A doubled && is an escaped ampersand that draws one, while a single & marks the mnemonic and
  // draws nothing. For example, "Save && E&xit" becomes "Save \x01 E&xit", then "Save \x01 Exit",
  // and finally "Save & Exit".
  text.replace("&&", "\x01").remove('&').replace("\x01", "&");
  return fm.horizontalAdvance(text);
}

// A failure line names the widget by its object name, or by its class when it has none, followed
// by the quoted text.
QString where(const QWidget* w, const QString& text) {
  return QString("%1 \"%2\"").arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName(), text);
}

// The place is the contents rect shrunk by the label's margin on all four sides. The text is laid
// out with the label's own alignment and wrap flag, and the label fails if either the needed width
// or the needed height exceeds its place.
void check_label(QLabel* label, QStringList& clipped) {
  const QString text = plain(label->text());
  if (text.isEmpty()) return;
  const QRect place =
      label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  const QFontMetrics fm(label->font());
  const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  // Giving the layout the place's width lets word wrap break lines there, and the almost unbounded
  // height lets a wrapped text report its full height; without wrap, a long line shows up as a
  // wider rect.
  const QRect needed = fm.boundingRect(QRect(0, 0, place.width(), 100000), flags, text);
  if (needed.width() > place.width() || needed.height() > place.height()) {
    clipped << where(label, text) + QString(" needs %1x%2, has %3x%4")
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(place.width())
                                        .arg(place.height());
  }
}

// The button's width is reduced by what the style draws besides text: the margin and both frame
// sides for push buttons, the indicator and its spacing for check and radio buttons, and the icon
// width whenever there is an icon. Other QAbstractButton kinds lose only the icon width.
void check_button(QAbstractButton* button, QStringList& clipped) {
  const QString text = button->text();
  if (text.isEmpty()) return;
  QStyle* style = button->style();
  int room = button->width();
  if (qobject_cast<QPushButton*>(button)) {
    room -= style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  } else if (qobject_cast<QCheckBox*>(button)) {
    room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
            style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
  } else if (qobject_cast<QRadioButton*>(button)) {
    room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
            style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
  }
  if (!button->icon().isNull()) room -= button->iconSize().width();
  // Measured in the button's own font, with mnemonic marks taken out.
  const int needed = text_width(QFontMetrics(button->font()), text);
  if (needed > room) clipped << where(button, text) + QString(" needs %1, has %2").arg(needed).arg(room);
}

// The style is asked where it would draw the title, with the sub-controls the box shows; a check
// box, when the box is checkable, can push the title further right. Only the title's right end is
// compared with the box's right edge.
void check_group(QGroupBox* group, QStringList& clipped) {
  if (group->title().isEmpty()) return;
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
  if (label.right() > group->rect().right()) {
    clipped << where(group, group->title()) +
                   QString(" ends at %1, box at %2").arg(label.right()).arg(group->rect().right());
  }
}

// The header text of each shown column, plus the style's header margin on both sides, must fit
// that column's section; hidden columns take no room and are skipped.
void check_grid(QTableWidget* grid, QStringList& clipped) {
  QHeaderView* header = grid->horizontalHeader();
  const QFontMetrics fm(header->font());
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < grid->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    // The header is read through the model, so it is the text the header view draws.
    const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
    const int needed = fm.horizontalAdvance(text) + margin;
    if (needed > header->sectionSize(c)) {
      clipped << where(grid, text) +
                     QString(" column %1 needs %2, has %3").arg(c).arg(needed).arg(header->sectionSize(c));
    }
  }
  // A sideways scroll bar is reported on its own, since it means the grid is wider than its
  // viewport even when every header fits.
  if (grid->horizontalScrollBar()->isVisible()) clipped << where(grid, "") + " scrolls sideways";
}

// sizeHintForColumn(0) is the width of the widest entry as the view would draw it. The first
// entry's text only labels the failure line; it need not be the entry that is too wide.
void check_list(QListWidget* list, QStringList& clipped) {
  const int needed = list->sizeHintForColumn(0);
  if (needed > list->viewport()->width()) {
    clipped << where(list, list->count() ? list->item(0)->text() : "") +
                   QString(" entries need %1, has %2").arg(needed).arg(list->viewport()->width());
  }
}

// Every text of the window that does not fit its place.
QStringList clipped_texts(QWidget* window) {
  // All descendants are walked, not only direct children. A widget hidden itself, or under a
  // hidden ancestor up to the window, is skipped, and each remaining widget goes through every
  // check that its type matches.
  QStringList clipped;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) check_label(label, clipped);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) check_button(button, clipped);
    if (auto* group = qobject_cast<QGroupBox*>(w)) check_group(group, clipped);
    if (auto* grid = qobject_cast<QTableWidget*>(w)) check_grid(grid, clipped);
    if (auto* list = qobject_cast<QListWidget*>(w)) check_list(list, clipped);
  }
  return clipped;
}

}  // namespace

class EveryWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once, before every test function and so before any window exists.
  void initTestCase() { brenvale::name_application(); }

  // The platform adds the display name, when there is one, to every title it shows.
  void noDisplayNameJoinsTheTitles() {
    // Qt returns the application name as the display name when none was set, so equality means
    // that no display name was set.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  }

  // One row per language and window, named "<language> <window>", so a failure names both.
  void everyWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    for (const QString& language : shipped_languages()) {
      for (const WindowCase& c : kWindows) {
        QTest::addRow("%s %s", qPrintable(language), c.name) << language << QString(c.name);
      }
    }
  }

  void everyWindow() {
    QFETCH(QString, language);
    QFETCH(QString, window);
    // Made before the application, so boxes shown while it is installed or while a window opens
    // are recorded as well.
    BoxRecorder boxes;
    Installed app(language);
    // Confirms the installed settings reached the state, so that a wrong caption points to a wrong
    // text rather than to the wrong language.
    QCOMPARE(QString::fromStdString(app.state.settings.language), language);
    const WindowCase* c = nullptr;
    // c stays null for a name missing from kWindows, which fails the row.
    for (const WindowCase& w : kWindows) {
      if (window == w.name) c = &w;
    }
    QVERIFY(c);
    // A catalogue caption is read back from the installed state, so the expected caption is in the
    // row's language.
    const QString title =
        c->title_index >= 0 ? QString::fromStdString(app.state.catalogue.get(c->title_index)) : QString(c->fixed_title);
    QString shown_title;
    QStringList clipped;
    bool opened = false;
    // The callback only copies out what it sees, and the checks run after open_window returns. A
    // QTest check that failed inside the lambda would return from the lambda alone, not end the
    // row.
    open_window(*app.windows, window, [&](QWidget* w) {
      opened = true;
      shown_title = w->windowTitle();
      clipped = clipped_texts(w);
    });
    // Fails a row whose window never showed, so that the empty title and the empty list below
    // cannot pass by default.
    QVERIFY(opened);
    QCOMPARE(shown_title, title);
    // All the clipped texts are reported together, one per line.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
  }
};

QTEST_MAIN(EveryWindowTest)
#include "every_window_test.moc"
