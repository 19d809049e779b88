#pragma once
// What every benchmark measures the same way: the best of several runs, and the peak
// resident size of the process.
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>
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

// A memory line of /proc/self/status ("VmRSS", "VmHWM"), in MB.
inline double statusMb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key) && line.mid(qstrlen(key)).startsWith(':'))
      return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// Sets the peak resident size (VmHWM, which statusMb("VmHWM") reads) back to what is
// resident now, the heap's free memory given back first, so that a step's own peak can be
// read after it; returns the resident size now, in MB.
inline double resetPeakMb() {
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) f.write("5");
  f.close();
  return statusMb("VmRSS");
}

}  // namespace mat::bench
