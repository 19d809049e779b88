// The first start of an installed program without a suite folder: the box with its two
// ways forward, the saved choice, and nothing asked when a suite is there.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include "material/suite_choice.h"
#include "platform/program_info.h"
#include "platform/suite_folder.h"
#include "support/fixtures.h"
#include "support/scoped_env.h"

namespace mat {
namespace {

class SuiteChoiceTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    QFile::remove(suiteFolderSettingFile());
    ASSERT_TRUE(QDir().mkpath(tmpPath("usr/bin")));
    setProgramPathForTest(tmpPath("usr/bin/MAT318"));  // installed: no tree beside it
  }
  void TearDown() override {
    setProgramPathForTest({});
    QFile::remove(suiteFolderSettingFile());
  }

  // A suite tree without its EXE folder, as copied from a file server: its settings
  // file and menu database.
  QString makeTree(const QString& name) {
    const QString root = tmpPath(name);
    QDir().mkpath(root + "/DAT");
    for (const char* file : {"/DAT/OXPARAM.INI", "/DAT/OXMENU.MDB"}) {
      QFile f(root + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return root;
  }

  MakeDemoSuite demoMaker() {
    return [this](const QString& folder) {
      demoCalls << folder;
      if (!demoWorks) return false;
      makeTree(QDir(tmp.path()).relativeFilePath(folder));
      return true;
    };
  }

  test::ScopedEnv noSuite{"MAT318_SUITE", QByteArray()};
  QStringList demoCalls;
  bool demoWorks = true;
};

TEST_F(SuiteChoiceTest, TheDemoSuiteIsMadeAndSavedWhenChosen) {
  test::ScopedEnv home("HOME", tmpPath("home").toUtf8());
  ui.answers << vbNo;
  EXPECT_TRUE(findSuiteFolder(demoMaker()));
  const QString demo = tmpPath("home/mat318-demo");
  EXPECT_EQ(demoCalls, QStringList{demo});
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.startsWith(QString("尚未設定套件資料夾")));
  EXPECT_TRUE(ui.boxes[0].text.contains(QString("否: 在 ") + demo + " 建立示範套件"));
  EXPECT_EQ(ui.boxes[0].style, vbYesNoCancel + vbQuestion);
  EXPECT_EQ(savedSuiteFolder(), demo);
  EXPECT_EQ(programFolder(), demo + "/EXE");
  EXPECT_FALSE(ui.busy);
}

TEST_F(SuiteChoiceTest, ANamedFolderMustHoldATree) {
  const QString tree = makeTree("suite");
  ui.answers << vbYes << vbYes;
  ui.folders << tmpPath("nothing-here") << tree + "/";
  EXPECT_TRUE(findSuiteFolder(demoMaker()));
  ASSERT_EQ(ui.boxes.size(), 4);  // box, chooser, box naming the refused folder, chooser
  EXPECT_EQ(ui.boxes[1].kind, RecordedBox::Folder);
  EXPECT_EQ(ui.boxes[1].text, QDir::homePath());  // the chooser opens in the home folder
  EXPECT_TRUE(ui.boxes[2].text.startsWith(
      QString("不是套件資料夾，缺少: 資料夾本身（不存在）\r\n") + tmpPath("nothing-here")))
      << ui.boxes[2].text.toStdString();
  EXPECT_EQ(savedSuiteFolder(), tree);
  EXPECT_TRUE(QFileInfo(tree + "/EXE").isDir());  // made to stand for the program folder
  EXPECT_TRUE(demoCalls.isEmpty());
}

// What a chosen folder lacks is said; a tree's own DAT or EXE folder stands for the tree.
TEST_F(SuiteChoiceTest, TheChooserSaysWhatAFolderLacks) {
  const struct {
    const char* name;
    std::function<QString(const QString& tree)> spoil;  // gives the folder chosen
    QString missing;                                    // empty: taken
  } cases[] = {
      {"no DAT folder",
       [](const QString& t) {
         QDir(t + "/DAT").removeRecursively();
         return t;
       },
       "DAT 資料夾"},
      {"a settings file that is no file",
       [](const QString& t) {
         QFile::remove(t + "/DAT/OXPARAM.INI");
         QDir().mkpath(t + "/DAT/OXPARAM.INI");
         return t;
       },
       "可讀取的 DAT/OXPARAM.INI"},
      {"no menu database",
       [](const QString& t) {
         QFile::remove(t + "/DAT/OXMENU.MDB");
         return t;
       },
       "主選單資料庫（DAT/OXMENU.MDB，或 OXPARAM.INI 的 OXMENUCNTSTR）"},
      {"a menu connection in the settings file",
       [](const QString& t) {
         QFile::remove(t + "/DAT/OXMENU.MDB");
         QFile ini(t + "/DAT/OXPARAM.INI");
         EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
         ini.write("[PARAM]\r\nOXMENUCNTSTR=Provider=PostgreSQL;Host=db;Database=erp\r\n");
         return t;
       },
       ""},
      {"the tree's DAT folder chosen", [](const QString& t) { return t + "/DAT"; }, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(suiteFolderSettingFile());
    qunsetenv("MAT318_SUITE");  // a folder taken is also the suite of the running program
    ui.boxes.clear();
    const QString tree = makeTree(QString("tree%1").arg(++n));
    ui.answers << vbYes << vbCancel;
    ui.folders << c.spoil(tree);
    EXPECT_EQ(findSuiteFolder(demoMaker()), c.missing.isEmpty());
    if (c.missing.isEmpty()) {
      EXPECT_EQ(savedSuiteFolder(), tree);
      ui.answers.clear();
      continue;
    }
    ASSERT_EQ(ui.boxes.size(), 3);
    EXPECT_TRUE(ui.boxes[2].text.startsWith("不是套件資料夾，缺少: " + c.missing + "\r\n" + tree))
        << ui.boxes[2].text.toStdString();
    EXPECT_TRUE(savedSuiteFolder().isEmpty());
  }
}

TEST_F(SuiteChoiceTest, EndingOrAFailedDemoSavesNothing) {
  demoWorks = false;
  ui.answers << vbNo << vbCancel;
  EXPECT_FALSE(findSuiteFolder(demoMaker()));
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_TRUE(ui.boxes[1].text.startsWith(QString("無法建立示範套件:")));
  EXPECT_TRUE(savedSuiteFolder().isEmpty());

  ui.boxes.clear();
  ui.folders.clear();
  ui.answers << vbYes << vbCancel;  // the chooser cancelled, then the end
  EXPECT_FALSE(findSuiteFolder(demoMaker()));
  EXPECT_EQ(ui.boxes.size(), 3);
  EXPECT_FALSE(QFile::exists(suiteFolderSettingFile()));
}

TEST_F(SuiteChoiceTest, NothingIsAskedWhenASuiteIsThere) {
  const QString tree = makeTree("configured");
  const QString own = makeTree("own");
  QDir().mkpath(own + "/EXE");
  const struct {
    const char* name;
    QString exe;
    QByteArray env;
    QString saved;
  } cases[] = {
      {"the program lies in a tree", own + "/EXE/MAT318", QByteArray(), QString()},
      {"the variable names a tree", tmpPath("usr/bin/MAT318"), tree.toUtf8(), QString()},
      {"the saved folder is a tree", tmpPath("usr/bin/MAT318"), QByteArray(), tree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(suiteFolderSettingFile());
    if (!c.saved.isEmpty()) saveSuiteFolder(c.saved);
    test::ScopedEnv env("MAT318_SUITE", c.env);
    setProgramPathForTest(c.exe);
    EXPECT_TRUE(findSuiteFolder(demoMaker()));
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_TRUE(demoCalls.isEmpty());
  }
}

TEST_F(SuiteChoiceTest, ASavedFolderThatIsNoTreeIsNamedInTheBox) {
  saveSuiteFolder(tmpPath("gone"));
  ui.answers << vbCancel;
  EXPECT_FALSE(findSuiteFolder(demoMaker()));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.startsWith(QString("設定的套件資料夾找不到 DAT/OXPARAM.INI:\r\n") +
                                          tmpPath("gone")));
}

// Made from the first start's box, the demo suite's password (printed once by the tool)
// reaches the user in a box: a program started from the desktop menu has no terminal.
TEST_F(SuiteChoiceTest, TheDemoToolsPasswordIsShownInABox) {
  const QString tool = tmpPath("mat318-demo");
  QFile f(tool);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho \"password: Xy7 for $2\"\necho note >&2\nexit ${DEMO_EXIT:-0}\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(runDemoToolAt(tool, tmpPath("demo")));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, "password: Xy7 for " + tmpPath("demo"));
  EXPECT_EQ(ui.boxes[0].style, vbInformation);

  ui.boxes.clear();
  test::ScopedEnv failing("DEMO_EXIT", "1");
  EXPECT_FALSE(runDemoToolAt(tool, tmpPath("demo")));
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_FALSE(runDemoToolAt(tmpPath("no-such-tool"), tmpPath("demo")));
}

}  // namespace
}  // namespace mat
