/*
 * Asks for a file to save or to open. A handler installed with the matching setter answers instead
 * of a dialog; otherwise a modal QFileDialog is shown. Each handler lives in a function-local
 * static, so it is built on first use and stays until it is replaced, and setting an empty
 * function brings the real dialog back.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>

namespace brenvale::ui {

namespace {

SaveDialogHandler& handler() {
  static SaveDialogHandler h;
  return h;
}

OpenDialogHandler& open_handler() {
  static OpenDialogHandler h;
  return h;
}

}  // namespace

void set_save_dialog_handler(SaveDialogHandler h) { handler() = std::move(h); }

QString save_file_name(QWidget* parent, const QString& name, const QString& folder, const QString& filter,
                       const QString& default_suffix) {
  if (handler()) return handler()(folder, filter);
  QFileDialog dialog(parent, QString(), folder, filter);
  dialog.setObjectName(name);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(default_suffix);
  // Cancel, or an accept with no file selected, gives the empty text that callers take as a
  // cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

void set_open_dialog_handler(OpenDialogHandler h) { open_handler() = std::move(h); }

QString open_file_name(QWidget* parent, const QString& name, const QString& folder, const QString& filter) {
  if (open_handler()) return open_handler()(name, folder, filter);
  QFileDialog dialog(parent, QString(), folder, filter);
  dialog.setObjectName(name);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace brenvale::ui
