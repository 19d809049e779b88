// The demo tool run as a user runs it: a suite tree in a folder, the login hand-over in
// the settings store and the program started on the tree. The program here is a small
// script standing in for MAT318 that notes each start, so the tests see what the tool
// starts without opening a window.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/settings_store.h"

namespace mat {
namespace {

class DemoTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    DeleteSetting(QStringLiteral("SYS"));
    DeleteSetting(QStringLiteral("OX_FEN"));
    QFile fake(program());
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho \"started $0\" >> \"$MAT318_FAKE_STARTS\"\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString program() const { return tmp.filePath(QStringLiteral("fake-MAT318")); }
  QString tree() const { return tmp.filePath(QStringLiteral("suite")); }
  QString startsFile() const { return tmp.filePath(QStringLiteral("starts")); }
  QStringList starts() const {
    QFile f(startsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QString handedOverUser() const {
    return GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("UserID"));
  }

  // Runs the tool with args; display: the X display the run sees (nullptr: none at all,
  // as on a machine without a desktop). Returns the exit code, -1 for a crash.
  int run(const QStringList& args, const char* display = "offscreen") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAT318_EXE"), program());
    env.insert(QStringLiteral("MAT318_FAKE_STARTS"), startsFile());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      env.remove(QString::fromLatin1(name));
    if (display) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(display));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(MAT318_DEMO_TOOL), args);
    if (!p.waitForFinished(120000)) return -2;
    err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QTemporaryDir tmp;
  QString err;
};

// Without a display the tool says so before it writes anything: no tree, no hand-over
// that a later start would pick up, nothing started.
TEST_F(DemoTool, WithoutADisplayNothingIsWrittenOrStarted) {
  const QStringList runs[] = {
      {"--materials", "5", tree()},
      {"--handover-only", tree()},
  };
  for (const QStringList& args : runs) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    EXPECT_EQ(run(args, nullptr), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("MAT318 needs a graphical display (DISPLAY is not set)")))
        << err.toStdString();
    EXPECT_FALSE(QDir(tree()).exists());
    EXPECT_EQ(handedOverUser(), QString());
    EXPECT_EQ(starts(), QStringList());
  }
  // Preparing the tree for a later start needs no display.
  EXPECT_EQ(run({"--materials", "5", "--no-start", tree()}, nullptr), 0) << err.toStdString();
  EXPECT_TRUE(QFile::exists(tree() + QStringLiteral("/EXE/MAT318")));
  EXPECT_EQ(handedOverUser(), QStringLiteral("ADMIN"));
  EXPECT_EQ(starts(), QStringList());
}

}  // namespace
}  // namespace mat
