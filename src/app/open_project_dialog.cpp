/*
 * Lets the user pick one configuration name from those that list_configurations finds in the
 * state's folders. Each showing rebuilds SL and the list from scratch. It then preselects the row
 * that preselect_configuration gives for the active configuration's name. name_conf_ follows the
 * current row through ListBox1Click. A double click or Enter on a row sets the name and accepts at
 * once, while OK and Cancel only close the dialog. Callers read Name_Conf after exec returns.
 */
#include "app/open_project_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "project/configurations.h"
#include "ui/button_panel.h"
#include "ui/dialog_frame.h"
#include "ui/named.h"
#include "ui/title_panel.h"

namespace brenvale {

TFOpenConf::TFOpenConf(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("TFOpenConf");

  P_Title = new ui::TitlePanel(this);
  Label1 = ui::named<QLabel>(this, "Label1");
  ListBox1 = ui::named<QListWidget>(this, "ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

  const ui::OkCancelPanel buttons = ui::make_ok_cancel_panel(this);
  QWidget* P_Button = buttons.panel;
  Btn_OK = buttons.ok;
  Btn_Cancel = buttons.cancel;

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 8, 16, 0);
  body->addWidget(Label1);
  body->addWidget(ListBox1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(P_Title);
  layout->addLayout(body, 1);
  layout->addWidget(P_Button);

  connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
  connect(ListBox1, &QListWidget::doubleClicked, this, &TFOpenConf::ListBox1DblClick);
  auto* enter = new QAction(ListBox1);
  enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  // WidgetShortcut keeps Return and Enter local to the list, so they open the current name only
  // while the list has focus.
  enter->setShortcutContext(Qt::WidgetShortcut);
  ListBox1->addAction(enter);
  // Enter reuses the double-click path with the current index; with no current row the index is
  // invalid, its row is -1, and ListBox1DblClick ignores it.
  connect(enter, &QAction::triggered, this, [this] { ListBox1DblClick(ListBox1->currentIndex()); });
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  resize(377, 351);
  ui::center_on_screen(this);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  const Catalogue& cat = state_.catalogue;
  setWindowTitle(ui::qs(cat.get(32)));
  P_Title->set_description(ui::qs(cat.get(33)));
  Label1->setText(ui::qs(cat.get(34)));
  Btn_OK->setText(ui::qs(cat.get(35)));
  Btn_Cancel->setText(ui::qs(cat.get(36)));
}

void TFOpenConf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SL = list_configurations(state_.folders);
  // Blocked so ListBox1Click does not run while the list is cleared and refilled; name_conf_ is
  // set explicitly below instead.
  ListBox1->blockSignals(true);
  ListBox1->clear();
  for (const std::string& name : SL) ListBox1->addItem(ui::qs(name));
  ListBox1->blockSignals(false);

  const int selected = preselect_configuration(SL, state_.active.name());
  // Reset to empty when nothing is preselected, so a name from an earlier showing is not returned.
  name_conf_ = selected >= 0 ? SL[static_cast<std::size_t>(selected)] : std::string();
  // With signals on again, this emits currentRowChanged, and ListBox1Click stores the same name
  // once more.
  if (selected >= 0) ListBox1->setCurrentRow(selected);
}

void TFOpenConf::ListBox1Click() {
  const int row = ListBox1->currentRow();
  // Row -1 (no selection) keeps the previous name rather than clearing it.
  if (row >= 0 && row < static_cast<int>(SL.size())) name_conf_ = SL[static_cast<std::size_t>(row)];
}

void TFOpenConf::ListBox1DblClick(const QModelIndex& index) {
  const int row = index.row();
  // An out-of-range row neither changes the name nor closes the dialog.
  if (row < 0 || row >= static_cast<int>(SL.size())) return;
  name_conf_ = SL[static_cast<std::size_t>(row)];
  accept();
}

}  // namespace brenvale
