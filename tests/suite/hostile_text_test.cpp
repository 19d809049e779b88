// Text values that could end an SQL literal early or be misread on the way go through the
// routines that quote them unchanged, and never change the statement.
#include "suite/connect.h"
#include "suite/edit_locks.h"
#include "suite/records.h"
#include "suite/system_tables.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

struct Hostile {
  const char* name;
  QString value;
  bool oneLine;  // no line break: also goes through CsvText unchanged
};

const Hostile kHostile[] = {
    {"apostrophes", "O'Brien''s '", true},
    {"statement inside a literal", "x');DELETE FROM t--", true},  // fits UserID (20)
    {"backslashes", "C:\\DAT\\", true},
    {"backslash before an apostrophe", "\\' OR 1=1 --", true},
    {"Big5 characters whose trail byte is 0x5C", "許功蓋餐", true},
    {"0x5C trail byte before an apostrophe", "許'", true},
    {"line breaks", "a\r\nb\nc\rd", false},
};

class HostileText : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
    cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('P1', 'old')");
    cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('T', 'other', 'keep')");
  }
  // Inserts a code row with the value bound as a parameter, never through SQL text.
  void insertCode(const QString& code, const QString& dscp) {
    Command cmd;
    cmd.ActiveConnection = cnn;
    cmd.CommandText = "INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('T', ?, ?)";
    cmd.Parameters().Append(Command::CreateParameter({}, adVarWChar, adParamInput, 0, code));
    cmd.Parameters().Append(Command::CreateParameter({}, adVarWChar, adParamInput, 0, dscp));
    cmd.Execute();
  }
};

TEST_P(HostileText, RoundTripsThroughQuotingRoutines) {
  for (const Hostile& h : kHostile) {
    EXPECT_TRUE(SetParamValue("P1", h.value)) << h.name;
    EXPECT_EQ(ParamValue("P1"), h.value) << h.name;

    cnn->Execute("DELETE FROM xxAPLOG");
    gvUserID = h.value;
    gvComputerName = h.value;
    WriteAPLog(h.value, h.value, h.value, h.value);
    auto rs = cnn->Execute("SELECT UserID, LoginWS, ProgID, ActionID, LogMsg, Remark FROM xxAPLOG");
    ASSERT_FALSE(rs->Eof()) << h.name;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(valueText(rs->Fields(i).Value()), h.value) << h.name << " field " << i;

    const QString rno = scalar(*cnn, "SELECT RNo FROM xxCODE WHERE Code = 'other'");
    EXPECT_TRUE(TXChkLock("xxCODE", rno.toLongLong())) << h.name;
    EXPECT_EQ(scalar(*cnn, "SELECT EditInfo FROM xxCODE WHERE Code = 'other'"), h.value) << h.name;
    EXPECT_TRUE(TXUnLock("xxCODE", rno.toLongLong())) << h.name;

    insertCode(h.value, "d");
    if (h.oneLine) {
      QString dscp;
      EXPECT_TRUE(getCodeDscp("T", h.value, dscp)) << h.name;
      EXPECT_EQ(dscp, "d") << h.name;
      EXPECT_TRUE(QryByKeyText("xxCODE", "Code", h.value)) << h.name;
    }
    EXPECT_TRUE(DelByKey("xxCODE", "Code", h.value)) << h.name;
    EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM xxCODE"), "1") << h.name;  // only that row went
    insertCode(h.value, "d");
    EXPECT_TRUE(DelByPKey("xxCODE", "Code", h.value)) << h.name;
    EXPECT_EQ(scalar(*cnn, "SELECT Dscp FROM xxCODE"), "keep") << h.name;
  }
  EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM xxPARAM"), "1");
  EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();
}

TEST_P(HostileText, ZeroCharacterIsRefusedWithoutWritingAnything) {
  // A literal cannot carry a zero character to either database: the statement fails as a
  // whole (reported), and nothing is cut short and written.
  const QString value =
      QStringLiteral("ab") + QChar(0) + QStringLiteral("'; DELETE FROM xxPARAM; --");
  EXPECT_FALSE(SetParamValue("P1", value));
  EXPECT_EQ(ParamValue("P1"), "old");
  WriteAPLog("X", value, "m");
  EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM xxAPLOG"), "0");
  EXPECT_EQ(reportedLabels(ui), QStringList({"SetParamValue", "WriteAPLog"}));
}

// A server that reads a backslash as an escape inside a literal (PostgreSQL with
// standard_conforming_strings off stands in for such an ODBC source): a value that would
// end a literal written into the statement must still reach only its own row, as it does
// when the routines bind it.
TEST_P(HostileText, ABackslashEscapingServerStillGetsTheValuesWhole) {
  if (!isPostgres()) GTEST_SKIP() << "a backslash escape is a server's setting";
  cnn->Execute("SET standard_conforming_strings = off");
  cnn->Execute("SET escape_string_warning = off");
  const QString rno = scalar(*cnn, "SELECT RNo FROM xxCODE WHERE Code = 'other'");
  for (const QString& value :
       {QStringLiteral("\\' OR 1=1 --"), QStringLiteral("許\\' OR 'a'='a")}) {
    SCOPED_TRACE(value.toStdString());
    gvComputerName = value;
    EXPECT_TRUE(TXChkLock("xxCODE", rno.toLongLong()));
    EXPECT_EQ(scalar(*cnn, "SELECT EditInfo FROM xxCODE WHERE Code = 'other'"), value);
    EXPECT_TRUE(TXUnLock("xxCODE", rno.toLongLong()));
    insertCode(value, "d");
    std::shared_ptr<Recordset> found;
    EXPECT_TRUE(QryByKeyText("xxCODE", "Code", value, &found));
    EXPECT_EQ(valueText(found->Fields("Dscp").Value()), "d");
    EXPECT_TRUE(DelByKey("xxCODE", "Code", value));
    EXPECT_EQ(scalar(*cnn, "SELECT Dscp FROM xxCODE"), "keep");  // only that row went
    insertCode(value, "d");
    EXPECT_TRUE(DelByPKey("xxCODE", "Code", value));
    EXPECT_EQ(scalar(*cnn, "SELECT Dscp FROM xxCODE"), "keep");
  }
  EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, HostileText, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
