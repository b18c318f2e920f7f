// "Import from DBC" in the frame windows: the file chooser and the group list answered by the
// test, the chosen groups appended after the grid's filled rows, refusals in an error box.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include "dbc/import_dbc_dialog.h"
#include "j1939/receive_frames_window.h"
#include "j1939/transmit_frames_window.h"
#include "support/box_recorder.h"
#include "table_window_support.h"
#include "ui/column_grid.h"
#include "ui/file_dialog.h"

using brenvale::TFImportDbc;
using brenvale::TFReceive_J1939;
using brenvale::TFTransmit_J1939;
using brenvale::testing::BoxRecorder;
using brenvale::testing::Configuration;
using brenvale::ui::ColumnGrid;

namespace {

// The fixture every case reads unless it sets its own file; the path is the BRENVALE_FIXTURES
// prefix joined to the name by string literal concatenation.
const QString kEngine = QStringLiteral(BRENVALE_FIXTURES "/dbc/engine.dbc");

// Answers the chooser with `file` and the group list by searching `search` and picking the
// visible rows named in `pick`; records what the list showed.
struct Answers {
  // Returned by the file chooser; refusalsInAnErrorBox points it at a bad file and at a missing
  // one.
  QString file = kEngine;
  // Typed into Edt_Search before the rows are read, so only rows the filter leaves visible are
  // recorded or picked.
  QString search;
  QStringList pick;
  // Returned in place of the dialog's own result; Rejected lets a test check that a cancelled
  // import adds nothing.
  int result = QDialog::Accepted;
  // The column-1 names of the visible rows in row order, added on every call, so a second click
  // appends to them unless cleared.
  QStringList shown;
  QString title;
  QString chooser;

  // Installs three process-wide hooks that capture this, so an Answers must outlive every click
  // that uses them and must not be copied.
  Answers() {
    brenvale::TableWindow::set_row_importer(brenvale::choose_dbc_rows);
    // Only the first argument is kept: the name the chooser is opened under.
    brenvale::ui::set_open_dialog_handler([this](const QString& name, const QString&, const QString&) {
      chooser = name;
      return file;
    });
    TFImportDbc::set_handler([this](TFImportDbc& dialog) {
      title = dialog.windowTitle();
      dialog.findChild<QLineEdit*>("Edt_Search")->setText(search);
      auto* list = dialog.findChild<QTableWidget*>("Lst_Groups");
      for (int r = 0; r < list->rowCount(); ++r) {
        if (list->isRowHidden(r)) continue;
        shown << list->item(r, 1)->text();
        // Rows are matched by name in column 1, so a pick hidden by the search is never selected.
        if (pick.contains(list->item(r, 1)->text())) list->selectRow(r);
      }
      return result;
    });
  }
  // Clears all three hooks so no later test calls into a destroyed Answers.
  ~Answers() {
    brenvale::TableWindow::set_row_importer({});
    brenvale::ui::set_open_dialog_handler({});
    TFImportDbc::set_handler({});
  }
};

// One row's data cells as strings, so a whole row is compared in one QCOMPARE.
QStringList row_texts(ColumnGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->data_columns(); ++c) texts << grid->cell(row, c);
  return texts;
}

}  // namespace

class ImportDbcWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void receiveAppendsTheChosenGroups() {
    Configuration config;
    TFReceive_J1939 window(config.state, nullptr);
    auto* button = window.findChild<QPushButton*>("Btn_Import_DBC");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Import from DBC"));
    ColumnGrid* grid = window.grid();
    grid->set_cell(0, 1, "65265");  // a typed row stays; the import goes after it
    Answers answers;
    answers.search = "  prop";
    answers.pick = {"PropB_Motor"};
    // Records every message box raised while it lives; empty here means the import raised none.
    BoxRecorder boxes;
    window.Btn_Import_DBCClick();
    QCOMPARE(answers.chooser, QString("OpenDialog_DBC"));
    QCOMPARE(answers.title, QString("Import parameter groups from a DBC file"));
    QCOMPARE(answers.shown, QStringList({"PropA_Gauge", "PropB_Motor"}));
    QVERIFY(boxes.boxes.empty());
    // Row 0 holds the typed value, so the group lands in row 1, with its name in the last of the
    // ten columns.
    QCOMPARE(row_texts(grid, 1), QStringList({"1", "65296", "128", "N", "", "", "N", "N", "1000", "PropB_Motor"}));
    // Only one group was added although two were shown, since only one was picked.
    QCOMPARE(row_texts(grid, 2), QStringList(10, QString()));
    // One step of the grid's undo stack takes the import back.
    grid->undo_stack()->undo();
    QCOMPARE(grid->cell(1, 1), QString());
    // The typed cell outlives the undo, so it was not part of the import's step.
    QCOMPARE(grid->cell(0, 1), QString("65265"));
  }

  void transmitAppendsAndCancelAddsNothing() {
    Configuration config;
    TFTransmit_J1939 window(config.state, nullptr);
    ColumnGrid* grid = window.grid();
    Answers answers;
    answers.search = "0xF004";
    answers.pick = {"EEC1"};
    // The handler still selects EEC1; with Rejected the selection must be dropped.
    answers.result = QDialog::Rejected;
    window.Btn_Import_DBCClick();
    QCOMPARE(answers.shown, QStringList({"EEC1"}));
    // Column 2 is filled in an imported transmit row, as the later row shows, so empty means
    // nothing was added.
    QCOMPARE(grid->cell(0, 2), QString());
    answers.result = QDialog::Accepted;
    answers.shown.clear();
    window.Btn_Import_DBCClick();
    // The grid is empty, so the import goes to row 0.
    QCOMPARE(row_texts(grid, 0), QStringList({"3", "0", "61444", "0", "8", "N", "N", "Y", "20", "EEC1"}));
  }

  void refusalsInAnErrorBox() {
    struct Case {
      const char* file;
      const char* pick;
      const char* message;
    };
    // The first file holds a message the import refuses, reported with file, line and size; the
    // second file does not exist, and only its name must appear.
    const Case cases[] = {
        {BRENVALE_FIXTURES "/dbc/engine.dbc", "DM1", "engine.dbc:35: message DM1 has 20 bytes"},
        {BRENVALE_FIXTURES "/dbc/no-such.dbc", "", "no-such.dbc"},
    };
    for (const Case& c : cases) {
      // A fresh configuration and window per case, so one refusal cannot leave rows for the next.
      Configuration config;
      TFTransmit_J1939 window(config.state, nullptr);
      Answers answers;
      answers.file = QString::fromUtf8(c.file);
      // The missing-file case picks an empty name, which matches no row.
      answers.pick = {QString::fromUtf8(c.pick)};
      BoxRecorder boxes;
      window.Btn_Import_DBCClick();
      QCOMPARE(boxes.boxes.size(), std::size_t{1});
      QCOMPARE(boxes.boxes.front().first, brenvale::ui::BoxKind::kError);
      // On failure the actual box text is printed.
      QVERIFY2(boxes.last().contains(c.message), qPrintable(boxes.last()));
      QCOMPARE(window.grid()->cell(0, 2), QString());
    }
  }
};

QTEST_MAIN(ImportDbcWindowTest)
#include "import_dbc_window_test.moc"
