#pragma once
// The program's one clock. Everything that stamps or compares with "now" (the ERR and
// LOG time stamps, today's date of the date routines) reads it here, so tests can fix
// the time.
#include <QDateTime>

namespace mat {

// The current local date and time, or the fixed time a test installed.
QDateTime nowLocal();

// Fixes nowLocal() at the given time; an invalid QDateTime goes back to the system clock.
void setNowForTest(const QDateTime& fixed);

// Fixes the clock for one scope and restores the system clock on leaving it.
class FixedClock {
 public:
  explicit FixedClock(const QDateTime& fixed) { setNowForTest(fixed); }
  ~FixedClock() { setNowForTest({}); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

}  // namespace mat
