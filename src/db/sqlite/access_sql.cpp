#include "db/sqlite/access_sql.h"

#include <QDateTime>

#include <sqlite3.h>

#include "app/clock.h"
#include "app/values.h"
#include "db/sqlite/sqlite_errors.h"
#include "text/dates.h"

namespace mat::detail {

QString accessDateText(const QDateTime& value) {
  return value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

namespace {

// The length of "name ( )" at i (blanks allowed around the parenthesis), letter case
// aside; 0 when the text there is not that call or name is part of a longer name.
qsizetype callAt(const QString& sql, qsizetype i, QStringView name) {
  auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  if (i > 0 && (identChar(sql[i - 1]) || sql[i - 1] == u'.')) return 0;
  if (QStringView(sql).mid(i, name.size()).compare(name, Qt::CaseInsensitive) != 0) return 0;
  qsizetype j = i + name.size();
  while (j < sql.size() && sql[j].isSpace()) ++j;
  if (j >= sql.size() || sql[j] != u'(') return 0;
  ++j;
  while (j < sql.size() && sql[j].isSpace()) ++j;
  if (j >= sql.size() || sql[j] != u')') return 0;
  return j + 1 - i;
}

}  // namespace

QString translateAccessSql(const QString& sql, bool inlineFunctions) {
  QString out;
  out.reserve(sql.size() + 16);
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'[') {  // copy a literal or name whole
      const QChar close = c == u'[' ? QChar(u']') : c;
      qsizetype j = i + 1;
      while (j < n && sql[j] != close) ++j;
      j = std::min(j + 1, n);
      out += QStringView(sql).mid(i, j - i);
      i = j;  // a doubled quote is two literals in a row: copied the same way
      continue;
    }
    if (c == u'#') {
      const qsizetype end = sql.indexOf(u'#', i + 1);
      if (end > i) {
        const auto date = readAsDate(sql.mid(i + 1, end - i - 1));
        if (date) {
          out += u'\'' + accessDateText(*date) + u'\'';
          i = end + 1;
          continue;
        }
      }
    }
    if (inlineFunctions && c.isLetter()) {
      if (qsizetype n = callAt(sql, i, u"now"); n || (n = callAt(sql, i, u"getdate"))) {
        out += u'\'' + accessDateText(nowLocal()) + u'\'';
        i += n;
        continue;
      }
      if (const qsizetype n = callAt(sql, i, u"lastval")) {
        out += QStringLiteral("last_insert_rowid()");
        i += n;
        continue;
      }
    }
    if (c == u'@' && QStringView(sql).mid(i, 10).compare(u"@@IDENTITY", Qt::CaseInsensitive) == 0) {
      out += QStringLiteral("last_insert_rowid()");
      i += 10;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  const QByteArray text = accessDateText(nowLocal()).toUtf8();
  sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void lastvalFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

}  // namespace

void registerAccessFunctions(sqlite3* db) {
  struct Function {
    const char* name;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
  };
  // Not SQLITE_DETERMINISTIC: the clock moves.
  for (const Function& f : {Function{"now", nowFunction}, Function{"getdate", nowFunction},
                            Function{"lastval", lastvalFunction}}) {
    const int rc =
        sqlite3_create_function(db, f.name, 0, SQLITE_UTF8, nullptr, f.body, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(db, rc, {});
  }
}

bool looksLikeStoredDate(const char* t, int bytes) {
  // 'YYYY/MM/DD hh:mm:ss': separators first, they turn most other texts away at once.
  if (bytes != 19 || t[4] != '/' || t[7] != '/' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
    return false;
  static constexpr int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  for (int i : kDigits)
    if (static_cast<unsigned char>(t[i] - '0') > 9) return false;
  return true;
}

}  // namespace mat::detail
