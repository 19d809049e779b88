/*
 * Tests the settings store: text entries addressed by application, section and key, kept in one
 * INI file in the suite config folder. Entries are read with a default, saved one at a time or as
 * a set, and deleted by key, section or whole application. The folder and files must end up
 * readable only by their owner. The fixture removes the store file before and after each test, and
 * tests that change the folder itself remove it again. A plain QSettings in IniFormat reads the
 * same file, using app/section/key paths.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace mat {
namespace {

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(settingsStoreFile()); }
  void TearDown() override { QFile::remove(settingsStoreFile()); }
};

// Returns the path's own permission bits; lstat does not follow a symlink. It returns 0 when the
// path is missing, so any mode check on a missing file fails.
mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The result is ignored; a failed chmod shows up in the mode checks that follow.
void setMode(const QString& path, mode_t mode) {
  ::chmod(QFile::encodeName(path).constData(), mode);
}

TEST_F(SettingsStore, LivesInTheSuiteConfigFolder) {
  // The expected path depends on XDG_CONFIG_HOME being set in the test environment.
  EXPECT_EQ(settingsStoreFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/OX/suite.ini"_qs);
}

TEST_F(SettingsStore, AbsentEntriesReadAsTheDefault) {
  // With no default argument, an absent entry reads as an empty string.
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs), u""_qs);  // no store file at all
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"none"_qs), u"none"_qs);
  ASSERT_TRUE(SaveSetting(u"SYS"_qs, u"OX"_qs, u"GrpID"_qs, u"G1"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"none"_qs), u"none"_qs);
  // The same key under another section is a separate entry.
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OTHER"_qs, u"GrpID"_qs, u"none"_qs), u"none"_qs);
}

TEST_F(SettingsStore, SavedTextsComeBackExactly) {
  const struct {
    const char* name;
    QString app, section, key, value;
  } cases[] = {
      {"plain", u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"ADMIN"_qs},
      {"chinese and blanks", u"OX_FEN"_qs, u"ADOCntStr"_qs, u"MAT318"_qs, u" 物料 資料 "_qs},
      {"commas and equals signs", u"OX_FEN"_qs, u"ADOCntStr"_qs, u"x"_qs,
       u"Provider=PostgreSQL;Host=a,b;Password=p=1"_qs},
      {"leading at sign and quotes", u"EXE"_qs, u"MAT318"_qs, u"k"_qs, u"@ByteArray(\"x\")"_qs},
      {"empty value is stored", u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs, u""_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveSetting(c.app, c.section, c.key, c.value));
    EXPECT_EQ(GetSetting(c.app, c.section, c.key, u"default"_qs), c.value);
  }
  // Another program sees the entries through its own reader of the same file.
  QSettings other(settingsStoreFile(), QSettings::IniFormat);
  EXPECT_EQ(other.value(u"SYS/OX/UserID"_qs).toString(), u"ADMIN"_qs);
}

TEST_F(SettingsStore, DeletesKeySectionOrApplication) {
  for (const char* key : {"APID", "GrpID", "UserID"})
    ASSERT_TRUE(SaveSetting(u"SYS"_qs, u"OX"_qs, QString::fromLatin1(key), u"v"_qs));
  ASSERT_TRUE(SaveSetting(u"SYS"_qs, u"Other"_qs, u"k"_qs, u"v"_qs));
  ASSERT_TRUE(SaveSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs, u"Y"_qs));

  EXPECT_TRUE(DeleteSetting(u"SYS"_qs, u"OX"_qs, u"APID"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"APID"_qs, u"gone"_qs), u"gone"_qs);
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"GrpID"_qs), u"v"_qs);
  // Deleting something that is already gone returns false.
  EXPECT_FALSE(DeleteSetting(u"SYS"_qs, u"OX"_qs, u"APID"_qs));  // nothing left to delete

  // Deleting a section keeps its sibling sections, and deleting an application keeps the other
  // applications.
  EXPECT_TRUE(DeleteSetting(u"SYS"_qs, u"OX"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"gone"_qs), u"gone"_qs);
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"Other"_qs, u"k"_qs), u"v"_qs);

  EXPECT_TRUE(DeleteSetting(u"SYS"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"Other"_qs, u"k"_qs, u"gone"_qs), u"gone"_qs);
  EXPECT_EQ(GetSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs), u"Y"_qs);
  EXPECT_FALSE(DeleteSetting(u"NOAPP"_qs));
}

// The store holds the handed-over login and a scrambled password: only its owner may
// read it, whatever creation mask the program was started with.
TEST_F(SettingsStore, IsPrivateWhateverTheCreationMask) {
  const QString folder = suiteConfigFolder();
  QDir(folder).removeRecursively();
  // With a zero mask, new files would be open to everyone unless the store sets modes itself. The
  // old mask is restored right after the save so it affects nothing else.
  const mode_t mask = ::umask(0);
  const bool saved = SaveSetting(u"SYS"_qs, u"OX"_qs, u"OXMENUCNTSTR"_qs, u"Password=secret"_qs);
  ::umask(mask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(modeOf(folder), 0700u);
  // Hidden files are listed too, so any file left beside the store must also be owner-only.
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(files.contains(u"suite.ini"_qs)) << files.join(u' ').toStdString();
  for (const QString& f : files) EXPECT_EQ(modeOf(folder + u'/' + f), 0600u) << f.toStdString();
}

// tightenSettingsStore lists each path it changed with its old octal mode: the folder by full
// path, then the files by name. Only group and other rights are removed, so the read-only 0444
// file becomes 0400, not 0600.
TEST_F(SettingsStore, ALooserStoreIsTightenedKeepingTheOwnersRights) {
  const QString folder = suiteConfigFolder();
  ASSERT_TRUE(SaveSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"ADMIN"_qs));
  ASSERT_TRUE(QFile(folder + u"/HKEY_CURRENT_USER.reg"_qs).open(QIODevice::WriteOnly));
  setMode(folder, 0755);
  setMode(settingsStoreFile(), 0644);
  setMode(folder + u"/HKEY_CURRENT_USER.reg"_qs, 0444);  // made read-only by its owner
  EXPECT_EQ(
      tightenSettingsStore(),
      (QStringList{folder + u" 0755"_qs, u"HKEY_CURRENT_USER.reg 0444"_qs, u"suite.ini 0644"_qs}));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(settingsStoreFile()), 0600u);
  EXPECT_EQ(modeOf(folder + u"/HKEY_CURRENT_USER.reg"_qs), 0400u);
  // A second call finds nothing to change and returns an empty list.
  EXPECT_TRUE(tightenSettingsStore().isEmpty());  // once
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs), u"ADMIN"_qs);
  QFile::remove(folder + u"/HKEY_CURRENT_USER.reg"_qs);
}

// The empty key in the second entry also keeps the first entry from being stored, so the whole set
// is checked before anything is written.
TEST_F(SettingsStore, EntriesSavedTogetherAreStoredAllOrNone) {
  ASSERT_TRUE(SaveSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs, u"Y"_qs));
  // A name left empty refuses the whole set: nothing of it is stored.
  EXPECT_FALSE(SaveSettings(
      {{u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"U"_qs}, {u"SYS"_qs, u"OX"_qs, {}, u"x"_qs}}));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"none"_qs), u"none"_qs);
  ASSERT_TRUE(SaveSettings({{u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"U"_qs},
                            {u"SYS"_qs, u"OX"_qs, u"GrpID"_qs, u"G"_qs},
                            {u"OX_FEN"_qs, u"DBPWD"_qs, u"APP"_qs, u"scrambled"_qs}}));
  // The values come back in the order the keys were asked for, with the default for the missing
  // one.
  EXPECT_EQ(GetSettings(u"SYS"_qs, u"OX"_qs, {u"GrpID"_qs, u"UserID"_qs, u"APID"_qs}, u"-"_qs),
            (QStringList{u"G"_qs, u"U"_qs, u"-"_qs}));
  EXPECT_EQ(GetSetting(u"OX_FEN"_qs, u"DBPWD"_qs, u"APP"_qs), u"scrambled"_qs);
  EXPECT_EQ(GetSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs), u"Y"_qs);
}

// With a plain file where the folder should be, the store cannot be written, and SaveSetting
// returns false instead of writing elsewhere.
TEST_F(SettingsStore, UnwritableStoreIsReported) {
  // The folder of the store is a file: nothing can be written there.
  const QString folder = suiteConfigFolder();
  QDir(folder).removeRecursively();
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(SaveSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"x"_qs));
  QFile::remove(folder);
}

}  // namespace
}  // namespace mat
