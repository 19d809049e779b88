// The program started where no window can be opened: a plain message and exit code 1,
// never Qt's abort with a core dump.
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "mat318_version.h"

namespace {

TEST(ProgramStart, WithoutADisplaySaysSoAndEndsWithoutACrash) {
  struct Case {
    const char* shows;
    const char* display;  // nullptr = unset
    const char* reason;
  };
  const Case cases[] = {
      {"no display named", nullptr, "DISPLAY is not set"},
      {"display without a server", ":987", "cannot connect to the X display \":987\""},
  };
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      env.remove(QString::fromLatin1(name));
    if (c.display) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(MAT318_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(),
              "MAT318 需要圖形顯示環境才能執行 (MAT318 needs a graphical display): " +
                  std::string(c.reason) + "\n");
  }
}

// --help and --version answer without a display and without touching the login store;
// an unknown option of a window start gets the usage on standard error and exit 1.
TEST(ProgramStart, HelpVersionAndUnknownOptionsNeedNoDisplay) {
  struct Case {
    const char* shows;
    QStringList args;
    int exitCode;
    const char* out;  // a text standard output holds
    const char* err;  // a text standard error holds
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, "--report", ""},
      {"help after a batch option's value", {"--report", "a.pdf", "--help"}, 0, "--date-from", ""},
      {"version", {"--version"}, 0, "MAT318 版本 " MAT318_VERSION, ""},
      {"an option's value is no option",
       {"--report=--help.pdf", "--version"},
       0,
       "MAT318 版本",
       ""},
      {"unknown option", {"--colour"}, 1, "", "unknown option --colour"},
  };
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(MAT318_PROGRAM), c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), c.exitCode);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QString::fromUtf8(c.out)));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    if (c.exitCode == 1) {
      EXPECT_TRUE(err.contains(QStringLiteral("用法："))) << err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("config/OX"))));
}

}  // namespace
