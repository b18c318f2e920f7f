// A new child control with its object name: the name the windows' tests and the windows' own
// look-ups find it by. The second form also places it, for the windows laid out by position.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace brenvale::ui {

template <typename Widget>
Widget* named(QWidget* parent, const QString& name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  return widget;
}

template <typename Widget>
Widget* named(QWidget* parent, const QString& name, const QRect& geometry) {
  Widget* widget = named<Widget>(parent, name);
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace brenvale::ui
