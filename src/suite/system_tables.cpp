/*
 * Reads and writes the suite's system tables on the main connection: parameters, code
 * descriptions, document-number counters and an activity log. getXXNo picks between getNoMDB,
 * which locks and advances the counter row itself through takeNumber, and getNoNext, which calls a
 * stored procedure, and it decides by the text of gvNowFunc. Several routines leave their last SQL
 * in the global gvSQL. Each public routine runs inside guarded, so a failure comes back as the
 * routine's default after ShowRunError or LogRunError. Row sets opened by the lookups are closed
 * afterwards, with any error from the close ignored.
 */
#include "suite/system_tables.h"

#include "app/clock.h"
#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/program_state.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "text/sql_text.h"

namespace mat {

namespace {

std::function<void()>& lockedHook() {
  // A function-local static, so the hook exists from its first use; empty means no hook runs.
  static std::function<void()> hook;
  return hook;
}
// A StateReset object holding a callback that empties the test hook.
const StateReset resetLockedHook([] { lockedHook() = nullptr; });

bool isPostgres() { return gvDBType == u"PG_SQL"; }

// Joining the two pieces gives "Select *  from xxPARAM" with a doubled blank, and every parameter
// query appends its WHERE to it.
QString paramSelect() { return QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM"); }

// One take from the counter row; throws on failure (the row set's lock is released when
// it goes).
void takeNumber(const QString& kind, const QString& series, long& next) {
  gvSQL = QStringLiteral("Select * From xxNO") + QStringLiteral(" Where NoCode = ") +
          QuoteStr(kind) + QStringLiteral("   And NoBy = ") + QuoteStr(series);
  Recordset rs;
  // A dynamic cursor with pessimistic locking holds the counter row from the first field edit
  // until Update, so two workstations cannot take the same number.
  rs.Open(gvSQL, mainConnection(), adOpenDynamic, adLockPessimistic);
  const QDateTime now = nowLocal();
  if (!rs.Eof()) {
    rs.Fields(QStringLiteral("UpdDate")) = now;
    // The test hook runs here, after the first field write has taken the lock and before Update.
    if (lockedHook()) lockedHook()();
    const long taken = static_cast<long>(rs.Fields(QStringLiteral("NoNext")).Value().toLongLong());
    // The caller gets the stored value and the row keeps the following one, e.g. NoNext 7 gives
    // next 7 and stores 8.
    rs.Fields(QStringLiteral("NoNext")) = static_cast<qint64>(taken) + 1;
    rs.Update();
    next = taken;
  } else {
    rs.AddNew();
    rs.Fields(QStringLiteral("NoCode")) = kind;
    if (lockedHook()) lockedHook()();
    rs.Fields(QStringLiteral("NoBy")) = series;
    // A new series stores 2 and hands out 1, so the next take from this row gives 2.
    rs.Fields(QStringLiteral("NoNext")) = 2;
    rs.Fields(QStringLiteral("FileDate")) = now;
    rs.Fields(QStringLiteral("UpdDate")) = now;
    rs.Update();
    next = 1;
  }
  rs.Close();
}

}  // namespace

void setNumberingLockedHookForTest(std::function<void()> hook) { lockedHook() = std::move(hook); }

QString ParamValue(const QString& paramId) {
  std::shared_ptr<Recordset> rs;
  // rs is declared outside the lambda so that it can be closed after guarded returns, including
  // after a failure.
  QString value = guarded(QStringLiteral("ParamValue"), ShowRunError, QString(), [&](QString& v) {
    rs = mainConnection().Execute(paramSelect() + QStringLiteral(" WHERE ParamID = ") +
                                  QuoteStr(paramId));
    // When no row matches, v keeps the empty default.
    if (!rs->Eof()) v = valueText(rs->Fields(QStringLiteral("ParamValue")).Value());
  });
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return value;
}

bool getParamValue(const QString& paramId, QString& value) {
  std::shared_ptr<Recordset> rs;
  const bool found = guarded(QStringLiteral("getParamValue"), LogRunError, false, [&](bool& ok) {
    QString sql = paramSelect() + QStringLiteral(" WHERE ParamID = ") + CsvText(paramId);
    // On PostgreSQL the id also matches when the stored key, upper-cased, equals the upper-cased
    // id, both written as CsvText literals.
    if (isPostgres()) sql += QStringLiteral(" or upper(ParamID) = ") + CsvText(paramId.toUpper());
    rs = mainConnection().Execute(sql);
    if (rs->Eof()) return;
    value = valueText(rs->Fields(QStringLiteral("ParamValue")).Value());
    // value is overwritten before this test, so an existing row with an empty value sets value to
    // "" and still returns false.
    ok = !value.isEmpty();
  });
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return found;
}

bool SetParamValue(const QString& paramId, const QString& value) {
  return guarded(QStringLiteral("SetParamValue"), ShowRunError, false, [&](bool& ok) {
    // Tries an UPDATE first, with both texts through QuoteStr and gvNowFunc written in as the
    // server's time expression.
    gvSQL = QStringLiteral("Update xxPARAM ") + QStringLiteral(" Set ParamValue = ") +
            QuoteStr(value) + QStringLiteral(" , UpdDate = ") + gvNowFunc +
            QStringLiteral(" WHERE ParamID = ") + QuoteStr(paramId);
    if (isPostgres()) gvSQL += QStringLiteral(" or upper(ParamID) = ") + CsvText(paramId.toUpper());
    long affected = 0;
    mainConnection().Execute(gvSQL, &affected);
    // Any changed row means done; only when nothing matched does the INSERT below run. Under
    // PostgreSQL the upper-case clause can change several rows.
    if (affected >= 1) {
      ok = true;
      return;
    }
    // The insert writes its literals with CsvText and sets FileDate, not UpdDate.
    gvSQL = QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) ") +
            QStringLiteral(" VALUES ( ") + CsvText(paramId) + QStringLiteral(" , ") +
            CsvText(value) + QStringLiteral(" , ") + gvNowFunc + u')';
    affected = 0;
    mainConnection().Execute(gvSQL, &affected);
    ok = affected >= 1;
  });
}

bool getCodeDscp(const QString& codeType, const QString& code, QString& description) {
  std::shared_ptr<Recordset> rs;
  const bool found = guarded(QStringLiteral("getCodeDscp"), ShowRunError, false, [&](bool& ok) {
    QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ");
    // On PostgreSQL both keys are compared upper-cased on both sides; otherwise they are compared
    // as given.
    if (isPostgres())
      sql += QStringLiteral(" WHERE upper(CodeType) = ") + CsvText(codeType.toUpper()) +
             QStringLiteral("   AND upper(Code) = ") + CsvText(code.toUpper());
    else
      sql += QStringLiteral(" WHERE CodeType = ") + CsvText(codeType) +
             QStringLiteral("   AND Code = ") + CsvText(code);
    rs = mainConnection().Execute(sql);
    if (rs->Eof()) return;
    description = valueText(rs->Fields(QStringLiteral("Dscp")).Value());
    ok = true;
  });
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return found;
}

QString numberText(const QString& series, long next) {
  // Up to 999 a hyphen and three digits are used, above that four or more digits with no hyphen,
  // e.g. series "PO" gives "PO-042" for 42, "PO-999" for 999 and "PO1000" for 1000.
  if (next > 999) return series + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
  return series + u'-' + QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
}

bool getNoMDB(const QString& kind, const QString& series, long& next, QString* noText) {
  return guarded(QStringLiteral("getNoMDB"), ShowRunError, false, [&](bool& ok) {
    long taken = 0;
    try {
      takeNumber(kind, series, taken);
    } catch (const RunError&) {
      // A series that two workstations start at the same moment: one adds the row, the
      // other's insert breaks the series key. The row exists now; take from it once more.
      if (mainConnection().Errors().Count() == 0 ||
          mainConnection().Errors().Item(0).SQLState != u"23505")
        throw;
      // This second take runs once only; if it fails, the error goes to guarded and is reported.
      // Any other first failure is rethrown above, as is one with no connection error.
      takeNumber(kind, series, taken);
    }
    next = taken;
    if (noText) *noText = numberText(series, next);
    ok = true;
  });
}

bool getNoNext(const QString& kind, const QString& series, QString& noText, long* next) {
  return guarded(QStringLiteral("getNoNext"), ShowRunError, false, [&](bool& ok) {
    Command cmd;
    // This uses gvCnt directly rather than mainConnection.
    cmd.ActiveConnection = gvCnt;
    cmd.CommandText = QStringLiteral("getNoNext");
    cmd.CommandType = adCmdStoredProc;
    // The parameter list is fetched from the procedure's definition. kind and series go to
    // positions 1 and 2, and the outputs are read back by name after Execute.
    cmd.Parameters().Refresh();
    cmd.Parameters().Item(1).Value = kind;
    cmd.Parameters().Item(2).Value = series;
    cmd.Execute();
    noText = valueText(cmd.Parameters().Item(QStringLiteral("@pNoStr")).Value);
    if (next)
      *next =
          static_cast<long>(cmd.Parameters().Item(QStringLiteral("@pNoNext")).Value.toLongLong());
    ok = true;
  });
}

bool getXXNo(const QString& kind, const QString& series, long& next, QString& noText) {
  return guarded(QStringLiteral("basADODB_getXXNo"), ShowRunError, false, [&](bool& ok) {
    // When gvNowFunc is exactly "now()" the counter row is used; any other text calls the stored
    // procedure. Either routine reports its own failure before the log row below is written.
    const bool taken = gvNowFunc != u"now()" ? getNoNext(kind, series, noText, &next)
                                             : getNoMDB(kind, series, next, &noText);
    if (!taken) {
      gvPrompt = QStringLiteral("編號程序錯誤-") + QStringLiteral("NoCode:") + kind +
                 QStringLiteral("/NoBy:") + series;
      // The log row has ProgID "BASADODB", the prompt as ActionID and an empty message.
      WriteAPLog(QStringLiteral("BASADODB"), gvPrompt, QString());
    }
    // A failed numbering is no number: the caller must not go on as if it had one.
    ok = taken;
  });
}

void WriteAPLog(const QString& progId, const QString& actionId, const QString& message,
                const std::optional<QString>& remark) {
  guardedSub(QStringLiteral("WriteAPLog"), ShowRunError, [&] {
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") +
                  QStringLiteral(" LoginWS, ") + QStringLiteral(" ProgID, ") +
                  QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    // The Remark column and its value are both added only when remark is given, so the column list
    // and the values stay in step.
    if (remark) sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ");
    // The five texts are written in the order of the columns above, each through QuoteStr, and
    // FileDate comes last as gvNowFunc.
    for (const QString& v : {gvUserID, gvComputerName, progId, actionId, message})
      sql += QuoteStr(v) + QStringLiteral(", ");
    if (remark) sql += QuoteStr(*remark) + QStringLiteral(", ");
    sql += gvNowFunc + QStringLiteral(") ");
    mainConnection().Execute(sql);
  });
}

}  // namespace mat
