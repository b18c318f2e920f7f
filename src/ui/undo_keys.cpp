#include "ui/undo_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QUndoStack>
#include <QWidget>

namespace brenvale::ui {

namespace {

void add_key(QWidget* window, const QList<QKeySequence>& keys, std::function<void(QLineEdit*)> in_edit,
             std::function<void()> in_window) {
  auto* action = new QAction(window);
  action->setShortcuts(keys);
  QObject::connect(action, &QAction::triggered, window, [in_edit, in_window] {
    // A line edit takes the keys its platform names undo and redo before they get here; this
    // hands it the others (Ctrl+Y where redo is Ctrl+Shift+Z) so that it never edits the table.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
      in_edit(edit);
      return;
    }
    in_window();
  });
  window->addAction(action);
}

}  // namespace

void add_undo_keys(QWidget* window, QUndoStack* stack) {
  add_key(
      window, {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [](QLineEdit* edit) { edit->undo(); }, [stack] { stack->undo(); });
  add_key(
      window, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      [](QLineEdit* edit) { edit->redo(); }, [stack] { stack->redo(); });
}

}  // namespace brenvale::ui
