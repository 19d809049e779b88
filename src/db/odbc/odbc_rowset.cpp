/*
 * Reads one executed ODBC statement's result forward. The constructor describes each column, picks
 * its type code and the C type it is fetched as, sizes a buffer, binds it when bound, then fetches
 * the first row. fetch moves one row on and calls readWhole for unbound columns and for bound
 * values that overflow their buffer; readWhole grows the column's whole array chunk by chunk. view
 * builds the current value and converts UTF-16 text to UTF-8 at most once per row. Failing driver
 * calls are thrown through the owning session.
 */
#include "db/odbc/odbc_rowset.h"

#include <sqlext.h>

#include <climits>
#include <clocale>
#include <cstdlib>

#include "app/number_text.h"
#include "db/odbc/odbc_errors.h"
#include "db/sqlite/access_sql.h"

namespace mat::detail {

namespace {

// Bytes of the terminating NUL SQLGetData writes for a C type.
SQLLEN terminator(SQLSMALLINT cType) {
  // Fixed-size values have no terminator, so a 256-byte buffer holds 256 bytes of binary but only
  // 127 UTF-16 units of text.
  return cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : cType == SQL_C_CHAR ? 1 : 0;
}

}  // namespace

OdbcRows::OdbcRows(std::shared_ptr<OdbcSession> owner, OdbcHandle stmt, QString sql, bool bound,
                   bool sqlite)
    : owner_(std::move(owner)), stmt_(std::move(stmt)), sql_(std::move(sql)), bound_(bound) {
  SQLSMALLINT n = 0;
  // Without a column count nothing about the result is known, so the session is marked broken
  // rather than only failed.
  if (!odbcOk(SQLNumResultCols(stmt_.get(), &n)))
    owner_->failBroken(SQL_HANDLE_STMT, stmt_.get(), sql_);
  cols_.resize(size_t(n));
  for (SQLSMALLINT i = 0; i < n; ++i) {
    Column& c = cols_[size_t(i)];
    SQLWCHAR name[256];
    SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!odbcOk(SQLDescribeColW(stmt_.get(), SQLUSMALLINT(i + 1), name, 256, &nameLen, &sqlType,
                                &size, &digits, &nullable)))
      owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
    // nameLen counts the full name; a longer one is cut to the 255 units the buffer holds before
    // its NUL.
    c.name =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qMin<qsizetype>(nameLen, 255));
    SQLWCHAR typeName[64] = {};
    SQLSMALLINT typeLen = 0;
    SQLColAttributeW(stmt_.get(), SQLUSMALLINT(i + 1), SQL_DESC_TYPE_NAME, typeName,
                     sizeof typeName, &typeLen, nullptr);
    // The type name's length comes back in bytes and is halved into UTF-16 units, capped at 63 so
    // the read stays before the NUL.
    const QString tn =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(typeName),
                           qMin<qsizetype>(typeLen / qsizetype(sizeof(SQLWCHAR)), 63));
    c.type = odbcColumnType(sqlType, tn, size, sqlite, c.expression);
    c.read = odbcRead(c.type);
    SQLPOINTER target = nullptr;
    SQLLEN targetBytes = 0;
    switch (c.read) {
      case OdbcRead::Integer:
      case OdbcRead::Boolean:
        // Booleans are fetched as 64-bit integers too; view turns any non-zero value into true.
        c.cType = SQL_C_SBIGINT;
        target = &c.integer;
        break;
      case OdbcRead::Real:
        c.cType = SQL_C_DOUBLE;
        target = &c.real;
        break;
      case OdbcRead::Number:
      case OdbcRead::DateText:
        // Numbers and dates arrive as the driver's ASCII text; a longer value goes through
        // readWhole.
        c.cType = SQL_C_CHAR;
        c.buf.resize(64);
        break;
      case OdbcRead::Text:
        // A declared width of 10 gives 11 units, or 22 bytes; a width of 0, or of 512 and more,
        // gives 256 units, or 512 bytes.
        c.cType = SQL_C_WCHAR;
        // Room for a declared width (codes, names); longer texts are read whole when met.
        c.buf.resize((size > 0 && size < 512 ? size + 1 : 256) * sizeof(SQLWCHAR));
        break;
      case OdbcRead::Bytes:
        c.cType = SQL_C_BINARY;
        c.buf.resize(256);
        break;
    }
    // Integers and reals bind to the column's own field with a length of 0; the other kinds bind
    // the buffer and its byte size.
    if (!target) {
      target = c.buf.data();
      targetBytes = SQLLEN(c.buf.size());
    }
    if (bound_ &&
        !odbcOk(SQLBindCol(stmt_.get(), SQLUSMALLINT(i + 1), c.cType, target, targetBytes, &c.ind)))
      owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
  }
  // The first row is fetched at once, so atEnd is already true for an empty result.
  fetch();
}

void OdbcRows::next() { fetch(); }

int OdbcRows::columnType(int index) const {
  const Column& c = cols_[size_t(index)];
  // An expression column is typed by the value of the current row, as natively.
  if (c.expression && !atEnd_ && view(index).kind == ValueView::Date) return adDBTimeStamp;
  return c.type;
}

void OdbcRows::fetch() {
  // row_ changes on each fetch, which invalidates every Text column's cached UTF-8 (convertedRow).
  ++row_;
  const SQLRETURN rc = SQLFetch(stmt_.get());
  if (rc == SQL_NO_DATA) {
    atEnd_ = true;
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);  // locks and server cursors go at once
    return;
  }
  if (!odbcOk(rc)) {
    // atEnd_ is set before fail throws, so the row set reads as ended afterwards.
    atEnd_ = true;
    owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
  }
  for (size_t i = 0; i < cols_.size(); ++i) {
    Column& c = cols_[i];
    // Cleared each row so that data() reads the buffer unless readWhole fills whole again for this
    // row.
    c.inWhole = false;
    // Bound: only a non-null buffered value whose length is unknown or exceeds the buffer minus
    // its terminator is read again. A 22-byte Text buffer holds 10 units, so ind 24 goes to
    // readWhole and ind 20 does not.
    if (!bound_) {
      readWhole(i);
    } else if (!c.buf.empty() && c.ind != SQL_NULL_DATA &&
               (c.ind == SQL_NO_TOTAL || c.ind > SQLLEN(c.buf.size()) - terminator(c.cType))) {
      readWhole(i);  // longer than its buffer
    }
  }
}

void OdbcRows::readWhole(size_t i) {
  Column& c = cols_[i];
  const auto col = SQLUSMALLINT(i + 1);
  if (c.buf.empty()) {  // fixed-size values
    // The length 0 is passed because the driver writes a fixed-size value into the integer or real
    // field.
    SQLPOINTER target = c.cType == SQL_C_DOUBLE ? static_cast<SQLPOINTER>(&c.real) : &c.integer;
    if (!odbcOk(SQLGetData(stmt_.get(), col, c.cType, target, 0, &c.ind)))
      owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
    return;
  }
  const SQLLEN term = terminator(c.cType);
  // First into the column's own buffer; what does not fit goes on in `whole`.
  SQLRETURN rc = SQLGetData(stmt_.get(), col, c.cType, c.buf.data(), SQLLEN(c.buf.size()), &c.ind);
  if (!odbcOk(rc)) owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
  // SQL_SUCCESS means the value fit in buf, and a null needs no data; any other success return is
  // treated as truncation.
  if (rc == SQL_SUCCESS || c.ind == SQL_NULL_DATA) return;
  // Truncated: the rest follows in further calls.
  const SQLLEN first = SQLLEN(c.buf.size()) - term;
  c.whole.resize(0);
  c.whole.append(c.buf.data(), first);
  for (;;) {
    const qsizetype at = c.whole.size();
    // When ind gave the total length, one call asks for exactly the rest plus a terminator;
    // otherwise each call asks for 8192 bytes. A 512-byte Text buffer with ind 1000 gives first
    // 510 and chunk 492.
    const SQLLEN chunk = c.ind != SQL_NO_TOTAL && c.ind > first ? c.ind - first + term : 8192;
    c.whole.resize(at + chunk);
    SQLLEN ind = 0;
    rc = SQLGetData(stmt_.get(), col, c.cType, c.whole.data() + at, chunk, &ind);
    // No data means the earlier call delivered everything, so the empty chunk is dropped.
    if (rc == SQL_NO_DATA) {
      c.whole.resize(at);
      break;
    }
    if (!odbcOk(rc)) owner_->fail(SQL_HANDLE_STMT, stmt_.get(), sql_);
    // A truncated chunk holds chunk minus term bytes of data, and the last chunk holds ind bytes.
    const SQLLEN got = ind == SQL_NO_TOTAL || ind > chunk - term ? chunk - term : ind;
    c.whole.resize(at + got);
    if (rc == SQL_SUCCESS) break;
  }
  // ind now holds the assembled byte count, and inWhole sends data() to whole.
  c.ind = SQLLEN(c.whole.size());
  c.inWhole = true;
}

// Returns the current value's bytes: whole after readWhole, otherwise buf with ind as the length,
// which excludes the terminator.
const char* OdbcRows::data(const Column& c, qsizetype& bytes) const {
  if (c.inWhole) {
    bytes = c.whole.size();
    return c.whole.constData();
  }
  bytes = c.ind;
  return c.buf.data();
}

// A null value gives the default ValueView; otherwise the column's read kind decides how the
// buffers are interpreted.
ValueView OdbcRows::view(int index) const {
  const Column& c = cols_[size_t(index)];
  ValueView v;
  if (c.ind == SQL_NULL_DATA) return v;
  switch (c.read) {
    case OdbcRead::Integer:
      v.kind = ValueView::Integer;
      v.integer = c.integer;
      // wide marks values needing 64 bits, either from a BIGINT column or from a value outside
      // int's range, such as 3000000000 in an INTEGER column.
      v.wide = c.type == adBigInt || c.integer < INT_MIN || c.integer > INT_MAX;
      return v;
    case OdbcRead::Boolean:
      v.kind = ValueView::Boolean;
      v.integer = c.integer != 0;
      return v;
    case OdbcRead::Real:
      v.kind = ValueView::Real;
      v.real = c.real;
      return v;
    case OdbcRead::Number: {
      qsizetype n = 0;
      const char* p = data(c, n);
      v.kind = ValueView::Real;
      // psqlODBC writes a numeric with the decimal point of the C library's locale.
      v.real = readCNumber(std::string_view(p, size_t(n)), *std::localeconv()->decimal_point);
      return v;
    }
    case OdbcRead::DateText: {
      qsizetype n = 0;
      const char* p = data(c, n);
      return odbcDateView(p, n);
    }
    case OdbcRead::Text: {
      // columnType calls view for expression columns, so the conversion is cached per row rather
      // than repeated; n counts bytes, two per UTF-16 unit.
      if (c.convertedRow != row_) {
        qsizetype n = 0;
        const char* p = data(c, n);
        utf16ToUtf8(reinterpret_cast<const char16_t*>(p), n / 2, c.utf8);
        c.convertedRow = row_;
      }
      // Only SQLite expression columns have their text tried as a stored date; all other text
      // stays text.
      if (c.expression && looksLikeStoredDate(c.utf8.constData(), int(c.utf8.size())))
        return odbcDateView(c.utf8.constData(), c.utf8.size());
      return textView(c.utf8.constData(), c.utf8.size());
    }
    case OdbcRead::Bytes: {
      qsizetype n = 0;
      const char* p = data(c, n);
      v.kind = ValueView::Bytes;
      v.bytes = QByteArrayView(p, n);
      return v;
    }
  }
  return v;
}

}  // namespace mat::detail
