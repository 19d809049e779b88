// The one reset: every layer's program-wide state, changed the way the program or a test
// changes it, is back at its start value after resetGlobals().
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

#include "app/clock.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "business/lookups.h"
#include "db/client.h"
#include "forms/frm_code.h"
#include "forms/frm_fg_date.h"
#include "forms/grid_xlsx.h"
#include "material_form/fm_mat318.h"
#include "material_form/start.h"
#include "platform/dev_build.h"
#include "platform/program_info.h"
#include "platform/single_instance.h"
#include "platform/test_ui.h"
#include "platform/ui_services.h"
#include "platform/workstation.h"
#include "preview/column_print.h"
#include "preview/frm_print.h"
#include "preview/frm_print_sign.h"
#include "preview/frm_vsp7.h"
#include "rights/dept_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/edit_locks.h"
#include "suite/system_tables.h"
#include "support/db_fixture.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using test::MatTest;

// Fixture for the reset test: MatTest plus one database context, used only when a check must run
// code that needs a live connection.
class ProgramState : public MatTest {
 protected:
  // Runs fn with a fresh SQLite database as gvCnt, as the program has it after start-up.
  void withDatabase(const std::function<void(Connection&)>& fn) {
    // The connection is made the program-wide handle before SetDBType, the way start-up has it, so
    // code under test finds it through gvCnt.
    gvCnt = sqlite.connect();
    gvCntStr = sqlite.connectionString();
    SetDBType();
    fn(*gvCnt);
    // Drops the handle again, so this check leaves gvCnt empty as resetGlobals left it.
    gvCnt.reset();
  }

  // Built from the first entry of availableBackends(); each use of withDatabase connects through
  // it.
  test::DbContext sqlite{test::availableBackends().front()};
};

TEST_F(ProgramState, OneResetPutsEveryLayerBack) {
  // Start values are read before any piece changes them, so each check compares against what the
  // program had, not against fixed texts.
  const QString startProgram = programName();
  const QString startFolder = programFolder();
  const bool startDevRun = developmentRun();
  const QString startLogin = loginName();
  const QString startComputer = computerName();
  const QDateTime fixed(QDate(1999, 12, 31), QTime(23, 59));
  RecordingUi otherUi;
  bool hookRan = false;
  // The override lives to the end of the test: if it were destroyed first, nowLocal() would differ
  // from fixed even when resetGlobals missed the clock. So the clock piece sets nothing and passes
  // only if the reset dropped the override.
  auto clock = std::make_unique<ClockOverride>(fixed);  // its end would hide a missed reset
  // QPointer goes null when its widget is deleted, so these tell whether the reset destroyed each
  // window rather than only forgetting it.
  QPointer<QWidget> print, printSign, vsp7, code, fgDate, mainForm;

  // Each piece changes one kind of state in set, and atStart tells whether it is back. Pieces run
  // in this order, so the single-copy lock is taken before the program-path piece renames the
  // program.
  const struct {
    const char* name;
    std::function<void()> set;
    std::function<bool()> atStart;
  } pieces[] = {
      // Before the program path changes: the lock is taken under the real program name.
      {"single-copy lock", [] { realStartSteps().anotherCopyRunning(); },
       [&] { return !SingleInstance(startProgram).anotherRunning(); }},
      {"settings and scratch texts",
       [] {
         gvCalendar = u"CC/MM/DD"_qs;
         gvUserID = u"U1"_qs;
         gvSQL = u"SELECT 1"_qs;
       },
       [] { return gvCalendar.isEmpty() && gvUserID.isEmpty() && gvSQL.isEmpty(); }},
      {"database handles",
       [] {
         // The check also covers gvMsgCmd and gvMsgRst, which are not set here: they must stay
         // empty too.
         gvCnt = std::make_shared<Connection>();
         gvMsgCnt = std::make_shared<Connection>();
         gvZMTCnt = std::make_shared<Connection>();
       },
       [] { return !gvCnt && !gvMsgCnt && !gvMsgCmd && !gvMsgRst && !gvZMTCnt; }},
      {"department rights", [] { gvDeptRight = u"#D01#"_qs; },
       [] { return gvDeptRight.isEmpty(); }},
      {"business parameters",
       [] {
         gvZMTCntStr = u"Data Source=zmt.mdb"_qs;
         gvCustAppID = u"KELPAN07"_qs;
         gvDefDeptNo = u"D01"_qs;
       },
       [] { return gvZMTCntStr.isEmpty() && gvCustAppID.isEmpty() && gvDefDeptNo.isEmpty(); }},
      {"report title", [] { gvRptTitle = u"月報"_qs; }, [] { return gvRptTitle.isEmpty(); }},
      {"current error",
       [] {
         Err().number = 3704;
         Err().description = u"closed"_qs;
       },
       [] { return Err().number == 0 && Err().description.isEmpty(); }},
      {"clock", [] {}, [&] { return nowLocal() != fixed; }},
      {"program path", [&] { setProgramPathForTest(tmpPath(u"EXE/OTHER"_qs)); },
       [&] { return programName() == startProgram && programFolder() == startFolder; }},
      {"development run", [&] { setDevelopmentRunForTest(!startDevRun); },
       [&] { return developmentRun() == startDevRun; }},
      {"workstation names", [] { setWorkstationNamesForTest(u"someone"_qs, u"WS99"_qs); },
       [&] { return loginName() == startLogin && computerName() == startComputer; }},
      {"Ui services", [&] { setUi(&otherUi); }, [&] { return &mat::ui() != &otherUi; }},
      {"test hooks",
       [&] {
         // Both hooks only set hookRan, so any later run of either hook shows it survived the
         // reset.
         setNumberingLockedHookForTest([&] { hookRan = true; });
         setEditLockLookedHookForTest([&] { hookRan = true; });
       },
       [&] {
         // Runs the real numbering and edit-lock calls against a live database, and passes only if
         // neither hook ran.
         withDatabase([](Connection& cnn) {
           // The row gives TXChkLock a real record number to check.
           cnn.Execute(u"INSERT INTO Supp (SuppNo, SuppName) VALUES ('S1', 'free')"_qs);
           long next = 0;
           QString text;
           getXXNo(u"PO"_qs, u"S"_qs, next, text);
           TXChkLock(u"Supp"_qs,
                     cnn.Execute(u"SELECT RNo FROM Supp"_qs)->Fields(0).Value().toLongLong());
         });
         return !hookRan;
       }},
      {"spreadsheet save dialog",
       [] { xlsxSaveDialog() = [](QWidget*, const QString&) { return u"/tmp/x.xlsx"_qs; }; },
       [] {
         using Dialog = QString (*)(QWidget*, const QString&);
         // target<Dialog>() is non-null only when the stored function is a plain function pointer.
         // The lambda set above is held as its own type and yields null, so this passes only once
         // the reset put the program's own dialog back.
         return xlsxSaveDialog().target<Dialog>() != nullptr;  // the program's own dialog
       }},
      {"report windows",
       [&] {
         print = &frmPrint::Default();
         printSign = &frmPrintSign::Default();
         vsp7 = &frmVSP7::Default();
       },
       [&] { return !print && !printSign && !vsp7; }},
      {"picker windows",
       [&] {
         code = &frmCode::instance();
         fgDate = &frmFgDate::instance();
       },
       [&] { return !code && !fgDate; }},
      {"main form", [&] { mainForm = gvMainForm = new fmMAT318; },
       [&] { return !gvMainForm && !mainForm; }},
  };

  // Every piece is changed first and then one reset runs, so each check also shows that no later
  // piece's change survived. A failing check is named by p.name.
  for (const auto& p : pieces) p.set();
  resetGlobals();
  for (const auto& p : pieces) EXPECT_TRUE(p.atStart()) << p.name;
}

}  // namespace
}  // namespace mat
