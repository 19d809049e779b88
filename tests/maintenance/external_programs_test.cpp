// Starting and waiting for real programs: exit codes, start failures, time limits, the
// login hand-over and the document opener.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "maintenance/command_line.h"
#include "maintenance/external_programs.h"
#include "maintenance/maintenance_support.h"
#include "maintenance/process_start.h"
#include "platform/settings_store.h"

namespace mat::test {
namespace {

// The shell quoting of a path for the command lines of these tests.
QString quoted(const QString& path) { return u'"' + path + u'"'; }

// Shares MaintenanceTest's setup: the temporary folder, the LOG path inside it, and the ui whose
// boxes and event-pump calls the checks read.
class ExternalProgramsTest : public MaintenanceTest {};

// Only double quotes group blanks into one word. Inside them, a backslash before a quote keeps the
// quote; backslashes in paths stay as written. Apostrophes and shell operators are ordinary
// characters. A quote left open makes the whole line give nullopt rather than a partial list. For
// example, prog a"b c"d joins its three touching parts into the single word ab cd.
TEST(CommandLineTest, OnlyDoubleQuotesGroupWords) {
  struct Case {
    const char* name;
    QString line;
    std::optional<QStringList> words;
  } cases[] = {
      {"blanks separate", "prog  a\tb ", QStringList{"prog", "a", "b"}},
      {"double quotes group", R"(prog "a b" c)", QStringList{"prog", "a b", "c"}},
      {"escaped quote inside double quotes", R"(prog "say \"hi\"")",
       QStringList{"prog", R"(say "hi")"}},
      {"parts written together are one word", R"(prog a"b c"d)", QStringList{"prog", "ab cd"}},
      {"empty quotes are an empty word", R"(prog "" x)", QStringList{"prog", "", "x"}},
      {"an apostrophe is an ordinary character", "prog out O'Brien",
       QStringList{"prog", "out", "O'Brien"}},
      {"apostrophes do not group", "prog 'a b'", QStringList{"prog", "'a", "b'"}},
      {"an apostrophe inside double quotes", R"("run me.sh" "it's")",
       QStringList{"run me.sh", "it's"}},
      {"a lone apostrophe", "prog ' x", QStringList{"prog", "'", "x"}},
      {"backslash paths stay", R"(C:\OX\EXE\A.exe D:\x)",
       QStringList{R"(C:\OX\EXE\A.exe)", R"(D:\x)"}},
      {"shell operators are plain words", "prog a;rm -rf x|y&&z",
       QStringList{"prog", "a;rm", "-rf", "x|y&&z"}},
      {"empty line", "   ", QStringList{}},
      {"double quote left open", R"(prog "a b)", std::nullopt},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case name on any failure, since every case shares the one EXPECT
    // below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitCommandLine(c.line), c.words);
  }
}

// Styles 0 to 6 pass through unchanged. A missing style, or one outside that range such as -1 or
// 7, becomes 6.
TEST(WindowStyleTest, MissingOrOutOfRangeStylesBecomeSix) {
  const std::pair<std::optional<int>, int> cases[] = {
      {std::nullopt, 6}, {-1, 6}, {0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {9, 6}};
  for (const auto& [given, used] : cases) EXPECT_EQ(normalWindowStyle(given), used);
}

// Both calls must give the same value. A started program gives its exit code, or 128 plus the
// signal number when a signal ends it (TERM is 15, giving 143). When nothing starts, the result is
// a fixed negative code. A missing program or path gives one code. A file without execute
// permission gives a second base plus 75, and a bad or empty command line gives that base plus 5.
TEST_F(ExternalProgramsTest, ShellAndWaitGivesTheExitCodeOrTheStartFailureCode) {
  const QString script = tmpPath("script.sh");
  writeFile(script, "#!/bin/sh\nexit 0\n");  // no execute permission
  struct Case {
    const char* name;
    QString line;
    long result;
  } cases[] = {
      {"exit code", R"(sh -c "exit 7")", 7},
      {"success", "true", 0},
      {"killed by a signal", R"(sh -c "kill -TERM $$")", 128 + 15},
      {"program that does not exist", "no-such-program-mat318 a", -2147221451L},
      {"path that does not exist", R"(.\no\such.exe)", -2147221451L},
      {"program that may not run", quoted(script), -2147221504L + 75},
      {"quote left open", R"(sh -c "exit 7)", -2147221504L + 5},
      {"empty command line", "", -2147221504L + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShellAndWait(c.line), c.result);
    EXPECT_EQ(ShellWaitClose(c.line, 1), c.result);
  }
  // No failure here shows a message box; the returned code is the only report.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// The folder name holds a blank and the arguments hold apostrophes. The script writes each
// argument, followed by |, into the file named by its first argument, then exits 3, which must
// come back as the result. Since apostrophes do not group, 'x y' arrives as the two words 'x and
// y'.
TEST_F(ExternalProgramsTest, AnApostropheInAnArgumentStartsTheProgram) {
  const QString script = tmpPath("scripts/run me.sh");
  writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1\"\nexit 3\n");
  QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
  const QString out = tmpPath("out");
  EXPECT_EQ(ShellAndWait(quoted(script) + " " + quoted(out) + " O'Brien 'x y'"), 3);
  EXPECT_EQ(QString::fromUtf8(readFile(out)), out + "|O'Brien|'x|y'|");
}

TEST_F(ExternalProgramsTest, ArgumentsNeverRunASecondCommand) {
  const QString before = QDir::currentPath();
  // Relative names from touch land in the temporary folder. The old folder is restored before any
  // check, so a failing check cannot leave it changed.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  const int result = ShellAndWait(R"x(touch "a; touch pwned $(touch pwned2)" `touch pwned3`)x");
  QDir::setCurrent(before);
  EXPECT_EQ(result, 0);
  // These three names show the line was split without a shell. The quoted part is one file name
  // with its ; and $( ) kept, and the backticks are only split at the blank. No pwned file exists.
  EXPECT_EQ(allNames(tmp.path()),
            QStringList({"`touch", "a; touch pwned $(touch pwned2)", "pwned3`"}));
}

TEST_F(ExternalProgramsTest, ShellAndWaitLetsEventsRunWhileWaiting) {
  // A half-second wait must call the event pump at least three times.
  EXPECT_EQ(ShellAndWait("sleep 0.5", 0), 0);
  EXPECT_GE(ui.doEventsCalls, 3);
}

TEST_F(ExternalProgramsTest, ShellWaitTimeEndsAtTheLimitAndLeavesTheProgramRunning) {
  const QString done = tmpPath("done");
  QElapsedTimer timer;
  timer.start();
  // sh -c takes the word after its script as $0, so the quoted done path is the file touched after
  // 1.5 s. With a 300 ms limit the call returns 258 long before that.
  EXPECT_EQ(ShellWaitTime(R"(sh -c "sleep 1.5; touch \"$0\"" )" + quoted(done), 1, 300), 258);
  EXPECT_LT(timer.elapsed(), 1400);  // returned at the limit, not at the program's end
  EXPECT_FALSE(QFile::exists(done));
  EXPECT_TRUE(waitForFile(done));  // the program ran on to its end
  // ShellWaitTime, unlike ShellAndWait, does not call the event pump while it waits.
  EXPECT_EQ(ui.doEventsCalls, 0);

  // A program that ends within the limit gives 0 whatever its exit code, here 3. A start failure
  // still gives the same negative code as ShellAndWait.
  EXPECT_EQ(ShellWaitTime(R"(sh -c "exit 3")"), 0);
  EXPECT_EQ(ShellWaitTime("sleep 0.2", 9, 5000), 0);
  EXPECT_EQ(ShellWaitTime("no-such-program-mat318", 1, 1000), -2147221451L);
}

// SetIDRun writes the three login values into the SYS/OX settings first, then starts the program
// without waiting for it, so the test waits for the output file.
TEST_F(ExternalProgramsTest, SetIdRunHandsTheLoginOverAndStartsTheProgram) {
  gvMenuCntStr = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=menu.mdb";
  gvGrpID = "G01";
  gvUserID = "U001";
  const QString out = tmpPath("args.txt");
  // $0 is the output path and $1 is "a b", which must arrive as one argument.
  ASSERT_TRUE(SetIDRun(R"(sh -c "printf %s \"$1\" > \"$0\"" )" + quoted(out) + R"( "a b")"));
  EXPECT_EQ(GetSetting("SYS", "OX", "OXMENUCNTSTR"), gvMenuCntStr);
  EXPECT_EQ(GetSetting("SYS", "OX", "GrpID"), "G01");
  EXPECT_EQ(GetSetting("SYS", "OX", "UserID"), "U001");
  ASSERT_TRUE(waitForFile(out));
  // The file can exist before printf has finished writing it, so the content is polled until it
  // reads a b or five seconds pass.
  QDeadlineTimer deadline(5000);
  while (readFile(out) != "a b" && !deadline.hasExpired()) QThread::msleep(20);
  EXPECT_EQ(readFile(out), "a b");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A start failure gives false and one message box that names SetIDRun and a code: 53 for a missing
// program, 5 for an open quote.
TEST_F(ExternalProgramsTest, SetIdRunReportsAProgramThatCannotStart) {
  gvUserID = "U002";
  struct Case {
    const char* name;
    QString line;
    const char* number;
  } cases[] = {{"missing program", "no-such-program-mat318", " 53"},
               {"quote left open", R"(sh -c "x)", " 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    EXPECT_FALSE(SetIDRun(c.line));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains("處理程序: (SetIDRun)"));
    // The leading blank and the trailing CRLF make the match cover the whole number, so 5 cannot
    // match inside 53.
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("代碼: ") + c.number + "\r\n"));
    EXPECT_EQ(GetSetting("SYS", "OX", "UserID"), "U002");  // written before the failure
  }
}

// With DISPLAY cleared, ShellHwnd gives 0 both for a program that starts and for one that does
// not.
TEST_F(ExternalProgramsTest, ShellHwndWithoutDisplayOrProgramGivesZero) {
  ScopedEnv noDisplay("DISPLAY", QByteArray());
  EXPECT_EQ(ShellHwnd("sleep 0.1", 1), 0);
  EXPECT_EQ(ShellHwnd("no-such-program-mat318"), 0);
  EXPECT_EQ(ShellWaitClose(R"(sh -c "exit 4")"), 4);  // waits as ShellAndWait does
}

TEST_F(ExternalProgramsTest, OpenDocHandsTheDocumentToTheDesktopOpener) {
  // Outside a desktop session xdg-open hands a document to $BROWSER.
  ScopedEnv noDisplay("DISPLAY", QByteArray());
  ScopedEnv noDesktop("XDG_CURRENT_DESKTOP", QByteArray());
  const QString seen = tmpPath("seen.txt");
  const QString opener = tmpPath("opener.sh");
  // The script records the argument it was given and its working folder, joined by |, in seen.txt.
  writeFile(opener, ("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$PWD\" > '" + seen + "'\n").toUtf8());
  QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
  // The name holds a blank, a part starting with a dash and non-ASCII characters, yet must reach
  // the opener as one whole argument.
  const QString doc = tmpPath("docs/報表 -x.txt");
  writeFile(doc, "text");

  {
    ScopedEnv browser("BROWSER", opener.toUtf8());
    EXPECT_GT(OpenDoc(doc), 32);
    ASSERT_TRUE(waitForFile(seen));
    // The opener runs in the document's own folder.
    EXPECT_EQ(QString::fromUtf8(readFile(seen)), doc + "|" + tmpPath("docs"));
    // A missing or an empty document gives 2.
    EXPECT_EQ(OpenDoc(tmpPath("docs/none.txt")), 2);
    EXPECT_EQ(OpenDoc(""), 2);
  }
  {
    ScopedEnv browser("BROWSER", "false");
    // An opener that fails, here the false command, gives 31 rather than a value above 32.
    EXPECT_EQ(OpenDoc(doc), 31);
  }
}

}  // namespace
}  // namespace mat::test
