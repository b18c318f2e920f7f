/*
 * Gives Qt the application name, and the version text from kVersion.
 */
#include "app/application.h"

#include <QApplication>

#include "state/product.h"

namespace brenvale {

void name_application() {
  QApplication::setApplicationName("Brenvale");
  QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
}

}  // namespace brenvale
