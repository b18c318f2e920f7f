// The frame and PDO windows share one shape: a title panel, the column grid `sga` over a row
// table, and the buttons OK, Cancel, Delete Row and Insert Row. Each opening rebuilds the table
// from the configuration's files; OK checks the whole table and rewrites its file; Cancel
// drops the edits, after asking when there are any. The window copies values between the grid and the core table and
// shows what the core answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "grid/cell_table.h"
#include "project/frame_moves.h"
#include "project/result.h"
#include "state/app_state.h"
#include "ui/captioned.h"

class QHBoxLayout;
class QPushButton;

namespace brenvale {

namespace ui {
class ColumnGrid;
class TitlePanel;
}  // namespace ui

class TableWindow : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  // Catalogue indices of the window's own texts.
  struct Captions {
    int title, description, row_number, ok, cancel, delete_row, insert_row, delete_question;
  };

  // The step's entry point: opens the table and shows the window modally. A table that cannot
  // be read is reported in an error box and the window does not open (Rejected).
  int open_modal();

  void Set_Lang() override;
  ui::ColumnGrid* grid() const { return sga; }

  // Where imported rows come from: the cells of new rows of the transmit (or else receive)
  // frames table to go after `filled_rows`, or nothing when the user cancels or was told why
  // not. The application installs the DBC import; the frames windows live below it.
  using RowImporter = std::function<std::optional<std::vector<std::vector<std::string>>>(
      AppState& state, QWidget* parent, bool transmit, int filled_rows)>;
  static void set_row_importer(RowImporter importer);

 public slots:
  void Btn_OKClick();
  void Btn_InsRowClick();
  void Btn_DelRowClick();
  // Cancel, Escape and the title bar's close box.
  void reject() override;

 protected:
  TableWindow(AppState& state, QWidget* parent, const char* name, Captions captions, int width, int height);

  // Rebuilds the table from the active configuration's files.
  virtual Status load_table() = 0;
  virtual CellTable& cells() = 0;
  virtual EthernetPort port() const = 0;
  // Widths of "N°" and of every data column.
  virtual std::vector<int> column_widths() const = 0;
  virtual std::optional<RowFailure> validate() const = 0;
  virtual Status save_table() const = 0;
  // A frames window's table as it would be saved, so that OK can offer to carry the references
  // of other tables along; nothing for the other windows.
  virtual std::optional<FramesSave> frames_save() const { return std::nullopt; }
  // The entries of a drop-down column.
  virtual QStringList list_choices(int column) const;

  // Shows the current table in the grid: layout, visibility, texts and captions. Subclasses call
  // it once their table exists, so that the grid has its columns from the start.
  void fill_grid();

  // A subclass's own button, after the shared ones; its caption is the subclass's to set.
  QPushButton* add_extra_button(const char* name);
  // How many rows of the grid, from the top, reach the last one with any text.
  int filled_grid_rows() const;
  // Writes the rows' cells after the filled rows, as one step the user can undo; the table's
  // check runs on OK as for typed rows. Rows beyond the grid are dropped (callers check room).
  void append_grid_rows(const std::vector<std::vector<std::string>>& rows);
  // Asks the installed importer for rows and appends them; nothing without one.
  void import_rows(bool transmit);

  AppState& state_;

 private:
  void read_grid();
  Status save();
  void show_rows_from(int row);
  // Widens the window beyond its default width when the grid needs it to show every column.
  void fit_to_grid();

  Captions captions_;
  int default_width_;
  int default_height_;
  ui::TitlePanel* P_Title;
  ui::ColumnGrid* sga;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_DelRow;
  QPushButton* Btn_InsRow;
  QHBoxLayout* buttons_;
};

}  // namespace brenvale
