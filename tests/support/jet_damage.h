#pragma once
// Damaged Access files made at run time from the fixtures of tests/data/jet, as a
// failing disk, a half-copied file or a hostile sender leaves them.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include "support/db_fixture.h"

namespace mat::test {

enum class JetDamage {
  LibmdbCrash,        // MAT318.MDB with one byte of a table definition changed: libmdb
                      // dereferences a bad page map and dies with SIGSEGV
  OneDataPageZeroed,  // MAT318.MDB with the first data page of STK (ten of its 360 rows)
                      // all zeros
  DataPagesZeroed,    // MAT318.MDB with bytes 1-4095 of every data page zeroed
  DuplicateKey,       // MAT318.MDB with the second row of STK's first data page given
                      // the auto-number RNo of the first (both 1)
};

inline constexpr int kJetPage = 4096;

// A data page (type 1) and the table definition page it belongs to (bytes 4-7).
inline bool isJetDataPage(const QByteArray& bytes, qsizetype page) {
  return bytes.at(page * kJetPage) == 0x01;
}
inline quint32 jetPageOwner(const QByteArray& bytes, qsizetype page) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + page * kJetPage + 4);
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The table definition page of the table with the most data pages (STK in MAT318.MDB).
inline quint32 biggestTable(const QByteArray& bytes) {
  QMap<quint32, int> owned;
  for (qsizetype pg = 1; pg < bytes.size() / kJetPage; ++pg)
    if (isJetDataPage(bytes, pg)) ++owned[jetPageOwner(bytes, pg)];
  quint32 biggest = 0;
  for (auto it = owned.cbegin(); it != owned.cend(); ++it)
    if (it.value() > owned.value(biggest)) biggest = it.key();
  return biggest;
}

// The first data page of the table defined on page owner; -1 when it has none.
inline qsizetype firstDataPageOf(const QByteArray& bytes, quint32 owner) {
  for (qsizetype pg = 1; pg < bytes.size() / kJetPage; ++pg)
    if (isJetDataPage(bytes, pg) && jetPageOwner(bytes, pg) == owner) return pg;
  return -1;
}

// The fixture MAT318.MDB with the damage done, written to path; false when it cannot be.
inline bool writeDamagedJet(JetDamage damage, const QString& path) {
  QFile src(jetFixtureFolder() + QStringLiteral("/MAT318.MDB"));
  if (!src.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = src.readAll();
  const qsizetype pages = bytes.size() / kJetPage;
  switch (damage) {
    case JetDamage::LibmdbCrash:
      bytes[405559] = 0x14;
      break;
    case JetDamage::OneDataPageZeroed: {
      const qsizetype page = firstDataPageOf(bytes, biggestTable(bytes));
      if (page < 0) return false;
      bytes.replace(page * kJetPage, kJetPage, QByteArray(kJetPage, '\0'));
      break;
    }
    case JetDamage::DuplicateKey: {
      // A row of a Jet 4 page: its start in the offset table after the row count (bytes
      // 12-13), then the column count (2 bytes) and the fixed columns, RNo first.
      const qsizetype page = firstDataPageOf(bytes, biggestTable(bytes));
      if (page < 0) return false;
      const auto word = [&](qsizetype at) {
        return int(uchar(bytes.at(at))) | int(uchar(bytes.at(at + 1))) << 8;
      };
      const qsizetype base = page * kJetPage;
      if (word(base + 12) < 2) return false;
      const qsizetype first = base + (word(base + 14) & 0x1fff) + 2;
      const qsizetype second = base + (word(base + 16) & 0x1fff) + 2;
      // Only when they are the numbers 1 and 2 is this the key as expected.
      if (word(first) != 1 || word(first + 2) != 0 || word(second) != 2 || word(second + 2) != 0)
        return false;
      bytes[second] = 1;
      break;
    }
    case JetDamage::DataPagesZeroed:
      for (qsizetype pg = 1; pg < pages; ++pg)
        if (isJetDataPage(bytes, pg))
          bytes.replace(pg * kJetPage + 1, kJetPage - 1, QByteArray(kJetPage - 1, '\0'));
      break;
  }
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return out.write(bytes) == bytes.size();
}

}  // namespace mat::test
