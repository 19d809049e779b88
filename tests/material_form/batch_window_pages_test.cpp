// The material list of the batch run and of the print button, on the same suite and
// criteria, is one document: the same pages with the same text on each (the first page
// once started higher in the window, whose document had its page set-up from its load).
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/settings.h"
#include "db/client.h"
#include "forms/message_bar.h"
#include "material/batch_report.h"
#include "material_form/fm_mat318.h"
#include "preview/frm_print.h"
#include "report/page_render.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "support/cups_queue.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

#if defined(MAT318_DEMO_PATH) && defined(MAT318_EXE_PATH)
class BatchAndWindow : public test::MatTest {
 protected:
  int run(const QString& program, const QStringList& args, QString* err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MAT318_EXE"_s, QString::fromUtf8(MAT318_EXE_PATH));
    env.remove(u"DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  QString tree() const { return tmpPath(u"suite"_s); }
};

TEST_F(BatchAndWindow, PrintTheSamePagesWithTheSameText) {
  QString err;
  const QString demo = QString::fromUtf8(MAT318_DEMO_PATH);
  ASSERT_EQ(run(demo, {u"--no-start"_s, tree()}, &err), 0) << err.toStdString();
  struct Case {
    const char* shows;
    QString stkFrom, stkTo, dateFrom, dateTo;
  };
  const Case cases[] = {
      {"no criteria", {}, {}, {}, {}},
      {"a material range and dates", u"A00005"_s, u"C00040"_s, u"2025/01/01"_s, u"2026/12/31"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    QStringList args{u"--report"_s, tmpPath(u"batch.pdf"_s)};
    if (!c.stkFrom.isEmpty()) args << u"--stk-from"_s << c.stkFrom << u"--stk-to"_s << c.stkTo;
    if (!c.dateFrom.isEmpty()) args << u"--date-from"_s << c.dateFrom << u"--date-to"_s << c.dateTo;
    ASSERT_EQ(run(demo, {u"--handover-only"_s, u"--no-start"_s, tree()}, &err), 0)
        << err.toStdString();
    ASSERT_EQ(run(tree() + u"/EXE/MAT318"_s, args, &err), batchOk) << err.toStdString();

    // The same suite in the window: its database and its company name.
    auto cnn = std::make_shared<Connection>();
    cnn->Open(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + tree() + u"/DAT/MAT318.MDB"_s);
    gvCnt = cnn;
    applyDialect(u"MICROSO"_s);  // as the start sets it for a database file
    gvCustName = ReadIni(tree() + u"/DAT/OXPARAM.INI"_s, u"PARAM"_s, u"CustName"_s);
    fmMAT318 form;
    form.load();
    form.txtSTKNo1->setText(c.stkFrom);
    form.txtSTKNo2->setText(c.stkTo);
    form.txtDateB->setText(c.dateFrom);
    form.txtDateE->setText(c.dateTo);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.cmdPrint, Qt::LeftButton);
    ASSERT_TRUE(frmPrint::Default().isVisible())
        << (ui.boxes.isEmpty() ? std::string() : ui.boxes.last().text.toStdString())
        << form.elaMsg->caption().toStdString();
    writePdf(*frmPrint::Default().vsp, tmpPath(u"window.pdf"_s));  // as its 存PDF writes it
    frmPrint::Default().hide();

    const int pages = test::pdfPageCount(tmpPath(u"batch.pdf"_s));
    EXPECT_GT(pages, 1);
    EXPECT_EQ(test::pdfPageCount(tmpPath(u"window.pdf"_s)), pages);
    const QStringList batch = test::reportTextWithoutTime(tmpPath(u"batch.pdf"_s)).split(u'\f');
    const QStringList window = test::reportTextWithoutTime(tmpPath(u"window.pdf"_s)).split(u'\f');
    for (qsizetype i = 0; i < qMax(batch.size(), window.size()); ++i) {
      // The first line that differs, rather than two whole pages.
      const QStringList a = batch.value(i).split(u'\n'), b = window.value(i).split(u'\n');
      qsizetype line = 0;
      while (line < qMax(a.size(), b.size()) && a.value(line) == b.value(line)) ++line;
      EXPECT_EQ(line, qMax(a.size(), b.size()))
          << "page " << i + 1 << ", line " << line + 1 << ": batch \""
          << a.value(line).toStdString() << "\", window \"" << b.value(line).toStdString() << '"';
    }
  }
}
#endif

}  // namespace
}  // namespace mat
