// Damaged Access files through the one way the programs read them: the child process of
// copyJetFileApart, which runs libmdb and writes the SQLite copy. The seeds are the demo
// suite's Access files and one-byte mutants of them that crashed libmdb in the program
// itself. Whatever the bytes, the read must end as a copy whose tables hold the rows
// their definitions declare, or as one BackendError naming the file with no copy left;
// the program never crashes, hangs or runs out of memory.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db/backend.h"
#include "db/jet/jet_apart.h"

namespace {

qint64 rowCount(sqlite3* db, const QString& table) {
  QString name = table;
  name.replace(u'"', QStringLiteral("\"\""));
  const QByteArray sql = "SELECT count(*) FROM \"" + name.toUtf8() + '"';
  sqlite3_stmt* st = nullptr;
  qint64 n = -1;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mat::detail;
  static QTemporaryDir folder;
  static const bool limited = [] {
    // Well inside the fuzzer's own time-out of ten seconds.
    setJetReadLimits({4, qint64(512) << 20});
    return true;
  }();
  (void)limited;
  const QString input = folder.filePath(QStringLiteral("input.mdb"));
  const QString copy = folder.filePath(QStringLiteral("copy.sqlite"));
  {
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  QFile::remove(copy);
  try {
    const JetApartCopy result = copyJetFileApart(input, copy);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
      std::abort();
    if (result.tables.size() != result.copies.size()) std::abort();
    for (size_t i = 0; i < result.tables.size(); ++i) {
      const qint64 n = rowCount(db, result.tables[i].name);
      if (n != result.tables[i].declaredRows || n != result.copies[i].rowsWritten) std::abort();
    }
    sqlite3_close(db);
  } catch (const BackendError& e) {
    if (!e.description().contains(input)) std::abort();
    if (QFileInfo::exists(copy)) std::abort();
  }
  return 0;
}
