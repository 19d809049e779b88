#pragma once
// Transaction: one unit of work on a connection, undone unless commit() is reached. On a
// connection already inside a transaction (the caller's) it is a savepoint of that
// transaction instead, so undoing this unit leaves the caller's work and transaction as
// they were. The savepoint name is a fixed identifier of the caller's, never outside text.
#include <QString>

#include "db/client.h"

namespace mat {

class Transaction {
 public:
  Transaction(Connection& cnn, const QString& savepoint) : cnn_(cnn), savepoint_(savepoint) {
    nested_ = cnn_.inTransaction();
    if (nested_)
      cnn_.savepoint(SavepointStep::Set, savepoint_);
    else
      cnn_.BeginTrans();
  }
  ~Transaction() {
    if (done_) return;
    // The error that brought us here is the one to report; the undo's own is dropped.
    if (nested_) {
      try {
        cnn_.savepoint(SavepointStep::RollBack, savepoint_);
      } catch (...) {
      }
      try {
        cnn_.savepoint(SavepointStep::Release, savepoint_);
      } catch (...) {
      }
    } else {
      cnn_.RollbackTrans();
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the unit permanent (within the caller's transaction when nested). Throws as
  // the connection does; the unit is then undone when the Transaction goes.
  void commit() {
    if (nested_)
      cnn_.savepoint(SavepointStep::Release, savepoint_);
    else
      cnn_.CommitTrans();
    done_ = true;
  }

 private:
  Connection& cnn_;
  QString savepoint_;
  bool nested_ = false;
  bool done_ = false;
};

}  // namespace mat
