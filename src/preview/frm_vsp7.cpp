/*
 * Builds a fixed-size dialog whose only content is a PreviewView showing the dialog's own
 * PrintDoc. PrintTXT and PrintFile both reset orientation, font and alignment, lay the text out
 * between startDoc and endDoc, and then show the dialog. The document's endDocument signal calls
 * stampPages, which stamps the pages with fvHeader. Errors are reported under each routine's name.
 */
#include "preview/frm_vsp7.h"

#include <QFile>
#include <QVBoxLayout>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/screen_units.h"
#include "platform/cp950.h"
#include "platform/program_state.h"
#include "preview/preview_view.h"
#include "preview/report_window.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "text/paths.h"
#include "text/text_control.h"

namespace mat {

frmVSP7::frmVSP7(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // 6990 × 8115 twips converted to screen pixels; the dialog cannot be resized.
  setFixedSize(twipsToPx(6990), twipsToPx(8115));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, vbColor(0x800000));
  setPalette(pal);
  vsp = new PrintDoc(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  vspView = new PreviewView(this);
  vspView->setDocument(vsp);
  layout->addWidget(vspView);
  // Connected before anything is printed, so every endDoc stamps the finished pages; without it
  // the pages would stay unstamped.
  connect(vsp, &PrintDoc::endDocument, this, [this] { stampPages(); });
  runSteps(QStringLiteral("Form_Load"), {[&] { setWindowTitle(QStringLiteral("報表預覽畫面")); },
                                         [&] { vspView->setPreviewPage(1); }});
}

frmVSP7& frmVSP7::Default() { return DefaultInstance<frmVSP7>::get(); }

namespace {
// The window goes with the rest of the program's state; the next Default() loads a new one.
const StateReset unloadDefault([] { DefaultInstance<frmVSP7>::unload(); });
}  // namespace

void frmVSP7::prepare(const std::optional<QString>& pvPaperType) {
  // Only the exact text "Landscape" turns the page; nullopt, "landscape" or any other value gives
  // portrait.
  vsp->setOrientation(pvPaperType && *pvPaperType == QLatin1String("Landscape")
                          ? PrintDoc::Landscape
                          : PrintDoc::Portrait);
  // The same font and size are set for every call, whatever the previous document used.
  vsp->setFontName(QStringLiteral("標楷體"));
  vsp->setFontSize(10);
  // The text starts left-aligned in regular weight, whatever the last report left.
  vsp->setFontBold(false);
  vsp->setTextAlign(TextAlign::Left);
}

void frmVSP7::printText(const QString& text) {
  vsp->startDoc();
  vsp->text(text);
  vsp->endDoc();
  // show, not exec: the preview is modeless and the call returns at once; raise brings an already
  // open window to the front.
  show();
  raise();
}

void frmVSP7::PrintTXT(const TextControl& pTxtCtrl, const std::optional<QString>& pvPaperType) {
  guardedSub(QStringLiteral("PrintTXT"), ShowRunError, [&] {
    prepare(pvPaperType);
    printText(pTxtCtrl.text());
  });
}

void frmVSP7::PrintFile(const QString& fileName, const std::optional<QString>& pvPaperType) {
  guardedSub(QStringLiteral("PrintFile"), ShowRunError, [&] {
    prepare(pvPaperType);
    QFile file(fsPath(fileName));
    // An empty name is refused without opening anything; both failures throw error 53 carrying the
    // name.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
      throw RunError(errFileNotFound, QStringLiteral("File not found"), {}, fileName);
    // The whole file is read in one call and decoded from code page 950.
    printText(fromCp950(file.readAll()));
  });
}

void frmVSP7::stampPages() {
  guardedSub(QStringLiteral("frmVSP7_vsp_EndDoc"), ShowRunError,
             [&] { stampTextPages(*vsp, fvHeader); });
}

}  // namespace mat
