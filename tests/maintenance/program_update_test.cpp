// Program file update: real folders, real files and real modification times.
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include "app/values.h"
#include "maintenance/maintenance_support.h"
#include "maintenance/program_update.h"
#include "platform/program_info.h"

namespace mat::test {
namespace {

// Three fixed times in rising order, set as file modification times; copies and LOG lines are
// compared against them.
const QDateTime kOld(QDate(2024, 1, 10), QTime(8, 0, 0));
const QDateTime kMid(QDate(2024, 3, 15), QTime(12, 30, 5));
const QDateTime kNew(QDate(2024, 6, 20), QTime(17, 45, 30));

class ProgramUpdateTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // master and local are only paths at this point. Each test creates the folders it needs, so a
    // folder a test does not write stays missing.
    master = tmpPath(QStringLiteral("master"));
    local = tmpPath(QStringLiteral("local"));
    // The program runs from a folder of its own, so no master file is taken for it.
    setProgramPathForTest(tmpPath(QStringLiteral("bin/MAT318")));
  }
  // Clears the program path set in SetUp before the base teardown runs.
  void TearDown() override {
    setProgramPathForTest({});
    MaintenanceTest::TearDown();
  }

  // master/EXE and local/EXE: newer.exe is later in the master, older.exe earlier, same.dat
  // equal, added.exe only in the master.
  void makeExeFolders() {
    writeFile(master + "/EXE/newer.exe", "new program", kNew);
    writeFile(local + "/EXE/newer.exe", "old program", kMid);
    writeFile(master + "/EXE/older.exe", "master copy", kOld);
    writeFile(local + "/EXE/older.exe", "local copy", kMid);
    writeFile(master + "/EXE/same.dat", "master same", kMid);
    writeFile(local + "/EXE/same.dat", "local same", kMid);
    // added.exe has the oldest time, so a file missing from the target is copied whatever its age.
    writeFile(master + "/EXE/added.exe", "added", kOld);
  }

  QString master;
  QString local;
};

// Any time difference counts, not only a newer master. older.exe is replaced by its earlier master
// copy, while same.dat, with equal times, is kept although its content differs. Each copy takes
// the master's time and logs ADDNEW or UPDATE with the target path.
TEST_F(ProgramUpdateTest, UpdateDirFilesCopiesEveryDifferentTimeAndKeepsTheTime) {
  makeExeFolders();
  ASSERT_TRUE(UpdateDirFiles(master + "/EXE", local + "/EXE"));

  EXPECT_EQ(readFile(local + "/EXE/newer.exe"), "new program");
  EXPECT_EQ(readFile(local + "/EXE/older.exe"), "master copy");  // older too: times differ
  EXPECT_EQ(readFile(local + "/EXE/same.dat"), "local same");
  EXPECT_EQ(readFile(local + "/EXE/added.exe"), "added");
  EXPECT_EQ(modifiedTime(local + "/EXE/newer.exe"), kNew);
  EXPECT_EQ(modifiedTime(local + "/EXE/older.exe"), kOld);
  EXPECT_EQ(modifiedTime(local + "/EXE/added.exe"), kOld);

  // Lines are sorted because this test does not fix the order in which files are copied.
  QStringList lines = logLines();
  lines.sort();
  EXPECT_EQ(lines,
            QStringList({"ADDNEW:" + local + "/EXE/added.exe", "UPDATE:" + local + "/EXE/newer.exe",
                         "UPDATE:" + local + "/EXE/older.exe"}));
  EXPECT_TRUE(ui.boxes.isEmpty());

  // The copies carry the master times, so a second run finds nothing to do.
  ASSERT_TRUE(UpdateDirFiles(master + "/EXE", local + "/EXE"));
  // The count stays at 3, so the second run wrote no LOG lines.
  EXPECT_EQ(logLines().size(), 3);
  EXPECT_EQ(allNames(local + "/EXE"),
            QStringList({"added.exe", "newer.exe", "older.exe", "same.dat"}));
}

TEST_F(ProgramUpdateTest, CopyKeepsExecutePermissionAndSubFoldersAreNotVisited) {
  writeFile(master + "/EXE/tool", "#!/bin/sh\n", kNew);
  QFile::setPermissions(master + "/EXE/tool", QFile::permissions(master + "/EXE/tool") |
                                                  QFile::ExeOwner | QFile::ExeUser);
  // A file in a sub folder of the master is not copied, and the sub folder is not created locally.
  writeFile(master + "/EXE/sub/inner.dat", "inner", kNew);
  QDir().mkpath(local + "/EXE");
  // The paths use backslashes and the master a trailing separator, yet they reach the same
  // folders.
  ASSERT_TRUE(UpdateDirFiles(master + "\\EXE\\", local + "\\EXE"));  // written the suite's way
  EXPECT_TRUE(QFile::permissions(local + "/EXE/tool") & QFile::ExeOwner);
  EXPECT_FALSE(QFile::exists(local + "/EXE/sub"));
  // The LOG line keeps the target path as it was passed, backslashes included.
  EXPECT_EQ(logLines(), QStringList({"ADDNEW:" + local + "\\EXE\\tool"}));
}

// SetUp made the program path bin/MAT318, so that name is skipped in any letter case, with or
// without .exe. MAT318.dat is a different name and is copied.
TEST_F(ProgramUpdateTest, TheRunningProgramIsNeverCopied) {
  writeFile(master + "/EXE/MAT318", "new build", kNew);
  writeFile(master + "/EXE/mat318.EXE", "windows build", kNew);
  writeFile(master + "/EXE/MAT318.dat", "data", kNew);
  writeFile(master + "/mat318.exe", "windows build", kNew);
  QDir().mkpath(local + "/EXE");
  ASSERT_TRUE(UpdateDirFiles(master + "/EXE", local + "/EXE"));
  EXPECT_EQ(allNames(local + "/EXE"), QStringList({"MAT318.dat"}));

  // UpdateEXE also leaves mat318.exe out but still logs it, with LocalTime 0 because there is no
  // local copy.
  UpdateEXE(master, local);
  EXPECT_FALSE(QFile::exists(local + "/EXE/mat318.exe"));
  EXPECT_TRUE(
      logLines().contains("mat318.exe, UpdateTime:" + dateValueText(kNew) + ", LocalTime:0"));
}

// UpdateEXE copies a master file only when it is newer than the local copy or no local copy
// exists. Names ending in .exe in any letter case, and OXMENU with its ELF header, go to EXE;
// other files go to DAT. Each of the six master files is logged with both times, 0 for a missing
// local copy, even when it is not copied.
TEST_F(ProgramUpdateTest, UpdateExeCopiesOnlyNewerFilesAndSortsProgramsFromData) {
  writeFile(master + "/a.EXE", "a", kNew);
  writeFile(master + "/b.exe", "b new", kNew);
  writeFile(local + "/EXE/b.exe", "b local", kMid);
  writeFile(master + "/c.Exe", "c master", kOld);
  writeFile(local + "/EXE/c.Exe", "c local", kMid);
  writeFile(master + "/readme.txt", "readme", kMid);
  writeFile(master + "/OXPARAM.INI", "[PARAM]", kMid);
  writeFile(local + "/DAT/OXPARAM.INI", "[PARAM]", kMid);
  // A program of this platform has no ".exe".
  writeFile(master + "/OXMENU",
            QByteArray("\x7f"
                       "ELF\x02\x01",
                       6),
            kMid);

  // The master path ends in a backslash and is still read as the folder.
  UpdateEXE(master + "\\", local);

  EXPECT_EQ(readFile(local + "/EXE/a.EXE"), "a");
  EXPECT_EQ(readFile(local + "/EXE/b.exe"), "b new");
  EXPECT_EQ(readFile(local + "/EXE/c.Exe"), "c local");  // an older master file stays put
  EXPECT_EQ(readFile(local + "/DAT/readme.txt"), "readme");
  EXPECT_TRUE(QFile::exists(local + "/EXE/OXMENU"));
  // The LOG folder is created although nothing is copied into it.
  EXPECT_TRUE(QDir(local + "/LOG").exists());
  EXPECT_EQ(modifiedTime(local + "/EXE/b.exe"), kNew);

  QStringList lines = logLines();
  lines.sort();
  const QString old = dateValueText(kOld), mid = dateValueText(kMid), nw = dateValueText(kNew);
  EXPECT_EQ(lines, QStringList({"OXMENU, UpdateTime:" + mid + ", LocalTime:0",
                                "OXPARAM.INI, UpdateTime:" + mid + ", LocalTime:" + mid,
                                "a.EXE, UpdateTime:" + nw + ", LocalTime:0",
                                "b.exe, UpdateTime:" + nw + ", LocalTime:" + mid,
                                "c.Exe, UpdateTime:" + old + ", LocalTime:" + mid,
                                "readme.txt, UpdateTime:" + mid + ", LocalTime:0"}));
  // dateValueText writes year/month/day and a 24-hour time, so kNew reads 2024/06/20 17:45:30.
  EXPECT_EQ(nw, "2024/06/20 17:45:30");
}

// UpdateAP runs the folder copy on EXE and DAT. The LOG folder is created, but the master's LOG
// files are not copied.
TEST_F(ProgramUpdateTest, UpdateApMirrorsExeAndDatFolders) {
  makeExeFolders();
  writeFile(master + "/DAT/OXPARAM.INI", "[PARAM]", kMid);
  writeFile(master + "/LOG/old.LOG", "not mirrored", kMid);
  UpdateAP(master + "/", local + "/");
  EXPECT_EQ(readFile(local + "/EXE/newer.exe"), "new program");
  EXPECT_EQ(readFile(local + "/DAT/OXPARAM.INI"), "[PARAM]");
  EXPECT_TRUE(QDir(local + "/LOG").exists());
  EXPECT_FALSE(QFile::exists(local + "/LOG/old.LOG"));
  EXPECT_EQ(logLines().size(), 4);  // three in EXE, one in DAT
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Without a master DAT folder no local DAT folder is made, and only the EXE copy is logged.
TEST_F(ProgramUpdateTest, UpdateApWithoutDatFolderMirrorsExeOnly) {
  writeFile(master + "/EXE/x.exe", "x", kNew);
  UpdateAP(master, local);
  EXPECT_EQ(readFile(local + "/EXE/x.exe"), "x");
  EXPECT_FALSE(QDir(local + "/DAT").exists());
  EXPECT_EQ(logLines(), QStringList({"ADDNEW:" + local + "/EXE/x.exe"}));
}

// A drive, a root, or a path that resolves to the root, on either side, shows one OK-only box. An
// empty master, a master that is a file, or a missing master is ignored with no box. In no case is
// the local folder created or a LOG line written.
TEST_F(ProgramUpdateTest, UpdateApRefusesRootsAndIgnoresWhatIsNoTree) {
  writeFile(master + "/EXE/x.exe", "x", kNew);
  writeFile(tmpPath("afile"), "file", kNew);
  struct Case {
    const char* name;
    QString master;
    QString local;
    bool refused;
  } cases[] = {
      {"drive", "D:", local, true},
      {"drive with separator", "D:\\", local, true},
      {"file-system root", "/", local, true},
      {"backslash root", "\\", local, true},
      {"path up to the root", master + "/../../../../../../../../../..", local, true},
      {"local drive", master, "C:\\", true},
      {"local file-system root", master, "/", true},
      {"empty master", "", local, false},
      {"master is a file", tmpPath("afile"), local, false},
      {"missing master", tmpPath("none"), local, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    UpdateAP(c.master, c.local);
    if (c.refused) {
      ASSERT_EQ(ui.boxes.size(), 1);
      EXPECT_EQ(ui.boxes[0].text, "Can Not Use root dir for update..");
      EXPECT_EQ(ui.boxes[0].style, vbOKOnly);
    } else {
      EXPECT_TRUE(ui.boxes.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_TRUE(logLines().isEmpty());
  }
}

// a.dat cannot be copied because a folder with contents holds its name. The failure shows one box
// naming UpdateDirFiles with code 75, logs the master EXE folder, and leaves that folder
// untouched.
TEST_F(ProgramUpdateTest, FailedCopyIsReportedAndLeavesTheTargetWhole) {
  writeFile(master + "/EXE/a.dat", "a", kNew);
  writeFile(master + "/EXE/b.dat", "b master", kNew);
  writeFile(local + "/EXE/b.dat", "b local", kOld);
  QDir().mkpath(local + "/EXE/a.dat");  // a folder where the file should go
  QDir().mkpath(local + "/EXE/a.dat/keep");

  UpdateAP(master, local);

  EXPECT_TRUE(QDir(local + "/EXE/a.dat/keep").exists());
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains("處理程序: (UpdateDirFiles)"));
  EXPECT_TRUE(ui.boxes[0].text.contains(" 75"));
  EXPECT_TRUE(logLines().contains("Update Dir Failed:" + master + "/EXE"));
  // No temporary file is left behind, and nothing half-written takes a target's name.
  for (const QString& name : allNames(local + "/EXE"))
    EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
  // b.dat may or may not be reached before the failure, so either whole content is accepted.
  const QByteArray b = readFile(local + "/EXE/b.dat");
  EXPECT_TRUE(b == "b local" || b == "b master");
}

// A missing target folder gives false and one box with code 76, and the folder is not created.
TEST_F(ProgramUpdateTest, MissingTargetFolder) {
  writeFile(master + "/EXE/a.dat", "a", kNew);
  EXPECT_FALSE(UpdateDirFiles(master + "/EXE", local + "/missing"));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(" 76"));
  EXPECT_FALSE(QFile::exists(local + "/missing"));
}

TEST_F(ProgramUpdateTest, ReadOnlyTargetFolder) {
  writeFile(master + "/EXE/a.dat", "a", kNew);
  // Root can write into the read-only folder, so the failure this test expects would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  writeFile(local + "/EXE/a.dat", "local", kOld);
  QFile::setPermissions(local + "/EXE", QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(UpdateDirFiles(master + "/EXE", local + "/EXE"));
  // Write permission is restored before the checks so the temporary folder can be removed
  // afterwards.
  QFile::setPermissions(local + "/EXE", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(readFile(local + "/EXE/a.dat"), "local");
  // The failed copy leaves the old file unchanged and no other name in the folder.
  EXPECT_EQ(allNames(local + "/EXE"), QStringList({"a.dat"}));
}

}  // namespace
}  // namespace mat::test
