// Size and place of the windows: fixed-size dialogs centred on the screen, and the strings
// passed between the core (UTF-8) and Qt.
#pragma once

#include <string>

#include <QString>

class QAbstractItemView;
class QWidget;

namespace brenvale::ui {

// Gives the window a fixed client area and centres it on its screen.
void fix_size_centered(QWidget* window, int client_width, int client_height);
// The same, with the client area grown where the window's layout needs more room to show every
// control whole (a caption longer in another language); centres it again when its size changed.
void fit_size_centered(QWidget* window, int client_width, int client_height);
// Widens a list to show its widest entry whole.
void fit_list_width(QAbstractItemView* list);
// Centres the window on its screen at its current size.
void center_on_screen(QWidget* window);

inline QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string us(const QString& text) { return text.toStdString(); }

}  // namespace brenvale::ui
