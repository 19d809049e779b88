// The main of every test executable: a QApplication on the offscreen platform and
// private configuration, runtime and home folders, so tests never touch the user's
// settings store and run without a window system.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/detached_threads.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir home(QDir::tempPath() + "/mat318-test-XXXXXX");
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit());
  QDir().mkpath(home.path() + "/config");
  QDir().mkpath(home.path() + "/run");
  QFile::setPermissions(home.path() + "/run",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  // A run a test stopped may still be ending; the statics must not go under it.
  if (!mat::waitForDetachedThreads(std::chrono::seconds(30))) {
    std::fprintf(stderr, "A thread left by the tests still works; ending without cleanup.\n");
    std::fflush(nullptr);
    std::_Exit(rc == 0 ? 1 : rc);
  }
  return rc;
}
