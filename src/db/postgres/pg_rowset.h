#pragma once
// Rows of one PostgreSQL result, held whole by libpq and read forward once.
#include <memory>
#include <vector>

#include "db/backend.h"

typedef struct pg_result PGresult;

namespace mat::detail {

struct ResultDeleter {
  void operator()(PGresult* r) const;
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

class PgRows : public BackendRows {
 public:
  explicit PgRows(ResultPtr result);
  int columnCount() const override { return static_cast<int>(types_.size()); }
  QString columnName(int index) const override;
  int columnType(int index) const override { return types_[static_cast<size_t>(index)]; }
  ValueView view(int index) const override;
  bool atEnd() const override { return row_ >= rows_; }
  void next() override { ++row_; }

 private:
  ResultPtr result_;
  std::vector<int> types_;
  int rows_;
  int row_ = 0;
};

}  // namespace mat::detail
