/*
 * A table widget whose column 0 shows row numbers and whose other columns hold the data cells,
 * which callers number from 0. Every cell is a text: a check-box cell keeps its text under a user
 * role and shows a tick only for exactly "Y", and a drop-down cell gets its editor from
 * ListDelegate. Each edit path (box click, editor commit, paste) snapshots all texts with texts(),
 * lets the change happen, then hands the snapshot to record_edit, which pushes only the changed
 * positions onto the undo stack. The updating_ flag keeps changes made by code from being taken as
 * clicks.
 */
#include "ui/column_grid.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUndoStack>

#include "text/pasted_cells.h"
#include "text/y_flag.h"
#include "ui/undo_keys.h"

namespace brenvale::ui {

namespace {

// set_cell stores any text here and show_check ticks the box only for "Y", so other texts such as
// "y" are kept as they were.
constexpr int kStoredText = Qt::UserRole;  // the text of a check-box cell
// A number kept per row; texts() includes it in each snapshot, so undo restores it along with the
// cells.
constexpr int kRowTag = Qt::UserRole + 1;  // on the row-number item

// Drop-down lists offer only their choices; the other columns use the grid's line edit.
class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ColumnGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Model column 0 is the row-number column; it and every column that is not a list get the
    // default line edit.
    const int column = index.column() - 1;
    if (column < 0 || grid_->editor(column) != GridEditor::kList) {
      return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    box->addItems(grid_->choices(column));
    // One pick commits and closes at once; the commit reaches the grid's commitData override,
    // which makes it one undo step.
    connect(box, &QComboBox::activated, this, [this, box] {
      emit const_cast<ListDelegate*>(this)->commitData(box);
      emit const_cast<ListDelegate*>(this)->closeEditor(box);
    });
    return box;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // A text that names no choice gives index -1, so the box opens with nothing selected.
      box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // With nothing selected the cell keeps its text.
      if (box->currentIndex() >= 0) model->setData(index, box->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  ColumnGrid* grid_;
};

}  // namespace

// The undo stack is a child of the grid and is emptied by forget_edits.
ColumnGrid::ColumnGrid(QWidget* parent) : QTableWidget(parent), undo_stack_(new QUndoStack(this)) {
  setItemDelegate(new ListDelegate(this));
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(22);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // Every item change passes through on_item_changed; only user clicks on check boxes get past its
  // guards.
  connect(this, &QTableWidget::itemChanged, this, &ColumnGrid::on_item_changed);
}

void ColumnGrid::set_layout(int rows, int number_width, const std::vector<GridColumn>& columns) {
  // Hides the item changes made while the cells are built from on_item_changed.
  updating_ = true;
  columns_ = columns;
  number_width_ = number_width;
  // clear() also removes the header labels, so set_headers has to be called after each set_layout.
  clear();
  setRowCount(rows);
  setColumnCount(static_cast<int>(columns.size()) + 1);
  setColumnWidth(0, number_width);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    setColumnWidth(c + 1, columns[static_cast<std::size_t>(c)].width);
  for (int r = 0; r < rows; ++r) {
    auto* number = new QTableWidgetItem(QString::number(r + 1));
    number->setFlags(Qt::ItemIsEnabled);
    number->setBackground(palette().button());
    setItem(r, 0, number);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      auto* item = new QTableWidgetItem;
      if (columns[static_cast<std::size_t>(c)].editor == GridEditor::kCheck) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A new check cell stores the empty text, which shows unchecked just like "N".
        item->setData(kStoredText, QString());
        item->setCheckState(Qt::Unchecked);
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      }
      setItem(r, c + 1, item);
    }
  }
  updating_ = false;
  // Undo steps of the old layout refer to positions that no longer mean the same cells.
  forget_edits();
}

void ColumnGrid::set_headers(const QString& number_header, const QStringList& headers) {
  QStringList all = {number_header};
  all += headers;
  setHorizontalHeaderLabels(all);
  fit_headers();
}

void ColumnGrid::fit_headers() {
  const QHeaderView* header = horizontalHeader();
  const QFontMetrics metrics(header->font());
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < columnCount(); ++c) {
    const QTableWidgetItem* title = horizontalHeaderItem(c);
    // A column is never made narrower than its layout width, only wider for a long title.
    const int given = c == 0 ? number_width_ : columns_.at(static_cast<std::size_t>(c - 1)).width;
    const int needed = title ? metrics.horizontalAdvance(title->text()) + margin : 0;
    setColumnWidth(c, std::max(given, needed));
  }
}

int ColumnGrid::full_width() const {
  // The vertical scroll bar's width is counted even when the bar is not shown.
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < columnCount(); ++c) {
    if (!isColumnHidden(c)) width += columnWidth(c);
  }
  return width;
}

void ColumnGrid::set_column_shown(int column, bool shown) { setColumnHidden(column + 1, !shown); }

bool ColumnGrid::column_shown(int column) const { return !isColumnHidden(column + 1); }

void ColumnGrid::set_choices(int column, const QStringList& choices) {
  columns_.at(static_cast<std::size_t>(column)).choices = choices;
}

const QStringList& ColumnGrid::choices(int column) const {
  return columns_.at(static_cast<std::size_t>(column)).choices;
}

GridEditor ColumnGrid::editor(int column) const { return columns_.at(static_cast<std::size_t>(column)).editor; }

QTableWidgetItem* ColumnGrid::data_item(int row, int column) const {
  // An out-of-range position gives nullptr, so cell returns the empty text and set_cell does
  // nothing.
  if (row < 0 || row >= rowCount() || column < 0 || column >= data_columns()) return nullptr;
  return item(row, column + 1);
}

QString ColumnGrid::cell(int row, int column) const {
  const QTableWidgetItem* it = data_item(row, column);
  if (!it) return {};
  return editor(column) == GridEditor::kCheck ? it->data(kStoredText).toString() : it->text();
}

void ColumnGrid::show_check(QTableWidgetItem* it, const QString& text) {
  updating_ = true;
  it->setData(kStoredText, text);
  // Only the exact text "Y" ticks the box, so a stored "y" shows unchecked but is kept as written.
  it->setCheckState(is_y(text.toStdString()) ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
}

void ColumnGrid::set_cell(int row, int column, const QString& text) {
  QTableWidgetItem* it = data_item(row, column);
  if (!it) return;
  if (editor(column) == GridEditor::kCheck) {
    show_check(it, text);
  } else {
    updating_ = true;
    it->setText(text);
    updating_ = false;
  }
}

void ColumnGrid::clear_cells() {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < data_columns(); ++c) set_cell(r, c, QString());
}

void ColumnGrid::on_item_changed(QTableWidgetItem* it) {
  // Changes made by code, including show_check's own setCheckState, end here, which keeps this
  // handler from calling itself.
  if (updating_ || !it) return;
  const int column = it->column() - 1;
  if (column < 0 || editor(column) != GridEditor::kCheck) return;
  // A click on the box: from now on the cell holds "Y" or "N".
  const std::vector<QString> before = texts();
  // The snapshot still holds the old text; example: a cell holding "y" shows unchecked, and a
  // click ticks it and stores "Y".
  show_check(it, it->checkState() == Qt::Checked ? "Y" : "N");
  record_edit(before);
}

// With no current cell (currentRow is -1) row 0 is used.
int ColumnGrid::current_data_row() const { return std::max(currentRow(), 0); }

void ColumnGrid::set_current_data_cell(int row, int column) { setCurrentCell(row, column + 1); }

std::vector<int> ColumnGrid::shown_data_columns() const {
  std::vector<int> shown;
  for (int c = 0; c < data_columns(); ++c) {
    if (column_shown(c)) shown.push_back(c);
  }
  return shown;
}

QString ColumnGrid::selection_text() const {
  const std::vector<int> shown = shown_data_columns();
  // Bounds start inverted so that the first selected index sets them; bottom stays -1 when no
  // shown data cell is selected.
  int top = rowCount(), bottom = -1, left = static_cast<int>(shown.size()), right = -1;
  const QModelIndexList selected = selectedIndexes();
  for (const QModelIndex& index : selected) {
    const auto at = std::find(shown.begin(), shown.end(), index.column() - 1);
    // Selected hidden columns and the row-number column are left out.
    if (at == shown.end()) continue;
    const int position = static_cast<int>(at - shown.begin());
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
    left = std::min(left, position);
    right = std::max(right, position);
  }
  if (bottom < 0) return {};
  QStringList lines;
  for (int r = top; r <= bottom; ++r) {
    QStringList fields;
    for (int p = left; p <= right; ++p) {
      const int column = shown[static_cast<std::size_t>(p)];
      // The bounding rectangle of the selection is copied, and unselected cells inside it give
      // empty fields, so every row keeps its columns when pasted back.
      fields << (selectionModel()->isSelected(model()->index(r, column + 1)) ? cell(r, column) : QString());
    }
    lines << fields.join('\t');
  }
  // No line end follows the last row, which matches pasted_fields dropping one final line end.
  return lines.join('\n');
}

std::optional<QString> ColumnGrid::kept_text(int column, const std::string& field) const {
  switch (editor(column)) {
    case GridEditor::kText:
      return QString::fromStdString(field);
    case GridEditor::kCheck:
      if (const std::optional<std::string> flag = pasted_check(field)) return QString::fromStdString(*flag);
      return std::nullopt;
    case GridEditor::kList: {
      std::vector<std::string> choices;
      for (const QString& choice : columns_.at(static_cast<std::size_t>(column)).choices) {
        choices.push_back(choice.toStdString());
      }
      // The stored text is the choice's own spelling, so "high" pasted into a list holding "High"
      // stores "High".
      if (const std::optional<std::string> choice = pasted_choice(choices, field))
        return QString::fromStdString(*choice);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void ColumnGrid::paste_text(const QString& text) {
  const std::vector<QString> before = texts();
  const std::vector<int> shown = shown_data_columns();
  const auto at = std::find(shown.begin(), shown.end(), currentColumn() - 1);
  // When the current column is hidden or is the row-number column, the paste starts at the first
  // shown column.
  const int first = at == shown.end() ? 0 : static_cast<int>(at - shown.begin());
  for (const PastedField& field :
       pasted_fields(text.toStdString(), current_data_row(), first, rowCount(), static_cast<int>(shown.size()))) {
    // The field's position counts shown columns only; this maps it back to a data column.
    const int column = shown[static_cast<std::size_t>(field.position)];
    // A field a cell cannot take is skipped and leaves that cell as it was.
    if (const std::optional<QString> kept = kept_text(column, field.text)) set_cell(field.row, column, *kept);
  }
  // The whole paste is one undo step.
  record_edit(before);
}

void ColumnGrid::copy_to_clipboard() const { QApplication::clipboard()->setText(selection_text()); }

void ColumnGrid::paste_from_clipboard() { paste_text(QApplication::clipboard()->text()); }

void ColumnGrid::forget_edits() { undo_stack_->clear(); }

std::vector<QString> ColumnGrid::texts() const {
  std::vector<QString> all;
  all.reserve(static_cast<std::size_t>(rowCount()) * static_cast<std::size_t>(data_columns()));
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < data_columns(); ++c) all.push_back(cell(r, c));
  // Row tags follow all cells, so a position below rowCount() * data_columns() is a cell and the
  // rest are tags; show_texts relies on this order.
  for (int r = 0; r < rowCount(); ++r) all.push_back(QString::number(row_tag(r)));
  return all;
}

int ColumnGrid::row_tag(int row) const {
  const QTableWidgetItem* number = item(row, 0);
  return number ? number->data(kRowTag).toInt() : 0;
}

void ColumnGrid::set_row_tag(int row, int tag) {
  if (QTableWidgetItem* number = item(row, 0)) number->setData(kRowTag, tag);
}

void ColumnGrid::record_edit(const std::vector<QString>& before) {
  const std::vector<QString> after = texts();
  if (before.size() != after.size()) return;  // a new layout: nothing to take back
  CellTexts old_texts, new_texts;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    // Positions index the snapshot; with 3 rows of 4 columns, cell (1, 2) is 6 and the tag of row
    // 0 is 12.
    old_texts.emplace_back(static_cast<int>(i), before[i]);
    new_texts.emplace_back(static_cast<int>(i), after[i]);
  }
  if (new_texts.empty()) return;
  // Both lists hold the same positions in ascending order, each paired with its text before and
  // after.
  undo_stack_->push(new DoneEdit<CellTexts>([this](const CellTexts& cells) { show_texts(cells); }, std::move(old_texts),
                                            std::move(new_texts)));
}

void ColumnGrid::show_texts(const CellTexts& cells) {
  const int width = data_columns();
  if (width == 0 || cells.empty()) return;
  const int cell_count = rowCount() * width;
  for (const auto& [position, text] : cells) {
    if (position < cell_count) {
      // set_cell works under updating_, so replaying texts records no new edit.
      set_cell(position / width, position % width, text);
    } else {
      // Tags travel as number texts and are read back with toInt.
      set_row_tag(position - cell_count, text.toInt());
    }
  }
  // The first cell that changed becomes current, so that the user sees what was taken back.
  const int first = cells.front().first;
  // A row-tag position selects the first data column of its row.
  if (first < cell_count) {
    set_current_data_cell(first / width, first % width);
  } else {
    set_current_data_cell(first - cell_count, 0);
  }
}

// Each commit from an editor, the line edit or the list, comes through here and becomes at most
// one undo step; a commit that leaves the text as it was pushes nothing.
void ColumnGrid::commitData(QWidget* editor) {
  const std::vector<QString> before = texts();
  QTableWidget::commitData(editor);
  record_edit(before);
}

void ColumnGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableWidget::closeEditor(editor, hint);
  // The delegate ends an edit with this hint only for Enter.
  if (hint == QAbstractItemDelegate::SubmitModelCache) move_down();
}

void ColumnGrid::move_down() {
  const QModelIndex current = currentIndex();
  // Stays in the same column; on the last row nothing moves.
  if (current.isValid() && current.row() + 1 < rowCount())
    setCurrentIndex(model()->index(current.row() + 1, current.column()));
}

void ColumnGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // While a cell is edited its editor has already asked to commit and close (and then moves
    // down); either way the key stops here so that no button of the window takes it.
    if (state() != QAbstractItemView::EditingState) move_down();
    event->accept();
    return;
  }
  // While a cell is edited, the copy and paste keys go to its editor instead of the grid.
  if (state() != QAbstractItemView::EditingState) {
    if (event->matches(QKeySequence::Copy)) {
      copy_to_clipboard();
      return;
    }
    if (event->matches(QKeySequence::Paste)) {
      paste_from_clipboard();
      return;
    }
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace brenvale::ui
