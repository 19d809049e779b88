#pragma once
// What every benchmark measures the same way: the best of several runs, and the peak
// resident size of the process.
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

namespace mat::bench {

// The best of `repeats` runs of f, in milliseconds (the best keeps other processes'
// noise out).
inline double bestMs(int repeats, const std::function<void()>& f) {
  double best = 1e18;
  for (int i = 0; i < repeats; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

// The peak resident size of this process so far, in MB.
inline double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace mat::bench
