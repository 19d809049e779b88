#pragma once
// frmPrintSign: the report preview window for reports signed off on paper. Every page
// carries the logo in its top-left corner, the company heading, the title, the print
// time and, at its foot, the signature line with the page number below it.
#include <QImage>

#include "preview/report_window.h"

namespace mat {

class frmPrintSign : public ReportWindow {
  Q_OBJECT

 public:
  explicit frmPrintSign(QWidget* parent = nullptr);

  static frmPrintSign& Default();

  // The signature line printed on every page.
  QString fvSignLine;
  // The logo printed on every page at its natural size (96 pixels to the inch).
  QImage imgLogo;

  // "部門主管:" + 29 blanks + "單位主管:" + 27 blanks + "製表人:".
  static QString defaultSignLine();
  // The window's own 32 × 32 logo.
  static QImage builtInLogo();
  // The logo's size in twips.
  QSize logoTwips() const;

 protected:
  void stampPages() override;
};

}  // namespace mat
