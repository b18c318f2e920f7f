/*
 * Builds and fills the widgets of frame lines and the OK/Cancel panel at fixed pixel positions.
 * show and read copy values between a FrameLine and its controls. A list position outside a list
 * is set as index -1, which shows no choice and reads back as -1. add_button_panel creates the two
 * buttons, and place_button_panel finds them again by object name.
 */
#include "canopen/frame_line_window.h"

#include <utility>

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialog_frame.h"
#include "ui/named.h"

namespace brenvale {

void FrameLineControls::show(const FrameLine& frame) {
  // setCurrentIndex(-1) clears the list's choice. The priority list is optional, so it is checked
  // for null while the other controls are not.
  if (priority) priority->setCurrentIndex(list_choice(frame.priority, priority->count()));
  data_page->setCurrentIndex(list_choice(frame.data_page, data_page->count()));
  // A text longer than its field shows its beginning, as the user reads it, not its end.
  for (auto [edit, text] :
       {std::pair{pgn, &frame.pgn}, std::pair{sa, &frame.sa}, std::pair{mnemonic, &frame.mnemonic}}) {
    edit->setText(ui::qs(*text));
    edit->setCursorPosition(0);
  }
}

FrameLine FrameLineControls::read() const {
  FrameLine frame;
  // currentIndex is -1 when nothing is chosen, so kNoChoice survives a show/read round trip.
  frame.priority = priority ? priority->currentIndex() : 0;
  frame.data_page = data_page->currentIndex();
  frame.pgn = ui::us(pgn->text());
  frame.sa = ui::us(sa->text());
  frame.mnemonic = ui::us(mnemonic->text());
  return frame;
}

ButtonPanel add_button_panel(QWidget* window, int width, int height) {
  auto* panel = ui::named<QFrame>(window, "P_Button");
  ButtonPanel buttons{new QPushButton(panel), new QPushButton(panel)};
  buttons.ok->setObjectName("Btn_OK");
  buttons.cancel->setObjectName("Btn_Cancel");
  // Must follow setObjectName: place_button_panel looks the buttons up by these names.
  place_button_panel(panel, width, height);
  // Neither is a default button: Enter in an edit or in the grid must not close the window.
  buttons.ok->setAutoDefault(false);
  buttons.cancel->setAutoDefault(false);
  return buttons;
}

void place_button_panel(QWidget* panel, int width, int height) {
  constexpr int kPanelHeight = 44;
  // For example, width 635 and height 495 put the panel at y 451, OK at x 405 and Cancel at x 515.
  panel->setGeometry(0, height - kPanelHeight, width, kPanelHeight);
  panel->findChild<QPushButton*>("Btn_OK")->setGeometry(width - 230, 6, 100, 32);
  panel->findChild<QPushButton*>("Btn_Cancel")->setGeometry(width - 120, 6, 100, 32);
}

QComboBox* make_number_list(QWidget* parent, const char* name, int count) {
  auto* list = ui::named<QComboBox>(parent, name);
  list->setEditable(false);
  // Position i shows "i", so a list position equals the number stored in the file.
  for (int i = 0; i < count; ++i) list->addItem(QString::number(i));
  return list;
}

}  // namespace brenvale
