/*
 * Opens an Access file with libmdb, lists its user tables with their columns, kinds and indexes,
 * and streams each table's rows as typed values. The constructor checks the system catalogue's
 * live row count, then reads each user table's definition. The private Handle owns libmdb's handle
 * and every table definition, and frees them together. Handle::defs and tables_ are filled in
 * step, so index t names the same table in both, and readRows relies on that. readRows walks the
 * table's data pages, decodes each row's fields into JetValues whose bytes are valid only during
 * the callback, and compares the total with the header's count.
 */
#include "db/jet/jet_file.h"

#include <QFileInfo>

// glib first: mdbtools.h opens an extern "C" block around its own includes.
#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <cstring>

#include "db/backend.h"
#include "db/jet/jet_errors.h"

namespace mat::detail {

namespace {

// A row whose offset word has this bit set is skipped as deleted, both when the catalogue is
// counted and when rows are read.
constexpr int kDeletedRow = 0x4000;
// The bits of a row's offset word that are kept as its start on the page once the flag bits are
// cleared.
constexpr int kRowOffsetMask = 0x1fff;

// Lets unique_ptr release strings with g_free; readRows holds Memo and Numeric texts in these
// until the row's callback returns.
struct GFreeDeleter {
  void operator()(char* p) const { g_free(p); }
};
using GString = std::unique_ptr<char, GFreeDeleter>;

// Reads eight bytes little-endian: the loop starts at the last byte and shifts each earlier byte
// in below it, so bytes 10 27 00 00 00 00 00 00 give 0x2710 = 10000, which jetCurrencyText turns
// into "1".
qint64 readInt64(const unsigned char* p) {
  quint64 v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<qint64>(v);
}

}  // namespace

// Owns libmdb's handle and every table definition read from it; once the constructor is done,
// defs[t] pairs with tables_[t].
struct JetFile::Handle {
  MdbHandle* mdb = nullptr;
  std::vector<MdbTableDef*> defs;
  // Table definitions are freed before the handle they were read from is closed.
  ~Handle() {
    for (MdbTableDef* t : defs) mdb_free_tabledef(t);
    if (mdb) mdb_close(mdb);
  }
};

JetFile::JetFile(const QString& path) : path_(path), h_(std::make_unique<Handle>()) {
  // A missing path or a folder fails here with errFileNotFound before libmdb sees it.
  const QFileInfo info(path);
  if (!info.isFile())
    throwJetError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
  // Texts of an Access 97 file are in the code page of the machine that wrote them: the
  // suite's machines use Big5.
  static const bool jet3Charset = [] {
    // Runs once per process, through the static initializer, before the first mdb_open below; a
    // value already set in the environment is left as it is.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET")) qputenv("MDB_JET3_CHARSET", "CP950");
    return true;
  }();
  (void)jet3Charset;
  // The path goes to libmdb in the file-system encoding, so names outside ASCII open as they are
  // named.
  h_->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  if (!h_->mdb)
    throwJetError(errBadFileFormat,
                  QStringLiteral("'%1' cannot be read as an Access database.").arg(path));
  MdbHandle* mdb = h_->mdb;
  // Files of any version after Jet 3 store Text and Memo at two bytes a character; the flag goes
  // to jetColumnKind, which turns stored sizes into lengths.
  const bool wideText = mdb->f->jet_version != MDB_VER_JET3;
  if (!mdb_read_catalog(mdb, MDB_TABLE))
    throwJetError(errBadFileFormat,
                  QStringLiteral("The table list of '%1' cannot be read.").arg(path));
  // Runs before any user table is read, so a damaged catalogue fails early, and while defs holds
  // no user table yet, so its temporary entry can be popped off again.
  checkCatalogue();
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    // System tables and other objects are left out, so table numbers count user tables only.
    if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
    MdbTableDef* def = mdb_read_table(entry);
    if (!def)
      throwJetError(errBadFileFormat, QStringLiteral("Table %1 of '%2' cannot be read.")
                                          .arg(QString::fromUtf8(entry->object_name), path));
    // Pushed before the checks below: if the constructor throws, h_ is destroyed with it and frees
    // this definition too.
    h_->defs.push_back(def);
    // Both fill the table definition; their results say nothing about success.
    mdb_read_columns(def);
    mdb_read_indices(def);
    // A definition with no columns, or whose column list and count disagree, is refused rather
    // than read with wrong positions.
    if (!def->columns || def->columns->len != def->num_cols || def->num_cols == 0)
      throwJetError(errBadFileFormat,
                    QStringLiteral("The columns of table %1 of '%2' cannot be read.")
                        .arg(QString::fromUtf8(entry->object_name), path));
    JetTable table;
    table.name = QString::fromUtf8(def->name);
    table.declaredRows = def->num_rows;
    for (unsigned c = 0; c < def->num_cols; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
      table.columns.push_back(
          {QString::fromUtf8(col->name),
           jetColumnKind(col->col_type, col->col_size, col->is_long_auto, wideText),
           col->col_type});
    }
    // More than one auto-number column cannot all be the row key: none is then.
    int autos = 0;
    // A bool adds as 0 or 1, so autos counts the auto-number columns; with two of them, both flags
    // are cleared and the copy gets no auto-number key.
    for (const JetColumn& c : table.columns) autos += c.kind.autoNumber;
    if (autos > 1)
      for (JetColumn& c : table.columns) c.kind.autoNumber = false;
    // A null def->indices reads as a table without indexes.
    for (unsigned x = 0; def->indices && x < def->indices->len; ++x) {
      auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, x));
      JetIndex index;
      index.unique = idx->flags & MDB_IDX_UNIQUE;
      // The bound on MDB_MAX_IDX_COLS keeps the read inside key_col_num, however many keys the
      // index claims.
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int col = idx->key_col_num[k] - 1;  // numbered from 1
        // One key column out of range drops the whole index rather than part of it: a key_col_num
        // of 0 gives col -1, and the index is skipped.
        if (col < 0 || col >= int(table.columns.size())) {
          index.columns.clear();
          break;
        }
        index.columns.push_back(col);
      }
      if (index.columns.empty()) continue;
      // A one-column index on the auto-number is left out, since that column becomes the copy's
      // row key.
      if (index.columns.size() == 1 && table.columns[index.columns[0]].kind.autoNumber) continue;
      table.indexes.push_back(std::move(index));
    }
    tables_.push_back(std::move(table));
  }
}

JetFile::~JetFile() = default;

void JetFile::checkCatalogue() {
  // The catalogue is itself a table: when its pages cannot all be read, tables would go
  // missing without a word, so its live rows must number what its definition says.
  MdbHandle* mdb = h_->mdb;
  char name[] = "MSysObjects";
  MdbTableDef* def = mdb_read_table_by_name(mdb, name, MDB_TABLE);
  if (!def)
    throwJetError(errBadFileFormat,
                  QStringLiteral("The table list of '%1' cannot be read.").arg(path_));
  h_->defs.push_back(def);  // freed with the handle
  qint64 rows = 0;
  mdb_rewind_table(def);
  while (mdb_read_next_dpg(def)) {
    // The page's row count is read from libmdb's page buffer at the format's offset; each slot is
    // then looked up on its own.
    const int onPage = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    for (int r = 0; r < onPage; ++r) {
      int start = 0;
      size_t size = 0;
      // Slots that cannot be found, are empty or carry the deleted bit are not counted, the same
      // skips readRows makes.
      if (mdb_find_row(mdb, r, &start, &size) != 0 || size == 0 || (start & kDeletedRow)) continue;
      ++rows;
    }
  }
  const qint64 declared = def->num_rows;
  // Popped before any user table is pushed, so defs indexes line up with tables_; the compare
  // after the free needs only the copied counts.
  h_->defs.pop_back();
  mdb_free_tabledef(def);
  if (rows != declared)
    throwJetError(errRowCountDiffers,
                  damagedTableText(QStringLiteral("MSysObjects"), rows, declared));
}

// Example: table T with 98 rows read of 100 declared gives "Table T of '<path>': 98 rows read, its
// definition says 100; the file is damaged."
QString JetFile::damagedTableText(const QString& table, qint64 read, qint64 declared) const {
  return QStringLiteral(
             "Table %1 of '%2': %3 rows read, its definition says %4; the file is damaged.")
      .arg(table, path_)
      .arg(read)
      .arg(declared);
}

// t indexes both defs and tables_; at() throws std::out_of_range for a table number the file does
// not have.
qint64 JetFile::readRows(int t, const std::function<void(const std::vector<JetValue>&)>& row) {
  MdbHandle* mdb = h_->mdb;
  MdbTableDef* def = h_->defs.at(size_t(t));
  const JetTable& table = tables_.at(size_t(t));
  const int ncols = int(def->num_cols);
  const auto columns = static_cast<size_t>(ncols);
  // values, texts and owned have one slot per column, and a value's bytes view the slot of its own
  // column, so the columns of one row never share storage.
  std::vector<JetValue> values(columns);
  std::vector<QByteArray> texts(columns);
  std::vector<GString> owned(columns);
  // Sized for the largest column count libmdb allows, since mdb_crack_row fills one entry for each
  // value of the row.
  std::vector<MdbField> fields(MDB_MAX_COLS);
  std::vector<char> oleChunk;
  // throwJetError never returns, so each call of fail ends the read of the table.
  const auto fail = [&](const QString& what) {
    throwJetError(errBadFileFormat,
                  QStringLiteral("Table %1 of '%2': %3").arg(table.name, path_, what));
  };
  // The bytes of a long value (OLE object, Memo): in the row or on pages of their own.
  // libmdb reads one from the column's bound buffer, chunk by chunk.
  const auto longValue = [&](MdbColumn* col, const MdbField& f) {
    // The buffer is reset for each value and gets the field's first 12 bytes; the column's start
    // and length are set to this field before the read.
    oleChunk.assign(size_t(1) << 16, 0);
    std::memcpy(oleChunk.data(), mdb->pg_buf + f.start, 12);
    col->bind_ptr = oleChunk.data();
    col->cur_value_start = f.start;
    col->cur_value_len = f.siz;
    size_t size = 0;
    void* data = mdb_ole_read_full(mdb, col, &size);
    // Unbound again, so the column does not keep pointing at oleChunk once this lambda returns.
    col->bind_ptr = nullptr;
    // The QByteArray copies the bytes before free releases them; a failed read gives an empty
    // array.
    QByteArray bytes(static_cast<const char*>(data), data ? qsizetype(size) : 0);
    std::free(data);
    return bytes;
  };
  qint64 count = 0;
  // Rewound, so a second readRows of the same table starts again from its first page.
  mdb_rewind_table(def);
  while (mdb_read_next_dpg(def)) {
    const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    for (int r = 0; r < rows; ++r) {
      int start = 0;
      size_t size = 0;
      // A slot that cannot be found, or an empty one, is not a row and is not counted.
      if (mdb_find_row(mdb, r, &start, &size) != 0 || size == 0) continue;
      if (start & kDeletedRow) continue;
      // The flag bits are cleared, so start is the row's offset on the page.
      start &= kRowOffsetMask;
      const int n = mdb_crack_row(def, start, size, fields.data());
      // A row written before columns were added to its table holds fewer values: the
      // added columns are NULL in it. More values than columns is damage.
      if (n < 0 || n > ncols)
        fail(QStringLiteral("a row holds %1 values for %2 columns").arg(n).arg(ncols));
      // Every column starts as Null for each row, so columns that a short row lacks stay Null
      // instead of keeping the previous row's values.
      for (JetValue& v : values) v = JetValue();
      for (int i = 0; i < n; ++i) {
        const MdbField& f = fields[size_t(i)];
        // colnum indexes values and def->columns, so a value outside 0..ncols-1 is refused before
        // it is used.
        if (f.colnum < 0 || f.colnum >= ncols) fail(QStringLiteral("a value of an unknown column"));
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, f.colnum));
        JetValue& v = values[size_t(f.colnum)];
        v = JetValue();
        if (col->col_type == MDB_BOOL) {  // kept in the null mask: set means Yes
          v.kind = JetValue::Integer;
          // Example: a Yes/No field with is_null false gives 1, one with is_null true gives 0; it
          // is never Null.
          v.integer = f.is_null ? 0 : 1;
          continue;
        }
        // For every other kind, is_null means SQL NULL and v stays Null.
        if (f.is_null) continue;
        // Keeps the value's bytes, from start to start + siz, inside one page buffer.
        if (f.start < 0 || f.siz < 0 || f.start + f.siz > mdb->fmt->pg_size)
          fail(QStringLiteral("a value lies outside its page"));
        const unsigned char* p = mdb->pg_buf + f.start;
        // Fixed-size kinds fail when the field is shorter than the column's fixed size, rather
        // than reading bytes that lie beyond it.
        const bool fixedFits = f.siz >= mdb_col_fixed_size(col);
        switch (col->col_type) {
          case MDB_BYTE:
            v.kind = JetValue::Integer;
            v.integer = p[0];
            break;
          case MDB_INT:
            if (!fixedFits) fail(QStringLiteral("a short Integer value"));
            v.kind = JetValue::Integer;
            // Little-endian, with the sign from the qint16 cast: bytes FE FF give 0xFFFE, that is
            // -2.
            v.integer = qint16(p[0] | p[1] << 8);
            break;
          case MDB_LONGINT:
          case MDB_COMPLEX:
            if (!fixedFits) fail(QStringLiteral("a short Long Integer value"));
            v.kind = JetValue::Integer;
            // Each byte is widened to quint32 before the shift, so byte 3 is not shifted into an
            // int's sign; bytes 01 00 00 80 give 0x80000001, that is -2147483647.
            v.integer = qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 |
                               quint32(p[3]) << 24);
            break;
          case MDB_FLOAT:
            if (!fixedFits) fail(QStringLiteral("a short Single value"));
            v.kind = JetValue::Real;
            v.real = jetSingleValue(mdb_get_single(mdb->pg_buf, f.start));
            break;
          case MDB_DOUBLE:
            if (!fixedFits) fail(QStringLiteral("a short Double value"));
            v.kind = JetValue::Real;
            v.real = mdb_get_double(mdb->pg_buf, f.start);
            break;
          case MDB_DATETIME: {
            if (!fixedFits) fail(QStringLiteral("a short Date/Time value"));
            const double days = mdb_get_double(mdb->pg_buf, f.start);
            // Example: days 1.5 gives "1899/12/31 12:00:00"; a NaN, or a date beyond the year
            // 9999, keeps the raw number.
            if (auto text = jetDateText(days)) {
              texts[size_t(f.colnum)] = *text;
              v.kind = JetValue::Text;
              // The view points into this column's slot of texts, which lives until row() returns
              // and is overwritten by the next row.
              v.bytes = texts[size_t(f.colnum)];
            } else {  // kept as the number it is rather than lost
              v.kind = JetValue::Real;
              v.real = days;
            }
            break;
          }
          case MDB_MONEY:
            if (!fixedFits) fail(QStringLiteral("a short Currency value"));
            texts[size_t(f.colnum)] = jetCurrencyText(readInt64(p));
            v.kind = JetValue::Text;
            v.bytes = texts[size_t(f.colnum)];
            break;
          case MDB_TEXT: {
            QByteArray& out = texts[size_t(f.colnum)];
            v.kind = JetValue::Text;
            if (mdb->f->jet_version != MDB_VER_JET3) {
              // Decoded here: libmdb's own conversion turns a character beyond U+FFFF
              // (a surrogate pair) into "??".
              out = jetWideText(p, size_t(f.siz));
              v.bytes = out;
              break;
            }
            // For Jet 3 texts the buffer gets twice the stored bytes plus 16 for the converted
            // text. The view takes only the length the conversion returns, and a negative length
            // gives an empty text.
            out.resize(qsizetype(f.siz) * 2 + 16);
            const int len = f.siz == 0
                                ? 0
                                : mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(p),
                                                    size_t(f.siz), out.data(), size_t(out.size()));
            v.bytes = QByteArrayView(out.constData(), std::max(0, len));
            break;
          }
          case MDB_MEMO: {
            v.kind = JetValue::Text;
            // A Memo field shorter than 12 bytes becomes Text with no bytes, not Null.
            if (f.siz < 12) break;  // an empty memo
            if (mdb->f->jet_version != MDB_VER_JET3) {
              // Decoded here, as Text is: libmdb's conversion turns a character beyond
              // U+FFFF into "??".
              const QByteArray raw = longValue(col, f);
              texts[size_t(f.colnum)] = jetWideText(
                  reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()));
              v.bytes = texts[size_t(f.colnum)];
              break;
            }
            const long memoBytes = mdb_get_int32(mdb->pg_buf, f.start) & 0x3fffffff;
            // The bind size is raised before the conversion, so a long memo is not cut at the
            // default size: a stored length of 10000 gives 20016.
            mdb_set_bind_size(mdb, size_t(std::max<long>(MDB_BIND_SIZE, memoBytes * 2 + 16)));
            // The returned string is held in owned, so it is freed with g_free after row()
            // returns; a null result leaves the text empty.
            owned[size_t(f.colnum)].reset(
                mdb_col_to_string(mdb, mdb->pg_buf, f.start, MDB_MEMO, f.siz));
            if (const char* s = owned[size_t(f.colnum)].get())
              v.bytes = QByteArrayView(s, qsizetype(std::strlen(s)));
            break;
          }
          case MDB_NUMERIC:
            // Decimal values become libmdb's text of the number, at the column's scale and
            // precision; owned frees that text after the row.
            owned[size_t(f.colnum)].reset(
                mdb_numeric_to_string(mdb, f.start, col->col_scale, col->col_prec));
            v.kind = JetValue::Text;
            if (const char* s = owned[size_t(f.colnum)].get())
              v.bytes = QByteArrayView(s, qsizetype(std::strlen(s)));
            break;
          case MDB_REPID:
            // The GUID text needs all 16 stored bytes.
            if (f.siz < 16) fail(QStringLiteral("a short Replication ID value"));
            texts[size_t(f.colnum)] = jetGuidText(p);
            v.kind = JetValue::Text;
            v.bytes = texts[size_t(f.colnum)];
            break;
          case MDB_OLE: {
            // A short OLE field becomes an empty Blob rather than Null.
            if (f.siz < 12) {
              v.kind = JetValue::Blob;
              break;
            }
            texts[size_t(f.colnum)] = longValue(col, f);
            v.kind = JetValue::Blob;
            v.bytes = texts[size_t(f.colnum)];
            break;
          }
          default:  // Binary and kinds without a rule: the stored bytes
            texts[size_t(f.colnum)] = QByteArray(reinterpret_cast<const char*>(p), f.siz);
            v.kind = JetValue::Blob;
            v.bytes = texts[size_t(f.colnum)];
            break;
        }
      }
      // values holds views into texts and owned, which are valid only during this call.
      row(values);
      ++count;
      // Frees this row's Memo and Numeric strings; texts are kept and overwritten by later rows
      // instead.
      for (auto& o : owned) o.reset();
    }
  }
  // Pages libmdb skips (zeroed, or not of this table) lose their rows without a word.
  if (count != table.declaredRows)
    throwJetError(errRowCountDiffers, damagedTableText(table.name, count, table.declaredRows));
  return count;
}

}  // namespace mat::detail
