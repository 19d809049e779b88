// Arbitrary bytes through the check that tells a database file by its first bytes, and
// through the mapping of Access column kinds and values (type code and size to declared
// types, Date/Time, Currency and Single values to their stored form). libmdb itself is
// not fuzzed here. Nothing may crash or read out of bounds, and the results must hold
// their contracts: a date text has the storage form, a currency text reads back as the
// same number of ten-thousandths.
#include <QByteArray>
#include <QByteArrayView>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "db/jet/jet_signature.h"
#include "db/jet/jet_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mat::detail;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const DatabaseFileKind kind = databaseFileKind(bytes);
  if (databaseFileKindText(kind).isEmpty()) std::abort();
  if (size == 0 && kind != DatabaseFileKind::Empty) std::abort();

  if (size < 16) return 0;
  int typeCode = data[0];
  int colSize = data[1] | data[2] << 8;
  const JetColumnKind k = jetColumnKind(typeCode, colSize, data[3] & 1, data[3] & 2);
  if (sqliteColumnType(k).isEmpty() || postgresColumnType(k).isEmpty()) std::abort();
  if (k.kind == JetKind::Text && (k.length < 1 || k.length > 255)) std::abort();

  double days;
  std::memcpy(&days, data + 4, sizeof days);
  if (const auto text = jetDateText(days)) {
    // 'YYYY/MM/DD hh:mm:ss'
    if (text->size() != 19 || (*text)[4] != '/' || (*text)[7] != '/' || (*text)[10] != ' ' ||
        (*text)[13] != ':' || (*text)[16] != ':')
      std::abort();
  }
  qint64 money;
  std::memcpy(&money, data + 4, sizeof money);
  const QByteArray m = jetCurrencyText(money);
  // The text read back as ten-thousandths gives the value again.
  const qsizetype dot = m.indexOf('.');
  QByteArray digits = dot < 0 ? m + "0000" : m.left(dot) + m.mid(dot + 1).leftJustified(4, '0');
  bool ok = false;
  const qint64 back = digits.toLongLong(&ok);
  if (!ok || back != money) std::abort();

  float single;
  std::memcpy(&single, data + 12, sizeof single);
  const double d = jetSingleValue(single);
  if (std::isfinite(single) && float(d) != single) std::abort();
  return 0;
}
