#include "material_form/start.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "material_form/fm_mat318.h"
#include "platform/program_state.h"
#include "platform/ui_services.h"

namespace mat {
namespace {
const StateReset closeMainForm([] {
  delete gvMainForm;
  gvMainForm = nullptr;
});
}  // namespace

void Main(const StartSteps& s) {
  const CopyCheck copy = s.anotherCopyRunning ? s.anotherCopyRunning() : CopyCheck{};
  if (copy.anotherRunning) ui().endProgram(0);
  if (s.findSuite && !s.findSuite()) ui().endProgram(0);
  bool refused = false;
  // Ending the program happens outside the handler: the handler reports errors of the
  // steps, it must not hold up the end of the process.
  guardedSub(QStringLiteral("sub_Main"), ShowRunError, [&] {
    s.enterProgramFolder();
    s.initGlobal();
    if (!copy.skipped.isEmpty()) WriteLog(copy.skipped);
    s.initMsgDB();
    if (s.logIn) s.logIn();
    s.initGCNT();
    gvMainForm = s.createMainForm();
    if (!s.setRight(s.progId, gvPrompt, gvMainForm)) {
      gvPrompt = gvPrompt + QStringLiteral("\r\n") + s.localMsg(QStringLiteral("ProgStopRun"));
      ui().msgBox(gvPrompt, vbCritical + vbOKOnly, QString());
      refused = true;
      return;
    }
    s.showForm(gvMainForm);
  });
  // A start that ends with an error box is a failed start for whoever started it.
  if (refused) ui().endProgram(1);
}

}  // namespace mat
