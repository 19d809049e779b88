#pragma once
// The one clock of the program: every "today" and "now" (default dates, ROC texts of the
// current day, time stamps written by the program itself) is read here, so tests can fix
// the time.
#include <QDateTime>

#include <optional>

namespace mat {

// The local date and time of the workstation, or the fixed time a ClockOverride set.
QDateTime nowLocal();

// Fixes nowLocal() to one moment while it lives (tests); the previous setting comes back
// when it goes out of scope. Overrides nest.
class ClockOverride {
 public:
  explicit ClockOverride(const QDateTime& fixed);
  ~ClockOverride();
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;

 private:
  std::optional<QDateTime> previous_;
};

}  // namespace mat
