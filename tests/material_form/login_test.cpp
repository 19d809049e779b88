// A start on the demo suite with no login handed over (no suite main menu on this
// desktop): the log-in box, answered by key presses as a person answers it, lets the
// right user in to the run-right check, and ends the program after three wrong answers
// or a cancel. The box is the program's own (the Qt Ui services); only ending the
// process is replaced, so the test sees the exit status.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "material_form/fm_mat318.h"
#include "material_form/start.h"
#include "platform/program_info.h"
#include "platform/program_state.h"
#include "platform/qt/qt_ui.h"
#include "platform/settings_store.h"
#include "support/fixtures.h"
#include "text/scrambler.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

#ifdef MAT318_DEMO_PATH

// The program's own boxes; ending the program is reported to the test instead.
class EndingQtUi : public QtUi {
 public:
  [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded(exitCode); }
};

// A person at the keyboard: answers each log-in box with the next user id and password
// (typed into the fields, then Enter; an empty user id with password "<Esc>" presses
// Escape) and each message box with Enter, noting what the boxes said.
class Typist : public QObject {
 public:
  struct Answer {
    QString userId;
    QString password;
  };
  explicit Typist(QList<Answer> answers) : answers_(std::move(answers)) {
    connect(&timer_, &QTimer::timeout, this, &Typist::look);
    timer_.start(20);
  }
  QStringList seen;  // "log-in" for a log-in box, the text of a message box

 private:
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    // A box is answered once (a later box may take the same address).
    if (!modal || !modal->isVisible() || modal->property("answered").toBool()) return;
    modal->setProperty("answered", true);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen << box->text();
      QTest::keyClick(box, Qt::Key_Return);
      return;
    }
    if (modal->objectName() != u"dlgLogIn"_s) return;
    seen << u"log-in"_s;
    if (answers_.isEmpty()) {
      QTest::keyClick(modal, Qt::Key_Escape);
      return;
    }
    const Answer a = answers_.takeFirst();
    if (a.password == u"<Esc>"_s) {
      QTest::keyClick(modal, Qt::Key_Escape);
      return;
    }
    auto* user = modal->findChild<QLineEdit*>(u"txtUserID"_s);
    auto* password = modal->findChild<QLineEdit*>(u"txtPassword"_s);
    if (!user || !password) return;
    QTest::keyClick(user, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(user, Qt::Key_Backspace);
    QTest::keyClicks(user, a.userId);
    QTest::keyClicks(password, a.password);
    QTest::keyClick(password, Qt::Key_Return);
  }

  QList<Answer> answers_;
  QTimer timer_;
};

const QString kPassword = u"s3cret Pw;'"_s;

class LogInStart : public test::MatTest {
 protected:
  // One demo tree for all cases, its demo users given kPassword on standard input.
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MAT318_EXE"_s,
               QCoreApplication::applicationFilePath());  // any program file will do
    demo.setProcessEnvironment(env);
    demo.start(QString::fromUtf8(MAT318_DEMO_PATH),
               {u"--materials"_s, u"20"_s, u"--password"_s, u"--no-start"_s, tree()});
    demo.write((kPassword + u"\n"_s).toUtf8());
    demo.closeWriteChannel();
    ASSERT_TRUE(demo.waitForFinished(120000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static QString tree() { return dir->filePath(u"suite"_s); }

  void TearDown() override {
    QDir::setCurrent(here);
    setProgramPathForTest({});
    MatTest::TearDown();
  }

  // A start of the program on the tree with nothing handed over, the boxes answered by
  // answers; the exit status when the program ended, nullopt when it went on.
  std::optional<int> start(const QList<Typist::Answer>& answers, QStringList& seen) {
    resetGlobals();
    setUi(&qtUi);
    setProgramPathForTest(tree() + u"/EXE/MAT318"_s);
    DeleteSetting(u"SYS"_s);
    DeleteSetting(u"OX_FEN"_s);
    Typist typist(answers);
    std::optional<int> ended;
    try {
      Main(realStartSteps());
    } catch (const ProgramEnded& e) {
      ended = e.exitCode;
    }
    seen = typist.seen;
    return ended;
  }

  EndingQtUi qtUi;
  QString here = QDir::currentPath();
  static QTemporaryDir* dir;
};
QTemporaryDir* LogInStart::dir = nullptr;

TEST_F(LogInStart, TheRightAnswerOpensTheFormWithTheGroupsRights) {
  const struct {
    const char* name;
    QList<Typist::Answer> answers;
    QString user, group;
    bool printButton;
  } cases[] = {
      {"the manager", {{u"ADMIN"_s, kPassword}}, u"ADMIN"_s, u"MGR"_s, true},
      {"the clerk may not print", {{u"CLERK"_s, kPassword}}, u"CLERK"_s, u"STAFF"_s, false},
      {"after an unknown user id",
       {{u"NOBODY"_s, kPassword}, {u"ADMIN"_s, kPassword}},
       u"ADMIN"_s,
       u"MGR"_s,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList seen;
    EXPECT_FALSE(start(c.answers, seen).has_value());
    ASSERT_NE(gvMainForm, nullptr);
    EXPECT_TRUE(gvMainForm->isVisible());
    EXPECT_EQ(gvMainForm->windowTitle(), u"物料資料列印"_s);  // from the demo suite's Caption.txt
    EXPECT_EQ(gvUserID, c.user);
    EXPECT_EQ(gvGrpID, c.group);
    auto* print = gvMainForm->findChild<QPushButton*>(u"cmdPrint"_s);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->isVisibleTo(gvMainForm), c.printButton);
    EXPECT_EQ(seen.count(u"log-in"_s), c.answers.size());
  }
  // The password is written nowhere: not in the store, in clear or in its stored form.
  QFile store(settingsStoreFile());
  const QByteArray stored = store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
  EXPECT_FALSE(stored.contains(kPassword.toUtf8()));
  EXPECT_FALSE(stored.contains(EncryptPwd(kPassword).toUtf8()));
}

TEST_F(LogInStart, WrongAnswersSayTheSameAndTheThirdEndsTheProgram) {
  QStringList seen;
  EXPECT_EQ(start({{u"ADMIN"_s, u"wrong"_s}, {u"NOBODY"_s, kPassword}, {u"ADMIN"_s, u""_s}}, seen),
            1);
  // A wrong password and an unknown user id get the same words.
  EXPECT_EQ(seen, QStringList({u"log-in"_s, u"使用者代號或密碼錯誤，請重新輸入。"_s, u"log-in"_s,
                               u"使用者代號或密碼錯誤，請重新輸入。"_s, u"log-in"_s,
                               u"使用者代號或密碼錯誤三次，程式結束。"_s}));
  EXPECT_TRUE(!gvMainForm || !gvMainForm->isVisible());
  EXPECT_TRUE(gvGrpID.isEmpty());  // no login was given
}

TEST_F(LogInStart, CancellingEndsWithoutAnError) {
  QStringList seen;
  EXPECT_EQ(start({{QString(), u"<Esc>"_s}}, seen), 0);
  EXPECT_EQ(seen, QStringList{u"log-in"_s});
  EXPECT_TRUE(!gvMainForm || !gvMainForm->isVisible());
}

// A suite's own DAT folder of Access files (read-only to the program): the log-in box
// checks the user in the Access menu database the same way. The fixture's users have
// the password 1234.
TEST_F(LogInStart, AnAccessDatFolderLogsInTheSame) {
  const QString access = dir->filePath(u"access"_s);
  ASSERT_TRUE(QDir().mkpath(access + u"/DAT"_s));
  ASSERT_TRUE(QDir().mkpath(access + u"/EXE"_s));
  ASSERT_TRUE(QDir().mkpath(access + u"/LOG"_s));
  ASSERT_TRUE(QFile::copy(tree() + u"/DAT/OXPARAM.INI"_s, access + u"/DAT/OXPARAM.INI"_s));
  ASSERT_TRUE(QFile::copy(tree() + u"/EXE/MAT318"_s, access + u"/EXE/MAT318"_s));
  for (const char* file : {"MAT318.MDB", "OXMENU.MDB", "OXMSG.MDB"})
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(MAT318_SOURCE_TREE "/tests/data/jet/") + QLatin1String(file),
                    access + u"/DAT/"_s + QLatin1String(file)));
  resetGlobals();
  setUi(&qtUi);
  setProgramPathForTest(access + u"/EXE/MAT318"_s);
  DeleteSetting(u"SYS"_s);
  DeleteSetting(u"OX_FEN"_s);
  Typist typist({{u"CLERK"_s, u"wrong"_s}, {u"CLERK"_s, u"1234"_s}});
  Main(realStartSteps());
  EXPECT_EQ(typist.seen,
            QStringList({u"log-in"_s, u"使用者代號或密碼錯誤，請重新輸入。"_s, u"log-in"_s}));
  ASSERT_NE(gvMainForm, nullptr);
  EXPECT_TRUE(gvMainForm->isVisible());
  EXPECT_EQ(gvUserID, u"CLERK"_s);
  EXPECT_EQ(gvGrpID, u"STAFF"_s);
}

// A login handed over by the main menu (here the demo tool) goes first, unchanged: no
// box is shown.
TEST_F(LogInStart, AHandOverStartsWithoutTheBox) {
  resetGlobals();
  QProcess demo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"MAT318_EXE"_s, QCoreApplication::applicationFilePath());
  demo.setProcessEnvironment(env);
  demo.start(QString::fromUtf8(MAT318_DEMO_PATH),
             {u"--user"_s, u"CLERK"_s, u"--handover-only"_s, u"--no-start"_s, tree()});
  ASSERT_TRUE(demo.waitForFinished(60000));
  ASSERT_EQ(demo.exitCode(), 0);
  setUi(&qtUi);
  setProgramPathForTest(tree() + u"/EXE/MAT318"_s);
  Typist typist({});
  Main(realStartSteps());
  EXPECT_TRUE(typist.seen.isEmpty());
  ASSERT_NE(gvMainForm, nullptr);
  EXPECT_TRUE(gvMainForm->isVisible());
  EXPECT_EQ(gvUserID, u"CLERK"_s);
}

#endif

}  // namespace
}  // namespace mat
