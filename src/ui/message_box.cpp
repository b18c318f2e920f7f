/*
 * Shows the error, warning, message and question boxes, each titled with the application's display
 * name. When a handler is installed, it gets the kind and the text instead and no box opens; its
 * return value counts only for the question.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace brenvale::ui {

namespace {

// A function-local static: built on first use and empty until set_box_handler installs one.
BoxHandler& handler() {
  static BoxHandler h;
  return h;
}

QString box_title() { return QApplication::applicationDisplayName(); }

}  // namespace

void set_box_handler(BoxHandler h) { handler() = std::move(h); }

void error_box(QWidget* parent, const QString& text) {
  if (handler()) {
    handler()(BoxKind::kError, text);
    return;
  }
  QMessageBox::critical(parent, box_title(), text, QMessageBox::Ok);
}

void warning_box(QWidget* parent, const QString& text) {
  if (handler()) {
    handler()(BoxKind::kWarning, text);
    return;
  }
  QMessageBox::warning(parent, box_title(), text, QMessageBox::Ok);
}

void message_box(QWidget* parent, const QString& text) {
  if (handler()) {
    handler()(BoxKind::kMessage, text);
    return;
  }
  QMessageBox::information(parent, box_title(), text, QMessageBox::Ok);
}

bool question_box(QWidget* parent, const QString& text) {
  if (handler()) return handler()(BoxKind::kQuestion, text);
  // No is the default button, so pressing Enter on the question does not answer Yes.
  return QMessageBox::question(parent, box_title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

bool may_discard(QWidget* parent, bool changed, const QString& question) {
  // The question is asked only when something changed; unchanged windows close without it.
  return !changed || question_box(parent, question);
}

}  // namespace brenvale::ui
