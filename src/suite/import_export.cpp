#include "suite/import_export.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "db/transaction.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "platform/ui_services.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "text/dates.h"
#include "text/paths.h"
#include "text/sql_text.h"

namespace mat {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

void openFile(QFile& file, QIODevice::OpenMode mode) {
  if (!file.open(mode))
    throw RunError(file.exists() ? errPathNotFound : errFileNotFound,
                   QStringLiteral("File not found: ") + file.fileName());
}

void writeLine(QFile& file, const QString& line) {
  const QByteArray bytes = toCp950(line) + kCrLf;
  if (file.write(bytes) != bytes.size())
    throw RunError(errPathNotFound, QStringLiteral("Write error: ") + file.fileName());
}

// A line of the file without its line end (CR LF, LF or CR).
QString readLine(QFile& file) {
  QByteArray bytes = file.readLine();
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
  return fromCp950(bytes);
}

bool isTextType(int type) {
  switch (type) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
      return true;
    default:
      return false;
  }
}

bool isDateType(int type) { return type == 7 || type == 133 || type == 134 || type == 135; }

bool isNumberType(int type) {
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 131:
      return true;
    default:
      return false;
  }
}

// A date value as "YYYY/MM/DD HH:MM:SS"; a value that is no date is a type mismatch.
QString stampText(const ValueView& value) {
  if (value.kind == ValueView::Date)
    return value.date.toString(QStringLiteral("yyyy/MM/dd")) + u' ' +
           value.time.toString(QStringLiteral("HH:mm:ss"));
  const auto date = readAsDate(value.toVariant());
  if (!date) throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
  return date->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// One value of SaveRST2CSV, written by its column type.
QString csvValue(const ValueView& value, int type) {
  QString text;
  if (isTextType(type)) {
    text = quotedFileText(value.text());
  } else if (isDateType(type)) {
    text = value.isNull() ? QStringLiteral("NULL") : csvFileText(stampText(value));
  } else if (isNumberType(type)) {
    text = floatText(leadingNumber(value.text()));
  } else {
    text = value.text();
  }
  text.remove(u'\r');
  text.remove(u'\n');
  return text;
}

// One field of DumpTable.
QString dumpValue(const ValueView& value, int type) {
  if (type == adDBTimeStamp && !value.isNull()) return stampText(value);
  return value.text();
}

// A number, a text literal or NULL, with blanks around it as the database takes them. A
// text may not hold a zero byte: the statement would end there, inside the text.
bool isValueLiteral(const QString& piece) {
  static const QRegularExpression re(
      QStringLiteral(
          R"(^[ \t]*(?:NULL|[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|'(?:[^'\x{0}]|'')*')[ \t]*$)"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(piece).hasMatch();
}

// The values of a value list that invalidLoadValue accepted, to bind to the INSERT's
// markers: NULL as Null, a text literal as its text, a number as a whole or real number.
QVariantList loadValues(const QString& values) {
  QVariantList out;
  for (const QString& piece : values.split(u',')) {
    const QString v = piece.trimmed();
    if (v.startsWith(u'\'')) {
      out << v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (v.compare(u"NULL", Qt::CaseInsensitive) == 0) {
      out << QVariant();
    } else {
      bool whole = false;
      const qint64 n = v.toLongLong(&whole);
      if (whole)
        out << n;
      else
        out << QLocale::c().toDouble(v);
    }
  }
  return out;
}

// A file written in place of another: the old one stays whole until the new one is
// complete; a failure of any write or of the final rename is the routine's error.
class ReplacedFile {
 public:
  explicit ReplacedFile(const QString& path) : replacement_(path) {
    if (!replacement_.open()) fail();
  }
  QFile& file() { return replacement_.file(); }
  void commit() {
    if (!replacement_.commit()) fail();
  }

 private:
  [[noreturn]] void fail() {
    throw RunError(errPathNotFound, QStringLiteral("Write error: ") + replacement_.errorString());
  }
  FileReplacement replacement_;
};

bool isColumnName(const QString& name) {
  static const QRegularExpression re(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_]*$)"));
  return re.match(name).hasMatch();
}

}  // namespace

QString TrimQuotes(const QString& text) {
  if (text.size() < 2) return text;
  auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
  qsizetype from = isQuote(text.front()) ? 1 : 0;
  qsizetype to = isQuote(text.back()) ? text.size() - 1 : text.size();
  if (to <= from) return text;
  return text.mid(from, to - from);
}

std::optional<QString> invalidLoadValue(const QString& values) {
  for (const QString& piece : values.split(u','))
    if (!isValueLiteral(piece)) return piece;
  return std::nullopt;
}

QString loadValueList(const QString& line) {
  QStringList pieces = line.split(u',');
  for (QString& piece : pieces) {
    if (piece.isEmpty())
      piece = QStringLiteral("NULL");
    else if (piece.front() == u'#')
      piece.replace(u'#', u'\'');
  }
  return pieces.join(u',');
}

bool LoadTextToDB(const QString& path, const QString& table, long& rowCount) {
  QFile file(fsPath(path));
  const bool ok = guarded(QStringLiteral("LoadTextToDB"), ShowRunError, false, [&](bool& done) {
    Connection& cnt = mainConnection();
    openFile(file, QIODevice::ReadOnly);
    QStringList names = readLine(file).split(u',');
    for (QString& name : names) {
      name = TrimQuotes(name.trimmed());
      if (!isColumnName(name))
        throw RunError(errTypeMismatch, QStringLiteral("Invalid column name: ") + name);
    }
    const QString columns = names.join(u',');
    // One unit: a line the database refuses leaves the table as it was, and the error
    // names the line. The values are bound, never written into the statement.
    Transaction unit(cnt, QStringLiteral("load_text"));
    long count = 0;
    for (;;) {
      ui().doEvents();
      if (file.atEnd()) break;
      ++count;
      const QString line = QStringLiteral("Line %1: ").arg(count + 1);
      const QString values = loadValueList(readLine(file));
      if (const auto bad = invalidLoadValue(values))
        throw RunError(errTypeMismatch,
                       QStringLiteral("Invalid value in line %1: ").arg(count + 1) + *bad);
      const QVariantList bound = loadValues(values);
      QString markers = QStringLiteral("?");
      for (qsizetype i = 1; i < bound.size(); ++i) markers += QStringLiteral(",?");
      try {
        cnt.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") + columns +
                        QStringLiteral(" ) ") + QStringLiteral(" Values ( ") + markers +
                        QStringLiteral(" ) "),
                    bound);
      } catch (const RunError& e) {
        throw RunError(e.number(), line + e.description(), e.sql(), e.source());
      }
    }
    unit.commit();
    rowCount = count;
    done = true;
  });
  file.close();
  return ok;
}

bool DumpTable(Connection& cnt, const QString& table, const QString& path, qint64* elapsedMs) {
  return guarded(QStringLiteral("DumpTable"), ShowRunError, false, [&](bool& done) {
    ReplacedFile out(fsPath(path));
    QFile& file = out.file();
    QElapsedTimer timer;
    timer.start();
    auto rs = cnt.Execute(QStringLiteral("SELECT * FROM ") + table);
    const int count = rs->Fields().Count();
    // Types are asked per row: a column without a declared type has its value's type.
    for (; !rs->Eof(); rs->MoveNext()) {
      if (rs->view(0).isNull()) throw RunError(94, QStringLiteral("Invalid use of Null"));
      QString line = dumpValue(rs->view(0), rs->columnType(0));
      for (int i = 1; i < count; ++i) line += u'\t' + dumpValue(rs->view(i), rs->columnType(i));
      writeLine(file, line);
    }
    rs->Close();
    out.commit();
    if (elapsedMs) *elapsedMs = timer.elapsed();
    done = true;
  });
}

bool SaveRST2CSV(Recordset& rs, const QString& path, bool append) {
  return guarded(QStringLiteral("SaveRST2CSV"), ShowRunError, false, [&](bool& done) {
    if (rs.Eof()) return;
    const QString target = fsPath(path);
    ReplacedFile out(target);
    QFile& file = out.file();
    if (append) {  // the old lines first, then the new ones; the old file stays until the end
      QFile old(target);
      if (old.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = old.readAll();
        if (old.error() != QFileDevice::NoError || file.write(bytes) != bytes.size())
          throw RunError(errPathNotFound, QStringLiteral("Write error: ") + file.fileName());
      }
    }
    const int count = rs.Fields().Count();
    const int first =
        count > 0 && rs.Fields(0).Name().compare(QStringLiteral("RNo"), Qt::CaseInsensitive) == 0
            ? 1
            : 0;
    QStringList header;
    for (int i = first; i < count; ++i) header << rs.Fields(i).Name();
    writeLine(file, header.join(u','));
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList values;
      for (int i = first; i < count; ++i) values << csvValue(rs.view(i), rs.columnType(i));
      writeLine(file, values.join(u','));
    }
    out.commit();
    done = true;
  });
}

}  // namespace mat
