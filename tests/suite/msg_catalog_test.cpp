// The message catalogue: opening OXMSG.MDB beside the program, looking ids up and filling
// the placeholders.
#include <QDir>
#include <QFile>

#include "app/globals.h"
#include "db/schema.h"
#include "platform/ini_profile.h"
#include "platform/program_info.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

// fillMsgText replaces %%1, %%2, %%3 in turn and stops at the first text not given, so with the
// second missing the third is not used even though given. Every occurrence of a marker is
// replaced, and a fill that holds a later marker is filled by that later text, so "<%%2>" then "z"
// gives "<z>"; "%%01" is no marker, and an empty fill removes its marker.
TEST(MsgFill, PlaceholdersFilledInOrderWhileTextsAreGiven) {
  const std::optional<QString> none;
  struct Case {
    const char* name;
    QString text;
    std::optional<QString> t1, t2, t3;
    QString expected;
  } cases[] = {
      {"no texts keep every marker", "A%%1B%%2", none, none, none, "A%%1B%%2"},
      {"every occurrence is filled", "%%1-%%1-%%2", "x", "y", none, "x-x-y"},
      {"1 and 3 given, 2 missing: only 1 filled", "%%1 %%2 %%3", "a", none, "c", "a %%2 %%3"},
      {"a fill holding the next marker is filled in turn", "%%1", "<%%2>", "z", none, "<z>"},
      {"markers compare exactly", "%%1 %%01", "v", none, none, "v %%01"},
      {"empty fill removes the marker", "[%%1]", "", none, none, "[]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fillMsgText(c.text, c.t1, c.t2, c.t3), c.expected) << c.name;
}

// The program path points into the temporary EXE folder, where the catalogue is looked for;
// TearDown resets the three gvMsg globals and that path so the next test opens the catalogue anew.
class MsgCatalog : public MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    QDir(tmp.path()).mkpath("EXE");
    QDir(tmp.path()).mkpath("DAT");
    setProgramPathForTest(tmpPath("EXE/MAT318"));
    gvIniFile = tmpPath("DAT/OXPARAM.INI");
    gvErrFile = tmpPath("MAT318.ERR");
  }
  void TearDown() override {
    gvMsgCnt.reset();
    gvMsgCmd.reset();
    gvMsgRst.reset();
    setProgramPathForTest({});
    MatTest::TearDown();
  }
  // A catalogue file in the program folder with a few messages.
  void makeCatalogue(const QString& name) {
    const QString path = tmpPath("EXE/" + name);
    createDatabaseFile(path);
    Connection c;
    c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    applySchema(c, "msg", sourceSchemaFolder());
    c.Execute("INSERT INTO Msg (MsgID, MsgText) VALUES ('ErrorDate', '日期錯誤: %%1 至 %%2')");
    c.Execute("INSERT INTO Msg (MsgID, MsgText) VALUES ('Empty', NULL)");
  }
  // The number of "**" sequences in the error file is taken as the number of records logged there.
  int errRecords() {
    QFile f(gvErrFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count("**") : 0;
  }
};

// LocalMsg and OXMsg must agree in every case: ids match without regard to letter case, an unknown
// id comes back as itself, a NULL text gives an empty string, and an apostrophe in the id changes
// nothing but the value looked up.
TEST_F(MsgCatalog, LooksUpAndFillsMessages) {
  makeCatalogue("OXMSG.MDB");
  ASSERT_TRUE(InitMsgDB());
  struct Case {
    const char* name;
    QString id;
    std::optional<QString> t1, t2;
    QString expected;
  } cases[] = {
      {"known id filled", "ErrorDate", "A", "B", "日期錯誤: A 至 B"},
      {"known id without texts", "ErrorDate", std::nullopt, std::nullopt, "日期錯誤: %%1 至 %%2"},
      {"ids compare without letter case as the catalogue does", "errordate", "1", std::nullopt,
       "日期錯誤: 1 至 %%2"},
      {"unknown id comes back unchanged", "ErrorRNo", std::nullopt, std::nullopt, "ErrorRNo"},
      {"NULL text reads as empty", "Empty", "x", std::nullopt, ""},
      {"an apostrophe in the id is only a value", "x' OR '1'='1", std::nullopt, std::nullopt,
       "x' OR '1'='1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalMsg(c.id, c.t1, c.t2), c.expected) << c.name;
    EXPECT_EQ(OXMsg(c.id, c.t1, c.t2), c.expected) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(errRecords(), 0);
}

// An id of 31 characters gives an empty text from both lookups, no box, and one log record from
// each, labelled (LocalMsg) and (OXMSG).
TEST_F(MsgCatalog, TooLongIdIsLoggedAndGivesEmptyText) {
  makeCatalogue("OXMSG.MDB");
  ASSERT_TRUE(InitMsgDB());
  EXPECT_EQ(LocalMsg(QString(31, u'x')), "");
  EXPECT_EQ(OXMsg(QString(31, u'x')), "");
  EXPECT_TRUE(ui.boxes.isEmpty());  // logged silently
  QFile f(gvErrFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray err = f.readAll();
  EXPECT_TRUE(err.contains("(LocalMsg)"));
  EXPECT_TRUE(err.contains("(OXMSG)"));
}

// The PARAM/OXMSG setting names the file, which is still taken from the program folder.
TEST_F(MsgCatalog, FileNamedInTheSettingsFileIsTakenFromTheProgramFolder) {
  makeCatalogue("MYMSG.MDB");
  ASSERT_TRUE(writeProfileString(gvIniFile, "PARAM", "OXMSG", "MYMSG.MDB"));
  EXPECT_TRUE(InitMsgDB());
  EXPECT_EQ(LocalMsg("ErrorDate", "a", "b"), "日期錯誤: a 至 b");
}

// Backslashes in the setting act as folder separators, so the file opens with no box and no log
// record.
TEST_F(MsgCatalog, FileNamedWithBackslashesOpens) {
  QDir(tmp.path()).mkpath("EXE/MSG");
  makeCatalogue("MSG/MYMSG.MDB");
  ASSERT_TRUE(writeProfileString(gvIniFile, "PARAM", "OXMSG", "MSG\\MYMSG.MDB"));
  EXPECT_TRUE(InitMsgDB());
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(LocalMsg("ErrorDate", "a", "b"), "日期錯誤: a 至 b");
  EXPECT_EQ(errRecords(), 0);
}

// The second connection gives up after 1 s if a read lock is held, so its update succeeding shows
// the open catalogue holds none. The lookups after it see the changed and the new row, so texts
// are read on each lookup.
TEST_F(MsgCatalog, AnotherProgramWritesWhileTheCatalogueIsOpen) {
  makeCatalogue("OXMSG.MDB");
  ASSERT_TRUE(InitMsgDB());
  EXPECT_EQ(LocalMsg("ErrorDate", "a", "b"), "日期錯誤: a 至 b");
  EXPECT_EQ(LocalMsg("NoSuchId"), "NoSuchId");
  Connection other;
  other.setCommandTimeout(1);  // a held read lock would make the write give up after 1 s
  other.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + tmpPath("EXE/OXMSG.MDB"));
  long changed = 0;
  EXPECT_NO_THROW(
      other.Execute("UPDATE Msg SET MsgText = '新: %%1' WHERE MsgID = 'ErrorDate'", &changed));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(LocalMsg("ErrorDate", "x"), "新: x");
  EXPECT_NO_THROW(other.Execute("INSERT INTO Msg (MsgID, MsgText) VALUES ('Later', 'L')"));
  EXPECT_EQ(OXMsg("Later"), "L");
  EXPECT_EQ(errRecords(), 0);
}

// Without a catalogue InitMsgDB fails and shows one information box with the full path; later
// lookups give empty texts, show nothing more and log one record each, 2 in all.
TEST_F(MsgCatalog, MissingCatalogueIsShownOnceThenEveryLookupIsEmptyAndLogged) {
  EXPECT_FALSE(InitMsgDB());
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, "Error Open MSGDB:" + programFolder() + "/OXMSG.MDB");
  EXPECT_EQ(ui.boxes[0].style, vbInformation);
  EXPECT_EQ(LocalMsg("ErrorDate"), "");
  EXPECT_EQ(OXMsg("ErrorRNo"), "");
  EXPECT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(errRecords(), 2);
}

}  // namespace
}  // namespace mat::test
