/*
 * Keeps the fixed time behind nowLocal in one function-local static; ClockOverride swaps it in and
 * restores it, and the registered state reset clears it.
 */
#include "app/clock.h"

#include "platform/program_state.h"

namespace mat {
namespace {

std::optional<QDateTime>& fixedNow() {
  static std::optional<QDateTime> fixed;
  return fixed;
}

const StateReset resetClock([] { fixedNow().reset(); });

}  // namespace

QDateTime nowLocal() { return fixedNow() ? *fixedNow() : QDateTime::currentDateTime(); }

ClockOverride::ClockOverride(const QDateTime& fixed) : previous_(fixedNow()) { fixedNow() = fixed; }

ClockOverride::~ClockOverride() { fixedNow() = previous_; }

}  // namespace mat
