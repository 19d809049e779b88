#pragma once
// An Access (Jet) database file read through libmdb, opened read-only: its user tables,
// their columns with the kinds of jet_types.h, their indexes, and their rows as values.
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "db/jet/jet_errors.h"
#include "db/jet/jet_types.h"

namespace mat::detail {

struct JetColumn {
  QString name;
  JetColumnKind kind;
  int typeCode = 0;  // libmdb's MDB_* code
};

struct JetIndex {
  std::vector<int> columns;  // positions in JetTable::columns
  bool unique = false;
};

struct JetTable {
  QString name;
  std::vector<JetColumn> columns;
  std::vector<JetIndex> indexes;  // the file's own, the auto-number key left out
  qint64 declaredRows = 0;        // the row count the file's table header gives
};

// One value of a row. Text is UTF-8; texts and bytes stay valid for the row's call only.
struct JetValue {
  enum Kind : unsigned char { Null, Integer, Real, Text, Blob };
  Kind kind = Null;
  qint64 integer = 0;
  double real = 0;
  QByteArrayView bytes;
};

class JetFile {
 public:
  // Opens path read-only and reads its catalogue. Throws BackendError (errFileNotFound
  // 53 for a missing file, errBadFileFormat for one libmdb cannot read or whose catalogue
  // holds fewer rows than its definition says) naming the file. libmdb is not written
  // for hostile files: run this in a child process (jet_apart.h), never in the program.
  explicit JetFile(const QString& path);
  ~JetFile();
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  const QString& path() const { return path_; }
  const std::vector<JetTable>& tables() const { return tables_; }

  // Calls row(values) for every row of table i, in the file's order, values one per
  // column. Returns the number of rows read. Throws BackendError when a value cannot be
  // read, and errRowCountDiffers after the last row when the rows read are not the count
  // the table's definition gives; what row() throws passes through.
  qint64 readRows(int table, const std::function<void(const std::vector<JetValue>&)>& row);

 private:
  void checkCatalogue();
  QString damagedTableText(const QString& table, qint64 read, qint64 declared) const;
  struct Handle;
  QString path_;
  std::unique_ptr<Handle> h_;
  std::vector<JetTable> tables_;
};

}  // namespace mat::detail
