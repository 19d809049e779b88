#include "app/clock.h"

namespace mat {
namespace {

std::optional<QDateTime>& fixedNow() {
  static std::optional<QDateTime> fixed;
  return fixed;
}

}  // namespace

QDateTime nowLocal() { return fixedNow() ? *fixedNow() : QDateTime::currentDateTime(); }

ClockOverride::ClockOverride(const QDateTime& fixed) : previous_(fixedNow()) { fixedNow() = fixed; }

ClockOverride::~ClockOverride() { fixedNow() = previous_; }

}  // namespace mat
