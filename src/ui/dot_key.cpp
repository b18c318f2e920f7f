/*
 * Installs one key filter object, owned by `owner`, on every edit of the list. It swallows each
 * key press whose text is ".", and when the watched edit is not the last one and the next edit is
 * shown and enabled, it gives that edit the focus.
 */
#include "ui/dot_key.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace brenvale::ui {

namespace {

class DotKeyFilter : public QObject {
 public:
  DotKeyFilter(QObject* owner, std::vector<QLineEdit*> edits) : QObject(owner), edits_(std::move(edits)) {
    for (QLineEdit* edit : edits_) edit->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != ".") return false;
    const auto at = std::find(edits_.begin(), edits_.end(), watched);
    if (at == edits_.end()) return false;
    if (const auto next = at + 1; next != edits_.end() && (*next)->isVisible() && (*next)->isEnabled()) {
      (*next)->setFocus(Qt::TabFocusReason);
    }
    // True drops the dot even when the focus stays where it is, as in the last edit.
    return true;
  }

 private:
  std::vector<QLineEdit*> edits_;
};

}  // namespace

void move_on_dot(QObject* owner, std::vector<QLineEdit*> edits) { new DotKeyFilter(owner, std::move(edits)); }

}  // namespace brenvale::ui
