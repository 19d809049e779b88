#include "db/sqlite/access_sql.h"

#include <QDateTime>

#include <sqlite3.h>

#include "app/clock.h"
#include "app/values.h"
#include "db/backend.h"
#include "db/sqlite/sqlite_errors.h"
#include "text/dates.h"

namespace mat::detail {

QString accessDateText(const QDateTime& value) {
  const QDate day = value.date();
  // The general date text is written digit by digit (now() runs once per inserted row);
  // years it leaves to the formatter stay with the formatter here too.
  if (!value.isValid() || day.year() < 1 || day.year() > 9999)
    return value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  QString text = dateValueText(day, value.time());
  if (text.size() == 10) text += QStringLiteral(" 00:00:00");  // midnight: day alone
  return text;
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

// A valid day and time of day written 'YYYY/MM/DD hh:mm:ss', the storage form itself.
bool isStoredDateText(QStringView t) {
  if (t.size() != 19) return false;
  char bytes[19];
  for (int k = 0; k < 19; ++k) {
    if (t[k].unicode() > 0x7f) return false;
    bytes[k] = static_cast<char>(t[k].unicode());
  }
  if (!looksLikeStoredDate(bytes, 19)) return false;
  return QDate::isValid(decimalDigits(bytes, 4), decimalDigits(bytes + 5, 2),
                        decimalDigits(bytes + 8, 2)) &&
         QTime::isValid(decimalDigits(bytes + 11, 2), decimalDigits(bytes + 14, 2),
                        decimalDigits(bytes + 17, 2));
}

}  // namespace

QString translateAccessSql(const QString& sql, bool inlineFunctions) {
  // The text is copied in runs between the rewrites; a statement without any comes back
  // as it is, without a copy.
  QString out;
  qsizetype copied = 0;  // sql[0, copied) is in out
  const auto rewrite = [&](qsizetype from, qsizetype to, QStringView replacement) {
    if (out.isEmpty()) out.reserve(sql.size() + 16);
    out += QStringView(sql).mid(copied, from - copied);
    out += replacement;
    copied = to;
  };
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'[') {  // a literal or name stays as written
      const QChar close = c == u'[' ? QChar(u']') : c;
      qsizetype j = i + 1;
      while (j < n && sql[j] != close) ++j;
      i = std::min(j + 1, n);  // a doubled quote is two literals in a row: skipped the same way
      continue;
    }
    if (c == u'#') {
      const qsizetype end = sql.indexOf(u'#', i + 1);
      if (end > i && isStoredDateText(QStringView(sql).mid(i + 1, end - i - 1))) {
        // The storage form already (what QuotDate writes): quoted as it stands.
        QString quoted = sql.mid(i, end + 1 - i);
        quoted.front() = u'\'';
        quoted.back() = u'\'';
        rewrite(i, end + 1, quoted);
        i = end + 1;
        continue;
      }
      if (end > i) {
        const auto date = readAsDate(sql.mid(i + 1, end - i - 1));
        if (date) {
          rewrite(i, end + 1, QString(u'\'' + accessDateText(*date) + u'\''));
          i = end + 1;
          continue;
        }
      }
    }
    if (inlineFunctions && c.isLetter()) {
      if (qsizetype len = callAt(sql, i, u"now"); len || (len = callAt(sql, i, u"getdate"))) {
        rewrite(i, i + len, QString(u'\'' + accessDateText(nowLocal()) + u'\''));
        i += len;
        continue;
      }
      if (const qsizetype len = callAt(sql, i, u"lastval")) {
        rewrite(i, i + len, u"last_insert_rowid()");
        i += len;
        continue;
      }
    }
    if (c == u'@' && QStringView(sql).mid(i, 10).compare(u"@@IDENTITY", Qt::CaseInsensitive) == 0) {
      rewrite(i, i + 10, u"last_insert_rowid()");
      i += 10;
      continue;
    }
    ++i;
  }
  if (copied == 0) return sql;
  out += QStringView(sql).mid(copied);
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
