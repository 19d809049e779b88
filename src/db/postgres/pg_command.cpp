// Stored procedures on PostgreSQL: a function of the same name (case-blind). Its input
// arguments are the inputs by position; its output arguments (or result columns) carry
// the output parameter names, e.g. getNoNext(kind, series, OUT "@pNoStr", OUT "@pNoNext").
#include <libpq-fe.h>

#include "db/postgres/pg_connection.h"
#include "db/postgres/pg_types.h"

namespace mat::detail {

// Resolves the function by its lower-case name, taking the lowest oid among visible ones. It
// returns "@RETURN_VALUE" first, then the inputs, then the outputs, each in declared order. It
// also caches the catalogue spelling for callProcedure.
std::vector<Parameter> PgConnection::procedureParameters(const QString& name) {
  // The arrays are unnested side by side with ordinality, so rows keep declaration order. When
  // proallargtypes is null (inputs only), proargtypes is used and every mode is filled as 'i' for
  // pronargs entries.
  static const QString sql = QStringLiteral(
      "SELECT p.proname, a.name, a.mode, a.type FROM pg_proc p, "
      "LATERAL unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[]), p.proargnames, "
      "COALESCE(p.proargmodes, array_fill('i'::\"char\", ARRAY[p.pronargs]))) "
      "WITH ORDINALITY AS a(type, name, mode, n) "
      "WHERE p.oid = (SELECT min(oid) FROM pg_proc WHERE lower(proname) = lower(?) "
      "AND pg_function_is_visible(oid)) ORDER BY a.n");
  auto rows = execute(sql, {name}, nullptr, commandTimeout_);
  std::vector<Parameter> inputs, outputs;
  QString procName;
  for (; !rows->atEnd(); rows->next()) {
    procName = rows->value(0).toString();
    QString argName = rows->value(1).toString();
    const QString mode = rows->value(2).toString();
    const int type = pgTypeCode(rows->value(3).toUInt());
    // 'o' (OUT) and 't' (TABLE column) become outputs and keep the catalogue name, which
    // callProcedure matches against result columns. 'b' is INOUT, and any other mode is an input.
    if (mode == u"o" || mode == u"t") {
      outputs.emplace_back(argName, type, adParamOutput, 0);
    } else {
      // "kind" becomes "@kind"; a name that already has "@" is left as is.
      if (!argName.startsWith(u'@')) argName.prepend(u'@');
      inputs.emplace_back(argName, type, mode == u"b" ? adParamInputOutput : adParamInput, 0);
    }
  }
  // A function with no arguments yields no unnest rows, so procName is still empty here.
  if (procName.isEmpty()) {
    // A function without arguments has no rows above; look for it alone.
    auto found = execute(QStringLiteral("SELECT min(proname) FROM pg_proc WHERE lower(proname) = "
                                        "lower(?) AND pg_function_is_visible(oid)"),
                         {name}, nullptr, commandTimeout_);
    if (!found->atEnd()) procName = found->value(0).toString();
    if (procName.isEmpty())
      throwClientError(errItemNotFound, QStringLiteral("Stored procedure not found: %1").arg(name));
  }
  // Keyed by the lower-case name, so a later callProcedure skips this lookup.
  procNames_.insert(name.toLower(), procName);
  std::vector<Parameter> all;
  all.emplace_back(QStringLiteral("@RETURN_VALUE"), adInteger, adParamReturnValue, 0);
  all.insert(all.end(), inputs.begin(), inputs.end());
  all.insert(all.end(), outputs.begin(), outputs.end());
  return all;
}

// Inputs are bound positionally in the order of params, so that order must match the function's
// arguments. Outputs are then read from the result's first row.
void PgConnection::callProcedure(const QString& name, std::vector<Parameter*>& params,
                                 long timeoutSeconds) {
  // Fills the cache on first use, and throws when no such function exists.
  if (!procNames_.contains(name.toLower())) procedureParameters(name);
  const QByteArray proc = procNames_.value(name.toLower()).toUtf8();
  // The identifier is quoted so the catalogue spelling, mixed case included, is called exactly.
  char* quoted =
      PQescapeIdentifier(conn_.get(), proc.constData(), static_cast<size_t>(proc.size()));
  const QString ident = QString::fromUtf8(quoted ? quoted : "");
  PQfreemem(quoted);
  QVariantList inputs;
  QStringList markers;
  for (Parameter* p : params)
    if (p->Direction == adParamInput || p->Direction == adParamInputOutput) {
      inputs << p->Value;
      markers << QStringLiteral("?");
    }
  const QString sql =
      QStringLiteral("SELECT * FROM %1(%2)").arg(ident, markers.join(QStringLiteral(", ")));
  auto rows = execute(sql, inputs, nullptr, timeoutSeconds);
  for (Parameter* p : params) {
    if (p->Direction == adParamReturnValue) {
      // The return value is always reported as 0.
      p->Value = 0;
      continue;
    }
    if (p->Direction == adParamInput) continue;
    // Matching is by column name, case-blind. An output with no matching column, or an empty
    // result, keeps its previous value.
    for (int i = 0; rows && !rows->atEnd() && i < rows->columnCount(); ++i)
      if (rows->columnName(i).compare(p->Name, Qt::CaseInsensitive) == 0) p->Value = rows->value(i);
  }
}

}  // namespace mat::detail
