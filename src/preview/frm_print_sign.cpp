/*
 * Builds the sign-off preview window. Its logo starts as a drawn 32 × 32 emblem and is replaced by
 * the image at gvLogoFile when that file exists and loads. When the document ends, stampPages
 * hands the heading, the logo with its size in twips and the signature line to stampSignedPages.
 */
#include "preview/frm_print_sign.h"

#include <QPainter>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "platform/program_state.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "text/paths.h"

namespace mat {

namespace {

constexpr double kLogoDpi = 96;

}  // namespace

QString frmPrintSign::defaultSignLine() {
  // The blank counts are fixed; they do not follow the page width.
  return QStringLiteral("部門主管:") + QString(29, u' ') + QStringLiteral("單位主管:") +
         QString(27, u' ') + QStringLiteral("製表人:");
}

QImage frmPrintSign::builtInLogo() {
  // A small 16-colour emblem: a dark blue square with a white page and a red seal.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(QRect(1, 1, 30, 30), QColor(0, 0, 128));
  p.fillRect(QRect(7, 5, 18, 22), Qt::white);
  p.setPen(QColor(0, 0, 128));
  for (int y = 9; y <= 21; y += 4) p.drawLine(10, y, 21, y);
  p.fillRect(QRect(17, 19, 8, 8), QColor(255, 0, 0));
  p.end();
  // Stored as 96 dpi (3780 dots per metre), so logoTwips gives 32 × 1440 / 96 = 480 twips a side.
  img.setDotsPerMeterX(qRound(kLogoDpi / 0.0254));
  img.setDotsPerMeterY(qRound(kLogoDpi / 0.0254));
  return img;
}

QSize frmPrintSign::logoTwips() const {
  // An image without a resolution counts as 96 dpi. For example, a 200-pixel-wide logo at 300 dpi
  // measures 200 × 1440 / 300 = 960 twips.
  const double dpiX = imgLogo.dotsPerMeterX() > 0 ? imgLogo.dotsPerMeterX() * 0.0254 : kLogoDpi;
  const double dpiY = imgLogo.dotsPerMeterY() > 0 ? imgLogo.dotsPerMeterY() * 0.0254 : kLogoDpi;
  return QSize(qRound(imgLogo.width() * 1440 / dpiX), qRound(imgLogo.height() * 1440 / dpiY));
}

frmPrintSign::frmPrintSign(QWidget* parent) : ReportWindow(parent) {
  // Set before the guarded load, so the window has a logo even when the load fails part way.
  imgLogo = builtInLogo();
  guardedSub(QStringLiteral("frmPrintSign_Form_Load"), ShowRunError, [&] {
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    fvSignLine = defaultSignLine();
    // A logo file that fails to load leaves the emblem in place.
    ignoreErrors({[&] {
      if (!gvLogoFile.isEmpty() && IsFile(gvLogoFile)) {
        QImage logo(fsPath(gvLogoFile));
        if (!logo.isNull()) imgLogo = logo;
      }
    }});
    applyPageSetup();
  });
}

frmPrintSign& frmPrintSign::Default() { return DefaultInstance<frmPrintSign>::get(); }

namespace {
// The window goes with the rest of the program's state; the next Default() loads a new one.
const StateReset unloadDefault([] { DefaultInstance<frmPrintSign>::unload(); });
}  // namespace

void frmPrintSign::stampPages() {
  guardedSub(QStringLiteral("frmPrintSign_vsp_EndDoc"), ShowRunError, [&] {
    stampSignedPages(*vsp, fvHeader, gvReportHeader, imgLogo, logoTwips(), fvSignLine);
  });
}

}  // namespace mat
