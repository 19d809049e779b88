/*
 * Tests the program's start-up code. InitGlobal derives the settings, log and error file paths
 * from the program folder, reads the CP950 settings file, applies defaults and sets the user and
 * amount format. Log size checks, INI reading and writing, registry values by type and the
 * development-run check are also covered. The fixture builds EXE, DAT and LOG in a temporary tree,
 * sets the program path to EXE/MAT318 and the workstation names, and restores the working
 * directory, which InitGlobal changes. Failures show as boxes in the recording ui.
 */
#include "app/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "platform/dev_build.h"
#include "platform/program_info.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "platform/workstation.h"
#include "support/fixtures.h"

namespace mat {
namespace {

// Raw bytes let the settings file hold CP950 text as the program would find it on disk.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A suite tree in the temporary folder: EXE/MAT318 (the program), DAT/, LOG/.
class Settings : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    QDir(tmp.path()).mkpath(u"EXE"_qs);
    QDir(tmp.path()).mkpath(u"DAT"_qs);
    QDir(tmp.path()).mkpath(u"LOG"_qs);
    exeFolder = tmpPath(u"EXE"_qs);
    startOnTree();
    // Saved here and restored in TearDown, since InitGlobal makes the program folder the current
    // directory.
    savedCwd = QDir::currentPath();
    QFile::remove(settingsStoreFile());
  }
  void TearDown() override {
    QDir::setCurrent(savedCwd);
    QFile::remove(settingsStoreFile());
    MatTest::TearDown();
  }
  // A fresh start of the program from EXE/ of the tree on workstation WS01.
  void startOnTree() {
    // Emptying the globals first means each InitGlobal call shows only what it set itself; the
    // failure test relies on this when it expects empty values.
    resetGlobals();
    setUi(&ui);
    setProgramPathForTest(exeFolder + u"/MAT318"_qs);
    setWorkstationNamesForTest(u"operator"_qs, u"WS01"_qs);
  }
  QString exeFolder, savedCwd;
};

TEST_F(Settings, InitGlobalReadsTheSettingsFile) {
  // Section and key names match in any letter case, and a value that is empty or only blanks falls
  // back to the default, as the third case shows for calendar and datesep.
  const struct {
    const char* name;
    QString ini;
    QString cust, corp, calendar, dateSep, logo;
  } cases[] = {
      {"every key",
       u"[PARAM]\r\nCustName=測試客戶\r\nCorpName=測試公司\r\nCalendar=YYY/MM/DD\r\nDateSep=-\r\n"
       "LogoFile=logo.bmp\r\n"_qs,
       u"測試客戶"_qs, u"測試公司"_qs, u"YYY/MM/DD"_qs, u"-"_qs, u"logo.bmp"_qs},
      {"missing keys take the defaults", u"[PARAM]\r\nCustName=A\r\n"_qs, u"A"_qs, u""_qs,
       u"YYYY/MM/DD"_qs, u"/"_qs, u""_qs},
      {"empty values take the defaults", u"[param]\r\ncalendar=\r\ndatesep=  \r\n"_qs, u""_qs,
       u""_qs, u"YYYY/MM/DD"_qs, u"/"_qs, u""_qs},
      {"no settings file at all", {}, u""_qs, u""_qs, u"YYYY/MM/DD"_qs, u"/"_qs, u""_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ini = tmpPath(u"DAT/OXPARAM.INI"_qs);
    QFile::remove(ini);
    // A null ini text means no file at all, which differs from an empty file.
    if (!c.ini.isNull()) writeBytes(ini, toCp950(c.ini));
    startOnTree();
    InitGlobal();
    // Without a folder argument the settings file is taken from ../DAT and the logs go to ../LOG,
    // both named after the program.
    EXPECT_EQ(gvIniFile, exeFolder + u"/../DAT/OXPARAM.INI"_qs);
    EXPECT_EQ(gvLogFile, exeFolder + u"/../LOG/MAT318.LOG"_qs);
    EXPECT_EQ(gvErrFile, exeFolder + u"/../LOG/MAT318.ERR"_qs);
    EXPECT_EQ(gvCustName, c.cust);
    EXPECT_EQ(gvCorpName, c.corp);
    EXPECT_EQ(gvCalendar, c.calendar);
    EXPECT_EQ(gvDateSep, c.dateSep);
    EXPECT_EQ(gvLogoFile, c.logo);
    EXPECT_EQ(gvUserID, u"operator"_qs);
    EXPECT_EQ(gvComputerName, u"WS01"_qs);
    // Amount format and date quote do not come from the settings file; with no ckHidAmt stored
    // they keep these fixed values.
    EXPECT_EQ(gvAmtFmt, u"#,##0.00"_qs);
    EXPECT_EQ(gvDateQuote, u"'"_qs);
    // canonicalPath resolves the program folder so it compares equal to the current path.
    EXPECT_EQ(QDir::currentPath(), QDir(exeFolder).canonicalPath());
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(Settings, InitGlobalWithAFolderKeepsAllThreeFilesThere) {
  const QString dir = tmpPath(u"conf"_qs);
  QDir().mkpath(dir);
  writeBytes(dir + u"/MY.INI"_qs, "[PARAM]\r\nCustName=X\r\n");
  // Given a file name and a folder, InitGlobal puts the log and error files in that folder too,
  // not in ../LOG.
  InitGlobal(u"MY.INI"_qs, dir);
  EXPECT_EQ(gvIniFile, dir + u"/MY.INI"_qs);
  EXPECT_EQ(gvLogFile, dir + u"/MAT318.LOG"_qs);
  EXPECT_EQ(gvErrFile, dir + u"/MAT318.ERR"_qs);
  EXPECT_EQ(gvCustName, u"X"_qs);
}

TEST_F(Settings, InitGlobalUserAndAmountFormat) {
  const struct {
    const char* name;
    QString login;
    std::optional<QString> hidAmt;
    QString userID, amtFmt;
  } cases[] = {
      {"login cut to 20 characters", u"abcdefghijklmnopqrstuvwxy"_qs, std::nullopt,
       u"abcdefghijklmnopqrst"_qs, u"#,##0.00"_qs},
      {"Y hides decimals", u"u"_qs, u"Y"_qs, u"u"_qs, u"#,##0"_qs},
      {"lower-case y does not", u"u"_qs, u"y"_qs, u"u"_qs, u"#,##0.00"_qs},
      {"anything else does not", u"u"_qs, u"Yes"_qs, u"u"_qs, u"#,##0.00"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setWorkstationNamesForTest(c.login, u"WS01"_qs);
    QFile::remove(settingsStoreFile());
    if (c.hidAmt) {
      // ckHidAmt is read from the store under EXE and MAT318; only an exact "Y" drops the decimals
      // from the amount format.
      ASSERT_TRUE(SaveSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs, *c.hidAmt));
    }
    InitGlobal();
    EXPECT_EQ(gvUserID, c.userID);
    EXPECT_EQ(gvAmtFmt, c.amtFmt);
  }
}

TEST_F(Settings, InitGlobalStopsAtTheFirstFailure) {
  setProgramPathForTest(tmpPath(u"gone/EXE/MAT318"_qs));  // the program folder does not exist
  InitGlobal();
  // Exactly one box shows that InitGlobal reports the first failure and stops, so the later steps,
  // defaults included, do not run.
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.startsWith(u"處理程序: (InitGlobal)\r\n執行錯誤, 代碼:  76\r\n"_qs));
  EXPECT_EQ(gvIniFile, u""_qs);
  EXPECT_EQ(gvCalendar, u""_qs);  // the defaults are not applied either
  EXPECT_EQ(gvDateSep, u""_qs);
}

TEST_F(Settings, OversizedLogsAreDeletedWhole) {
  // Limits are in KB of 1024 bytes, 100 KB by default, and a file is deleted only when strictly
  // larger: 102400 bytes stays, 102401 goes. A text limit is read by its leading number, so "2 KB"
  // is 2048 bytes. Text with no number is a limit of 0, which deletes even a 1-byte file but keeps
  // an empty one.
  const struct {
    const char* name;
    qsizetype bytes;
    QVariant sizeKB;
    bool kept;
  } cases[] = {
      {"exactly 100 KB stays", 102400, QVariant(), true},
      {"one byte more is deleted", 102401, QVariant(), false},
      {"number argument", 2049, QVariant(2), false},
      {"text argument read as a number", 2048, QVariant(u"2 KB"_qs), true},
      {"text that is no number means 0", 1, QVariant(u"abc"_qs), false},
      {"empty file with limit 0 stays", 0, QVariant(0), true},
  };
  gvLogFile = tmpPath(u"LOG/MAT318.LOG"_qs);
  gvErrFile = tmpPath(u"LOG/MAT318.ERR"_qs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(gvLogFile, QByteArray(c.bytes, 'x'));
    writeBytes(gvErrFile, QByteArray(c.bytes, 'x'));
    ChkLogSize(c.sizeKB);
    ChkErrSize(c.sizeKB);
    EXPECT_EQ(QFile::exists(gvLogFile), c.kept);
    EXPECT_EQ(QFile::exists(gvErrFile), c.kept);
  }
  QFile::remove(gvLogFile);
  ChkLogSize();  // a missing file is no error
  EXPECT_TRUE(ui.boxes.isEmpty());

  // InitGlobal checks both at start.
  writeBytes(gvLogFile, QByteArray(102401, 'x'));
  writeBytes(gvErrFile, QByteArray(102400, 'x'));
  // The log is one byte over the default limit and goes; the error file is exactly at it and
  // stays.
  InitGlobal();
  EXPECT_FALSE(QFile::exists(gvLogFile));
  EXPECT_TRUE(QFile::exists(gvErrFile));
}

TEST_F(Settings, ReadIniReturnsTheWholeValue) {
  // A connection string longer than 127 bytes comes back whole.
  const QString conn = u"Provider=PostgreSQL;Host=db.example;Database=ox;User ID=ox;Password="_qs +
                       QString(150, u'p');
  const QString ini = tmpPath(u"DAT/OXPARAM.INI"_qs);
  WriteIni(ini, u"PARAM"_qs, u"GCNT"_qs, conn);
  EXPECT_EQ(ReadIni(ini, u"PARAM"_qs, u"GCNT"_qs), conn);
  // A missing key and a missing file both read as empty text, with no error box.
  EXPECT_EQ(ReadIni(ini, u"PARAM"_qs, u"OXMSG"_qs), u""_qs);
  EXPECT_EQ(ReadIni(tmpPath(u"none.ini"_qs), u"PARAM"_qs, u"GCNT"_qs), u""_qs);
  WriteIni(tmpPath(u"no/dir.ini"_qs), u"A"_qs, u"k"_qs, u"v"_qs);  // fails quietly
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(Settings, SetRegValueByValueType) {
  const QString key = u"Software\\OX\\Test"_qs;
  // Removing the registry file starts the test from no keys.
  QFile::remove(registryFile(HKEY_CURRENT_USER));
  ASSERT_TRUE(regCreateKey(HKEY_CURRENT_USER, key));
  // Integers of up to 32 bits, signed or not, are stored as Dword with their bit pattern, so short
  // -1 becomes 0xFFFFFFFF. Text is stored as Sz and a QByteArray as Binary.
  const struct {
    const char* name;
    QVariant value;
    RegValue stored;
  } cases[] = {
      {"32-bit integer", QVariant(305419896), {RegType::Dword, 0x12345678u, {}, {}}},
      {"negative 16-bit integer keeps its bits",
       QVariant::fromValue<short>(-1),
       {RegType::Dword, 0xFFFFFFFFu, {}, {}}},
      {"unsigned integer", QVariant(4000000000u), {RegType::Dword, 4000000000u, {}, {}}},
      {"text", QVariant(u"物料"_qs), {RegType::Sz, 0, u"物料"_qs, {}}},
      {"bytes, lowest first",
       QVariant(QByteArray("\x01\x02\x03")),
       {RegType::Binary, 0, {}, "\x01\x02\x03"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SetRegValue(HKEY_CURRENT_USER, key, u"v"_qs, c.value));
    EXPECT_EQ(regQueryValue(HKEY_CURRENT_USER, key, u"v"_qs), c.stored);
  }
  // Dates, doubles, booleans and 64-bit integers raise RunError 1001 rather than returning false.
  for (const QVariant& unsupported :
       {QVariant(QDate(2024, 5, 17)), QVariant(1.5), QVariant(true), QVariant(qint64(1))}) {
    SCOPED_TRACE(unsupported.typeName());
    try {
      SetRegValue(HKEY_CURRENT_USER, key, u"v"_qs, unsupported);
      ADD_FAILURE() << "no error raised";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 1001);
      EXPECT_EQ(e.description(), u"Unsupported value type"_qs);
    }
  }
  // A key that does not exist gives false before the type is looked at.
  EXPECT_FALSE(
      SetRegValue(HKEY_CURRENT_USER, u"Software\\None"_qs, u"v"_qs, QVariant(QDate(2024, 5, 17))));
  // Deleting returns true only while the value exists, so a second delete of the same value
  // returns false.
  EXPECT_TRUE(DelRegValue(HKEY_CURRENT_USER, key, u"v"_qs));
  EXPECT_FALSE(DelRegValue(HKEY_CURRENT_USER, key, u"v"_qs));
  EXPECT_FALSE(DelRegValue(HKEY_CURRENT_USER, u"Software\\None"_qs, u"v"_qs));
  QFile::remove(registryFile(HKEY_CURRENT_USER));
}

TEST_F(Settings, ChkDevIDEFollowsTheBuild) {
  // Outside a development build ChkDevIDE stays false even when a development run is set; only a
  // development build follows the flag.
  if (!isDevelopmentBuild()) {
    setDevelopmentRunForTest(true);
    EXPECT_FALSE(ChkDevIDE());
  } else {
    setDevelopmentRunForTest(false);
    EXPECT_FALSE(ChkDevIDE());
    setDevelopmentRunForTest(true);
    EXPECT_TRUE(ChkDevIDE());
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat
