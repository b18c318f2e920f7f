/*
 * Builds the shared table dialog and moves texts between its grid and the subclass's CellTable.
 * open_modal loads the table, takes the opened copy and fills the grid before exec. From then on
 * the grid holds the edits, and read_grid copies them back into the table before each action that
 * needs them, with each row's tag as its origin. Insert Row and Delete Row go through the table,
 * redraw the affected rows and record the grid's earlier texts as one undo step. OK validates and
 * saves, carrying frame references along for frames windows; Cancel asks before dropping changes.
 */
#include "grid/table_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/column_grid.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"
#include "ui/undo_keys.h"

namespace brenvale {

namespace {

// Text, and any value outside the switch, map to the free-text editor.
ui::GridEditor grid_editor(CellEditor editor) {
  switch (editor) {
    case CellEditor::kList:
      return ui::GridEditor::kList;
    case CellEditor::kCheck:
      return ui::GridEditor::kCheck;
    case CellEditor::kText:
      break;
  }
  return ui::GridEditor::kText;
}

QPushButton* add_button(QWidget* parent, QHBoxLayout* row, const char* name) {
  auto* button = ui::named<QPushButton>(parent, name);
  button->setAutoDefault(false);  // Enter belongs to the grid
  button->setMinimumWidth(90);
  row->addWidget(button);
  return button;
}

// There is one importer for the whole program, held in a function-local static; it stays empty
// until set_row_importer runs.
TableWindow::RowImporter& row_importer() {
  static TableWindow::RowImporter installed;
  return installed;
}

}  // namespace

void TableWindow::set_row_importer(RowImporter importer) { row_importer() = std::move(importer); }

void TableWindow::import_rows(bool transmit) {
  if (!row_importer()) return;
  // The importer is told how many rows are filled so that its rows go after them; nothing is added
  // when it returns no rows.
  if (auto rows = row_importer()(state_, this, transmit, filled_grid_rows())) append_grid_rows(*rows);
}

TableWindow::TableWindow(AppState& state, QWidget* parent, const char* name, Captions captions, int width, int height)
    : QDialog(parent), state_(state), captions_(captions), default_width_(width), default_height_(height) {
  setObjectName(name);
  P_Title = new ui::TitlePanel(this);
  sga = new ui::ColumnGrid(this);
  sga->setObjectName("sga");

  auto* P_Button = ui::named<QWidget>(this, "P_Button");
  auto* buttons = new QHBoxLayout(P_Button);
  buttons->setContentsMargins(8, 6, 8, 6);
  Btn_OK = add_button(P_Button, buttons, "Btn_OK");
  Btn_Cancel = add_button(P_Button, buttons, "Btn_Cancel");
  Btn_DelRow = add_button(P_Button, buttons, "Btn_DelRow");
  Btn_InsRow = add_button(P_Button, buttons, "Btn_InsRow");
  buttons->addStretch();
  buttons_ = buttons;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(P_Title);
  // Stretch factor 1 gives the grid all spare height; the title and button panels keep their size.
  layout->addWidget(sga, 1);
  layout->addWidget(P_Button);

  connect(Btn_OK, &QPushButton::clicked, this, &TableWindow::Btn_OKClick);
  // Cancel goes through the overridden reject, so it asks before discarding, as Escape and the
  // close box do.
  connect(Btn_Cancel, &QPushButton::clicked, this, &TableWindow::reject);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TableWindow::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TableWindow::Btn_InsRowClick);

  ui::add_undo_keys(this, sga->undo_stack());
  ui::fix_size_centered(this, width, height);
}

QPushButton* TableWindow::add_extra_button(const char* name) {
  QPushButton* button = add_button(buttons_->parentWidget(), buttons_, name);
  // Before the closing stretch, next to the shared buttons.
  buttons_->removeWidget(button);
  // Example: with OK, Cancel, Delete Row, Insert Row and the stretch, count is 5 after the
  // removal, so index 4 puts the button just before the stretch.
  buttons_->insertWidget(buttons_->count() - 1, button);
  return button;
}

// Scans from the bottom and counts up to the last row with text in any column, blank rows above it
// included; QString::trimmed drops all whitespace, tabs too. Example: text only in row index 5
// gives 6.
int TableWindow::filled_grid_rows() const {
  for (int r = sga->data_rows(); r > 0; --r) {
    for (int c = 0; c < sga->data_columns(); ++c) {
      if (!sga->cell(r - 1, c).trimmed().isEmpty()) return r;
    }
  }
  return 0;
}

void TableWindow::append_grid_rows(const std::vector<std::vector<std::string>>& rows) {
  if (rows.empty()) return;
  // The texts from before any change let record_edit make the whole append one undo step.
  const std::vector<QString> before = sga->texts();
  int r = filled_grid_rows();
  for (const std::vector<std::string>& row : rows) {
    if (r >= sga->data_rows()) break;
    // Cells beyond the grid's columns are dropped; columns that a short row does not reach keep
    // their texts.
    for (int c = 0; c < static_cast<int>(row.size()) && c < sga->data_columns(); ++c) {
      sga->set_cell(r, c, ui::qs(row[static_cast<std::size_t>(c)]));
    }
    sga->set_row_tag(r, 0);  // a new row, not one of the file's
    ++r;
  }
  sga->record_edit(before);
}

int TableWindow::open_modal() {
  // The error box goes to the parent because this window is not shown yet; the grid stays
  // unfilled.
  if (Status loaded = load_table(); !loaded) {
    ui::error_box(parentWidget(), ui::qs(loaded.error().message));
    return QDialog::Rejected;
  }
  // Taking the opened copy before the grid is filled makes changed compare later edits against the
  // loaded texts.
  cells().keep_as_opened();
  fill_grid();
  return exec();
}

void TableWindow::Set_Lang() {
  const Catalogue& cat = state_.catalogue;
  setWindowTitle(ui::qs(cat.get(captions_.title)));
  P_Title->set_description(ui::qs(cat.get(captions_.description)));
  QStringList headers;
  for (const ColumnDescriptor& column_info : cells().columns()) headers << ui::qs(cat.get(column_info.header));
  sga->set_headers(ui::qs(cat.get(captions_.row_number)), headers);
  Btn_OK->setText(ui::qs(cat.get(captions_.ok)));
  Btn_Cancel->setText(ui::qs(cat.get(captions_.cancel)));
  Btn_DelRow->setText(ui::qs(cat.get(captions_.delete_row)));
  Btn_InsRow->setText(ui::qs(cat.get(captions_.insert_row)));
  // Runs after the headers are set, since their texts decide how wide the grid needs to be.
  fit_to_grid();
}

void TableWindow::fit_to_grid() {
  // The width never drops below the default: a narrow grid still gets default_width_.
  const int width = std::max(default_width_, sga->full_width());
  // An unchanged width skips fix_size_centered entirely.
  if (width == this->width()) return;
  ui::fix_size_centered(this, width, default_height_);
}

// The base ignores `column`: each list column gets the two data-page entries.
QStringList TableWindow::list_choices(int column) const {
  QStringList choices;
  for (const char* choice : kDataPageChoices) choices << choice;
  return choices;
}

void TableWindow::fill_grid() {
  CellTable& table = cells();
  // widths[0] is the row-number column and widths[c + 1] is data column c; at() throws when the
  // subclass gives too few.
  const std::vector<int> widths = column_widths();
  std::vector<ui::GridColumn> columns;
  for (int c = 0; c < table.column_count(); ++c) {
    const ColumnDescriptor& column_info = table.columns()[static_cast<std::size_t>(c)];
    ui::GridColumn column;
    column.editor = grid_editor(column_info.editor);
    column.width = widths.at(static_cast<std::size_t>(c) + 1);
    if (column_info.editor == CellEditor::kList) column.choices = list_choices(c);
    columns.push_back(column);
  }
  sga->set_layout(table.row_count(), widths.front(), columns);
  // Visibility follows the port; hidden columns still hold cells, which read_grid copies back.
  for (int c = 0; c < table.column_count(); ++c) sga->set_column_shown(c, table.column_shown(c, port()));
  show_rows_from(0);
  // Set_Lang comes after set_layout so the headers find their columns, and it may widen the
  // window.
  Set_Lang();
  sga->set_current_data_cell(0, 0);
}

void TableWindow::read_grid() {
  CellTable& table = cells();
  for (int r = 0; r < table.row_count(); ++r) {
    // Every cell is copied, hidden ones included, so their texts survive a save.
    for (int c = 0; c < table.column_count(); ++c) table.set_cell(r, c, ui::us(sga->cell(r, c)));
    // The grid's row tag carries the origin, so rows moved in the grid keep their file position.
    table.set_origin(r, sga->row_tag(r));
  }
}

void TableWindow::Btn_OKClick() {
  // Reading first makes the check and the save see what is in the grid.
  read_grid();
  // On a failed check or save the error is shown and the window stays open with the edits.
  if (const std::optional<RowFailure> failure = validate()) {
    ui::error_box(this, ui::qs(failure_text(state_.catalogue, *failure)));
    return;
  }
  if (Status saved = save(); !saved) {
    ui::error_box(this, ui::qs(saved.error().message));
    return;
  }
  accept();
}

Status TableWindow::save() {
  const std::optional<FramesSave> frames = frames_save();
  // Tables that are not frames tables save directly.
  if (!frames) return save_table();
  // The other tables name these frames by position: when rows moved, the user may have those
  // references follow them, written together with the frames file.
  const ConfigFiles files = state_.active.files();
  Result<std::vector<ReferenceRewrite>> rewrites = rewrite_frame_references(files, frames->table, frames->moves);
  // A failed reference scan stops the save before anything is written.
  if (!rewrites) return rewrites.error();
  if (!rewrites->empty() && !ui::question_box(this, ui::qs(moved_frames_question(state_.catalogue, *rewrites)))) {
    // Declining still saves the frames, but writes no reference changes.
    rewrites->clear();
  }
  return save_frames_with_references(files, frames->table, frames->text, *rewrites);
}

void TableWindow::Btn_InsRowClick() {
  const int row = sga->current_data_row();
  const std::vector<QString> before = sga->texts();
  // The grid is read into the table first, so the shift carries the current edits rather than the
  // loaded texts.
  read_grid();
  cells().insert_row(row);
  // Only rows from `row` down change, so only they are written back to the grid.
  show_rows_from(row);
  // Passing the texts from before the shift makes the insert one undo step.
  sga->record_edit(before);
}

void TableWindow::Btn_DelRowClick() {
  const int row = sga->current_data_row();
  // The question shows the row counted from 1: the first row appends 1.
  const QString question = ui::qs(state_.catalogue.get(captions_.delete_question)) + QString::number(row + 1);
  if (!ui::question_box(this, question)) return;
  const std::vector<QString> before = sga->texts();
  read_grid();
  cells().delete_row(row);
  show_rows_from(row);
  sga->record_edit(before);
}

void TableWindow::reject() {
  // The grid is read so that changed compares what the user sees with the opened copy; the window
  // closes only when may_discard returns true.
  read_grid();
  if (ui::may_discard(this, cells().changed(), ui::qs(state_.catalogue.get(kDiscardChangesQuestion))))
    QDialog::reject();
}

void TableWindow::show_rows_from(int row) {
  CellTable& table = cells();
  for (int r = row; r < table.row_count(); ++r) {
    for (int c = 0; c < table.column_count(); ++c) sga->set_cell(r, c, ui::qs(table.cell(r, c)));
    // The tag goes with the cells, so a later read_grid restores the origin.
    sga->set_row_tag(r, table.origin(r));
  }
}

}  // namespace brenvale
