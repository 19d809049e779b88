#include <QDir>

#include <memory>

#include "app/error_report.h"
#include "app/settings.h"
#include "db/connect.h"
#include "db/msg_catalog.h"
#include "material/fm_mat318.h"
#include "material/start.h"
#include "material/suite_choice.h"
#include "platform/program_info.h"
#include "platform/program_state.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "rights/run_rights.h"

namespace mat {
namespace {

// Held for the whole run; the system releases it when the process ends.
std::unique_ptr<SingleInstance>& copyLock() {
  static std::unique_ptr<SingleInstance> lock;
  return lock;
}
const StateReset releaseCopyLock([] { copyLock().reset(); });

}  // namespace

StartSteps realStartSteps() {
  StartSteps s;
  s.progId = programName();
  s.anotherCopyRunning = [] {
    std::unique_ptr<SingleInstance>& lock = copyLock();
    lock = std::make_unique<SingleInstance>(programName());
    return CopyCheck{lock->anotherRunning(), lock->skippedReason()};
  };
  s.findSuite = [] { return findSuiteFolder(runDemoTool); };
  s.enterProgramFolder = [] { QDir::setCurrent(programFolder()); };
  s.initGlobal = [] {
    InitGlobal(QStringLiteral("OXPARAM.INI"));
    // The store holds the handed-over login: a store that others can read is closed to
    // them, once, and the LOG says so.
    const QStringList tightened = tightenSettingsStore();
    if (!tightened.isEmpty())
      WriteLog(QStringLiteral("個人設定檔的權限已收緊為僅限本人存取：") + tightened.join(QStringLiteral("、")));
  };
  s.initMsgDB = [] { InitMsgDB(); };
  s.initGCNT = [] { InitGCNT(); };
  s.createMainForm = [] { return new fmMAT318; };
  s.setRight = [](const QString& progId, QString& reason, fmMAT318* form) {
    return SetRight(progId, reason, form);
  };
  s.localMsg = [](const QString& id) { return LocalMsg(id); };
  s.showForm = [](fmMAT318* form) { form->show(); };
  return s;
}

}  // namespace mat
