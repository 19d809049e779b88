#include "app/clock.h"

namespace mat {
namespace {
QDateTime& fixedNow() {
  static QDateTime fixed;
  return fixed;
}
}  // namespace

QDateTime nowLocal() {
  const QDateTime& fixed = fixedNow();
  return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void setNowForTest(const QDateTime& fixed) { fixedNow() = fixed; }

}  // namespace mat
