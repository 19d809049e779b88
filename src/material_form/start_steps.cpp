/*
 * Fills the StartSteps that Main runs in order with the program's own calls. Two function-local
 * statics keep state between steps: the single-instance lock taken by the first step, and the
 * suite connections of a log-in, which the GCNT step uses when present. StateReset entries clear
 * both.
 */
#include <QDir>

#include <memory>

#include "app/settings.h"
#include "material/start_settings.h"
#include "material/suite_choice.h"
#include "material_form/fm_mat318.h"
#include "material_form/start.h"
#include "platform/program_info.h"
#include "platform/program_state.h"
#include "platform/single_instance.h"
#include "rights/login.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/msg_catalog.h"

namespace mat {
namespace {

// Held for the whole run; the system releases it when the process ends.
std::unique_ptr<SingleInstance>& copyLock() {
  static std::unique_ptr<SingleInstance> lock;
  return lock;
}
const StateReset releaseCopyLock([] { copyLock().reset(); });

// The main connection the log-in box's suite settings name, once a log-in took place.
std::optional<SuiteConnections>& loggedIn() {
  static std::optional<SuiteConnections> suite;
  return suite;
}
const StateReset forgetLogIn([] { loggedIn().reset(); });

}  // namespace

StartSteps realStartSteps() {
  StartSteps s;
  s.progId = programName();
  s.anotherCopyRunning = [] {
    std::unique_ptr<SingleInstance>& lock = copyLock();
    // The lock goes into copyLock() before it is asked, so it outlives this lambda and is still
    // held when no other copy was found.
    lock = std::make_unique<SingleInstance>(programName());
    return CopyCheck{lock->anotherRunning(), lock->skippedReason()};
  };
  s.findSuite = [] { return findSuiteFolder(runDemoTool); };
  s.enterProgramFolder = [] { QDir::setCurrent(programFolder()); };
  s.initGlobal = [] { initGlobalAndStore(); };
  s.initMsgDB = [] { InitMsgDB(); };
  // An empty result leaves loggedIn() unset, so initGCNT below takes its plain InitGCNT path.
  s.logIn = [] { loggedIn() = logInWhenNotHandedOver(); };
  s.initGCNT = [] {
    // After a log-in, GCNT opens on that log-in's main connection and password rather than its own
    // default.
    if (loggedIn())
      InitGCNTWith(loggedIn()->mainCnt, loggedIn()->password);
    else
      InitGCNT();
  };
  // The raw pointer becomes gvMainForm, which the StateReset in start.cpp deletes.
  s.createMainForm = [] { return new fmMAT318; };
  s.setRight = [](const QString& progId, QString& reason, fmMAT318* form) {
    return SetRight(progId, reason, form);
  };
  s.localMsg = [](const QString& id) { return LocalMsg(id); };
  s.showForm = [](fmMAT318* form) { form->show(); };
  return s;
}

}  // namespace mat
