// The "." key in an address typed byte by byte, one edit per byte: it is never typed; it moves
// the focus to the next edit of the list, as Tab would, when that edit can take the focus (shown
// and enabled), and is dropped in the last edit. Other keys pass untouched.
#pragma once

#include <vector>

class QLineEdit;
class QObject;

namespace brenvale::ui {

// `owner` keeps the key filter alive; `edits` in the order the key walks them.
void move_on_dot(QObject* owner, std::vector<QLineEdit*> edits);

}  // namespace brenvale::ui
