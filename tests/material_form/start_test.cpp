// The start sequence: its fixed order, the silent end of a second copy, the refusal box
// and the report of a failing step.
#include <QFile>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/run_error.h"
#include "material_form/start.h"
#include "platform/cp950.h"
#include "support/fixtures.h"

namespace mat {
namespace {

class StartTest : public test::MatTest {
 protected:
  // Steps that write their names into calls; setRight answers with allow/reason.
  StartSteps recordingSteps() {
    StartSteps s;
    s.progId = QStringLiteral("MAT318");
    s.anotherCopyRunning = [this] {
      calls << "lock";
      return CopyCheck{anotherCopy, copyCheckSkipped};
    };
    s.enterProgramFolder = [this] { calls << "folder"; };
    s.initGlobal = [this] {
      calls << "InitGlobal";
      gvLogFile = tmpPath(QStringLiteral("MAT318.LOG"));
    };
    s.initMsgDB = [this] { calls << "InitMsgDB"; };
    s.logIn = [this] { calls << "LogIn"; };
    s.initGCNT = [this] { calls << "InitGCNT"; };
    s.createMainForm = [this] {
      calls << "create";
      return nullptr;
    };
    s.setRight = [this](const QString& progId, QString& reason, fmMAT318*) {
      calls << "SetRight:" + progId;
      reason = this->reason;
      return allow;
    };
    s.localMsg = [this](const QString& id) {
      calls << "LocalMsg:" + id;
      return QStringLiteral("程式停止執行");
    };
    s.showForm = [this](fmMAT318*) { calls << "show"; };
    return s;
  }

  QStringList calls;
  bool anotherCopy = false;
  QString copyCheckSkipped;
  bool allow = true;
  QString reason;
};

TEST_F(StartTest, RunsEveryStepInOrderAndShowsTheForm) {
  Main(recordingSteps());
  EXPECT_EQ(calls, QStringList({"lock", "folder", "InitGlobal", "InitMsgDB", "LogIn", "InitGCNT",
                                "create", "SetRight:MAT318", "show"}));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(StartTest, SecondCopyEndsSilentlyBeforeAnythingElse) {
  anotherCopy = true;
  EXPECT_THROW(Main(recordingSteps()), ProgramEnded);
  EXPECT_EQ(calls, QStringList({"lock"}));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A lock file that cannot be made must not keep the program from starting: it starts,
// and the LOG file (known once InitGlobal ran) tells why the check was skipped.
TEST_F(StartTest, AProgramWithoutASuiteGoesOnOnlyWhenOneIsFound) {
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "found" : "the user chose to end");
    calls.clear();
    StartSteps s = recordingSteps();
    s.findSuite = [&] {
      calls << "suite";
      return found;
    };
    if (found) {
      Main(s);
      EXPECT_EQ(calls, QStringList({"lock", "suite", "folder", "InitGlobal", "InitMsgDB", "LogIn",
                                    "InitGCNT", "create", "SetRight:MAT318", "show"}));
    } else {
      EXPECT_THROW(Main(s), ProgramEnded);
      EXPECT_EQ(calls, QStringList({"lock", "suite"}));
    }
  }
}

TEST_F(StartTest, SkippedCopyCheckStartsAndWritesOneLogLine) {
  copyCheckSkipped =
      QStringLiteral("單一執行檢查略過：無法建立鎖定檔 /run/user/7/MAT318.lock (資料夾不存在)");
  Main(recordingSteps());
  EXPECT_EQ(calls.last(), QStringLiteral("show"));
  EXPECT_TRUE(ui.boxes.isEmpty());
  QFile log(gvLogFile);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines =
      fromCp950(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" => ") + copyCheckSkipped))
      << lines[0].toStdString();
}

TEST_F(StartTest, CheckedCopyWritesNoLogLine) {
  Main(recordingSteps());
  EXPECT_FALSE(QFile::exists(gvLogFile));
}

TEST_F(StartTest, RefusedRunRightShowsTheReasonAndEnds) {
  allow = false;
  reason = QStringLiteral("無此使用者");
  try {
    Main(recordingSteps());
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.exitCode, 1);  // an error box ends a start that failed
  }
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, QStringLiteral("無此使用者\r\n程式停止執行"));
  EXPECT_EQ(ui.boxes[0].style, vbCritical + vbOKOnly);
  EXPECT_EQ(ui.boxes[0].title, QString());
  EXPECT_EQ(calls.last(), QStringLiteral("LocalMsg:ProgStopRun"));
  EXPECT_FALSE(calls.contains("show"));
}

TEST_F(StartTest, FailingStepIsReportedAndTheRestDoesNotRun) {
  StartSteps s = recordingSteps();
  s.initGlobal = [] { throw RunError(53, QStringLiteral("File not found")); };
  Main(s);  // returns: no window exists, the process ends with Main
  EXPECT_EQ(calls, QStringList({"lock", "folder"}));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("sub_Main")))
      << ui.boxes[0].text.toStdString();
  EXPECT_EQ(Err().number, 53);
}

}  // namespace
}  // namespace mat
