#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace mat {
namespace {

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(settingsStoreFile()); }
  void TearDown() override { QFile::remove(settingsStoreFile()); }
};

TEST_F(SettingsStore, LivesInTheSuiteConfigFolder) {
  EXPECT_EQ(settingsStoreFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/OX/suite.ini"_qs);
}

TEST_F(SettingsStore, AbsentEntriesReadAsTheDefault) {
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs), u""_qs);  // no store file at all
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"none"_qs), u"none"_qs);
  ASSERT_TRUE(SaveSetting(u"SYS"_qs, u"OX"_qs, u"GrpID"_qs, u"G1"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"none"_qs), u"none"_qs);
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
  EXPECT_FALSE(DeleteSetting(u"SYS"_qs, u"OX"_qs, u"APID"_qs));  // nothing left to delete

  EXPECT_TRUE(DeleteSetting(u"SYS"_qs, u"OX"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"OX"_qs, u"UserID"_qs, u"gone"_qs), u"gone"_qs);
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"Other"_qs, u"k"_qs), u"v"_qs);

  EXPECT_TRUE(DeleteSetting(u"SYS"_qs));
  EXPECT_EQ(GetSetting(u"SYS"_qs, u"Other"_qs, u"k"_qs, u"gone"_qs), u"gone"_qs);
  EXPECT_EQ(GetSetting(u"EXE"_qs, u"MAT318"_qs, u"ckHidAmt"_qs), u"Y"_qs);
  EXPECT_FALSE(DeleteSetting(u"NOAPP"_qs));
}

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
