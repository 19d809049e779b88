#include "db/postgres/pg_rowset.h"

#include <libpq-fe.h>

#include "db/postgres/pg_types.h"

namespace mat::detail {

void ResultDeleter::operator()(PGresult* r) const { PQclear(r); }

PgRows::PgRows(ResultPtr result) : result_(std::move(result)), rows_(PQntuples(result_.get())) {
  const int n = PQnfields(result_.get());
  for (int i = 0; i < n; ++i) types_.push_back(pgTypeCode(PQftype(result_.get(), i)));
}

QString PgRows::columnName(int index) const {
  return QString::fromUtf8(PQfname(result_.get(), index));
}

ValueView PgRows::view(int index) const {
  if (PQgetisnull(result_.get(), row_, index)) return {};
  return pgView(PQgetvalue(result_.get(), row_, index), PQgetlength(result_.get(), row_, index),
                types_[static_cast<size_t>(index)]);
}

}  // namespace mat::detail
