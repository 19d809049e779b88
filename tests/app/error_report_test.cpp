/*
 * Checks the run-error reporters and guards against the fixture's fake ui, which records boxes,
 * beeps, pointer resets and queued answers. Each test sets an error through Err() with fail(),
 * then calls a reporter, WriteLog, WriteTEXT or a guard (guarded, guardedSub, runSteps,
 * ignoreErrors). It compares the ERR or log file byte for byte with code page 950 text and checks
 * the recorded boxes. A fixed clock makes every time stamp predictable.
 */
#include "app/error_report.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/clock.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "support/fixtures.h"

namespace mat {
namespace {

// Shows with a two-digit year and "/" in ERR records and with a four-digit year and "-" in log
// lines, as the expected texts spell out.
const QDateTime kReportTime(QDate(2024, 5, 17), QTime(14, 3, 9));

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  // A missing file gives empty bytes, so comparing with empty text also checks that nothing was
  // written.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ErrorReport : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    // Points both reporters' files into the test's temporary folder.
    gvErrFile = tmpPath(u"MAT318.ERR"_qs);
    gvLogFile = tmpPath(u"MAT318.LOG"_qs);
  }
  void fail(long number, const QString& description) {
    Err().number = number;
    Err().description = description;
  }
  // Every time stamp written while the fixture lives is kReportTime.
  ClockOverride clock{kReportTime};
};

TEST_F(ErrorReport, ErrRecordIsByteExactCodePage950) {
  fail(13, u"Type mismatch"_qs);
  ShowRunError(u"InitGlobal"_qs);
  // The worked example, as code page 950 bytes; the file did not exist before, so the
  // record starts at its first byte.
  const QByteArray expected =
      "**\xB0\x4F\xBF\xFD\xAE\xC9\xB6\xA1 - 24/05/17, 14:03:09 \r\n"
      "\xB3\x42\xB2\x7A\xB5\x7B\xA7\xC7: (InitGlobal)\r\n"
      "\xB0\xF5\xA6\xE6\xBF\xF9\xBB\x7E, \xA5\x4E\xBD\x58:  13\r\n"
      "\xB0\x54\xAE\xA7: \r\n"
      "     Type mismatch\r\n"
      "\r\n";
  EXPECT_EQ(fileBytes(gvErrFile), expected);
  // The box holds the record without its time line; only the file record starts with "**" and the
  // time.
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(
      ui.boxes[0].text,
      u"處理程序: (InitGlobal)\r\n執行錯誤, 代碼:  13\r\n訊息: \r\n     Type mismatch\r\n\r\n"_qs);
  EXPECT_EQ(ui.boxes[0].style, vbOKOnly + vbExclamation);
  EXPECT_EQ(ui.boxes[0].title, u"物料資料列印"_qs);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ui.pointerResets, 1);
}

TEST_F(ErrorReport, ErrorNumberLine) {
  const struct {
    const char* name;
    long number;
    QString line;
  } cases[] = {
      {"positive gets a blank in front", 5, u"執行錯誤, 代碼:  5"_qs},
      {"zero counts as not negative", 0, u"執行錯誤, 代碼:  0"_qs},
      {"minus sign takes the blank's place", -2147217900, u"執行錯誤, 代碼: -2147217900"_qs},
  };
  // After the colon's blank, a non-negative number gets one more blank and a negative number gets
  // its minus sign there; the number line is the second line of the split report.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fail(c.number, u"d"_qs);
    EXPECT_EQ(runErrorReportText(u"x"_qs).split(u"\r\n"_qs).at(1), c.line);
  }
}

TEST_F(ErrorReport, ReportersDifferInBeepBoxAndPointer) {
  const QString report =
      u"處理程序: (cmdPrint_Click)\r\n執行錯誤, 代碼:  5\r\n訊息: \r\n     bad\r\n\r\n"_qs;
  const struct {
    const char* name;
    int (*run)();
    QList<int> answers;
    int result;
    int beeps;
    int boxes;
    int pointerResets;
    QString boxText;
    int style;
  } cases[] = {
      {"show: OK box",
       [] {
         ShowRunError(u"cmdPrint_Click"_qs);
         return -1;
       },
       {},
       -1,
       1,
       1,
       1,
       report,
       vbOKOnly + vbExclamation},
      {"ask answered yes",
       [] { return AskRunError(u"cmdPrint_Click"_qs); },
       {vbYes},
       vbYes,
       1,
       1,
       1,
       report + u"  是否要繼續執行作業?"_qs,
       vbYesNo + vbExclamation},
      {"ask answered no",
       [] { return AskRunError(u"cmdPrint_Click"_qs); },
       {vbNo},
       vbNo,
       1,
       1,
       1,
       report + u"  是否要繼續執行作業?"_qs,
       vbYesNo + vbExclamation},
      {"ask when the box cannot be shown",
       [] { return AskRunError(u"cmdPrint_Click"_qs); },
       {0},
       0,
       1,
       1,
       1,
       report + u"  是否要繼續執行作業?"_qs,
       vbYesNo + vbExclamation},
      {"log: silent",
       [] {
         LogRunError(u"cmdPrint_Click"_qs);
         return -1;
       },
       {},
       -1,
       0,
       0,
       0,
       {},
       0},
  };
  // Each case starts with no ERR file, no recorded box and a fresh answer queue, so the record
  // compared is this case's alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(gvErrFile);
    ui.boxes.clear();
    ui.beeps = ui.pointerResets = 0;
    ui.answers.clear();
    // The queued answer is what the fake box returns; 0 stands for a box that could not be shown,
    // and AskRunError returns it unchanged.
    for (int a : c.answers) ui.answers.enqueue(a);
    fail(5, u"bad"_qs);
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(ui.beeps, c.beeps);
    EXPECT_EQ(ui.pointerResets, c.pointerResets);
    ASSERT_EQ(ui.boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(ui.boxes[0].text, c.boxText);
      EXPECT_EQ(ui.boxes[0].style, c.style);
      EXPECT_EQ(ui.boxes[0].title, u"物料資料列印"_qs);
    }
    // Every reporter writes the same record; none clears the error.
    EXPECT_EQ(fileBytes(gvErrFile), toCp950(u"**記錄時間 - 24/05/17, 14:03:09 \r\n"_qs + report));
    EXPECT_EQ(Err().number, 5);
  }
}

TEST_F(ErrorReport, RecordsAppendAndKeepLineBreaksOfTheDescription) {
  fail(3265, u"first line\r\nsecond line"_qs);
  LogRunError(u"getRst"_qs);
  fail(76, u"Path not found"_qs);
  LogRunError(u"InitGlobal"_qs);
  // The second record follows the first directly, and the description's own CR LF is written as
  // is, so only its first line gets the five-blank indent.
  EXPECT_EQ(
      fileBytes(gvErrFile),
      toCp950(
          u"**記錄時間 - 24/05/17, 14:03:09 \r\n處理程序: (getRst)\r\n執行錯誤, 代碼:  3265\r\n"
          "訊息: \r\n     first line\r\nsecond line\r\n\r\n"
          "**記錄時間 - 24/05/17, 14:03:09 \r\n處理程序: (InitGlobal)\r\n執行錯誤, 代碼:  76\r\n"
          "訊息: \r\n     Path not found\r\n\r\n"_qs));
}

TEST_F(ErrorReport, MissingLogFolderStillShowsTheBox) {
  gvErrFile = tmpPath(u"LOG/MAT318.ERR"_qs);
  fail(5, u"bad"_qs);
  ShowRunError(u"x"_qs);
  // The box is still shown although the record could not be written.
  EXPECT_EQ(ui.boxes.size(), 1);
  EXPECT_FALSE(QDir(tmpPath(u"LOG"_qs)).exists());  // no folder is created
  gvErrFile.clear();                                // no ERR file at all
  ShowRunError(u"x"_qs);
  EXPECT_EQ(ui.boxes.size(), 2);
}

TEST_F(ErrorReport, WriteLogLines) {
  WriteLog(u"複製 A.EXE"_qs);
  WriteLog(u"複製 B.EXE"_qs);  // same second, same prefix
  // WriteLog leaves no blank line between entries and writes to gvLogFile when no file is given;
  // none of this touches the ERR file.
  EXPECT_EQ(
      fileBytes(gvLogFile),
      toCp950(u"2024-05-17 14:03:09 => 複製 A.EXE\r\n2024-05-17 14:03:09 => 複製 B.EXE\r\n"_qs));
  const QString other = tmpPath(u"other.log"_qs);
  WriteLog(u"重設COM通訊埠失敗"_qs, other);
  EXPECT_EQ(fileBytes(other), toCp950(u"2024-05-17 14:03:09 => 重設COM通訊埠失敗\r\n"_qs));
  EXPECT_FALSE(QFile::exists(gvErrFile));
}

TEST_F(ErrorReport, WriteLogFailureIsLoggedSilently) {
  // A log line that cannot be written shows no box and makes no beep; its failure becomes an ERR
  // record under "WriteLog" with error 76.
  WriteLog(u"line"_qs, tmpPath(u"missing/MAT318.LOG"_qs));
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(ui.beeps, 0);
  // The system's reason follows the program's text: the folder that is missing.
  EXPECT_EQ(
      fileBytes(gvErrFile),
      toCp950(u"**記錄時間 - 24/05/17, 14:03:09 \r\n處理程序: (WriteLog)\r\n執行錯誤, 代碼:  76\r\n"
              "訊息: \r\n     Path not found ("_qs +
              systemReason(ENOENT) + u": "_qs + tmpPath(u"missing"_qs) + u")\r\n\r\n"_qs));
}

TEST_F(ErrorReport, WriteTextAppendsPlainLines) {
  const QString path = tmpPath(u"out.txt"_qs);
  WriteTEXT(u"物料,名稱"_qs, path);
  // An empty text still writes its CR LF; unlike WriteLog, WriteTEXT adds no time prefix and shows
  // a box when writing fails.
  WriteTEXT(u""_qs, path);
  EXPECT_EQ(fileBytes(path), toCp950(u"物料,名稱\r\n\r\n"_qs));
  EXPECT_TRUE(ui.boxes.isEmpty());

  WriteTEXT(u"x"_qs, tmpPath(u"missing/out.txt"_qs));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.startsWith(u"處理程序: (WriteTEXT)\r\n執行錯誤, 代碼:  76\r\n"_qs));
}

TEST_F(ErrorReport, AskRunErrorYesGoesOnWithTheNextStep) {
  const auto failing = [] { throw RunError(13, u"Type mismatch"_qs); };
  const struct {
    const char* name;
    QList<int> answers;
    QStringList ran;
    bool clean;
  } cases[] = {
      {"yes resumes after the failing step", {vbYes}, {u"1"_qs, u"3"_qs}, false},
      {"no leaves", {vbNo}, {u"1"_qs}, false},
      {"no box counts as no", {0}, {u"1"_qs}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    ui.answers.clear();
    for (int a : c.answers) ui.answers.enqueue(a);
    QStringList ran;
    // runSteps asks after a failing step: only Yes runs the following steps, and the result is
    // false once any step failed, even when all others ran.
    const bool clean =
        runSteps(u"cmdNext_Click"_qs, {[&] { ran << u"1"_qs; }, failing, [&] { ran << u"3"_qs; }});
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(clean, c.clean);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(
        ui.boxes[0].text.startsWith(u"處理程序: (cmdNext_Click)\r\n執行錯誤, 代碼:  13\r\n"_qs));
    EXPECT_TRUE(ui.boxes[0].text.endsWith(u"\r\n\r\n  是否要繼續執行作業?"_qs));
  }
  // Steps that all succeed give true.
  EXPECT_TRUE(runSteps(u"x"_qs, {[] {}, [] {}}));
}

// Ending the program inside an armed handler ends it: no ERR record, no box, no
// further step.
TEST_F(ErrorReport, EndingTheProgramPassesEveryHandler) {
  gvErrFile = tmpPath(u"P.ERR"_qs);
  bool after = false;
  auto end = [this] { ui.endProgram(0); };
  // ProgramEnded passes each guard untouched, so the first throwing step ends the whole call.
  EXPECT_THROW(guarded(u"a"_qs, ShowRunError, false, [&](bool&) { end(); }), ProgramEnded);
  EXPECT_THROW(guardedSub(u"b"_qs, LogRunError, end), ProgramEnded);
  EXPECT_THROW(runSteps(u"c"_qs, {end, [&] { after = true; }}), ProgramEnded);
  EXPECT_THROW(ignoreErrors({end, [&] { after = true; }}), ProgramEnded);
  EXPECT_FALSE(after);
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_FALSE(QFile::exists(gvErrFile));
}

}  // namespace
}  // namespace mat

namespace mat {
namespace {

// A piece of work (a grid fill) whose rows each call a guarded lookup: a lost connection
// ends the work at its first row and is reported once, by the work's own handler; any
// other error is reported by the lookup, which returns its default, and the work goes on.
TEST_F(ErrorReport, ALostConnectionEndsTheWholeWorkAndIsReportedOnce) {
  struct Case {
    const char* shows;
    long number;
    int rowsDone;
    QStringList labels;  // the labels of the boxes shown, in order
  };
  const Case cases[] = {
      {"lost connection: one report, by the work", errConnectionLost, 2, {u"fill"_qs}},
      {"other errors: one report per row, work goes on",
       13,
       5,
       {u"lookup"_qs, u"lookup"_qs, u"lookup"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ui.boxes.clear();
    int rows = 0;
    const bool ok = guardedSub(u"fill"_qs, ShowRunError, [&] {
      // While work lives, a lost connection inside the lookup is not reported there; it leaves the
      // lookup and ends the work at the fill handler.
      LostConnectionEndsWork work;
      for (int r = 0; r < 5; ++r) {
        guarded(u"lookup"_qs, ShowRunError, false, [&](bool&) {
          // Rows 0 and 1 succeed and row 2 is the first to throw. A lost connection therefore
          // stops before row 2's ++rows, counting 2 rows, while error 13 lets all 5 rows count and
          // reports rows 2, 3 and 4.
          if (r >= 2) throw RunError(c.number, u"gone"_qs);
        });
        ++rows;
        if (r >= 2 && c.number == errConnectionLost) ADD_FAILURE() << "the work went on";
      }
    });
    // guardedSub gives false when the error reached its own handler.
    EXPECT_EQ(ok, c.number != errConnectionLost);
    EXPECT_EQ(rows, c.rowsDone);
    QStringList labels;
    // The label is the procedure name between the first parentheses of the box text.
    for (const auto& b : ui.boxes) labels << b.text.section(u'(', 1).section(u')', 0, 0);
    EXPECT_EQ(labels, c.labels);
  }
  // Outside any such work a lost connection is reported where it happens, as before.
  ui.boxes.clear();
  // Without the work object, the lookup reports the lost connection itself and returns its
  // default, false.
  EXPECT_FALSE(guarded(u"lookup"_qs, ShowRunError, false,
                       [](bool&) { throw RunError(errConnectionLost, u"gone"_qs); }));
  EXPECT_EQ(ui.boxes.size(), 1);
}

}  // namespace
}  // namespace mat
