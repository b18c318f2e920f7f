// Step 1: choosing one of the configuration folders under PROJECTS.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "state/app_state.h"
#include "ui/captioned.h"

class QLabel;
class QModelIndex;
class QListWidget;
class QPushButton;

namespace brenvale {

namespace ui {
class TitlePanel;
}

class TFOpenConf : public QDialog, public ui::Captioned {
  Q_OBJECT
 public:
  TFOpenConf(AppState& state, QWidget* parent);
  // Shows the window modally; QDialog::Accepted when it was closed with OK.
  int open_modal() { return exec(); }
  void Set_Lang() override;

  // The chosen name; empty when the list is empty.
  const std::string& Name_Conf() const { return name_conf_; }

 public slots:
  void ListBox1Click();
  // Enter or a double click on a name opens it, as in every file dialog.
  void ListBox1DblClick(const QModelIndex& index);

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow

 private:
  AppState& state_;
  std::vector<std::string> SL;
  std::string name_conf_;
  ui::TitlePanel* P_Title;
  QLabel* Label1;
  QListWidget* ListBox1;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

}  // namespace brenvale
