// The list of a DBC database's parameter groups that the frame windows import from: a search
// line narrows it by PGN or name, the user picks one or more groups.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "state/app_state.h"
#include "ui/captioned.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brenvale {

// Declared only: the DBC model has a member named like one of Qt's keyword macros, so its header
// stays out of Qt code's headers.
namespace dbc {
struct Message;
}  // namespace dbc

class TFImportDbc : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  TFImportDbc(AppState& state, QWidget* parent);

  // The groups to offer; the database must outlive the dialog.
  void set_groups(std::vector<const dbc::Message*> groups);
  // Shows the dialog modally, or hands it to the handler tests install.
  int open_modal();
  // The groups the user picked, in list order.
  std::vector<const dbc::Message*> chosen() const;

  void Set_Lang() override;

  // Tests answer the dialog through a handler instead of the modal loop.
  using Handler = std::function<int(TFImportDbc& dialog)>;
  static void set_handler(Handler handler);

 public slots:
  void Edt_SearchChange(const QString& text);

 private:
  AppState& state_;
  std::vector<const dbc::Message*> groups_;
  QLabel* Lbl_Search;
  QLineEdit* Edt_Search;
  QTableWidget* Lst_Groups;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

// The "Import from DBC" step of a frames window: asks for a DBC file, offers its parameter
// groups and returns the cells of the rows the chosen ones make, to go after the grid's
// `filled_rows` of the transmit (or else the receive) frames table. Nothing when the user cancels; an error box (naming
// the file and line) and nothing when the file cannot be read or a chosen group cannot become a row.
std::optional<std::vector<std::vector<std::string>>> choose_dbc_rows(AppState& state, QWidget* parent, bool transmit,
                                                                     int filled_rows);

}  // namespace brenvale
