// The grid of every table window: a fixed, read-only row-number column followed by data columns,
// each with its own editor (free text, a drop-down list without free text, or a Y/N check box).
// Every cell holds the text that the table file stores; hidden columns keep, move and give back
// their texts like shown ones. For engineers who keep their lists in spreadsheets the grid copies
// the selected cells as tab-separated text and pastes such text at the current cell.
//
// Enter ends the edit of a cell and moves one row down; it never reaches the window's buttons.
// Every change the user makes (a typed cell, a check box, a paste) is one step of the grid's
// undo stack; programs that change cells themselves record their steps with `record_edit`.
//
// Data rows and data columns are counted from 0; the row-number column is not counted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemDelegate>
#include <QStringList>
#include <QTableWidget>

class QUndoStack;

namespace brenvale::ui {

enum class GridEditor {
  kText,   // free text
  kList,   // one of `choices`, no free text
  kCheck,  // check box storing "Y" or "N"; empty until first set
};

struct GridColumn {
  GridEditor editor = GridEditor::kText;
  int width = 70;
  QStringList choices;  // kList only
};

class ColumnGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit ColumnGrid(QWidget* parent);

  // Rebuilds the grid with `rows` empty rows numbered 1 … rows and the given data columns.
  void set_layout(int rows, int number_width, const std::vector<GridColumn>& columns);
  // Header texts: the row-number column's, then one per data column. A column whose header
  // does not fit its width is widened to fit it; none becomes narrower than its given width.
  void set_headers(const QString& number_header, const QStringList& headers);
  // The width that shows every shown column side by side: the columns, the frame and the
  // vertical scroll bar, so that no column hides behind a sideways scroll bar.
  int full_width() const;
  void set_column_shown(int column, bool shown);
  bool column_shown(int column) const;
  void set_choices(int column, const QStringList& choices);
  const QStringList& choices(int column) const;

  int data_rows() const { return rowCount(); }
  int data_columns() const { return columnCount() - 1; }
  GridEditor editor(int column) const;

  QString cell(int row, int column) const;
  void set_cell(int row, int column, const QString& text);
  void clear_cells();

  // The row that Insert Row and Delete Row act on: the current row, the first when none is.
  int current_data_row() const;
  void set_current_data_cell(int row, int column);

  // The selected cells of shown data columns as tab-separated lines, from the top-left selected
  // cell to the bottom-right one; cells inside that block that are not selected stay empty.
  QString selection_text() const;
  // Pastes tab-separated lines from the current cell on, over the shown data columns. Values
  // that do not fit are left out: rows or columns beyond the grid, check-box cells given
  // anything but "Y"/"N", list cells given a text that is none of their choices.
  void paste_text(const QString& text);

  void copy_to_clipboard() const;
  void paste_from_clipboard();

  // The steps of the user's edits since the last `set_layout` or `forget_edits`.
  QUndoStack* undo_stack() const { return undo_stack_; }
  void forget_edits();
  // A number that belongs to a data row and is not shown: where the row came from, say. It
  // stays with the row's position, like a cell, and edits that change it are undone with it.
  int row_tag(int row) const;
  void set_row_tag(int row, int tag);

  // Every data cell, row by row, then every row's tag: the grid as an edit found it, for
  // `record_edit`.
  std::vector<QString> texts() const;
  // Makes the cells that differ from `before` one undo step (none when nothing differs).
  void record_edit(const std::vector<QString>& before);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void on_item_changed(QTableWidgetItem* item);
  QTableWidgetItem* data_item(int row, int column) const;
  void show_check(QTableWidgetItem* item, const QString& text);
  // The text a cell of `column` keeps for a pasted field; nothing when the field does not fit.
  std::optional<QString> kept_text(int column, const std::string& field) const;
  std::vector<int> shown_data_columns() const;
  void move_down();
  // Cells given by their position in `texts()`, with the text each gets.
  using CellTexts = std::vector<std::pair<int, QString>>;
  void show_texts(const CellTexts& cells);

  void fit_headers();

  std::vector<GridColumn> columns_;
  int number_width_ = 0;
  bool updating_ = false;
  QUndoStack* undo_stack_;
};

}  // namespace brenvale::ui
