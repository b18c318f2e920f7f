// The Dry Run window over the example configuration, compiled first: what it shows and saves is
// what the command line says and writes for the same logs; a cancelled run and refused runs leave
// no table behind and no file written.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <fstream>
#include <sstream>

#include "compiler/compile_clock.h"
#include "compiler/compiler.h"
#include "dryrun/dry_run_window.h"
#include "support/box_recorder.h"
#include "support/cli_run.h"
#include "table_window_support.h"
#include "ui/file_dialog.h"

using brenvale::TFDryRun;
using brenvale::testing::BoxRecorder;
using brenvale::testing::child;
using brenvale::testing::Configuration;
using brenvale::testing::read_text;
using brenvale::testing::run_cli;
using brenvale::testing::write_text;

namespace fs = std::filesystem;

namespace {

// BRENVALE_EXAMPLES is a path given at build time.
const fs::path kExample = BRENVALE_EXAMPLES "/Truck_Demo";

// The example copied into the configuration folder and compiled, as Update Device leaves it.
void compiled_example(const Configuration& config) {
  const fs::path folder = config.files().folder;
  // overwrite_existing lets the copy write into a configuration folder that already holds files.
  fs::copy(kExample, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  brenvale::Compiler compiler;
  // A fixed clock at a default LocalDateTime keeps the compiled output independent of the current
  // time.
  QVERIFY(brenvale::compile_and_write(compiler, config.files(), brenvale::fixed_clock(brenvale::LocalDateTime{})).ok());
}

// Answers the open and save dialogs with the paths given by dialog name.
class DialogAnswers {
 public:
  DialogAnswers() {
    // The handlers capture this, so an instance must outlive every dialog it answers; for that
    // reason copying is deleted.
    brenvale::ui::set_open_dialog_handler([this](const QString& name, const QString&, const QString&) {
      asked.push_back(name);
      // A dialog name missing from paths gets an empty string from map::operator[], which also
      // adds that name to the map.
      return QString::fromStdString(paths[name.toStdString()]);
    });
    brenvale::ui::set_save_dialog_handler([this](const QString&, const QString&) {
      asked.push_back("save");
      return QString::fromStdString(paths["save"]);
    });
  }
  ~DialogAnswers() {
    // Empty handlers are put back so a later test does not call into a destroyed DialogAnswers.
    brenvale::ui::set_open_dialog_handler({});
    brenvale::ui::set_save_dialog_handler({});
  }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // Keyed by open-dialog name, with "save" for the save dialog.
  std::map<std::string, std::string> paths;
  // The order in which dialogs were asked, checked against the expected sequence.
  QStringList asked;
};

// The texts of a row's shown cells.
QStringList row_texts(QTableWidget* table, int row) {
  QStringList texts;
  for (int c = 0; c < table->columnCount(); ++c) {
    // Every shown cell is expected to have an item, so item() is dereferenced without a check.
    if (!table->isColumnHidden(c)) texts << table->item(row, c)->text();
  }
  return texts;
}

// A log line "(time) interface ID#DATA" as the table's first four cells.
QStringList cells_of_line(const std::string& line) {
  // Worked example: "(1.5) j1939 18FF0080#0102" gives {"1.5", "J1939", "18FF0080", "01 02"}; any
  // interface other than "j1939" is shown as "CANopen".
  const auto close = line.find(')');
  const auto space = line.find(' ', close + 2);
  const auto hash = line.find('#', space);
  const std::string interface = line.substr(close + 2, space - close - 2);
  QString data;
  // The i + 1 < size condition takes only whole pairs of hex digits, joined by single spaces.
  for (std::size_t i = hash + 1; i + 1 < line.size(); i += 2) {
    data += QString(data.isEmpty() ? "" : " ") + QString::fromStdString(line.substr(i, 2));
  }
  return {QString::fromStdString(line.substr(1, close - 1)), interface == "j1939" ? "J1939" : "CANopen",
          QString::fromStdString(line.substr(space + 1, hash - space - 1)), data};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each '\n', so a final newline adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A J1939 log of `count` EEC1 frames, 10 ms apart, each sending TPDO 1.
void write_long_log(const fs::path& path, int count) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    char line[80];
    // For i = 123 this writes "(1700000001.230000)", and the fourth data byte is 7B, so frames
    // differ in data and in time.
    std::snprintf(line, sizeof line, "(%d.%06d) can0 0CF00400#F07D7D%02X1A00F07D\n", 1700000000 + i / 100,
                  (i % 100) * 10000, i % 256);
    out << line;
  }
}

}  // namespace

class DryRunWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void showsAndSavesWhatTheCommandLineDoes() {
    Configuration config;
    compiled_example(config);
    const fs::path folder = config.files().folder;
    const std::string j1939 = (folder / "dry-run" / "j1939.log").string();
    const std::string canopen = (folder / "dry-run" / "canopen.log").string();
    // The window reads its configuration from config.state.
    TFDryRun window(config.state, nullptr);
    QCOMPARE(window.windowTitle(), QString("Dry run of the converter on recorded CAN logs"));
    window.show();
    BoxRecorder boxes;
    DialogAnswers dialogs;
    dialogs.paths = {{"OpenJ1939Log", j1939}, {"OpenCANopenLog", canopen}, {"save", (folder / "out.log").string()}};
    // Save is only enabled once a run has produced frames.
    QVERIFY(!child<QPushButton>(&window, "Btn_Save")->isEnabled());
    // Each Browse click asks an open dialog, which DialogAnswers answers from paths.
    brenvale::testing::click(&window, "Btn_J1939");
    brenvale::testing::click(&window, "Btn_CANopen");
    QCOMPARE(child<QLineEdit>(&window, "E_J1939")->text(), QString::fromStdString(j1939));
    QCOMPARE(child<QLineEdit>(&window, "E_CANopen")->text(), QString::fromStdString(canopen));
    brenvale::testing::click(&window, "Btn_Run");
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.last()));

    // The command line runs on the same folder and logs, writing cli.log to compare against.
    const auto cli = run_cli("simulate " + folder.string() + " --j1939 " + j1939 + " --canopen " + canopen + " -o " +
                             (folder / "cli.log").string());
    QCOMPARE(cli.exit_code, 0);
    const std::vector<std::string> sent = lines_of(read_text(folder / "cli.log"));
    auto* table = child<QTableWidget>(&window, "T_Frames");
    // One table row for each frame the command line wrote, in the same order.
    QCOMPARE(table->rowCount(), int(sent.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
      QCOMPARE(row_texts(table, r).mid(0, 4), cells_of_line(sent[static_cast<std::size_t>(r)]));
    }
    // What sent each frame: a TPDO, a transmit frame, an SDO answer of the read object 0x2000.
    QCOMPARE(row_texts(table, 0), (QStringList{"1700000000.000000", "CANopen", "181", "00 1A", "TPDO 1"}));
    QCOMPARE(row_texts(table, 3),
             (QStringList{"1700000000.100000", "J1939", "18FF0080", "01 02 03 04 05 06 07 08", "Transmit frame 1"}));
    QVERIFY(!table->findItems("SDO answer for object 0x2000", Qt::MatchExactly).isEmpty());
    // The summary is the command line's, but for the output file it names.
    std::string summary = cli.err;
    // Removes " to <path>" (4 characters plus the path) from the command line's summary, since the
    // window names no output file until a save.
    summary.replace(summary.find(" to " + (folder / "cli.log").string()), 4 + (folder / "cli.log").string().size(), "");
    QCOMPARE(child<QPlainTextEdit>(&window, "M_Summary")->toPlainText().toStdString(), summary);
    QVERIFY(!child<QLabel>(&window, "L_Stale")->isVisible());
    QVERIFY(!child<QLabel>(&window, "L_Rows")->isVisible());
    // A completed run leaves the progress bar full.
    QCOMPARE(child<QProgressBar>(&window, "PB_Progress")->value(),
             child<QProgressBar>(&window, "PB_Progress")->maximum());

    brenvale::testing::click(&window, "Btn_Save");
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.last()));
    // The saved file is byte for byte the command line's output.
    QCOMPARE(read_text(folder / "out.log"), read_text(folder / "cli.log"));
    QVERIFY(child<QPlainTextEdit>(&window, "M_Summary")
                ->toPlainText()
                .contains(QString::fromStdString("frames to " + (folder / "out.log").string())));
    // Each dialog was asked exactly once, in this order.
    QCOMPARE(dialogs.asked, (QStringList{"OpenJ1939Log", "OpenCANopenLog", "save"}));

    // Opened again (perhaps for another configuration): the logs stay chosen, the run is gone.
    window.hide();
    // open_modal blocks, so the checks run from when_dialog_shown once the dialog is up, and
    // closing it makes open_modal return Rejected.
    brenvale::testing::when_dialog_shown(&window, [&] {
      QCOMPARE(child<QLineEdit>(&window, "E_J1939")->text(), QString::fromStdString(j1939));
      QCOMPARE(table->rowCount(), 0);
      QVERIFY(child<QPlainTextEdit>(&window, "M_Summary")->toPlainText().isEmpty());
      QVERIFY(!child<QPushButton>(&window, "Btn_Save")->isEnabled());
      brenvale::testing::click(&window, "Btn_Close");
    });
    QCOMPARE(window.open_modal(), int(QDialog::Rejected));
  }

  // With the configuration's DBC copy, each row names the signals of what sent it, in the
  // Signals column and as its tool tip.
  void rowsNameTheSignalsOfWhatSentThem() {
    Configuration config;
    compiled_example(config);
    const fs::path folder = config.files().folder;
    // The DBC copy is looked for as Signals.dbc in the configuration folder.
    fs::copy_file(BRENVALE_FIXTURES "/dbc/engine.dbc", folder / "Signals.dbc");
    TFDryRun window(config.state, nullptr);
    window.show();
    BoxRecorder boxes;
    DialogAnswers dialogs;
    dialogs.paths = {{"OpenJ1939Log", (folder / "dry-run" / "j1939.log").string()},
                     {"OpenCANopenLog", (folder / "dry-run" / "canopen.log").string()}};
    brenvale::testing::click(&window, "Btn_J1939");
    brenvale::testing::click(&window, "Btn_CANopen");
    brenvale::testing::click(&window, "Btn_Run");
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.last()));
    auto* table = child<QTableWidget>(&window, "T_Frames");
    QCOMPARE(table->item(0, 4)->text(), QString("TPDO 1"));
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QString("Signals"));
    QVERIFY(!table->isColumnHidden(5));
    QCOMPARE(table->item(0, 5)->text(), QString("EEC1.EngSpeed [rpm]"));
    // Every cell of row 0 carries the signal list as its tool tip, not only the Signals column.
    for (int c = 0; c < table->columnCount(); ++c)
      QCOMPARE(table->item(0, c)->toolTip(), QString("EEC1.EngSpeed [rpm]"));
    QCOMPARE(table->item(3, 4)->text(), QString("Transmit frame 1"));
    QCOMPARE(table->item(3, 4)->toolTip(), QString());  // a frame the database does not describe
    const auto answers = table->findItems("SDO answer for object 0x2000", Qt::MatchExactly);
    QVERIFY(!answers.isEmpty());
    QCOMPARE(answers[0]->toolTip(), QString("EEC1.EngSpeed [rpm]"));

    // Without the copy the rows name nothing.
    fs::remove(folder / "Signals.dbc");
    // Run again after removing the copy: the Signals column is hidden and the tool tips are empty.
    brenvale::testing::click(&window, "Btn_Run");
    QCOMPARE(table->item(0, 4)->toolTip(), QString());
    QVERIFY(table->isColumnHidden(5));
  }

  void warnsWhenTheCompiledFilesAreOlderThanTheTables() {
    Configuration config;
    compiled_example(config);
    const fs::path folder = config.files().folder;
    // Makes TCobDef.xml 5 seconds newer than bank.bin, so the compiled files look stale.
    fs::last_write_time(folder / "TCobDef.xml",
                        fs::last_write_time(folder / "bin" / "bank.bin") + std::chrono::seconds(5));
    TFDryRun window(config.state, nullptr);
    window.show();
    BoxRecorder boxes;
    // Setting the path field directly skips the open dialog.
    child<QLineEdit>(&window, "E_J1939")->setText(QString::fromStdString((folder / "dry-run" / "j1939.log").string()));
    brenvale::testing::click(&window, "Btn_Run");
    const QString warning =
        "Warning: bank.bin is older than TCobDef.xml: this dry run uses the configuration as last compiled.";
    // Stale files give a warning in the window, not a box, and the run still goes ahead.
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(child<QLabel>(&window, "L_Stale")->text(), warning);
    QVERIFY(child<QLabel>(&window, "L_Stale")->isVisible());
    // The summary starts with the same warning, followed by the usual run summary.
    QVERIFY(child<QPlainTextEdit>(&window, "M_Summary")->toPlainText().startsWith(warning + "\nDry run of "));
  }

  void refusalsShowABoxAndLeaveNoTable() {
    struct Case {
      const char* name;
      bool compiled;
      std::string j1939;  // the log's text; empty: no log chosen
      QString interface;
      // Matched as a substring of the box text, since box texts begin with the configuration
      // folder.
      QString box;  // what the box says after the configuration folder ("" for a run)
    };
    const Case cases[] = {
        {"no log chosen", true, "", "", "Choose the J1939 log first."},
        {"not compiled", false, "(1.000000) can0 18FEF100#01\n", "", "/bin: compile the configuration first"},
        {"a malformed line", true, "(1.000000) can0 18FEF100#01\n(2.000000) can0 18FEF100#0\n", "",
         "j1939.log:2: the data bytes are pairs of hexadecimal digits"},
        {"several interfaces", true, "(1.000000) can0 18FEF100#01\n(2.000000) can1 18FEF100#02\n", "",
         "holds the frames of several interfaces (can0, can1): name the J1939 network's with \"Interface (if "
         "several):\""},
        {"several interfaces, one named", true, "(1.000000) can0 18FEF100#01\n(2.000000) can1 18FEF100#02\n", "can1",
         ""},
    };
    for (const Case& c : cases) {
      Configuration config;
      // A case that is not compiled leaves the folder without bin, which gives the compile-first
      // refusal.
      if (c.compiled) compiled_example(config);
      const fs::path folder = config.files().folder;
      TFDryRun window(config.state, nullptr);
      window.show();
      BoxRecorder boxes;
      // A good run first, so that a refusal must clear what it showed.
      if (c.compiled) {
        child<QLineEdit>(&window, "E_J1939")
            ->setText(QString::fromStdString((kExample / "dry-run" / "j1939.log").string()));
        brenvale::testing::click(&window, "Btn_Run");
        QVERIFY(child<QTableWidget>(&window, "T_Frames")->rowCount() > 0);
      }
      std::string log;
      if (!c.j1939.empty()) {
        // The log goes into config.dir, outside the configuration folder.
        write_text(config.dir / "j1939.log", c.j1939);
        log = (config.dir / "j1939.log").string();
      }
      // An empty path is how the case gives no log.
      child<QLineEdit>(&window, "E_J1939")->setText(QString::fromStdString(log));
      child<QLineEdit>(&window, "E_J1939_If")->setText(c.interface);
      brenvale::testing::click(&window, "Btn_Run");
      const int rows = child<QTableWidget>(&window, "T_Frames")->rowCount();
      // An empty expected box means the run must succeed and enable Save.
      if (c.box.isEmpty()) {
        QVERIFY2(boxes.boxes.empty(), c.name);
        QVERIFY2(child<QPushButton>(&window, "Btn_Save")->isEnabled(), c.name);
        continue;
      }
      // Exactly one box, and it is an error box.
      QVERIFY2(boxes.boxes.size() == 1 && boxes.boxes[0].first == brenvale::ui::BoxKind::kError, c.name);
      QVERIFY2(boxes.last().contains(c.box), qPrintable(QString(c.name) + ": " + boxes.last()));
      // A missing path is refused before any run starts, so the table from the good run stays.
      if (c.j1939.empty()) continue;  // refused before any run: the last run stays
      QVERIFY2(rows == 0, c.name);
      QVERIFY2(!child<QPushButton>(&window, "Btn_Save")->isEnabled(), c.name);
    }
  }

  void longRunsKeepTheFirstRowsAndCanBeCancelled() {
    Configuration config;
    compiled_example(config);
    const fs::path log = config.dir / "long.log";
    // More frames than a progress step (and than the table keeps), each sending one TPDO.
    write_long_log(log, 70000);
    TFDryRun window(config.state, nullptr);
    window.show();
    BoxRecorder boxes;
    child<QLineEdit>(&window, "E_J1939")->setText(QString::fromStdString(log.string()));
    brenvale::testing::click(&window, "Btn_Run");
    QVERIFY(boxes.boxes.empty());
    // The table keeps only the first kMaxRows frames.
    QCOMPARE(child<QTableWidget>(&window, "T_Frames")->rowCount(), TFDryRun::kMaxRows);
    QVERIFY(child<QLabel>(&window, "L_Rows")->isVisible());
    // The label ends with the kept row count over the total that the test expects.
    QVERIFY(child<QLabel>(&window, "L_Rows")->text().endsWith(QString(": %1 / 70001").arg(TFDryRun::kMaxRows)));

    // Cancel is pressed as soon as the run lets the window answer; the saved file stays as it was.
    write_text(config.dir / "out.log", "earlier output\n");
    DialogAnswers dialogs;
    dialogs.paths = {{"save", (config.dir / "out.log").string()}};
    // The queued click can only run once the event loop runs, so Cancel is pressed during the run
    // that Btn_SaveClick starts.
    QMetaObject::invokeMethod(child<QPushButton>(&window, "Btn_Cancel"), "click", Qt::QueuedConnection);
    // The slot is called directly, and the save dialog is answered with out.log.
    window.Btn_SaveClick();
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(child<QPlainTextEdit>(&window, "M_Summary")->toPlainText(), QString("The dry run was cancelled."));
    QCOMPARE(child<QTableWidget>(&window, "T_Frames")->rowCount(), 0);
    // A cancelled save leaves the earlier file unchanged.
    QCOMPARE(read_text(config.dir / "out.log"), std::string("earlier output\n"));
    QVERIFY(!child<QPushButton>(&window, "Btn_Save")->isEnabled());
    // After the cancel, Run is enabled again and Cancel is disabled.
    QVERIFY(child<QPushButton>(&window, "Btn_Run")->isEnabled());
    QVERIFY(!child<QPushButton>(&window, "Btn_Cancel")->isEnabled());
  }

  void languageChangeRecaptions() {
    Configuration config;
    TFDryRun window(config.state, nullptr);
    // The catalogue is changed after the window is built, so only Set_Lang can bring in the new
    // captions.
    config.state.catalogue.set(1291, "Essai à blanc");
    config.state.catalogue.set(1303, "Envoyé par");
    window.Set_Lang();
    QCOMPARE(window.windowTitle(), QString("Essai à blanc"));
    // Table column 4's header is recaptioned along with the title.
    QCOMPARE(child<QTableWidget>(&window, "T_Frames")->horizontalHeaderItem(4)->text(), QString("Envoyé par"));
  }
};

// QTEST_MAIN creates the QApplication that the window needs.
QTEST_MAIN(DryRunWindowTest)
#include "dry_run_window_test.moc"
