/*
 * Sizes windows to a fixed client area and centres them on the available part of their screen.
 * fit_size_centered first invalidates the window's layout and every layout nested in it, grows the
 * requested area to the minimum the layout then reports, and hands over to fix_size_centered,
 * which calls center_on_screen. fit_list_width stands apart: it sets a list's minimum width from
 * its first column.
 */
#include "ui/dialog_frame.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

namespace brenvale::ui {

void fix_size_centered(QWidget* window, int client_width, int client_height) {
  window->setFixedSize(client_width, client_height);
  center_on_screen(window);
}

namespace {

// A layout recomputes its own sizes when invalidated, but reuses those of the layouts inside it.
void invalidate_all(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* inner = layout->itemAt(i)->layout()) invalidate_all(inner);
  }
  layout->invalidate();
}

}  // namespace

void fit_size_centered(QWidget* window, int client_width, int client_height) {
  QSize size(client_width, client_height);
  if (QLayout* layout = window->layout()) {
    invalidate_all(layout);
    size = size.expandedTo(layout->totalMinimumSize());
  }
  // A window already fixed at exactly this size is neither resized nor moved, so a repeated call,
  // as on each showing, leaves its position alone.
  if (window->minimumSize() == size && window->maximumSize() == size) return;
  fix_size_centered(window, size.width(), size.height());
}

void fit_list_width(QAbstractItemView* list) {
  const int scroll_bar = list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scroll_bar);
}

void center_on_screen(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace brenvale::ui
