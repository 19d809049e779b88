// The program started where no window can be opened: a plain message and exit code 1,
// never Qt's abort with a core dump.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

}  // namespace
