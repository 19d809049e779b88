// The demo tool run as a user runs it: a suite tree in a folder, the login hand-over in
// the settings store and the program started on the tree. The program here is a small
// script standing in for MAT318 that notes each start, so the tests see what the tool
// starts without opening a window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "app/values.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "mat318_version.h"
#include "platform/settings_store.h"
#include "platform/suite_folder.h"
#include "text/scrambler.h"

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
  // as on a machine without a desktop). installedTool: a copy of the tool laid out as
  // installed, run without MAT318_EXE. Returns the exit code, -1 for a crash.
  int run(const QStringList& args, const char* display = "offscreen",
          const QString& installedTool = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (installedTool.isEmpty())
      env.insert(QStringLiteral("MAT318_EXE"), program());
    else
      env.remove(QStringLiteral("MAT318_EXE"));
    env.remove(QStringLiteral("MAT318_SUITE"));
    env.insert(QStringLiteral("MAT318_FAKE_STARTS"), startsFile());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      env.remove(QString::fromLatin1(name));
    if (display) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(display));
    for (const auto& [k, v] : extraEnv) env.insert(k, v);
    QProcess p;
    p.setProcessEnvironment(env);
    if (terminal) p.setStandardInputFile(terminal->slavePath);
    p.start(installedTool.isEmpty() ? QString::fromUtf8(MAT318_DEMO_TOOL) : installedTool, args);
    QByteArray errBytes;
    if (terminal) {
      // Typed as a person types: once the question shows.
      p.setReadChannel(QProcess::StandardError);
      while (!errBytes.contains(terminal->prompt) && p.state() != QProcess::NotRunning &&
             p.waitForReadyRead(60000))
        errBytes += p.readAllStandardError();
      const QByteArray line = terminal->typed + '\n';
      if (errBytes.contains(terminal->prompt))
        (void)!::write(terminal->master, line.data(), size_t(line.size()));
    } else {
      p.write(input);
      p.closeWriteChannel();
    }
    if (!p.waitForFinished(120000)) return -2;
    err = QString::fromUtf8(errBytes + p.readAllStandardError());
    out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // The business database of the tree on the SQLite default.
  std::shared_ptr<Connection> business() const {
    auto c = std::make_shared<Connection>();
    c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + tree() +
            QStringLiteral("/DAT/MAT318.MDB;"));
    return c;
  }
  QString scalar(const QString& sql) const {
    return valueText(business()->Execute(sql)->Fields(0).Value());
  }
  // A material the user added, which only the first build knows nothing about.
  void addUserMaterial() const {
    business()->Execute(
        QStringLiteral("INSERT INTO STK (STKNo, STKName) VALUES ('USER-1', 'kept')"));
  }
  QString userMaterial() const {
    return scalar(QStringLiteral("SELECT count(*) FROM STK WHERE STKNo = 'USER-1'"));
  }

  // The demo users' stored password in the tree's menu database.
  QString storedPassword(const QString& user) const {
    Connection c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + tree() +
           QStringLiteral("/DAT/OXMENU.MDB;"));
    return valueText(
        c.Execute(QStringLiteral("SELECT UserPwd FROM OX_User WHERE UserID = '") + user + u'\'')
            ->Fields(0)
            .Value());
  }

  // The test server's string for a database of the test's own, dropped when the test ends
  // (the tool builds fixed schemas, which tests running beside it would take away); empty
  // when there is no server.
  QString serverOfItsOwn() {
    const QString base = qEnvironmentVariable("MAT318_PG_CONN");
    if (base.isEmpty()) return {};
    admin.Open(base);
    ownDatabase = QStringLiteral("t_demo_%1")
                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    admin.Execute(QStringLiteral("CREATE DATABASE ") + ownDatabase);
    return QString(base).replace(QRegularExpression(QStringLiteral("Database=[^;]*")),
                                 QStringLiteral("Database=") + ownDatabase);
  }
  void TearDown() override {
    if (!ownDatabase.isEmpty())
      admin.Execute(QStringLiteral("DROP DATABASE ") + ownDatabase +
                    QStringLiteral(" WITH (FORCE)"));
  }

  QTemporaryDir tmp;
  Connection admin;
  QString ownDatabase;
  QString err, out;
  QByteArray input;                     // standard input of the next run
  std::map<QString, QString> extraEnv;  // set for the next run
  // A terminal as standard input of the next run, and the line typed on it after prompt.
  struct Terminal {
    int master = -1, slave = -1;
    QString slavePath;
    QByteArray prompt, typed;
  };
  std::optional<Terminal> terminal;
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
    EXPECT_TRUE(
        err.contains(QStringLiteral("MAT318 needs a graphical display (DISPLAY is not set)")))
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

// A second run starts the program on the tree it finds, data and all; only --rebuild
// builds it anew. The other options keep their meaning on a kept tree.
TEST_F(DemoTool, SecondRunKeepsTheTreeAndItsDataAndOnlyStarts) {
  ASSERT_EQ(run({"--verbose", "--materials", "5", tree()}), 0) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("suite tree ready"))) << err.toStdString();
  const QString stkBefore = scalar(QStringLiteral("SELECT count(*) FROM STK"));
  addUserMaterial();
  QFile log(tree() + QStringLiteral("/LOG/MAT318.LOG"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write("what the first copy wrote\r\n");
  log.close();

  ASSERT_EQ(run({"--verbose", "--materials", "9", "--user", "CLERK", tree()}), 0)
      << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("suite tree kept"))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("--materials applies only when the tree is built")));
  EXPECT_EQ(userMaterial(), QStringLiteral("1"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM STK")).toInt(), stkBefore.toInt() + 1);
  EXPECT_EQ(QFileInfo(log.fileName()).size(), 27);
  EXPECT_EQ(handedOverUser(), QStringLiteral("CLERK"));
  const QString started = QStringLiteral("started ") + tree() + QStringLiteral("/EXE/MAT318");
  EXPECT_EQ(starts(), QStringList({started, started}));

  DeleteSetting(QStringLiteral("SYS"));
  ASSERT_EQ(run({"--handover-only", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(handedOverUser(), QStringLiteral("ADMIN"));
  EXPECT_EQ(starts().size(), 2);

  ASSERT_EQ(run({"--rebuild", "--materials", "7", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(userMaterial(), QStringLiteral("0"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM STK")), QStringLiteral("7"));
  EXPECT_EQ(starts().size(), 2);
}

// While a copy of the program runs on the tree, --rebuild is refused and nothing of the
// tree changes; a plain run starts no second copy and hands nothing over.
TEST_F(DemoTool, RebuildIsRefusedWhileACopyRunsOnTheTree) {
  ASSERT_EQ(run({"--materials", "5", "--no-start", tree()}), 0) << err.toStdString();
  addUserMaterial();
  // A long-running program in the place of the tree's MAT318.
  const QString exe = tree() + QStringLiteral("/EXE/MAT318");
  ASSERT_TRUE(QFile::remove(exe));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  QProcess copy;
  copy.start(exe, {QStringLiteral("60")});
  ASSERT_TRUE(copy.waitForStarted());
  const QString pid = QString::number(copy.processId());
  DeleteSetting(QStringLiteral("SYS"));

  EXPECT_EQ(run({"--rebuild", tree()}), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("(process ") + pid + u')')) << err.toStdString();
  EXPECT_EQ(userMaterial(), QStringLiteral("1"));
  EXPECT_EQ(handedOverUser(), QString());

  EXPECT_EQ(run({tree()}), 0);
  EXPECT_TRUE(err.contains(QStringLiteral("already runs"))) << err.toStdString();
  EXPECT_EQ(handedOverUser(), QString());
  EXPECT_EQ(starts(), QStringList());

  copy.kill();
  copy.waitForFinished();
  QFile::remove(exe);
  ASSERT_TRUE(QFile::copy(program(), exe));
  ASSERT_EQ(run({"--rebuild", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(userMaterial(), QStringLiteral("0"));
}

// A tree missing some of its parts is not built over: its data stays until --rebuild.
TEST_F(DemoTool, IncompleteTreeIsLeftAlone) {
  ASSERT_EQ(run({"--materials", "5", "--no-start", tree()}), 0) << err.toStdString();
  addUserMaterial();
  ASSERT_TRUE(QFile::remove(tree() + QStringLiteral("/DAT/OXMSG.MDB")));
  EXPECT_EQ(run({tree()}), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("incomplete (missing DAT/OXMSG.MDB)")))
      << err.toStdString();
  EXPECT_EQ(userMaterial(), QStringLiteral("1"));
  EXPECT_EQ(starts(), QStringList());
}

// --cnt hands over any connection string as the business connection, with or without
// building the tree; its password is stored only scrambled and the menu's string stays
// the tree's own.
TEST_F(DemoTool, CntHandsOverAnyConnectionString) {
  const QString odbc = QStringLiteral("Provider=MSDASQL;Driver={SQLite3};Database=") + tree() +
                       QStringLiteral("/DAT/MAT318.MDB");
  struct Case {
    const char* what;
    QStringList args;
    QString handedOver;
    QString password;
  };
  const Case cases[] = {
      {"building the tree", {"--materials", "3", "--no-start", "--cnt", odbc, tree()}, odbc, {}},
      {"hand-over only, password split off",
       {"--handover-only", "--no-start", "--cnt", odbc + QStringLiteral(";PWD=s3cret"), tree()},
       odbc,
       QStringLiteral("s3cret")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteSetting(QStringLiteral("OX_FEN"));
    ASSERT_EQ(run(c.args), 0) << err.toStdString();
    const QString app =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("APID"));
    EXPECT_EQ(parseConnectionString(
                  GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("ADOCntStr"), app)),
              parseConnectionString(c.handedOver));
    const QString pwd = GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("DBPWD"), app);
    EXPECT_FALSE(!c.password.isEmpty() && pwd.contains(c.password));
    EXPECT_EQ(Encrypt(pwd, QStringLiteral("OX_FEN")), c.password);
    EXPECT_EQ(
        GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("OXMENUCNTSTR")),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + tree() +
            QStringLiteral("/DAT/OXMENU.MDB;"));
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM STK")), QStringLiteral("3"));
  EXPECT_EQ(run({"--cnt", "", tree()}), 2);
}

// No password is built in: a new tree's demo users get one made at random, shown once on
// standard output, or the one --password reads; a run that went well says nothing else
// (cron mails what a job prints) unless --verbose.
TEST_F(DemoTool, DemoUsersGetAPasswordAndASuccessIsQuiet) {
  ASSERT_EQ(run({"--materials", "3", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(err, QString());
  const QRegularExpressionMatch shown =
      QRegularExpression(QStringLiteral("登入密碼：(\\S+)（只顯示這一次")).match(out);
  ASSERT_TRUE(shown.hasMatch()) << out.toStdString();
  const QString made = shown.captured(1);
  EXPECT_GE(made.size(), 10);
  EXPECT_EQ(storedPassword(QStringLiteral("ADMIN")), EncryptPwd(made));
  EXPECT_EQ(storedPassword(QStringLiteral("CLERK")), EncryptPwd(made));

  // Hand-overs say nothing, and show no password again.
  for (const QStringList& args :
       {QStringList{"--handover-only", "--no-start", tree()}, QStringList{"--no-start", tree()}}) {
    ASSERT_EQ(run(args), 0) << err.toStdString();
    EXPECT_EQ(err, QString());
    EXPECT_EQ(out, QString());
  }
  ASSERT_EQ(run({"--verbose", "--handover-only", "--no-start", tree()}), 0);
  EXPECT_TRUE(err.contains(QStringLiteral("login handed over (user ADMIN)"))) << err.toStdString();

  // --password on a kept tree: the demo users take the one given; none given is refused.
  input = "another pw\n";
  ASSERT_EQ(run({"--password", "--handover-only", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(storedPassword(QStringLiteral("ADMIN")), EncryptPwd(QStringLiteral("another pw")));
  EXPECT_EQ(out, QString());
  for (const char* refused : {"\n", "密碼\n"}) {  // none, or one the stored form cannot hold
    input = refused;
    EXPECT_EQ(run({"--password", "--no-start", tree()}), 1) << refused;
  }
  EXPECT_EQ(storedPassword(QStringLiteral("ADMIN")), EncryptPwd(QStringLiteral("another pw")));
}

// --handover-only hands over only to a suite tree: a missing folder, or one without a
// tree, is refused and nothing is handed over or saved.
TEST_F(DemoTool, HandOverOnlyNeedsATree) {
  QDir().mkpath(tmp.filePath(QStringLiteral("empty")));
  for (const QString& folder :
       {tmp.filePath(QStringLiteral("nosuchfolder")), tmp.filePath(QStringLiteral("empty"))}) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_EQ(run({"--handover-only", "--no-start", folder}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("holds no complete suite tree"))) << err.toStdString();
    EXPECT_EQ(handedOverUser(), QString());
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("nosuchfolder"))).exists());
  }
}

// A tree made on a PostgreSQL server keeps the server in its settings file (the password
// only scrambled), and a later hand-over without --pg reaches the same server.
TEST_F(DemoTool, ATreeOnAServerRemembersIt) {
  const QString pg = serverOfItsOwn();
  if (pg.isEmpty()) GTEST_SKIP() << "no PostgreSQL server (MAT318_PG_CONN)";
  QString password;
  for (const auto& [k, v] : parseConnectionString(pg))
    if (k.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0) password = v;
  if (password.isEmpty()) GTEST_SKIP() << "the test server's string holds no password";
  ASSERT_EQ(run({"--pg", pg, "--materials", "3", "--no-start", tree()}), 0) << err.toStdString();
  QFile ini(tree() + QStringLiteral("/DAT/OXPARAM.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray settings = ini.readAll();
  EXPECT_FALSE(settings.contains(password.toUtf8()));
  EXPECT_TRUE(settings.contains("mat318demo"));
  EXPECT_TRUE(settings.contains("DBPWD="));

  DeleteSetting(QStringLiteral("SYS"));
  DeleteSetting(QStringLiteral("OX_FEN"));
  ASSERT_EQ(run({"--handover-only", "--no-start", tree()}), 0) << err.toStdString();
  const QString app =
      GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("APID"));
  const QString main = GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("ADOCntStr"), app);
  EXPECT_TRUE(main.contains(QStringLiteral("Search Path=mat318demo"))) << main.toStdString();
  EXPECT_FALSE(main.contains(QStringLiteral("Jet")));
  EXPECT_EQ(Encrypt(GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("DBPWD"), app),
                    QStringLiteral("OX_FEN")),
            password);
  EXPECT_TRUE(
      GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("OXMENUCNTSTR"))
          .contains(QStringLiteral("mat318menu")));
}

// The server's password never has to stand on the command line, where every user sees it
// with ps: a --pg string without it takes it from PGPASSWORD or a password file (the
// client library's own places), or asks on the terminal; with none of them nothing is
// built. A password typed is kept as one in the string is: only scrambled.
TEST_F(DemoTool, ServerPasswordIsTakenFromTheEnvironmentOrTheTerminal) {
  const QString pg = serverOfItsOwn();
  if (pg.isEmpty()) GTEST_SKIP() << "no PostgreSQL server (MAT318_PG_CONN)";
  QString password, port;
  QStringList bare;
  for (const auto& [k, v] : parseConnectionString(pg)) {
    if (k.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
      password = v;
    else
      bare << k + u'=' + quoteConnectionStringValue(v);
    if (k.compare(QStringLiteral("Port"), Qt::CaseInsensitive) == 0) port = v;
  }
  if (password.isEmpty()) GTEST_SKIP() << "the test server's string holds no password";
  QFile passFile(tmp.filePath(QStringLiteral("pgpass")));
  ASSERT_TRUE(passFile.open(QIODevice::WriteOnly));
  passFile.write(QStringLiteral("*:%1:*:*:%2\n").arg(port, password).toUtf8());
  passFile.close();
  passFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QString noPassFile = tmp.filePath(QStringLiteral("no-pgpass"));

  struct Case {
    const char* name;
    QString passwordVar, passFile;
    bool onTerminal;
    QByteArray typed;
    int exit;
    bool storesPassword;  // DBPWD in the tree's settings
  };
  const Case cases[] = {
      {"PGPASSWORD", password, noPassFile, false, {}, 0, false},
      {"password file", {}, passFile.fileName(), false, {}, 0, false},
      {"typed on the terminal", {}, noPassFile, true, password.toUtf8(), 0, true},
      {"nothing typed on the terminal", {}, noPassFile, true, {}, 1, false},
      {"no terminal to ask on", {}, noPassFile, false, {}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(tree()).removeRecursively();
    extraEnv = {{QStringLiteral("PGPASSWORD"), c.passwordVar},
                {QStringLiteral("PGPASSFILE"), c.passFile}};
    if (c.onTerminal) {
      Terminal t;
      char name[64] = {};
      ASSERT_EQ(::openpty(&t.master, &t.slave, name, nullptr, nullptr), 0);
      t.slavePath = QString::fromLocal8Bit(name);
      t.prompt = QByteArray("資料庫密碼");
      t.typed = c.typed;
      terminal = t;
    }
    const int code =
        run({"--pg", bare.join(u';'), "--materials", "3", "--rebuild", "--no-start", tree()});
    if (terminal) {
      ::close(terminal->master);
      ::close(terminal->slave);
      terminal.reset();
    }
    ASSERT_EQ(code, c.exit) << err.toStdString();
    EXPECT_FALSE(err.contains(password)) << err.toStdString();
    const QString ini = tree() + QStringLiteral("/DAT/OXPARAM.INI");
    if (c.exit != 0) {
      EXPECT_TRUE(err.contains(QStringLiteral("PGPASSWORD"))) << err.toStdString();
      EXPECT_FALSE(QFileInfo::exists(ini));
      continue;
    }
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_FALSE(text.contains(password.toUtf8()));
    EXPECT_EQ(text.contains("DBPWD="), c.storesPassword);
    const QString app =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"), QStringLiteral("APID"));
    EXPECT_EQ(Encrypt(GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("DBPWD"), app),
                      QStringLiteral("OX_FEN")),
              c.storesPassword ? password : QString());
  }
  extraEnv.clear();
}

// --help and --version print and end before anything is checked or written; every option
// that takes a value takes it as --name=value too.
TEST_F(DemoTool, HelpVersionAndEqualsForms) {
  struct Case {
    const char* what;
    QStringList args;
    int exit;
    QString stdoutStart, stderrStart;
  };
  const Case cases[] = {
      {"help", {"--rebuild", "--help", tree()}, 0, "用法：\n  mat318-demo [--pg", ""},
      {"version", {"--version"}, 0, QStringLiteral("mat318-demo 版本 " MAT318_VERSION "\n"), ""},
      {"help as a value is a value", {"--user", "--help", tree()}, 2, "", "用法：\n  mat318-demo"},
      {"unknown option", {"--bogus", tree()}, 2, "", "用法：\n  mat318-demo"},
      {"= on an option without a value", {"--no-start=1", tree()}, 2, "", "用法：\n  mat318-demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.args), c.exit) << err.toStdString();
    // An empty expectation: nothing at all on that stream.
    for (const auto& [seen, start] : {std::pair{out, c.stdoutStart}, std::pair{err, c.stderrStart}})
      EXPECT_TRUE(start.isEmpty() ? seen.isEmpty() : seen.startsWith(start)) << seen.toStdString();
    EXPECT_FALSE(QDir(tree()).exists());
    EXPECT_EQ(handedOverUser(), QString());
  }
  ASSERT_EQ(run({"--help"}), 0);
  for (const char* option : {"--pg", "--cnt", "--user", "--materials", "--password", "--no-start",
                             "--handover-only", "--rebuild", "--verbose", "--help", "--version"})
    EXPECT_TRUE(out.contains(QStringLiteral("\n  ") + QLatin1String(option))) << option;

  ASSERT_EQ(run({"--materials=4", "--user=clerk", "--no-start", tree()}), 0) << err.toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM STK")), QStringLiteral("4"));
  EXPECT_EQ(handedOverUser(), QStringLiteral("CLERK"));
}

// Installed beside the program (as in /usr/bin), the tool puts no copy of the program into
// the tree, saves the tree as the suite folder when none is saved, and starts the
// installed program on it through MAT318_SUITE.
TEST_F(DemoTool, InstalledToolStartsTheInstalledProgramOnTheTree) {
  const QString bin = tmp.filePath(QStringLiteral("usr/bin"));
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString tool = bin + QStringLiteral("/mat318-demo");
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(MAT318_DEMO_TOOL), tool));
  QFile fake(bin + QStringLiteral("/MAT318"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\necho \"started $0 on $MAT318_SUITE\" >> \"$MAT318_FAKE_STARTS\"\n");
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::remove(suiteFolderSettingFile());

  ASSERT_EQ(run({"--materials", "3", tree()}, "offscreen", tool), 0) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(tree() + QStringLiteral("/EXE/MAT318")));
  EXPECT_TRUE(QFileInfo(tree() + QStringLiteral("/EXE")).isDir());
  EXPECT_EQ(savedSuiteFolder(), tree());
  EXPECT_EQ(starts(), QStringList{QStringLiteral("started ") + fake.fileName() +
                                  QStringLiteral(" on ") + tree()});
  EXPECT_EQ(handedOverUser(), QStringLiteral("ADMIN"));

  // A second tree is started as asked, but the saved suite folder stays the user's choice.
  const QString other = tmp.filePath(QStringLiteral("other"));
  ASSERT_EQ(run({"--materials", "3", other}, "offscreen", tool), 0) << err.toStdString();
  EXPECT_EQ(savedSuiteFolder(), tree());
  EXPECT_EQ(starts().value(1),
            QStringLiteral("started ") + fake.fileName() + QStringLiteral(" on ") + other);
  QFile::remove(suiteFolderSettingFile());
}

}  // namespace
}  // namespace mat
