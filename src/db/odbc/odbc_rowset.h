#pragma once
// Rows of one ODBC statement, fetched forward once. Where the driver allows it (it reads a
// bound column again through SQLGetData, in any order), every column is bound to a buffer
// of this row set and a row costs one SQLFetch; a value longer than its buffer is then
// read whole through SQLGetData. Otherwise each row's values are read through SQLGetData,
// into the same buffers row after row. Texts arrive as UTF-16 and are handed out as UTF-8,
// converted only when a value is read.
#include <memory>
#include <vector>

#include "db/backend.h"
#include "db/odbc/odbc_handle.h"
#include "db/odbc/odbc_types.h"

namespace mat::detail {

class OdbcRows : public BackendRows {
 public:
  // stmt has been executed and has a result; the first row is fetched here.
  // sqlite: column types by their declared names, as the native SQLite backend gives them.
  OdbcRows(std::shared_ptr<OdbcSession> owner, OdbcHandle stmt, QString sql, bool bound,
           bool sqlite = false);
  int columnCount() const override { return static_cast<int>(cols_.size()); }
  QString columnName(int index) const override { return cols_[size_t(index)].name; }
  int columnType(int index) const override;
  ValueView view(int index) const override;
  bool atEnd() const override { return atEnd_; }
  void next() override;

 private:
  struct Column {
    QString name;
    int type = 0;
    OdbcRead read = OdbcRead::Text;
    bool expression = false;  // SQLite, no declared type
    SQLSMALLINT cType = 0;
    std::vector<char> buf;  // the bound (or SQLGetData) buffer
    SQLBIGINT integer = 0;
    double real = 0;
    SQLLEN ind = 0;
    QByteArray whole;  // a value longer than buf, read whole (NUL-terminated)
    bool inWhole = false;
    mutable QByteArray utf8;  // the text as UTF-8, made for row `convertedRow`
    mutable quint64 convertedRow = ~quint64(0);
  };
  void fetch();
  // Reads column i of the current row whole through SQLGetData into its buffers.
  void readWhole(size_t i);
  const char* data(const Column& c, qsizetype& bytes) const;

  std::shared_ptr<OdbcSession> owner_;
  OdbcHandle stmt_;
  QString sql_;
  bool bound_;
  std::vector<Column> cols_;
  bool atEnd_ = false;
  quint64 row_ = 0;
};

}  // namespace mat::detail
