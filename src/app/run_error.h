#pragma once
// The program's error convention. A failing step throws RunError (an error number and
// description, plus the statement for database errors). A routine that arms its handler
// runs its body through guarded(): on an error it records the error as the current one
// (Err()), calls its reporter with its fixed label and returns its result as it stood.
// Routines that go on with the next statement after "Yes" to AskRunError are written as
// a list of steps (runSteps, app/error_report.h). Routines that must never interrupt use
// ignoreErrors().
#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <type_traits>

#include "platform/ui_services.h"

namespace mat {

// Error numbers with a fixed meaning.
enum ErrNo : long {
  errInvalidCall = 5,
  errOverflow = 6,
  errDivisionByZero = 11,
  errSubscript = 9,
  errTypeMismatch = 13,
  errBadFileName = 52,
  errFileNotFound = 53,
  errFileAlreadyOpen = 55,
  errDeviceIO = 57,
  errPathFileAccess = 75,
  errPathNotFound = 76,
  errUnsupportedValueType = 1001,
  errItemNotFound = 3265,    // field or item not in the collection
  errObjectClosed = 3704,    // operation not allowed on a closed object
  errConnectionLost = 3709,  // the database connection broke (server gone, silent, restarted)
};

class RunError : public std::exception {
 public:
  RunError(long number, QString description, QString sql = {}, QString source = {})
      : number_(number),
        description_(std::move(description)),
        sql_(std::move(sql)),
        source_(std::move(source)),
        what_(description_.toUtf8()) {}
  long number() const { return number_; }
  const QString& description() const { return description_; }
  const QString& sql() const { return sql_; }        // the failing statement, if any
  const QString& source() const { return source_; }  // the driver or component
  const char* what() const noexcept override { return what_.constData(); }

 private:
  long number_;
  QString description_;
  QString sql_;
  QString source_;
  QByteArray what_;
};

// The current error, as the reporters describe it.
struct ErrInfo {
  long number = 0;
  QString description;
  QString source;
  void clear() { *this = {}; }
};
ErrInfo& Err();

// Makes an exception the current error: RunError as it is, anything else as error 5 with
// its what() text.
void setErrFromCurrentException();

// A reporter of app/error_report.h (ShowRunError, LogRunError ...).
using Reporter = void (*)(const QString& label);

// A lost database connection ends the whole piece of work that met it (a grid fill, a
// report build), not just the routine: while one of these is alive, a guarded routine
// passes errConnectionLost on instead of reporting it and going on, so the routine that
// made the scope (its own guarded body) reports it once and the rest of the work does
// not run. Events that run meanwhile are outside it (platform EventsOutsideWork).
class LostConnectionEndsWork {
 public:
  LostConnectionEndsWork() { ++openWorkScopes(); }
  ~LostConnectionEndsWork() { --openWorkScopes(); }
  LostConnectionEndsWork(const LostConnectionEndsWork&) = delete;
  LostConnectionEndsWork& operator=(const LostConnectionEndsWork&) = delete;
};

// Inside a catch: the error handling of a guarded routine. Rethrows a lost connection
// inside a LostConnectionEndsWork scope; otherwise makes the error current and reports
// it under label.
void handleCaughtError(const QString& label, Reporter reporter);

// Runs body(result); on an error reports it under label and returns result as it stood.
template <class R, class Body>
R guarded(const QString& label, Reporter reporter, R result, Body&& body) {
  try {
    body(result);
  } catch (const ProgramEnded&) {
    throw;  // ending the program is not an error to report
  } catch (...) {
    handleCaughtError(label, reporter);
  }
  return result;
}

// The same for a procedure without a result. Returns false when an error was reported.
template <class Body>
bool guardedSub(const QString& label, Reporter reporter, Body&& body) {
  try {
    body();
    return true;
  } catch (const ProgramEnded&) {
    throw;
  } catch (...) {
    handleCaughtError(label, reporter);
    return false;
  }
}

// Runs each step, skipping one that fails; nothing is reported.
void ignoreErrors(std::initializer_list<std::function<void()>> steps);

}  // namespace mat
