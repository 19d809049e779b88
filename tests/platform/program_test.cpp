// Program folder and name, and the development-build flag.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/command_options.h"
#include "platform/dev_build.h"
#include "platform/program_info.h"
#include "platform/suite_folder.h"
#include "support/scoped_env.h"

namespace mat {
namespace {

// Until a test path is set, both values come from the real test executable.
TEST(ProgramInfo, FolderAndNameOfTheExecutable) {
  EXPECT_EQ(programName(), u"test_platform"_qs);
  EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
  const struct {
    const char* name;
    QString path, folder, program;
  } cases[] = {
      {"no extension", u"/opt/ox/EXE/MAT318"_qs, u"/opt/ox/EXE"_qs, u"MAT318"_qs},
      {"extension removed", u"/opt/ox/EXE/MAT318.exe"_qs, u"/opt/ox/EXE"_qs, u"MAT318"_qs},
      {"only the last extension", u"/a/b/OX.MAT318.bin"_qs, u"/a/b"_qs, u"OX.MAT318"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // setProgramPathForTest replaces the path that programFolder and programName derive from. For
    // "/a/b/OX.MAT318.bin" only ".bin" is dropped, giving "OX.MAT318" in "/a/b".
    setProgramPathForTest(c.path);
    EXPECT_EQ(programFolder(), c.folder);
    EXPECT_EQ(programName(), c.program);
  }
  // An empty path restores the real executable, so the next check sees test_platform again.
  setProgramPathForTest({});
  EXPECT_EQ(programName(), u"test_platform"_qs);
}

// An installed program (no DAT beside its folder) works on the suite that MAT318_SUITE or
// the saved setting names; a program file inside a tree always belongs to that tree.
TEST(ProgramInfo, AProgramOutsideASuiteTreeWorksOnTheConfiguredSuite) {
  // The tree has EXE and DAT side by side; usr/bin has no DAT beside it, so a program there counts
  // as installed. The env and saved folders are never created, so each expected folder follows
  // from the configured path alone.
  QTemporaryDir tmp;
  const QString tree = tmp.filePath(u"tree"_qs), saved = tmp.filePath(u"saved"_qs);
  const QString env = tmp.filePath(u"env"_qs);
  for (const QString& d : {tree + u"/EXE"_qs, tree + u"/DAT"_qs, tmp.filePath(u"usr/bin"_qs)})
    ASSERT_TRUE(QDir().mkpath(d));
  const struct {
    const char* name;
    QString exe;
    // The test shows that a null value unsets the variable and an empty value is treated the same
    // way.
    QByteArray envSuite;  // null: unset
    QString savedSuite;
    QString folder;
  } cases[] = {
      {"inside a tree, whatever is configured", tree + u"/EXE/MAT318"_qs, env.toUtf8(), saved,
       tree + u"/EXE"_qs},
      {"installed, the variable first", tmp.filePath(u"usr/bin/MAT318"_qs), env.toUtf8(), saved,
       env + u"/EXE"_qs},
      {"installed, the saved folder", tmp.filePath(u"usr/bin/MAT318"_qs), QByteArray(), saved,
       saved + u"/EXE"_qs},
      {"installed, an empty variable counts as unset", tmp.filePath(u"usr/bin/MAT318"_qs), "",
       saved, saved + u"/EXE"_qs},
      {"installed, nothing configured", tmp.filePath(u"usr/bin/MAT318"_qs), QByteArray(), QString(),
       tmp.filePath(u"usr/bin"_qs)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the setting file before each row keeps a folder saved by an earlier row out of the
    // "nothing configured" row.
    QFile::remove(suiteFolderSettingFile());
    if (!c.savedSuite.isEmpty()) {
      ASSERT_TRUE(saveSuiteFolder(c.savedSuite));
    }
    // Declared inside the loop, so its value applies to this row only. The "variable first" row
    // shows that it outranks the saved folder.
    test::ScopedEnv suite("MAT318_SUITE", c.envSuite);
    setProgramPathForTest(c.exe);
    EXPECT_EQ(programFolder(), c.folder);
    // The name stays MAT318 in every row; only the folder follows the configured suite.
    EXPECT_EQ(programName(), u"MAT318"_qs);
  }
  setProgramPathForTest({});
  // Restores the real path and clears the saved setting so later tests start without one.
  QFile::remove(suiteFolderSettingFile());
}

TEST(CommandOptions, EqualsFormsBecomeTwoWordsForOptionsWithValues) {
  // Only these two names take a value; --help and --unknown are not listed, which is why their "="
  // forms stay whole.
  const QStringList valueOptions = {u"--report"_qs, u"--supp"_qs};
  const struct {
    const char* name;
    QStringList args, expanded;
  } cases[] = {
      {"both forms",
       {u"--report=a b.pdf"_qs, u"--supp"_qs, u"S1"_qs},
       {u"--report"_qs, u"a b.pdf"_qs, u"--supp"_qs, u"S1"_qs}},
      {"split at the first =", {u"--supp=A=B"_qs}, {u"--supp"_qs, u"A=B"_qs}},
      {"an empty value", {u"--supp="_qs}, {u"--supp"_qs, u""_qs}},
      {"a value that looks like an option stays whole",
       {u"--supp"_qs, u"--report=x"_qs},
       {u"--supp"_qs, u"--report=x"_qs}},
      {"= on an option without a value stays",
       {u"--help=1"_qs, u"--unknown=2"_qs},
       {u"--help=1"_qs, u"--unknown=2"_qs}},
      {"words that are no options stay", {u"a=b"_qs, u"-x=1"_qs}, {u"a=b"_qs, u"-x=1"_qs}},
      {"a missing value at the end", {u"--supp"_qs}, {u"--supp"_qs}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For example, "--supp=A=B" splits at the first "=" into "--supp" and "A=B". A word that
    // follows "--supp" is taken as its value even when it looks like an option, so "--report=x"
    // stays untouched.
    EXPECT_EQ(expandOptionValues(c.args, valueOptions), c.expanded);
  }
}

// In a build that is not a development build, the run flag stays false and the hook returns false.
// In a development build, the run starts as a development run and the hook can switch it either
// way.
TEST(DevelopmentBuild, OnlyADevelopmentBuildCanBeADevelopmentRun) {
  if (!isDevelopmentBuild()) {
    EXPECT_FALSE(developmentRun());
    EXPECT_FALSE(setDevelopmentRunForTest(true));  // the hook cannot act
    EXPECT_FALSE(developmentRun());
    return;
  }
  EXPECT_TRUE(developmentRun());
  EXPECT_TRUE(setDevelopmentRunForTest(false));
  EXPECT_FALSE(developmentRun());
  // The flag is set back to true so later tests see the state they started with.
  EXPECT_TRUE(setDevelopmentRunForTest(true));
  EXPECT_TRUE(developmentRun());
}

}  // namespace
}  // namespace mat
