// The list of a DBC database's parameter groups that the frame windows import from: a search
// line narrows it by PGN or name, the user picks one or more groups.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "dbc/dbc_database.h"
#include "state/app_state.h"
#include "ui/captioned.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brenvale {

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

}  // namespace brenvale
