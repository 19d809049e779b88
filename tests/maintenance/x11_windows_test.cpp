// The window walk, the "FINISHED" rule and the close request on a real X server (the
// test command starts an Xvfb and names it in MAT318_X11_DISPLAY).
#include <QDeadlineTimer>
#include <QThread>

#include <unistd.h>
#include <csignal>
#include <memory>
#include <vector>

#include "maintenance/external_programs.h"
#include "maintenance/maintenance_support.h"
#include "maintenance/process_start.h"
#include "maintenance/x11_windows.h"

namespace mat::test {
namespace {

const QString kHelper = QStringLiteral(MAT318_TITLED_WINDOW);

class X11Test : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    const QByteArray display = qgetenv("MAT318_X11_DISPLAY");
    if (display.isEmpty()) GTEST_SKIP() << "no X server: MAT318_X11_DISPLAY is not set";
    display_ = std::make_unique<ScopedEnv>("DISPLAY", display);
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGTERM);
      waitForEnd(pid, 5000);
    }
    display_.reset();
    MaintenanceTest::TearDown();
  }

  pid_t startHelper(const QStringList& args) {
    const StartedProgram p = spawnProgram(QStringList{kHelper} + args);
    EXPECT_TRUE(p.started());
    if (p.started()) started_.push_back(p.pid);
    return p.pid;
  }

  // The process's window once it shows; 0 after ten seconds without one.
  static quint32 windowOf(const X11Windows& desktop, pid_t pid) {
    QDeadlineTimer deadline(10000);
    quint32 w = 0;
    while (!(w = desktop.topLevelWindowOf(pid)) && !deadline.hasExpired()) QThread::msleep(20);
    return w;
  }

  std::unique_ptr<ScopedEnv> display_;
  std::vector<pid_t> started_;
};

TEST_F(X11Test, FindsEachProcessItsOwnWindowWithItsTitle) {
  const X11Windows desktop;
  ASSERT_TRUE(desktop.connected());
  const pid_t a = startHelper({"報表 A", "--dialog"});
  const pid_t b = startHelper({"Window B"});
  const quint32 wa = windowOf(desktop, a);
  const quint32 wb = windowOf(desktop, b);
  ASSERT_NE(wa, 0u);
  ASSERT_NE(wb, 0u);
  EXPECT_NE(wa, wb);
  EXPECT_EQ(desktop.title(wa), "報表 A");  // the window, not its dialog on top of it
  EXPECT_EQ(desktop.title(wb), "Window B");
  EXPECT_EQ(desktop.topLevelWindowOf(::getpid()), 0u);

  desktop.close(wa);
  int code = -1;
  EXPECT_EQ(waitForEnd(a, 10000, &code), 0);
  EXPECT_EQ(code, 7);
  started_.erase(started_.begin());
  EXPECT_EQ(desktop.title(wa), "");  // gone
}

TEST_F(X11Test, TitlesAreCutAt256Characters) {
  const X11Windows desktop;
  const pid_t p = startHelper({QString(300, u'題')});
  const quint32 w = windowOf(desktop, p);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(desktop.title(w), QString(256, u'題'));
}

TEST_F(X11Test, ShellWaitCloseClosesAWindowOnceItsTitleSaysFinished) {
  struct Case {
    const char* name;
    QString retitle;
    long result;
  } cases[] = {
      {"Finished", "Finished - report", 5},
      {"upper case", "FINISHED", 5},
      {"lower case", "finished: exit 0", 5},
      {"other title", "Not finished", 99},  // runs to its own end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString line = kHelper +
                         R"( "Running job" --close-code 5 --lifetime 2500 --retitle 300 ")" +
                         c.retitle + u'"';
    EXPECT_EQ(ShellWaitClose(line, 6), c.result);
  }
  EXPECT_GT(ui.doEventsCalls, 0);
}

TEST_F(X11Test, ShellHwndGivesTheWindowOnlyWhenItAlreadyShows) {
  // No waiting: right after the start the program has no window yet.
  EXPECT_EQ(ShellHwnd("sleep 0.3"), 0);
  EXPECT_EQ(ShellHwnd("no-such-program-mat318"), 0);
  const long hwnd = ShellHwnd(kHelper + " Early --lifetime 1000");
  if (hwnd != 0) {
    EXPECT_EQ(X11Windows().title(static_cast<quint32>(hwnd)), "Early");
  }
}

}  // namespace
}  // namespace mat::test
