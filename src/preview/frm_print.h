#pragma once
// frmPrint: the report preview window of the suite (report_window.h). Every page gets
// the company heading, the report title, the print time and "頁次:n/N".
#include "preview/report_window.h"
#include "report/page_stamps.h"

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

}  // namespace mat
