// The save and open dialogs of the windows. Tests install answers so that no dialog blocks them.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace brenvale::ui {

// Returns the chosen path, or an empty text when the user cancels.
using SaveDialogHandler = std::function<QString(const QString& folder, const QString& filter)>;

void set_save_dialog_handler(SaveDialogHandler handler);

// `name` becomes the dialog's object name, so that it can be found as the window calls it.
QString save_file_name(QWidget* parent, const QString& name, const QString& folder, const QString& filter,
                       const QString& default_suffix);

// The open dialog: the chosen existing file, or an empty text when the user cancels.
using OpenDialogHandler = std::function<QString(const QString& name, const QString& folder, const QString& filter)>;

void set_open_dialog_handler(OpenDialogHandler handler);

QString open_file_name(QWidget* parent, const QString& name, const QString& folder, const QString& filter);

}  // namespace brenvale::ui
