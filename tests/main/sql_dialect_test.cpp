// Every statement the program sends, in every dialect it writes, read by a parser of that
// product. The routines run for real on a SQLite file with the dialect set to each product
// in turn; a layer between the client and the SQLite backend keeps each statement as the
// program wrote it. One python3 run (sqlglot) then parses them all.
//
// ACCESS has no parser of its own: its statements are checked in the form the SQLite
// backend receives them (translateAccessSql), which is what runs for an Access-role file
// and for a Jet file's snapshot, with the sqlite reader.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "business/calendar.h"
#include "business/lookups.h"
#include "business/wages.h"
#include "db/backend.h"
#include "db/schema.h"
#include "db/sqlite/access_sql.h"
#include "material/material_query.h"
#include "material/material_report.h"
#include "material_form/fm_mat318.h"
#include "platform/program_info.h"
#include "platform/settings_store.h"
#include "report/kept_lines.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "rights/dept_rights.h"
#include "rights/function_rights.h"
#include "rights/login.h"
#include "rights/run_rights.h"
#include "stock/stk_record.h"
#include "suite/connect.h"
#include "suite/edit_locks.h"
#include "suite/import_export.h"
#include "suite/msg_catalog.h"
#include "suite/records.h"
#include "suite/system_tables.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

using namespace Qt::StringLiterals;

struct SentStatement {
  QString dbType;  // gvDBType when it was sent
  QString sql;     // as the program wrote it
};

// The statements seen, in order, and the dialect they are recorded under.
std::vector<SentStatement> gSent;

// A SQLite backend that keeps every statement handed to it. What only another product
// reads (Oracle's SYSDATE and TO_DATE, SQL Server's N'...') is put in SQLite's words
// before it runs, so that a routine goes on to its next statement as it would there.
class RecordingBackend : public detail::BackendConnection {
 public:
  explicit RecordingBackend(std::shared_ptr<detail::BackendConnection> inner)
      : inner_(std::move(inner)) {}

  QString name() const override { return inner_->name(); }
  QString provider() const override { return inner_->provider(); }
  QString dataSource() const override { return inner_->dataSource(); }
  std::unique_ptr<detail::BackendRows> execute(const QString& sql, const QVariantList& params,
                                               long* affected, long timeoutSeconds) override {
    gSent.push_back({gvDBType, sql});
    return inner_->execute(forSqlite(sql), params, affected, timeoutSeconds);
  }
  void beginLocked(long timeoutSeconds) override { inner_->beginLocked(timeoutSeconds); }
  void commit() override { inner_->commit(); }
  void rollback() noexcept override { inner_->rollback(); }
  bool inTransaction() const override { return inner_->inTransaction(); }
  bool broken() const override { return inner_->broken(); }
  QString rowKeyExpression() const override { return inner_->rowKeyExpression(); }
  QString lockingSuffix() const override { return inner_->lockingSuffix(); }
  std::vector<Parameter> procedureParameters(const QString& name) override {
    return inner_->procedureParameters(name);
  }
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override {
    inner_->callProcedure(name, params, timeoutSeconds);
  }
  QString savepointStatement(SavepointStep step, const QString& name) const override {
    return inner_->savepointStatement(step, name);
  }

 private:
  static QString forSqlite(QString sql) {
    static const QRegularExpression toDate(u"TO_DATE\\(('[^']*'),'YYYY/MM/DD HH24:MI:SS'\\)"_s);
    static const QRegularExpression sysdate(u"\\bSYSDATE\\b"_s);
    static const QRegularExpression national(u"(^|[^\\w'])N'"_s);
    sql.replace(toDate, u"\\1"_s);
    sql.replace(sysdate, u"now()"_s);
    sql.replace(national, u"\\1'"_s);
    return sql;
  }
  std::shared_ptr<detail::BackendConnection> inner_;
};

// The parser's dialect for each of the program's; ACCESS goes as the SQLite form.
struct Dialect {
  const char* key;      // applyDialect's key
  const char* dbType;   // the gvDBType it gives
  const char* sqlglot;  // the reader
};
constexpr Dialect kDialects[] = {
    {"MICROSO", "ACCESS", "sqlite"}, {"SQLOLED", "MS_SQL", "tsql"},
    {"MSDAORA", "ORACLE", "oracle"}, {"POSTGRE", "PG_SQL", "postgres"},
    {"ANSISQL", "SQL_DB", ""},
};

// Valid SQL of a product that sqlglot 10.6 does not read. Each entry names the dialect,
// a piece of the statement and why the parser is wrong about it; nothing else is let
// through.
struct ParserGap {
  const char* dbType;  // "" = in every dialect
  const char* piece;
  const char* reason;
};
constexpr ParserGap kParserGaps[] = {
    {"", " WHERE rowid = ? RETURNING rowid",
     "the SQLite backend's own write of an updatable row set (the same in every dialect, as "
     "the backend writes it): SQLite has UPDATE ... RETURNING since 3.35, sqlglot 10.6's "
     "sqlite reader does not know it"},
};

bool knownGap(const QString& dbType, const QString& sql) {
  for (const ParserGap& g : kParserGaps)
    if ((!*g.dbType || dbType == QLatin1String(g.dbType)) && sql.contains(QLatin1String(g.piece)))
      return true;
  return false;
}

// A python3 that has sqlglot: Debian's (setup installs python3-sqlglot), else the first
// on the path.
QString pythonWithSqlglot() {
  for (const QString& candidate : {u"/usr/bin/python3"_s, u"python3"_s}) {
    QProcess p;
    p.start(candidate, {u"-c"_s, u"import sqlglot"_s});
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return candidate;
  }
  return {};
}

class SqlDialects : public MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    db = std::make_unique<DbContext>(DbBackend{});
    auto cnn = db->connect();
    const char* rows[] = {
        "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', '永豐五金行')",
        "INSERT INTO STK (STKNo, STKName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
        "ReMark) "
        "VALUES ('A001', '六角螺栓', 'M6', '支', 'A', 12.5, '2004/05/03 00:00:00', 'S01', "
        "'常備料')",
        "INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('ReportHeader', '總公司')",
        "INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('UNIT', 'PC', '個')",
        "INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('PO', 'P', 7)",
        "INSERT INTO OX_User (UserID, UserName, GrpID, UserPwd) VALUES ('ADMIN', '管理者', 'G1', "
        "'')",
        "INSERT INTO OX_grp (GrpID, Remark) VALUES ('G1', '#D01#')",
        "INSERT INTO OX_Right (GrpID, ProgID, RFlag, PFlag) VALUES ('G1', 'MAT318', 'Y', 'Y')",
    };
    for (const char* sql : rows) cnn->Execute(QString::fromUtf8(sql));
    gvCnt = cnn;
    gvCntStr = db->connectionString();
    gvMenuCntStr = db->connectionString();
    gvUserID = u"ADMIN"_s;
    gvGrpID = u"G1"_s;
    gvComputerName = u"WS-7"_s;
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
    // A message catalogue beside the program.
    setProgramPathForTest(tmpPath(u"MAT318"_s));
    createDatabaseFile(tmpPath(u"OXMSG.MDB"_s));
    {
      Connection msg;
      msg.Open(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + tmpPath(u"OXMSG.MDB"_s));
      applySchema(msg, u"msg"_s, sourceSchemaFolder());
      msg.Execute(u"INSERT INTO Msg (MsgID, MsgText) VALUES ('ErrorDate', '日期錯誤')"_s);
    }
    gSent.clear();
    setBackendDecorator([](std::shared_ptr<detail::BackendConnection> inner) {
      return std::make_shared<RecordingBackend>(std::move(inner));
    });
    // gvCnt itself was opened before the layer was put in: opened again through it.
    gvCnt = db->connect();
  }
  void TearDown() override {
    setBackendDecorator({});
    gvMsgRst.reset();
    gvMsgCmd.reset();
    gvMsgCnt.reset();
    setProgramPathForTest({});
    gvCnt.reset();
    db.reset();
    MatTest::TearDown();
  }

  // Runs every routine of the program that writes SQL, once, in the dialect set now.
  void runEveryRoutine() {
    Connection& cnn = *gvCnt;
    // The query form: the pickers (F8) and the query button, as a user uses them.
    {
      fmMAT318 form;
      form.pickers.showPick = [](const QString& sql, QLineEdit*, QLineEdit*) {
        gvCnt->Execute(sql);
      };
      form.load();
      form.txtSTKNo1->setText(u"A"_s);
      QTest::keyClick(form.txtSTKNo1, Qt::Key_F8);
      QTest::keyClick(form.txtSuppNo, Qt::Key_F8);
      form.txtSTKNo1->setText(u"A001"_s);
      form.txtSTKNo2->setText(u"Z999"_s);
      form.txtLType->setText(u"Z"_s);
      form.txtSuppNo->setText(u"S01"_s);
      form.txtDateB->setText(u"2004/05/01"_s);
      form.txtDateE->setText(u"2004/05/31"_s);
      QTest::mouseClick(form.cmdQRY, Qt::LeftButton);
    }
    // The material list and the heading its pages are stamped with.
    {
      PrintDoc doc;
      KeptLines kept;
      QString custApp, header;
      QObject::connect(&doc, &PrintDoc::endDocument,
                       [&] { stampReportPages(doc, u"物料資料列印"_s, custApp, header); });
      buildMaterialReport({u"A"_s, u"Z"_s, u"Z"_s, u"S01"_s, u"2004/05/01"_s, u"2004/05/31"_s}, cnn,
                          doc, kept);
    }
    // The message catalogue (always a database file of its own).
    InitMsgDB();
    LocalMsg(u"ErrorDate"_s);
    // Records.
    std::shared_ptr<Recordset> rs;
    getRst(u"SELECT * FROM STK"_s, rs);
    getRec(u"STK"_s, u"STKNo = 'A001'"_s, rs);
    getRecByRNo(u"STK"_s, 1, rs);
    QryByKey(u"STK"_s, u"STKNo"_s, u"'A001'"_s, rs);  // the caller quotes
    QryByKeyText(u"STK"_s, u"STKNo"_s, u"A001"_s, &rs);
    GetRecCount(u"SELECT * FROM STK"_s);
    GetNextRNo(u"STK"_s);
    FieldDscp(u"STKNo"_s);
    // System tables, numbering and the activity log.
    ParamValue(u"ReportHeader"_s);
    SetParamValue(u"NewOne"_s, u"值"_s);
    SetParamValue(u"NewOne"_s, u"另一值"_s);
    QString text;
    getCodeDscp(u"UNIT"_s, u"PC"_s, text);
    long next = 0;
    getXXNo(u"PO"_s, u"P"_s, next, text);
    getNoMDB(u"PO"_s, u"P"_s, next, &text);
    WriteAPLog(u"MAT318"_s, u"PRINT"_s, u"列印物料"_s, u"備註"_s);
    // Edit locks.
    TXChkLock(u"STK"_s, 1);
    TXUnLock(u"STK"_s, 1);
    TXChkLockByKey(u"STK"_s, u"STKNo = 'A001'"_s);
    TXUnLockByKEY(u"STK"_s, u"STKNo = 'A001'"_s);
    // Stock statements.
    STKRec rec;
    rec.STKNo = u"N001"_s;
    rec.STKName = u"新料"_s;
    rec.BuyPrice = 3.5;
    rec.BuyDate = QDate(2004, 5, 7);
    rec.BuySuppNo = u"S01"_s;
    ADD_STK(rec, cnn);
    rec.RNo = 1;
    UPD_STK(rec, cnn);
    // Import and export.
    const QString load = tmpPath(u"load.txt"_s);
    {
      QFile f(load);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("CodeType,Code,Dscp\n#UNIT#,#KG#,#公斤#\n");
    }
    long count = 0;
    LoadTextToDB(load, u"xxCODE"_s, count);
    DumpTable(cnn, u"xxCODE"_s, tmpPath(u"dump.txt"_s));
    // Rights, with the login the main menu hands over.
    for (const auto& [key, value] :
         {std::pair{u"OXMENUCNTSTR"_s, db->connectionString()}, std::pair{u"GrpID"_s, u"G1"_s},
          std::pair{u"UserID"_s, u"ADMIN"_s}})
      SaveSetting(u"SYS"_s, u"OX"_s, key, value);
    QString reason;
    SetRight(u"MAT318"_s, reason);
    for (const auto& [key, value] :
         {std::pair{u"OXMENUCNTSTR"_s, db->connectionString()}, std::pair{u"GrpID"_s, u"G1"_s},
          std::pair{u"UserID"_s, u"ADMIN"_s}})
      SaveSetting(u"SYS"_s, u"OX"_s, key, value);
    ChkRight(u"G1"_s, u"MAT318"_s);
    getDeptRight();
    if (auto menu = std::make_shared<Connection>(); connectMenuDatabase(menu))
      checkLogIn(*menu, u"ADMIN"_s, u"x"_s);
    UpdUserPwd(u"new"_s, u"ADMIN"_s);
    // Business lookups and the calendar.
    GetSuppName(u"S01"_s, text);
    GetSTKDscp(u"A001"_s, text);
    QString description, shortNo, unit;
    GetSTKInfo(u"A001"_s, text, description, shortNo, &unit);
    GetDeptName(u"D01"_s, text);
    GetTITLE(u"P01"_s, text);
    GetAcctName(u"1101"_s, text);
    GetCUSTName(u"C01"_s, text);
    GetCUSTSName(u"C01"_s, text);
    GetBankName(u"B01"_s, text);
    GetPerName(u"P01"_s, text);
    GetWageName(u"W01"_s, text);
    Currency price{};
    CalWage(u"P01"_s, u"M"_s, price, u"0405"_s);
    PItemRec item;
    item.PerNo = u"P01"_s;
    item.WageNo = u"W01"_s;
    GetPItem(item);
    IsHoliday(QDate(2004, 5, 7));
    GetMonthDay(u"0405"_s);
    InitLUMO();
    DelByKey(u"xxCODE"_s, u"Code"_s, u"KG"_s);
    DelByPKey(u"xxCODE"_s, u"Code"_s, u"PC"_s);
    DelByRNo(u"xxCODE"_s, 99);
    DelTable(u"xxAPLOG"_s, u"ProgID = 'MAT318'"_s);
  }

  std::unique_ptr<DbContext> db;
};

TEST_F(SqlDialects, EveryStatementReadsInItsProductsSql) {
  const QString python = pythonWithSqlglot();
  ASSERT_FALSE(python.isEmpty())
      << "python3 with sqlglot (Debian python3-sqlglot, scripts/setup) is needed";

  // Each statement once per dialect, in the order first sent.
  QJsonArray batch;
  std::vector<SentStatement> checked;
  QSet<QString> seen;
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(dialect.dbType);
    applyDialect(QString::fromLatin1(dialect.key));
    ASSERT_EQ(gvDBType, QLatin1String(dialect.dbType));
    const size_t from = gSent.size();
    runEveryRoutine();
    ASSERT_GT(gSent.size(), from + 40) << "the routines stopped early";
    for (size_t i = from; i < gSent.size(); ++i) {
      SentStatement s = gSent[i];
      if (gvDBType == u"ACCESS") s.sql = detail::translateAccessSql(s.sql);
      if (seen.contains(s.dbType + u'\n' + s.sql)) continue;
      seen.insert(s.dbType + u'\n' + s.sql);
      checked.push_back(s);
      batch.append(
          QJsonObject{{u"dialect"_s, QString::fromLatin1(dialect.sqlglot)}, {u"sql"_s, s.sql}});
    }
  }

  // SQL Server's text literals are national ones, so Chinese text keeps on any collation
  // (and the parser reads them below); the other dialects write plain ones.
  auto sent = [&](const char* dbType, const QString& piece) {
    return std::any_of(checked.begin(), checked.end(), [&](const SentStatement& s) {
      return s.dbType == QLatin1String(dbType) && s.sql.contains(piece);
    });
  };
  EXPECT_TRUE(sent("MS_SQL", u"N'MAT318', N'PRINT', N'列印物料', N'備註', getDate())"_s));
  EXPECT_TRUE(sent("MS_SQL", u"Set ParamValue = N'值' , UpdDate = getDate()"_s));
  EXPECT_TRUE(sent("MS_SQL", u"STKName = N'新料'"_s));
  for (const char* other : {"ACCESS", "ORACLE", "PG_SQL", "SQL_DB"}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(sent(other, u"'MAT318', 'PRINT', '列印物料', '備註', "_s));
    static const QRegularExpression national(u"(^|[^\\w'])N'"_s);
    EXPECT_FALSE(std::any_of(checked.begin(), checked.end(), [&](const SentStatement& s) {
      return s.dbType == QLatin1String(other) && s.sql.contains(national);
    }));
  }

  // One statement per dialect that every reader must refuse, so that a checker which lets
  // everything through fails here instead of passing.
  const size_t firstBroken = checked.size();
  for (const Dialect& dialect : kDialects) {
    const QString broken = u"SELECT * FROM STK WHERE BuyDate >= "_s;
    checked.push_back({QString::fromLatin1(dialect.dbType), broken});
    batch.append(
        QJsonObject{{u"dialect"_s, QString::fromLatin1(dialect.sqlglot)}, {u"sql"_s, broken}});
  }

  const QString input = tmpPath(u"statements.json"_s);
  {
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(batch).toJson());
  }
  QProcess p;
  p.start(python, {QStringLiteral(MAT318_SOURCE_TREE "/tests/main/sql_dialect_check.py"), input});
  ASSERT_TRUE(p.waitForFinished(300000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  QStringList rejected;
  size_t brokenRejected = 0;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    const size_t index = size_t(o[u"index"_s].toInt());
    if (index >= firstBroken) {
      ++brokenRejected;
      continue;
    }
    const SentStatement& s = checked.at(index);
    if (knownGap(s.dbType, s.sql)) continue;
    rejected << s.dbType + u": "_s + s.sql + u"\n    "_s + o[u"error"_s].toString().left(300);
  }
  EXPECT_EQ(brokenRejected, std::size(kDialects)) << "the parser let a broken statement through";
  checked.resize(firstBroken);
  EXPECT_TRUE(rejected.isEmpty()) << rejected.size() << " of " << checked.size()
                                  << " statements rejected:\n"
                                  << rejected.join(u"\n"_s).toStdString();
  std::cout << "[ parsed   ] " << checked.size() << " statements\n";
  if (qEnvironmentVariableIsSet("MAT318_SHOW_SQL")) {
    std::cout << "reported: " << reportedLabels(ui).join(u", "_s).toStdString() << '\n';
    for (const SentStatement& s : checked)
      std::cout << s.dbType.toStdString() << ": " << s.sql.toStdString() << '\n';
  }
}

}  // namespace
}  // namespace mat::test
