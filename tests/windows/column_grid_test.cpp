/*
 * Tests ColumnGrid, a table whose read-only table column 0 numbers the rows and whose data columns
 * follow it, so data column c is table column c + 1. Each test builds a fresh grid with make_grid,
 * so only the application clipboard is shared between tests. The tests change cells in two ways:
 * through the grid's data-cell calls (cell, set_cell, set_current_data_cell, paste_text), and
 * through Qt's own item, editor and key events. They then check the cell texts, the current cell
 * and the undo stack.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QUndoStack>
#include <QtTest>

#include "ui/column_grid.h"

using brenvale::ui::ColumnGrid;
using brenvale::ui::GridColumn;
using brenvale::ui::GridEditor;

namespace {

// Text, list "0"/"1", check box, text, text: five data columns after "N°".
std::unique_ptr<ColumnGrid> make_grid(int rows = 4) {
  // The grid has no parent, so the unique_ptr returned below is its only owner.
  auto grid = std::make_unique<ColumnGrid>(nullptr);
  grid->set_layout(rows, 40,
                   {GridColumn{GridEditor::kText, 70, {}}, GridColumn{GridEditor::kList, 50, {"0", "1"}},
                    GridColumn{GridEditor::kCheck, 50, {}}, GridColumn{GridEditor::kText, 70, {}},
                    GridColumn{GridEditor::kText, 70, {}}});
  // The first header names the number column and the five others name the data columns in order,
  // so six table columns in all.
  grid->set_headers("N°", {"A", "B", "C", "D", "E"});
  // A fixed size so every column fits the view when a test shows the grid and clicks or types into
  // it.
  grid->resize(500, 200);
  return grid;
}

// Collects cell(row, c) for each data column, hidden ones included, so expectations always have
// five entries.
QStringList row_texts(const ColumnGrid& grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid.data_columns(); ++c) texts << grid.cell(row, c);
  return texts;
}

}  // namespace

class ColumnGridTest : public QObject {
  Q_OBJECT
 private slots:
  void layoutNumbersRowsAndNamesHeaders() {
    auto grid = make_grid();
    QCOMPARE(grid->data_rows(), 4);
    QCOMPARE(grid->data_columns(), 5);
    // Table row 3 shows "4", so the numbering is one-based, and its cell must not be editable.
    QCOMPARE(grid->item(3, 0)->text(), QString("4"));
    QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("N°"));
    QCOMPARE(grid->horizontalHeaderItem(5)->text(), QString("E"));
    // Table column 2 is data column 1, the list column, laid out with width 50.
    QCOMPARE(grid->columnWidth(2), 50);
    QCOMPARE(row_texts(*grid, 0), QStringList({"", "", "", "", ""}));
  }

  void checkBoxCellIsEmptyUntilFirstSetThenYOrN() {
    auto grid = make_grid();
    // A check-box cell that has never been set reads as an empty string, not as "N".
    QCOMPARE(grid->cell(0, 2), QString());
    // Table column 3 holds data column 2, the check box.
    QTableWidgetItem* box = grid->item(0, 3);
    box->setCheckState(Qt::Checked);  // as a click does
    QCOMPARE(grid->cell(0, 2), QString("Y"));
    box->setCheckState(Qt::Unchecked);
    QCOMPARE(grid->cell(0, 2), QString("N"));
    // Any text other than "Y" leaves the box unchecked but is returned unchanged by cell().
    grid->set_cell(1, 2, "y");  // a loaded text is kept as it is
    QCOMPARE(grid->cell(1, 2), QString("y"));
    QCOMPARE(grid->item(1, 3)->checkState(), Qt::Unchecked);
    grid->set_cell(1, 2, "Y");
    QCOMPARE(grid->item(1, 3)->checkState(), Qt::Checked);
  }

  void listCellOffersOnlyItsChoices() {
    auto grid = make_grid();
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Data cell (0, 1) and table item (0, 2) are the same cell.
    grid->set_current_data_cell(0, 1);
    grid->editItem(grid->item(0, 2));
    auto* box = grid->findChild<QComboBox*>();
    QVERIFY(box);
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 2);
    box->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the test emits it by hand, as a user's
    // choice would; the grid writes the chosen text into the cell.
    emit box->activated(1);
    QCOMPARE(grid->cell(0, 1), QString("1"));
  }

  void hiddenColumnsKeepTheirTexts() {
    auto grid = make_grid();
    grid->set_cell(2, 3, "kept");
    grid->set_column_shown(3, false);
    QVERIFY(!grid->column_shown(3));
    QCOMPARE(grid->cell(2, 3), QString("kept"));
  }

  void currentRowDefaultsToTheFirst() {
    auto grid = make_grid();
    // With no current cell, current_data_row falls back to row 0.
    grid->setCurrentCell(-1, -1);
    QCOMPARE(grid->current_data_row(), 0);
    grid->set_current_data_cell(2, 0);
    QCOMPARE(grid->current_data_row(), 2);
  }

  void copiesSelectedCellsOfShownColumnsAsTabSeparatedText() {
    auto grid = make_grid();
    grid->set_cell(0, 0, "a");
    grid->set_cell(0, 1, "1");
    grid->set_cell(0, 2, "Y");
    grid->set_cell(0, 3, "hidden");
    grid->set_cell(0, 4, "e");
    grid->set_cell(1, 0, "b");
    grid->set_column_shown(3, false);
    // Rows 0 to 1 and table columns 1 to 5, which is every data column; hidden data column 3 is
    // left out, so each line has four fields, and row 1 gives "b" and three empty fields.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 5), true);
    QCOMPARE(grid->selection_text(), QString("a\t1\tY\te\nb\t\t\t"));
    grid->copy_to_clipboard();
    QCOMPARE(QApplication::clipboard()->text(), QString("a\t1\tY\te\nb\t\t\t"));
  }

  void pastesAtTheCurrentCellAndLeavesOutWhatDoesNotFit() {
    struct Case {
      const char* what;
      int row, column;
      QString text;
      QList<QStringList> expected;  // rows 2 and 3
    };
    // Worked cases. CRLF line ends and a trailing newline add no extra row, and "y" is stored as
    // "Y". "7" is not a list choice and "maybe" is not a check value, so both cells stay empty.
    // From data column 3, only "p" and "q" fit. From row 3, only "a" fits. Column -1, the number
    // column, starts the paste at data column 0.
    const QList<Case> cases = {
        {"spreadsheet block",
         2,
         0,
         "x\t1\ty\tp\r\nz\t0\tN\tq\r\n",
         {{"x", "1", "Y", "p", ""}, {"z", "0", "N", "q", ""}}},
        {"bad list and check values left out", 2, 0, "x\t7\tmaybe\tp", {{"x", "", "", "p", ""}, {"", "", "", "", ""}}},
        {"beyond the last column", 2, 3, "p\tq\tr\ts", {{"", "", "", "p", "q"}, {"", "", "", "", ""}}},
        {"beyond the last row", 3, 0, "a\nb\nc", {{"", "", "", "", ""}, {"a", "", "", "", ""}}},
        {"from the number column", 2, -1, "a\t1", {{"a", "1", "", "", ""}, {"", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
      auto grid = make_grid();
      grid->set_current_data_cell(c.row, c.column);
      grid->paste_text(c.text);
      QCOMPARE(row_texts(*grid, 2), c.expected[0]);
      QCOMPARE(row_texts(*grid, 3), c.expected[1]);
      // Row 1 stays empty in every case, so a paste never writes above the current row.
      QCOMPARE(row_texts(*grid, 1), QStringList({"", "", "", "", ""}));
    }
  }

  void copyAndPasteKeys() {
    auto grid = make_grid();
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->set_cell(0, 0, "a");
    grid->set_cell(0, 1, "1");
    // Row 0, table columns 1 to 2, which are data columns 0 and 1.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 2), true);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("a\t1"));
    grid->clearSelection();
    // The paste starts at the current cell, row 3 data column 0.
    grid->set_current_data_cell(3, 0);
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(row_texts(*grid, 3), QStringList({"a", "1", "", "", ""}));
  }

  void pasteSkipsHiddenColumns() {
    auto grid = make_grid();
    grid->set_cell(0, 1, "0");
    grid->set_column_shown(1, false);
    grid->set_column_shown(2, false);
    grid->set_current_data_cell(0, 0);
    QApplication::clipboard()->setText("a\tb\tc");
    grid->paste_from_clipboard();
    // Hidden columns 1 and 2 take no field, so "b" and "c" land in columns 3 and 4, and column 1
    // keeps its "0".
    QCOMPARE(row_texts(*grid, 0), QStringList({"a", "0", "", "b", "c"}));
  }

  // Each way a user changes cells is one undo step; programmatic loading is none.
  void everyUserEditIsOneUndoStep() {
    // Each case makes one user edit of row 1 and gives the row texts expected after it.
    struct Case {
      const char* what;
      void (*edit)(ColumnGrid&);
      QStringList after;  // row 1 after the edit; before it, row 1 is {"t", "0", "", "", ""}
    };
    const Case cases[] = {
        {"typed text",
         [](ColumnGrid& g) {
           g.set_current_data_cell(1, 0);
           g.editItem(g.item(1, 1));
           // editItem opened an editor and gave it the focus, so the keys go to that editor.
           QTest::keyClicks(qobject_cast<QWidget*>(g.focusWidget()), "xy");
           QTest::keyClick(g.focusWidget(), Qt::Key_Return);
           // Lets the events raised by closing the editor run before the cell is checked.
           QCoreApplication::processEvents();
         },
         {"xy", "0", "", "", ""}},
        {"list choice",
         [](ColumnGrid& g) {
           g.set_current_data_cell(1, 1);
           // Table item (1, 2) is data cell (1, 1), the list column.
           g.editItem(g.item(1, 2));
           auto* box = g.findChild<QComboBox*>();
           box->setCurrentIndex(1);
           emit box->activated(1);
         },
         {"t", "1", "", "", ""}},
        {"check box", [](ColumnGrid& g) { g.item(1, 3)->setCheckState(Qt::Checked); }, {"t", "0", "Y", "", ""}},
        {"paste",
         [](ColumnGrid& g) {
           g.set_current_data_cell(1, 3);
           // From data column 3, "p" and "q" fill the last two columns.
           g.paste_text("p\tq");
         },
         {"t", "0", "", "p", "q"}},
    };
    for (const Case& c : cases) {
      auto grid = make_grid();
      grid->show();
      // The window must be active for key clicks to reach the focused editor.
      QVERIFY(QTest::qWaitForWindowActive(grid.get()));
      grid->set_cell(1, 0, "t");
      grid->set_cell(1, 1, "0");
      // The two set_cell calls above added no undo step.
      QCOMPARE(grid->undo_stack()->count(), 0);
      c.edit(*grid);
      QVERIFY2(row_texts(*grid, 1) == c.after, c.what);
      QVERIFY2(grid->undo_stack()->count() == 1, c.what);
      grid->undo_stack()->undo();
      QVERIFY2(row_texts(*grid, 1) == QStringList({"t", "0", "", "", ""}), c.what);
      grid->undo_stack()->redo();
      QVERIFY2(row_texts(*grid, 1) == c.after, c.what);
      // After the redo the current row is row 1, the row the step changed.
      QVERIFY2(grid->current_data_row() == 1, c.what);  // the changed cell is shown
    }
  }

  void enterEndsTheEditAndMovesDown() {
    auto grid = make_grid();
    grid->show();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    grid->set_current_data_cell(3, 0);
    // Return on the last data row leaves the current row at 3.
    QTest::keyClick(grid.get(), Qt::Key_Return);  // the last row: stays
    QCOMPARE(grid->current_data_row(), 3);
    grid->set_current_data_cell(0, 3);
    // Data column 3 is table column 4; typing a letter there opens the editor with that letter.
    QTest::keyClick(grid.get(), Qt::Key_A);  // starts the edit with "a"
    // Keypad Enter, sent to the open editor, commits the edit like Return does.
    QTest::keyClick(grid->focusWidget(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    QCOMPARE(grid->cell(0, 3), QString("a"));
    QCOMPARE(grid->current_data_row(), 1);
    // The edit moves down one row and stays in the same table column 4.
    QCOMPARE(grid->currentColumn(), 4);
  }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(ColumnGridTest)
#include "column_grid_test.moc"
