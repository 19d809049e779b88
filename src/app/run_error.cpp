/*
 * Keeps one current-error record and the catch-side helpers around it. Two of them rethrow the
 * exception in flight to classify it: setErrFromCurrentException and handleCaughtError.
 * ignoreErrors swallows each step's failure.
 */
#include "app/run_error.h"

#include "platform/program_state.h"
#include "platform/ui_services.h"

namespace mat {

ErrInfo& Err() {
  static ErrInfo current;
  return current;
}

namespace {
// Hands StateReset a callback that empties the current error.
const StateReset resetErr([] { Err().clear(); });
}  // namespace

void setErrFromCurrentException() {
  ErrInfo& e = Err();
  try {
    // A bare throw needs an active exception, so this may only be called from inside a catch;
    // elsewhere it calls std::terminate.
    throw;
  } catch (const RunError& r) {
    e.number = r.number();
    e.description = r.description();
    e.source = r.source();
  } catch (const std::exception& x) {
    e.number = errInvalidCall;
    e.description = QString::fromUtf8(x.what());
    e.source.clear();
  } catch (...) {
    e.number = errInvalidCall;
    e.description = QStringLiteral("Invalid procedure call or argument");
    e.source.clear();
  }
}

void handleCaughtError(const QString& label, Reporter reporter) {
  if (openWorkScopes() > 0) {
    try {
      throw;
    } catch (const RunError& e) {
      // Only a lost connection inside an open work scope escapes. Every other error falls through
      // and is recorded and reported.
      if (e.number() == errConnectionLost) throw;
    } catch (...) {
    }
  }
  setErrFromCurrentException();
  if (reporter) reporter(label);
}

void ignoreErrors(std::initializer_list<std::function<void()>> steps) {
  for (const auto& step : steps) {
    try {
      step();
    } catch (const ProgramEnded&) {
      // Ending the program passes through so that a step cannot swallow it.
      throw;
    } catch (...) {
    }
  }
}

}  // namespace mat
