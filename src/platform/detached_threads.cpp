#include "platform/detached_threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace mat {

namespace {

// Never destroyed: the last thread may end while the program's statics go.
struct Live {
  std::mutex m;
  std::condition_variable ended;
  int threads = 0;
};
Live& live() {
  static Live* const l = new Live;
  return *l;
}

}  // namespace

void startDetached(std::function<void()> work) {
  Live& l = live();
  {
    std::lock_guard g(l.m);
    ++l.threads;
  }
  std::thread([&l, work = std::move(work)]() mutable {
    work();
    work = nullptr;  // what the work held goes before the thread counts as ended
    std::lock_guard g(l.m);
    if (--l.threads == 0) l.ended.notify_all();
  }).detach();
}

bool waitForDetachedThreads(std::chrono::milliseconds bound) {
  Live& l = live();
  std::unique_lock g(l.m);
  return l.ended.wait_for(g, bound, [&] { return l.threads == 0; });
}

}  // namespace mat
