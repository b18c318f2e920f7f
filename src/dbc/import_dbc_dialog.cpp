// The DBC model's headers come before any Qt header: Qt's keyword macro `signals` would rewrite
// the member of that name.
#include "compiler/j1939_id.h"
#include "dbc/dbc_import.h"
#include "dbc/dbc_reader.h"

#include "dbc/import_dbc_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/named.h"

namespace brenvale {

namespace {

// A function-local static, so the handler exists on first use from any test; while it is empty,
// open_modal runs the real modal loop.
TFImportDbc::Handler& handler() {
  static TFImportDbc::Handler installed;
  return installed;
}

// Table column indices; kColumns is the count, used both for setColumnCount and when clearing a
// hidden row's selection cell by cell.
enum Column { kPgn, kName, kLength, kSender, kColumns };

}  // namespace

void TFImportDbc::set_handler(Handler installed) { handler() = std::move(installed); }

TFImportDbc::TFImportDbc(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("TFImportDbc");
  Lbl_Search = ui::named<QLabel>(this, "Lbl_Search");
  Edt_Search = ui::named<QLineEdit>(this, "Edt_Search");
  Lst_Groups = ui::named<QTableWidget>(this, "Lst_Groups");
  Lst_Groups->setColumnCount(kColumns);
  Lst_Groups->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows select as a whole and several may be picked, so chosen() can read the selection from the
  // PGN cell alone.
  Lst_Groups->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Lst_Groups->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Lst_Groups->verticalHeader()->hide();
  Lst_Groups->horizontalHeader()->setStretchLastSection(true);
  Lst_Groups->setColumnWidth(kPgn, 110);
  Lst_Groups->setColumnWidth(kName, 200);
  Lst_Groups->setColumnWidth(kLength, 70);
  Btn_OK = ui::named<QPushButton>(this, "Btn_OK");
  Btn_Cancel = ui::named<QPushButton>(this, "Btn_Cancel");

  auto* search = new QHBoxLayout;
  search->addWidget(Lbl_Search);
  search->addWidget(Edt_Search, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Btn_OK);
  buttons->addWidget(Btn_Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addWidget(Lst_Groups, 1);
  layout->addLayout(buttons);

  connect(Edt_Search, &QLineEdit::textChanged, this, &TFImportDbc::Edt_SearchChange);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Set_Lang writes into every widget, so it has to run after they all exist.
  Set_Lang();
  ui::fix_size_centered(this, 560, 400);
}

void TFImportDbc::Set_Lang() {
  const Catalogue& cat = state_.catalogue;
  // Every caption comes from the catalogue by number, so calling Set_Lang again follows a language
  // change.
  setWindowTitle(ui::qs(cat.get(1341)));
  Lbl_Search->setText(ui::qs(cat.get(1342)));
  Lst_Groups->setHorizontalHeaderLabels(
      {ui::qs(cat.get(1343)), ui::qs(cat.get(1344)), ui::qs(cat.get(1345)), ui::qs(cat.get(1346))});
  Btn_OK->setText(ui::qs(cat.get(524)));
  Btn_Cancel->setText(ui::qs(cat.get(525)));
}

void TFImportDbc::set_groups(std::vector<const dbc::Message*> groups) {
  // Only pointers are kept; row i of the table always shows groups_[i], which the search filter
  // and chosen() rely on.
  groups_ = std::move(groups);
  Lst_Groups->setRowCount(static_cast<int>(groups_.size()));
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const dbc::Message& message = *groups_[i];
    const std::uint32_t pgn = split_j1939_id(message.id).pgn;
    const int row = static_cast<int>(i);
    Lst_Groups->setItem(
        row, kPgn, new QTableWidgetItem(QStringLiteral("%1 (0x%2)").arg(pgn).arg(pgn, 4, 16, QChar('0')).toUpper()));
    Lst_Groups->setItem(row, kName, new QTableWidgetItem(ui::qs(std::string(message.name))));
    Lst_Groups->setItem(row, kLength, new QTableWidgetItem(QString::number(message.size)));
    Lst_Groups->setItem(row, kSender, new QTableWidgetItem(ui::qs(std::string(message.sender))));
  }
  // Re-applies whatever search text is already typed, so new rows are filtered at once.
  Edt_SearchChange(Edt_Search->text());
}

void TFImportDbc::Edt_SearchChange(const QString& text) {
  const std::string search = ui::us(text);
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const bool shown = dbc::group_matches(*groups_[i], search);
    const int row = static_cast<int>(i);
    Lst_Groups->setRowHidden(row, !shown);
    // A hidden group cannot stay chosen: what OK imports is what the user sees selected.
    if (!shown) {
      // Every cell was filled in set_groups, so item() is non-null for each column here.
      for (int c = 0; c < kColumns; ++c) Lst_Groups->item(row, c)->setSelected(false);
    }
  }
}

std::vector<const dbc::Message*> TFImportDbc::chosen() const {
  std::vector<const dbc::Message*> picked;
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const int row = static_cast<int>(i);
    // A row counts only when it is visible and selected, which matches what the search filter
    // leaves selected.
    if (!Lst_Groups->isRowHidden(row) && Lst_Groups->item(row, kPgn)->isSelected()) picked.push_back(groups_[i]);
  }
  return picked;
}

int TFImportDbc::open_modal() {
  // An installed test handler answers in place of exec, and its return value stands as the
  // dialog's result.
  if (handler()) return handler()(*this);
  return exec();
}

std::optional<std::vector<std::vector<std::string>>> choose_dbc_rows(AppState& state, QWidget* parent, bool transmit,
                                                                     int filled_rows) {
  // The file dialog opens in the active project's folder; an empty name means the user cancelled.
  const QString file = ui::open_file_name(parent, "OpenDialog_DBC", ui::qs(state.active.files().folder.string()),
                                          QStringLiteral("DBC (*.dbc)"));
  if (file.isEmpty()) return std::nullopt;
  const std::string path = ui::us(file);
  Result<dbc::Database> db = dbc::read_dbc_file(path);
  // A file that cannot be read shows its error message and imports nothing.
  if (!db) {
    ui::error_box(parent, ui::qs(db.error().message));
    return std::nullopt;
  }
  TFImportDbc dialog(state, parent);
  // db lives until this function returns, longer than the dialog, which holds only pointers into
  // its messages.
  dialog.set_groups(dbc::parameter_groups(*db));
  // Any result other than Accepted, including other values from a test handler, ends the import
  // quietly.
  if (dialog.open_modal() != QDialog::Accepted) return std::nullopt;
  // The chosen groups are turned into row cells for the selected direction, numbered to follow the
  // grid's filled_rows; the file path is passed along with them.
  Result<std::vector<std::vector<std::string>>> rows =
      dbc::frame_row_cells(*db, path, dialog.chosen(),
                           transmit ? dbc::FrameDirection::kTransmit : dbc::FrameDirection::kReceive, filled_rows);
  if (!rows) {
    ui::error_box(parent, ui::qs(rows.error().message));
    return std::nullopt;
  }
  return std::move(*rows);
}

}  // namespace brenvale
