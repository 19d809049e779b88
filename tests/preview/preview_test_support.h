#pragma once
// The report windows in tests: a window at a fixed print time with its save dialog
// answered by the test.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "app/clock.h"
#include "preview/frm_print.h"
#include "report/report_test_support.h"
#include "support/fixtures.h"

namespace mat::test {

// A report window at a fixed print time (2004/05/07 09:30:05) whose save dialog answers
// `answer`, or is cancelled when answer is null, with the file type answerType; each
// dialog shown is kept in dialogs as "filter / file it opens on".
class PrintWindowTest : public MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    clock = std::make_unique<ClockOverride>(QDateTime(QDate(2004, 5, 7), QTime(9, 30, 5)));
    w = std::make_unique<frmPrint>();
    w->dlgFile = [this](const QString& filter, const QString& name) -> std::optional<QString> {
      dialogs << filter + QStringLiteral(" / ") + name;
      w->dlgFilterIndex = answerType;
      if (answer.isNull()) return std::nullopt;
      return answer;
    };
  }
  void TearDown() override {
    w.reset();
    clock.reset();
    MatTest::TearDown();
  }
  std::unique_ptr<ClockOverride> clock;
  std::unique_ptr<frmPrint> w;
  QStringList dialogs;
  QString answer;
  int answerType = 1;  // the file type chosen in the dialog (1 = the filter's first)
};

}  // namespace mat::test
