/*
 * Sets the application-wide window icon from a built-in resource, returning false when that
 * resource yields no image.
 */
#include "platform/qt/program_icon.h"

#include <QApplication>
#include <QIcon>

namespace mat {

bool installProgramIcon() {
  const QIcon icon(QStringLiteral(":/mat318/mat318.png"));
  if (icon.isNull() || icon.availableSizes().isEmpty()) return false;
  QApplication::setWindowIcon(icon);
  return true;
}

}  // namespace mat
