// Stored procedures through ODBC: the parameter list from SQLProcedureColumns, the call
// through the "{call name(?, ...)}" escape. On PostgreSQL a procedure is a function whose
// output arguments come back as its result columns (named "@pNoStr", "@pNoNext" ...): only
// the inputs are markers and the outputs are read from the row. Elsewhere the outputs are
// bound as output parameters and filled when the call has run.
#include <sqlext.h>

#include "app/values.h"
#include "db/odbc/odbc_connection.h"
#include "db/odbc/odbc_errors.h"
#include "db/odbc/odbc_rowset.h"
#include "db/odbc/odbc_types.h"

namespace mat::detail {

namespace {

std::u16string wide(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

}  // namespace

std::vector<Parameter> OdbcConnection::procedureParameters(const QString& name) {
  if (dbms_ == Dbms::Sqlite)
    throwClientError(
        errNotSupported,
        QStringLiteral("Stored procedures are not supported by this provider: %1").arg(name));
  const QString key = name.toLower();
  if (const auto it = procs_.constFind(key); it != procs_.constEnd()) return it->second;
  std::vector<Parameter> inputs, outputs;
  bool returns = false;
  QString found;
  // On PostgreSQL the procedure of the session's own schema: another schema's of the same
  // name (another database of the server's, a test's) must not add its arguments.
  std::u16string schema;
  if (dbms_ == Dbms::Postgres) {
    const auto rows = execute(QStringLiteral("SELECT current_schema()"), {}, nullptr, 0);
    if (rows && !rows->atEnd()) schema = wide(rows->value(0).toString());
  }
  // Names are kept as written or folded to lower case (PostgreSQL): try both.
  for (const QString& candidate : {name, name.toLower()}) {
    OdbcHandle stmt = statement(0);
    std::u16string proc = wide(candidate);
    if (!odbcOk(SQLProcedureColumnsW(
            stmt.get(), nullptr, 0,
            schema.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(schema.data()),
            SQLSMALLINT(schema.size()), reinterpret_cast<SQLWCHAR*>(proc.data()),
            SQLSMALLINT(proc.size()), nullptr, 0)))
      fail(stmt, QStringLiteral("SQLProcedureColumns ") + candidate);
    OdbcRows rows(shared_from_this(), std::move(stmt), candidate, false);
    for (; !rows.atEnd(); rows.next()) {
      found = rows.value(2).toString();
      QString argName = rows.value(3).toString();
      const int kind = rows.value(4).toInt();
      const int type = odbcTypeCode(SQLSMALLINT(rows.value(5).toInt()));
      switch (kind) {
        case SQL_PARAM_INPUT:
        case SQL_PARAM_INPUT_OUTPUT:
          if (!argName.startsWith(u'@')) argName.prepend(u'@');
          inputs.emplace_back(argName, type,
                              kind == SQL_PARAM_INPUT ? adParamInput : adParamInputOutput, 0);
          break;
        case SQL_PARAM_OUTPUT:
        case SQL_RESULT_COL:
          outputs.emplace_back(argName, type, adParamOutput, 0);
          break;
        case SQL_RETURN_VALUE:
          returns = true;
          break;
        default:
          break;
      }
    }
    if (!found.isEmpty()) break;
  }
  if (found.isEmpty())
    throwClientError(errItemNotFound, QStringLiteral("Stored procedure not found: %1").arg(name));
  std::vector<Parameter> all;
  all.emplace_back(QStringLiteral("@RETURN_VALUE"), adInteger, adParamReturnValue, 0);
  all.insert(all.end(), inputs.begin(), inputs.end());
  all.insert(all.end(), outputs.begin(), outputs.end());
  (void)returns;
  procs_.insert(key, {found, all});
  return all;
}

void OdbcConnection::callProcedure(const QString& name, std::vector<Parameter*>& params,
                                   long timeoutSeconds) {
  procedureParameters(name);
  const QString proc = procs_.value(name.toLower()).first;
  const bool outputsAsColumns = dbms_ == Dbms::Postgres;
  QVariantList inputs;
  QStringList markers;
  std::vector<Parameter*> outputs;
  for (Parameter* p : params) {
    if (p->Direction == adParamReturnValue) continue;
    if (p->Direction == adParamInput || p->Direction == adParamInputOutput) {
      inputs << p->Value;
      markers << QStringLiteral("?");
    } else if (!outputsAsColumns) {
      outputs.push_back(p);
      markers << QStringLiteral("?");
    }
  }
  const QString sql = QStringLiteral("{call %1(%2)}").arg(proc, markers.join(QStringLiteral(", ")));
  OdbcHandle stmt = statement(timeoutSeconds);
  std::u16string text = wide(sql);
  if (!odbcOk(SQLPrepareW(stmt.get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                          SQLINTEGER(text.size()))))
    fail(stmt, sql);
  OdbcParams store(inputs.size());
  bindInputs(stmt.get(), inputs, store, sql);
  // Output parameters: text buffers, bound after the inputs in the order of the markers.
  std::vector<std::vector<SQLWCHAR>> outBufs(outputs.size(), std::vector<SQLWCHAR>(4001));
  std::vector<SQLLEN> outInds(outputs.size(), 0);
  {
    SQLUSMALLINT n = 0;
    for (Parameter* p : params) {
      if (p->Direction == adParamReturnValue) continue;
      ++n;
      const auto it = std::find(outputs.begin(), outputs.end(), p);
      if (it == outputs.end()) continue;
      const size_t k = size_t(it - outputs.begin());
      if (!odbcOk(SQLBindParameter(stmt.get(), n, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_WVARCHAR, 4000,
                                   0, outBufs[k].data(),
                                   SQLLEN(outBufs[k].size() * sizeof(SQLWCHAR)), &outInds[k])))
        fail(stmt, sql);
    }
  }
  const SQLRETURN rc = SQLExecute(stmt.get());
  if (!odbcOk(rc) && rc != SQL_NO_DATA) fail(stmt, sql);
  // Result columns named as output parameters (PostgreSQL functions); elsewhere (a SQL
  // Server procedure that returns rows before its output parameters) every result set
  // is drained first, as the driver fills the output parameters only after the last.
  const SQLSMALLINT cols = resultColumns(stmt, sql);
  if (cols > 0 && outputsAsColumns) {
    OdbcHandle owned = std::move(stmt);
    OdbcRows rows(shared_from_this(), std::move(owned), sql, false);
    for (Parameter* p : params) {
      if (p->Direction == adParamInput || p->Direction == adParamReturnValue) continue;
      for (int i = 0; !rows.atEnd() && i < rows.columnCount(); ++i)
        if (rows.columnName(i).compare(p->Name, Qt::CaseInsensitive) == 0) p->Value = rows.value(i);
    }
    while (!rows.atEnd()) rows.next();
  } else {
    for (SQLRETURN more = SQLMoreResults(stmt.get()); odbcOk(more);
         more = SQLMoreResults(stmt.get())) {
    }
    for (size_t k = 0; k < outputs.size(); ++k) {
      if (outInds[k] == SQL_NULL_DATA) {
        outputs[k]->Value = QVariant();
        continue;
      }
      const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(outBufs[k].data()),
                                              qMin<qsizetype>(outInds[k] / 2, 4000));
      const int type = outputs[k]->Type;
      outputs[k]->Value = type == adInteger || type == adSmallInt ? QVariant(text.toInt())
                          : type == adBigInt                      ? QVariant(text.toLongLong())
                                                                  : QVariant(text);
    }
  }
  for (Parameter* p : params)
    if (p->Direction == adParamReturnValue) p->Value = 0;
}

}  // namespace mat::detail
