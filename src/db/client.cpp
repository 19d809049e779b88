#include "db/client.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <unistd.h>

#include <cstdlib>

#include "app/values.h"
#include "db/backend.h"
#include "db/backend_choice.h"
#include "db/connection_string.h"
#include "text/dates.h"
#include "text/paths.h"

namespace mat {

using detail::BackendError;
using detail::BackendRows;

namespace {

[[noreturn]] void throwClosed() {
  detail::throwClientError(errObjectClosed,
                           QStringLiteral("Operation is not allowed when the object is closed."));
}

[[noreturn]] void throwNoCurrentRecord() {
  detail::throwClientError(errNoCurrentRecord,
                           QStringLiteral("Either BOF or EOF is True, or the current record "
                                          "has been deleted."));
}

[[noreturn]] void throwItemNotFound(const QString& name) {
  detail::throwClientError(errItemNotFound,
                           QStringLiteral("Item cannot be found in the collection corresponding "
                                          "to the requested name or ordinal: %1")
                               .arg(name));
}

// Runs f; a database error is also recorded in the connection's error list.
template <class F>
auto recordingErrors(Connection* cnn, F&& f) {
  try {
    return f();
  } catch (const BackendError& e) {
    if (cnn) cnn->fail(e.entry(), e.sql());
    throw;
  }
}

// A value held by the client itself (the rows of an updatable row set) as a view; texts
// and bytes are kept in `store` for as long as the view is used.
ValueView viewOf(const QVariant& value, QByteArray& store) {
  ValueView v;
  if (!value.isValid() || value.isNull()) return v;
  switch (value.typeId()) {
    case QMetaType::Bool:
      v.kind = ValueView::Boolean;
      v.integer = value.toBool();
      return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
      v.kind = ValueView::Integer;
      v.integer = value.toLongLong();
      return v;
    case QMetaType::Long:
    case QMetaType::LongLong:
      v.kind = ValueView::Integer;
      v.wide = true;
      v.integer = value.toLongLong();
      return v;
    case QMetaType::Double:
      v.kind = ValueView::Real;
      v.real = value.toDouble();
      return v;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      const auto d = readAsDate(value);
      return d ? detail::dateView(d->date(), d->time()) : v;
    }
    case QMetaType::QByteArray:
      store = value.toByteArray();
      v.kind = ValueView::Bytes;
      v.bytes = store;
      return v;
    case QMetaType::QString:
      store = value.toString().toUtf8();
      break;
    default:  // kept as the text it reads as
      store = valueText(value).toUtf8();
      break;
  }
  return detail::textView(store.constData(), store.size());
}

// Date values are local QDateTime. With TZ unset, glibc re-reads the zone file for every
// local time conversion (a file system call per date value read); naming the same zone
// file in TZ lets it read the file once. The environment is changed only while the
// process has one thread (setenv beside a thread that reads it is undefined): here, as
// the program is loaded, before main. A TZ that is already set is left alone.
const bool kLocalTimeZoneSettled = [] {
  if (!std::getenv("TZ") && ::access("/etc/localtime", R_OK) == 0)
    ::setenv("TZ", ":/etc/localtime", 0);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------- errors

const DbError& ErrorList::Item(int index) const {
  if (index < 0 || index >= Count()) throwItemNotFound(QString::number(index));
  return items_[static_cast<size_t>(index)];
}

// ------------------------------------------------------------------------ connection

Connection::Connection() = default;
Connection::~Connection() = default;

QVariant Connection::Property(const QString& name) const {
  if (backend_ && name.compare(u"Data Source", Qt::CaseInsensitive) == 0)
    return backend_->dataSource();
  for (const auto& [k, v] : properties_)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  const QByteArray key = name.toUtf8();
  if (auto v = connectionString_.value({key.constData()})) return *v;
  return {};
}

void Connection::setProperty(const QString& name, const QVariant& value) {
  for (auto& [k, v] : properties_)
    if (k.compare(name, Qt::CaseInsensitive) == 0) {
      v = value;
      return;
    }
  properties_.emplace_back(name, value);
}

void Connection::Open(const QString& connStr, const QString& user, const QString& password) {
  errors_.Clear();
  Close();
  QString text = connStr.isEmpty() ? connectionString_.text() : connStr;
  if (text.isEmpty()) {  // built from the provider and the properties
    if (!provider_.isEmpty()) text = QStringLiteral("Provider=") + provider_ + u';';
    for (const auto& [k, v] : properties_)
      text += k + u'=' + quoteConnectionStringValue(v.toString()) + u';';
  }
  ParsedConnectionString cs(std::move(text));
  const QString provider = cs.value({"Provider"}).value_or(provider_).trimmed();
  recordingErrors(this, [&] { backend_ = openBackendFor(cs, provider, user, password); });
  connectionString_ = std::move(cs);
  provider_ = provider.isEmpty() ? backend_->provider() : provider;
  openUser_ = user;
  openPassword_ = password;
}

namespace {
BackendDecorator& backendDecorator() {
  static BackendDecorator decorator;
  return decorator;
}
}  // namespace

void setBackendDecorator(BackendDecorator decorator) { backendDecorator() = std::move(decorator); }

std::shared_ptr<detail::BackendConnection> Connection::openBackendFor(
    const ParsedConnectionString& cs, const QString& provider, const QString& user,
    const QString& password) {
  auto backend = openDriverBackend(cs, provider, user, password);
  return backendDecorator() ? backendDecorator()(std::move(backend)) : backend;
}

std::shared_ptr<detail::BackendConnection> Connection::openDriverBackend(
    const ParsedConnectionString& cs, const QString& provider, const QString& user,
    const QString& password) {
  switch (chooseBackend(cs, provider).value_or(BackendKind(-1))) {
    case BackendKind::Postgres:
      return detail::openPostgres(cs, user, password, connectionTimeout_, commandTimeout_);
    case BackendKind::File: {
      const QString path = cs.value({"Data Source"}).value_or(QString());
      // A path may be written the suite's way, with "\" between folders: converted
      // once, here, for every file the client opens.
      return detail::openDatabaseFile(fsPath(path.trimmed()), connectionTimeout_);
    }
    case BackendKind::Odbc:
      return detail::openOdbc(cs, provider, user, password, connectionTimeout_);
  }
  detail::throwClientError(errProviderNotAvailable,
                           QStringLiteral("Provider not available on this system: %1")
                               .arg(provider.isEmpty() ? QStringLiteral("(none)") : provider));
}

void Connection::Close() {
  backend_.reset();
  transactionLost_ = unitOpen_ = false;
}

Connection::OpenArgs Connection::openArgs() const {
  return {connectionString_.text(), openUser_, openPassword_, connectionTimeout_, commandTimeout_};
}

void Connection::openLike(const OpenArgs& args) {
  connectionTimeout_ = args.connectionTimeout;
  commandTimeout_ = args.commandTimeout;
  Open(args.connectionString, args.user, args.password);
}

std::function<void()> Connection::canceller() const {
  return backend_ ? backend_->canceller() : std::function<void()>();
}

int Connection::State() const { return backend_ ? adStateOpen : adStateClosed; }

QString Connection::backendName() const { return backend_ ? backend_->name() : QString(); }

void Connection::fail(const DbError& error, const QString& sql) {
  if (error.Number == errConnectionLost && unitOpen_) transactionLost_ = true;
  errors_.Clear();
  errors_.add(error);
  throw BackendError(error, sql);
}

detail::BackendConnection& Connection::openBackend() {
  if (!backend_) throwClosed();
  if (transactionLost_)
    detail::throwClientError(
        errConnectionLost, QStringLiteral("The connection to the database server was lost inside a "
                                          "transaction; none of its work was kept. Roll the "
                                          "transaction back before the next statement."));
  if (backend_->broken()) {
    // The same string again, so that a list of hosts and the session attributes it asks
    // for choose among the servers that are up now. A failure leaves the broken one, to
    // be tried again by the next statement.
    const QString provider = connectionString_.value({"Provider"}).value_or(provider_).trimmed();
    recordingErrors(this, [&] {
      backend_ = openBackendFor(connectionString_, provider, openUser_, openPassword_);
    });
  }
  unitOpen_ = backend_->inTransaction();
  return *backend_;
}

bool Connection::readOnly() const { return backend_ && backend_->readOnly(); }

std::shared_ptr<Recordset> Connection::Execute(const QString& sql, long* recordsAffected) {
  return Execute(sql, QVariantList(), recordsAffected);
}

std::shared_ptr<Recordset> Connection::Execute(const QString& sql, const QVariantList& params,
                                               long* recordsAffected) {
  errors_.Clear();
  auto rs = std::make_shared<Recordset>();
  recordingErrors(this, [&] {
    auto rows = openBackend().execute(sql, params, recordsAffected, commandTimeout_);
    if (rows) {
      if (recordsAffected) *recordsAffected = -1;
      rs->attach(*this, std::move(rows), sql);
    }
  });
  return rs;
}

void Connection::BeginTrans() {
  errors_.Clear();
  recordingErrors(this, [&] { openBackend().beginLocked(commandTimeout_); });
}

void Connection::CommitTrans() {
  errors_.Clear();
  recordingErrors(this, [&] { openBackend().commit(); });
}

void Connection::savepoint(SavepointStep step, const QString& name) {
  errors_.Clear();
  recordingErrors(this, [&] {
    detail::BackendConnection& backend = openBackend();
    const QString sql = backend.savepointStatement(step, name);
    if (!sql.isEmpty()) backend.execute(sql, {}, nullptr, commandTimeout_);
  });
}

void Connection::RollbackTrans() noexcept {
  transactionLost_ = unitOpen_ = false;
  if (backend_) backend_->rollback();
}

bool Connection::inTransaction() const {
  return backend_ && (transactionLost_ || backend_->inTransaction());
}

// ------------------------------------------------------------------------- row set

// The rows of a row set, shared by the Recordset and the fields taken from it.
struct detail::RowSetState {
  std::weak_ptr<Connection> cnn;
  std::shared_ptr<detail::BackendConnection> backend;
  QString sql;
  bool open = false;
  bool orphaned = false;  // the Recordset is gone; fields still read
  long timeout = 0;

  // Forward-only.
  std::unique_ptr<BackendRows> rows;
  int rowsColumns = 0;  // rows->columnCount(), asked once
  // rowsColumns while the rows stand on a row, else 0: the check of a view in a loop.
  int currentRowColumns = 0;
  void noteRowMoved() { currentRowColumns = rows && !rows->atEnd() ? rowsColumns : 0; }
  // value() makes a QDateTime for every date it reads, the costly part of a date read;
  // neighbouring rows often hold the same date, so each column keeps its last one.
  struct DateMemo {
    QDate date;
    QTime time;
    QDateTime value;
  };
  mutable std::vector<DateMemo> dateMemo;
  // view() of an updatable row set: the texts it points to, one per column.
  mutable std::vector<QByteArray> viewStore;

  // Updatable: every row read at Open, column 0 of the query is the row key.
  bool updatable = false;
  QString table;
  QStringList names;
  std::vector<int> types;
  std::vector<std::vector<QVariant>> data;
  std::vector<QVariant> keys;
  size_t pos = 0;
  bool adding = false;
  std::vector<QVariant> edit;
  std::vector<bool> dirty;
  // Held from Open, or from the first write after an Update, until Update or Close.
  std::unique_ptr<detail::LockGuard> lock;

  bool eof() const {
    if (!open) return true;
    if (updatable) return !adding && pos >= data.size();
    return rows->atEnd();
  }
  void releaseLock() noexcept { lock.reset(); }
  void resetEdit() {
    adding = false;
    edit.assign(names.size(), QVariant());
    dirty.assign(names.size(), false);
  }
  void close() {
    releaseLock();
    rows.reset();
    rowsColumns = currentRowColumns = 0;
    backend.reset();
    open = false;
    updatable = false;
    names.clear();
    types.clear();
    data.clear();
    keys.clear();
    dateMemo.clear();
    viewStore.clear();
    pos = 0;
    adding = false;
  }

  int columnCount() const {
    if (!open) throwClosed();
    return updatable ? static_cast<int>(names.size()) : rows->columnCount();
  }
  // Checks that the row set is open and index names one of its columns.
  void checkColumn(int index) const {
    if (index < 0 || index >= columnCount()) throwItemNotFound(QString::number(index));
  }
  QString columnName(int index) const {
    checkColumn(index);
    return updatable ? names[index] : rows->columnName(index);
  }
  int columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
      if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  int columnType(int index) const {
    checkColumn(index);
    return updatable ? types[static_cast<size_t>(index)] : rows->columnType(index);
  }
  QVariant value(int index) const {
    checkColumn(index);
    if (eof()) throwNoCurrentRecord();
    if (!updatable) {
      const ValueView v = rows->view(index);
      if (v.kind != ValueView::Date) return v.toVariant();
      if (dateMemo.size() <= size_t(index)) dateMemo.resize(size_t(index) + 1);
      DateMemo& m = dateMemo[size_t(index)];
      if (!m.value.isValid() || m.date != v.date || m.time != v.time)
        m = {v.date, v.time, QDateTime(v.date, v.time)};
      return m.value;
    }
    const auto i = static_cast<size_t>(index);
    if (adding || dirty[i]) return edit[i];
    return data[pos][i];
  }
  ValueView view(int index) const {
    // The common case of a loop over many rows first, with the fewest checks.
    if (unsigned(index) < unsigned(currentRowColumns)) return rows->view(index);
    checkColumn(index);
    if (eof()) throwNoCurrentRecord();
    if (!updatable) return rows->view(index);
    if (viewStore.size() <= size_t(index)) viewStore.resize(size_t(index) + 1);
    return viewOf(value(index), viewStore[size_t(index)]);
  }
  void setValue(int index, const QVariant& value) {
    if (!open || orphaned) throwClosed();
    if (!updatable)
      detail::throwClientError(errNotSupported, QStringLiteral("The row set is read-only."), sql);
    checkColumn(index);
    if (eof()) throwNoCurrentRecord();
    if (!lock)  // written again after an Update: lock until the next one
      recordingErrors(cnn.lock().get(),
                      [&] { lock = std::make_unique<detail::LockGuard>(backend, timeout); });
    edit[static_cast<size_t>(index)] = value;
    dirty[static_cast<size_t>(index)] = true;
  }
};

Recordset::Recordset() : d(std::make_shared<detail::RowSetState>()) {}

Recordset::~Recordset() {
  if (d.use_count() == 1) return;  // the state closes itself as it goes
  // Fields still hold the rows: they keep reading, but nothing stays locked for them.
  d->releaseLock();
  if (d->updatable) d->resetEdit();
  d->orphaned = true;
}

void Recordset::attach(Connection& cnn, std::unique_ptr<BackendRows> rows, const QString& sql) {
  Close();
  d->cnn = cnn.weak_from_this();
  d->backend = cnn.backend();
  d->timeout = cnn.CommandTimeout();
  d->rows = std::move(rows);
  d->rowsColumns = d->rows ? d->rows->columnCount() : 0;
  d->noteRowMoved();
  d->sql = sql;
  d->open = true;
}

void Recordset::Open(const QString& sql, Connection& cnn, int cursorType, int lockType) {
  (void)cursorType;  // the cursor follows from the lock type: forward-only or buffered
  Close();
  Connection* owner = &cnn;
  recordingErrors(owner, [&] {
    detail::BackendConnection& backend = cnn.openBackend();
    if (lockType != adLockPessimistic) {
      d->rows = backend.execute(sql, {}, nullptr, cnn.CommandTimeout());
    } else {
      // "SELECT <list> FROM <table> ..." -> "SELECT <key> AS mat_rowkey_, <list> FROM ..."
      static const QRegularExpression re(
          QStringLiteral(
              R"(^\s*select\s+(.+?)\s+from\s+([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\]|"[^"]+")(\s.*)?$)"),
          QRegularExpression::CaseInsensitiveOption |
              QRegularExpression::DotMatchesEverythingOption);
      const auto m = re.match(sql);
      const QString rest = m.captured(3).trimmed();
      if (!m.hasMatch() || rest.startsWith(u',') ||
          rest.contains(QRegularExpression(QStringLiteral(R"(\bjoin\b)"),
                                           QRegularExpression::CaseInsensitiveOption)))
        detail::throwClientError(errNotSupported,
                                 QStringLiteral("An updatable row set needs a query of one table."),
                                 sql);
      d->table = m.captured(2);
      if (backend.rowKeyExpression().isEmpty())
        detail::throwClientError(
            errNotSupported,
            QStringLiteral("Updatable row sets are not supported on this database."), sql);
      const QString lockingSql = QStringLiteral("SELECT ") + backend.rowKeyExpression() +
                                 QStringLiteral(" AS mat_rowkey_, ") + m.captured(1) +
                                 QStringLiteral(" FROM ") + d->table + u' ' + rest +
                                 backend.lockingSuffix();
      // Rolled back by the guard if reading the rows fails.
      auto lock = std::make_unique<detail::LockGuard>(cnn.backend(), cnn.CommandTimeout());
      auto rows = backend.execute(lockingSql, {}, nullptr, cnn.CommandTimeout());
      const int n = rows->columnCount();
      QStringList names;
      std::vector<int> types;
      for (int i = 1; i < n; ++i) {
        names << rows->columnName(i);
        types.push_back(rows->columnType(i));
      }
      std::vector<QVariant> keys;
      std::vector<std::vector<QVariant>> data;
      for (; !rows->atEnd(); rows->next()) {
        keys.push_back(rows->value(0));
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(n - 1));
        for (int i = 1; i < n; ++i) row.push_back(rows->value(i));
        data.push_back(std::move(row));
      }
      d->names = std::move(names);
      d->types = std::move(types);
      d->keys = std::move(keys);
      d->data = std::move(data);
      d->lock = std::move(lock);
      d->updatable = true;
      d->resetEdit();
    }
  });
  d->cnn = cnn.weak_from_this();
  d->backend = cnn.backend();
  d->sql = sql;
  d->timeout = cnn.CommandTimeout();
  d->open = d->updatable || d->rows;  // a statement without rows ran and leaves it closed
  d->rowsColumns = d->rows && !d->updatable ? d->rows->columnCount() : 0;
  d->noteRowMoved();
}

void Recordset::Close() { d->close(); }

int Recordset::State() const { return d->open ? adStateOpen : adStateClosed; }

bool Recordset::Eof() const { return d->eof(); }

void Recordset::MoveNext() {
  if (!d->open) throwClosed();
  if (d->eof()) throwNoCurrentRecord();
  if (d->updatable) {
    if (d->adding) {
      d->adding = false;  // an added row not yet updated is dropped
      d->resetEdit();
      return;
    }
    ++d->pos;
    d->resetEdit();
    return;
  }
  // The connection is looked up only when the step fails: a loop over many rows pays
  // nothing for it.
  try {
    d->rows->next();
    d->noteRowMoved();
  } catch (const BackendError& e) {
    d->noteRowMoved();
    if (auto cnn = d->cnn.lock()) cnn->fail(e.entry(), e.sql());
    throw;
  } catch (...) {
    d->noteRowMoved();
    throw;
  }
}

int Recordset::columnCount() const { return d->columnCount(); }
QString Recordset::columnName(int index) const { return d->columnName(index); }
int Recordset::columnIndex(const QString& name) const { return d->columnIndex(name); }
int Recordset::columnType(int index) const { return d->columnType(index); }
QVariant Recordset::value(int index) const { return d->value(index); }
ValueView Recordset::view(int index) const { return d->view(index); }

QVariant ValueView::toVariant() const {
  switch (kind) {
    case Null:
      return {};
    case Integer:
      return wide ? QVariant(integer) : QVariant(static_cast<int>(integer));
    case Real:
      return real;
    case Boolean:
      return integer != 0;
    case Text:
      return QString::fromUtf8(bytes);
    case Date:
      return QDateTime(date, time);
    case Bytes:
      return bytes.toByteArray();
  }
  return {};
}

QString ValueView::text() const {
  switch (kind) {
    case Null:
      return {};
    case Integer:
      return QString::number(integer);
    case Real:
      return floatText(real);
    case Boolean:
      return integer ? QStringLiteral("True") : QStringLiteral("False");
    case Text:
    case Bytes:
      return QString::fromUtf8(bytes);
    case Date:
      return dateValueText(date, time);
  }
  return {};
}

void ValueView::appendText(QString& out) const {
  if (kind != Text && kind != Bytes) {
    out += text();
    return;
  }
  // Codes, units and numbers are plain ASCII: widened as they are.
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out.append(QLatin1StringView(bytes.data(), bytes.size()));
    return;
  }
  // Each text on its own (stateless), a leading byte-order mark dropped: as QString::fromUtf8.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const qsizetype at = out.size();
  out.resize(at + utf8.requiredSpace(bytes.size()));
  QChar* end = utf8.appendToBuffer(out.data() + at, bytes);
  out.resize(end - out.constData());
}
void Recordset::setValue(int index, const QVariant& value) { d->setValue(index, value); }

void Recordset::AddNew() {
  if (!d->open) throwClosed();
  if (!d->updatable)
    detail::throwClientError(errNotSupported, QStringLiteral("The row set is read-only."), d->sql);
  d->resetEdit();
  d->adding = true;
}

void Recordset::Update() {
  if (!d->open) throwClosed();
  if (!d->updatable)
    detail::throwClientError(errNotSupported, QStringLiteral("The row set is read-only."), d->sql);
  recordingErrors(d->cnn.lock().get(), [&] {
    QStringList cols;
    QVariantList params;
    for (size_t i = 0; i < d->dirty.size(); ++i)
      if (d->dirty[i]) {
        cols << d->names[static_cast<qsizetype>(i)];
        params << d->edit[i];
      }
    const QString key = d->backend->rowKeyExpression();
    QString sql;
    if (d->adding) {
      sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->table)
                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(d->table, cols.join(QStringLiteral(", ")),
                                      QStringList(cols.size(), QStringLiteral("?")).join(u','));
    } else if (!cols.isEmpty()) {
      if (d->eof()) throwNoCurrentRecord();
      sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(d->table, cols.join(QStringLiteral(" = ?, ")), key);
      params << d->keys[d->pos];
    }
    // From here the edit is spent whatever happens, and the lock ends with it: committed
    // below, or rolled back by its guard when anything fails. The row set shows a change
    // only once the database has kept it.
    const std::unique_ptr<detail::LockGuard> lock = std::move(d->lock);
    const bool adding = d->adding;
    const std::vector<QVariant> edit = std::move(d->edit);
    const std::vector<bool> dirty = std::move(d->dirty);
    d->resetEdit();
    QVariant newKey;
    if (!sql.isEmpty()) {
      sql += QStringLiteral(" RETURNING ") + key;
      auto rows = d->backend->execute(sql, params, nullptr, d->timeout);
      if (rows && !rows->atEnd()) newKey = rows->value(0);
    }
    if (lock) lock->commit();
    if (sql.isEmpty()) return;
    if (adding) {
      d->data.push_back(edit);
      d->keys.push_back(newKey);
      d->pos = d->data.size() - 1;
    } else {
      auto& row = d->data[d->pos];
      for (size_t i = 0; i < row.size(); ++i)
        if (dirty[i]) row[i] = edit[i];
      d->keys[d->pos] = newKey;
    }
  });
}

// -------------------------------------------------------------------------- fields

QVariant Field::Value() const { return rows_->value(index_); }
void Field::setValue(const QVariant& value) { rows_->setValue(index_, value); }
QString Field::Name() const { return rows_->columnName(index_); }
int Field::Type() const { return rows_->columnType(index_); }

int FieldCollection::Count() const { return rows_->columnCount(); }

Field FieldCollection::Item(int index) const {
  rows_->checkColumn(index);
  return Field(rows_, index);
}

Field FieldCollection::Item(const QString& name) const {
  const int i = rows_->columnIndex(name);
  if (i < 0) throwItemNotFound(name);
  return Field(rows_, i);
}

// ------------------------------------------------------------------------ commands

Parameter& ParameterCollection::Item(int index) {
  if (index < 0 || index >= Count()) throwItemNotFound(QString::number(index));
  return items_[static_cast<size_t>(index)];
}

Parameter& ParameterCollection::Item(const QString& name) {
  for (Parameter& p : items_)
    if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return p;
  throwItemNotFound(name);
}

void ParameterCollection::Refresh() {
  if (!cmd_->ActiveConnection) throwClosed();
  Connection* cnn = cmd_->ActiveConnection.get();
  items_ = recordingErrors(
      cnn, [&] { return cnn->openBackend().procedureParameters(cmd_->CommandText); });
}

std::shared_ptr<Recordset> Command::Execute(long* recordsAffected) {
  if (!ActiveConnection) throwClosed();
  Connection* cnn = ActiveConnection.get();
  auto rs = std::make_shared<Recordset>();
  recordingErrors(cnn, [&] {
    detail::BackendConnection& backend = cnn->openBackend();
    std::vector<Parameter*> all;
    QVariantList inputs;
    for (int i = 0; i < parameters_.Count(); ++i) {
      Parameter& p = parameters_.Item(i);
      all.push_back(&p);
      if (p.Direction != adParamInput && p.Direction != adParamInputOutput) continue;
      if (p.Size > 0 && !p.Value.isNull() && p.Value.typeId() == QMetaType::QString &&
          p.Value.toString().size() > p.Size)
        detail::throwClientError(
            errParameterTooLong,
            QStringLiteral("Parameter %1 is longer than its size of %2 characters.")
                .arg(p.Name.isEmpty() ? QString::number(i) : p.Name)
                .arg(p.Size),
            CommandText);
      inputs << p.Value;
    }
    if (CommandType == adCmdStoredProc) {
      backend.callProcedure(CommandText, all, CommandTimeout);
      if (recordsAffected) *recordsAffected = -1;
      return;
    }
    auto rows = backend.execute(CommandText, inputs, recordsAffected, CommandTimeout);
    if (rows) rs->attach(*cnn, std::move(rows), CommandText);
  });
  return rs;
}

}  // namespace mat
