#include "db/postgres/pg_rowset.h"

#include <libpq-fe.h>

#include "db/postgres/pg_types.h"

namespace mat::detail {

void ResultDeleter::operator()(PGresult* r) const { PQclear(r); }

PgRows::PgRows(ResultPtr result) : result_(std::move(result)), rows_(PQntuples(result_.get())) {
  const int n = PQnfields(result_.get());
  for (int i = 0; i < n; ++i) {
    oids_.push_back(PQftype(result_.get(), i));
    types_.push_back(pgTypeCode(oids_.back()));
  }
}

QString PgRows::columnName(int index) const {
  return QString::fromUtf8(PQfname(result_.get(), index));
}

QVariant PgRows::value(int index) const {
  if (PQgetisnull(result_.get(), row_, index)) return {};
  return pgValue(PQgetvalue(result_.get(), row_, index), PQgetlength(result_.get(), row_, index),
                 oids_[static_cast<size_t>(index)], types_[static_cast<size_t>(index)]);
}

}  // namespace mat::detail
