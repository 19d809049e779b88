#pragma once

#include <chrono>
#include <functional>

namespace mat {

// A thread nobody joins (a run the window has stopped waiting for, a request to a server to
// stop) may still be working when main returns; the program's statics are destroyed under
// it then. Such threads are started here and counted, so that the end of the program can
// wait for them.
void startDetached(std::function<void()> work);

// Waits until every thread of startDetached has ended, at most `bound`; false if some
// still work.
bool waitForDetachedThreads(std::chrono::milliseconds bound);

}  // namespace mat
