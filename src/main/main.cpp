// MAT318: the material list program of the suite. Started by the suite's main menu,
// which leaves the login and connection in the per-user settings store.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "material/batch_report.h"
#include "material_form/fm_mat318.h"
#include "material_form/start.h"
#include "platform/detached_threads.h"
#include "platform/display_check.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui_services.h"
#include "report/suite_fonts.h"

int main(int argc, char** argv) {
  // Before anything else: --help and --version need no display and leave the login alone.
  if (const std::optional<int> rc = mat::answerHelpOrVersion(argc, argv)) return *rc;
  // The material list written to a file, without a window (scheduled runs).
  if (mat::isBatchRun(argc, argv)) return mat::runBatchReport(argc, argv);
  if (int rc = mat::requireGraphicalDisplay(argc, argv)) return rc;
  QApplication app(argc, argv);
  static mat::QtUi qtUi;
  mat::setUi(&qtUi);
  mat::substituteSuiteFonts();
  mat::installQtTranslations();
  mat::installProgramIcon();
  mat::Main(mat::realStartSteps());
  // A start that ended in an error report leaves no window: the process ends with Main,
  // as a failed start.
  if (!mat::gvMainForm || !mat::gvMainForm->isVisible()) return 1;
  const int rc = app.exec();
  // A run stopped at the close may still be ending its statement; its thread must not
  // outlive the program's statics. A server that never answers is not waited for.
  if (!mat::waitForDetachedThreads(std::chrono::seconds(10))) {
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}
