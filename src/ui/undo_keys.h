// Undo and redo within one showing of a window: Ctrl+Z takes back the window's last edit,
// Ctrl+Y and Ctrl+Shift+Z do it again. A one-line edit with the focus keeps the keys for its own
// text, as everywhere else.
#pragma once

#include <functional>
#include <utility>

#include <QUndoCommand>

class QUndoStack;
class QWidget;

namespace brenvale::ui {

void add_undo_keys(QWidget* window, QUndoStack* stack);

// An edit that has already been made when it is pushed: the first redo does nothing, later ones
// and undo put back the state after or before it.
template <typename State>
class DoneEdit : public QUndoCommand {
 public:
  DoneEdit(std::function<void(const State&)> apply, State before, State after)
      : apply_(std::move(apply)), before_(std::move(before)), after_(std::move(after)) {}

  void undo() override { apply_(before_); }
  void redo() override {
    if (first_) {
      first_ = false;
      return;
    }
    apply_(after_);
  }

 private:
  std::function<void(const State&)> apply_;
  State before_;
  State after_;
  bool first_ = true;
};

}  // namespace brenvale::ui
