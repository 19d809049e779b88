#pragma once
// frmPrint: the report preview window of the suite (report_window.h). Every page gets
// the company heading, the report title, the print time and "頁次:n/N".
#include "report/report_window.h"

namespace mat {

class frmPrint : public ReportWindow {
  Q_OBJECT

 public:
  explicit frmPrint(QWidget* parent = nullptr);

  // The program's one instance, loaded on first use.
  static frmPrint& Default();

 protected:
  void stampPages() override;
};

// The company heading of a page: ReportHeader upper-cased, kept as stored for the
// customer application KELPAN07, or the company name when there is no ReportHeader.
// Looks ReportHeader up into reportHeader (cleared first).
QString companyHeading(const QString& custApp, QString& reportHeader, bool customerException);

}  // namespace mat
