/*
 * Runs the report preview dialog: a button bar above a PreviewView of one PrintDoc, plus the kept
 * lines behind the CSV and spreadsheet files. Document signals drive the state. startDocument
 * disables the print and save buttons; endDocument has the subclass stamp the pages and then
 * enables them; previewChanged keeps the page label current. Printing goes through printerAtHand
 * and printPages, and saving through askSaveName. The save dialog, the print dialog and the
 * printer list are function members that the constructor fills and a caller may replace. Most
 * public and button methods run their work inside guardedSub or runSteps under a fixed label.
 */
#include "preview/report_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/clock.h"
#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/database_target.h"
#include "forms/grid_xlsx.h"
#include "forms/screen_units.h"
#include "forms/xlsx_book.h"
#include "platform/program_info.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "preview/preview_view.h"
#include "preview/print_pages.h"
#include "preview/report_xlsx.h"
#include "report/kept_lines.h"
#include "report/page_render.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "text/paths.h"
#include "text/text_control.h"

namespace mat {

namespace {

constexpr long kWindowBackColor = 0x800000;  // dark blue
// Fixed height of the button bar, turned into pixels by twipsToPx.
constexpr int kBarTwips = 600;
// applyPageSetup turns whole-page mode on first, so this percentage only shows once the user
// toggles out of it.
constexpr int kAltZoomPercent = 80;
// Set by PrintTXT for text reports.
constexpr int kTextAltZoomPercent = 45;
// The save button's file types: the suite's code page first, then UTF-8 with a
// byte-order mark for spreadsheets and for texts code page 950 cannot hold.
constexpr const char16_t* kCsvSaveFilter =
    u"csv檔案(*.csv)|*.csv|UTF-8 csv檔案(*.csv)|*.csv|所有檔案|*.*|";

// An empty tip sets no tooltip, and SP_CustomBase means no icon. With autoDefault off, no bar
// button becomes the default button that Enter presses.
QPushButton* barButton(QWidget* parent, const char16_t* name, const QString& text,
                       const QString& tip = {},
                       QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromUtf16(name));
  if (!tip.isEmpty()) b->setToolTip(tip);
  if (icon != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoDefault(false);
  return b;
}

// Where the save dialogs remember the last folder, per user.
const QString kSaveSection = QStringLiteral("ReportSave");
const QString kSaveFolderKey = QStringLiteral("Folder");

// The extension of a file type's pattern ("*.csv" gives "csv", "*.*" none); type is
// 1-based.
QString typeExtension(const QString& filter, int type) {
  // The filter runs "label|pattern|label|pattern|", so type n's pattern sits at index 2n-1. For
  // the CSV filter, type 2 gives "csv" and type 3 ("*.*") gives nothing, since it holds a second
  // '*'. An index past the end, or a list with ';', gives nothing too.
  const QString pattern = filter.split(u'|').value(2 * type - 1);
  if (!pattern.startsWith(QLatin1String("*.")) || pattern.indexOf(u'*', 1) >= 0 ||
      pattern.contains(u';'))
    return {};
  return pattern.mid(2);
}

QString startFolder() {
  const QString saved = GetSetting(programName(), kSaveSection, kSaveFolderKey);
  // A saved folder that no longer exists is passed over.
  if (!saved.isEmpty() && QFileInfo(saved).isDir()) return saved;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString qtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList out;
  // The trailing "|" leaves one odd element, which the i + 1 bound skips.
  // "PDF檔案(*.pdf)|*.pdf|所有檔案|*.*|" becomes "PDF檔案(*.pdf);;所有檔案 (*.*)": a label without '(' gets
  // its pattern appended. Pairs with an empty label are dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    QString label = parts[i];
    if (!label.contains(u'(')) label += QStringLiteral(" (") + parts[i + 1] + u')';
    out << label;
  }
  return out.join(QStringLiteral(";;"));
}

ReportWindow::ReportWindow(QWidget* parent) : QDialog(parent) {
  buildControls();
  dlgFile = [this](const QString& filter, const QString& defaultName) {
    const QString types = qtFileFilter(filter);
    QString type;
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), defaultName, types, &type);
    // Maps the chosen Qt filter back to its 1-based place; a type not found (-1) counts as the
    // first.
    dlgFilterIndex =
        int(std::max<qsizetype>(types.split(QStringLiteral(";;")).indexOf(type), 0)) + 1;
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
  };
  printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
  printDialog = [this](QPrinter& printer, int& from, int& to) {
    QPrintDialog dlg(&printer, this);
    // The page range can be narrowed within from..to, and "current page" maps to the page shown.
    // Printing all leaves from..to as they came.
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dlg.setMinMax(from, to);
    dlg.setFromTo(from, to);
    if (dlg.exec() != QDialog::Accepted) return false;
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
      from = dlg.fromPage();
      to = dlg.toPage();
    } else if (dlg.printRange() == QAbstractPrintDialog::CurrentPage) {
      from = to = vspView->previewPage();
    }
    return true;
  };
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildControls() {
  // With CustomizeWindowHint, the frame gets only a title and a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, vbColor(kWindowBackColor));
  setPalette(pal);

  vsp = new PrintDoc(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  vsFrame = new QFrame(this);
  vsFrame->setObjectName(QStringLiteral("vsFrame"));
  // Fixed height, so resizing the window only grows the preview area below.
  vsFrame->setFixedHeight(twipsToPx(kBarTwips));
  vsFrame->setAutoFillBackground(true);
  vsFrame->setPalette(QApplication::palette());
  // Clicks on the bar itself, not on its buttons, toggle the zoom (see eventFilter).
  vsFrame->installEventFilter(this);
  auto* bar = new QHBoxLayout(vsFrame);
  bar->setContentsMargins(6, 4, 6, 4);
  cmdSetupPrinter = barButton(vsFrame, u"cmdSetupPrinter", QStringLiteral("指定印表機"));
  cmdFirst =
      barButton(vsFrame, u"cmdFirst", {}, QStringLiteral("第一頁"), QStyle::SP_MediaSkipBackward);
  cmdPrevious = barButton(vsFrame, u"cmdPrevious", {}, QStringLiteral("上一頁"),
                          QStyle::SP_MediaSeekBackward);
  cmdNext =
      barButton(vsFrame, u"cmdNext", {}, QStringLiteral("下一頁"), QStyle::SP_MediaSeekForward);
  cmdLast =
      barButton(vsFrame, u"cmdLast", {}, QStringLiteral("最後一頁"), QStyle::SP_MediaSkipForward);
  lblPage = new QLabel(vsFrame);
  lblPage->setObjectName(QStringLiteral("lblPage"));
  lblPage->setMinimumWidth(twipsToPx(1500));
  lblPage->setAlignment(Qt::AlignCenter);
  QPalette labelPalette = lblPage->palette();
  labelPalette.setColor(QPalette::WindowText, Qt::white);  // on the window's dark blue
  lblPage->setPalette(labelPalette);
  cmdSaveDoc = barButton(vsFrame, u"cmdSaveDoc", QStringLiteral("存檔"));
  cmdSavePdf = barButton(vsFrame, u"cmdSavePdf", QStringLiteral("存PDF"));
  cmdSaveXlsx = barButton(vsFrame, u"cmdSaveXlsx", QStringLiteral("存Excel"));
  cmdPrintPage = barButton(vsFrame, u"cmdPrintPage", QStringLiteral("列印本頁"));
  cmdPrint = barButton(vsFrame, u"cmdPrint", QStringLiteral("&P 列印"));
  cmdExit = barButton(vsFrame, u"cmdExit", QStringLiteral("離開"));
  for (QWidget* w : {static_cast<QWidget*>(cmdSetupPrinter), static_cast<QWidget*>(cmdFirst),
                     static_cast<QWidget*>(cmdPrevious), static_cast<QWidget*>(cmdNext),
                     static_cast<QWidget*>(cmdLast), static_cast<QWidget*>(lblPage),
                     static_cast<QWidget*>(cmdSaveDoc), static_cast<QWidget*>(cmdSavePdf),
                     static_cast<QWidget*>(cmdSaveXlsx), static_cast<QWidget*>(cmdPrintPage),
                     static_cast<QWidget*>(cmdPrint)})
    bar->addWidget(w);
  // The stretch keeps the exit button at the far right.
  bar->addStretch(1);
  bar->addWidget(cmdExit);
  // Shown only by ResetPage when it is given a column count.
  cmdSaveDoc->hide();
  outer->addWidget(vsFrame);

  elaMin = new QWidget(this);
  elaMin->setObjectName(QStringLiteral("elaMin"));
  auto* minLayout = new QVBoxLayout(elaMin);
  minLayout->setContentsMargins(0, 0, 0, 0);
  vspView = new PreviewView(elaMin);
  vspView->setDocument(vsp);
  minLayout->addWidget(vspView);
  outer->addWidget(elaMin, 1);

  // The window owns the kept lines; fgList is a public pointer to the same object.
  keptLines_ = std::make_unique<KeptLines>();
  fgList = keptLines_.get();

  // Events run while a long report is built; the buttons that use the document wait for
  // its end (and its stamps).
  connect(vsp, &PrintDoc::startDocument, this, [this] { enableDocumentActions(false); });
  connect(vsp, &PrintDoc::endDocument, this, [this] {
    // Stamping comes first, so printing and saving only ever see stamped pages.
    stampPages();
    enableDocumentActions(true);
  });
  connect(vspView, &PreviewView::previewChanged, this, &ReportWindow::updatePageLabel);
  connect(cmdFirst, &QPushButton::clicked, this, &ReportWindow::cmdFirst_Click);
  connect(cmdPrevious, &QPushButton::clicked, this, &ReportWindow::cmdPrevious_Click);
  connect(cmdNext, &QPushButton::clicked, this, &ReportWindow::cmdNext_Click);
  connect(cmdLast, &QPushButton::clicked, this, &ReportWindow::cmdLast_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &ReportWindow::cmdPrint_Click);
  connect(cmdPrintPage, &QPushButton::clicked, this, &ReportWindow::cmdPrintPage_Click);
  connect(cmdSetupPrinter, &QPushButton::clicked, this, &ReportWindow::cmdSetupPrinter_Click);
  connect(cmdSaveDoc, &QPushButton::clicked, this, &ReportWindow::cmdSaveDoc_Click);
  connect(cmdSavePdf, &QPushButton::clicked, this, &ReportWindow::cmdSavePdf_Click);
  connect(cmdSaveXlsx, &QPushButton::clicked, this, &ReportWindow::cmdSaveXlsx_Click);
  // Hidden, not closed, so the instance and its document serve the next report.
  connect(cmdExit, &QPushButton::clicked, this, &ReportWindow::hide);
  // Before any document this reads "第 0 / 0 頁".
  updatePageLabel();
}

void ReportWindow::applyPageSetup() {
  // Page 1 comes first. Whole-page mode comes before the percentage, so the percentage waits
  // behind it.
  vspView->setPreviewPage(1);
  reportPageSetup(*vsp);
  vspView->setZoomWholePage(true);
  vspView->setZoomPercent(kAltZoomPercent);
}

void ReportWindow::enableDocumentActions(bool on) {
  // Only these; paging and zoom stay live while a document is built.
  for (QPushButton* b :
       {cmdSetupPrinter, cmdSaveDoc, cmdSavePdf, cmdSaveXlsx, cmdPrintPage, cmdPrint})
    b->setEnabled(on);
}

bool ReportWindow::documentReady() const { return !vsp->building(); }

void ReportWindow::Form_Load() {
  guardedSub(QStringLiteral("frmPrintSign_Form_Load"), ShowRunError, [&] {
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    applyPageSetup();
  });
}

void ReportWindow::ResetPage(std::optional<int> pvFGCols) {
  guardedSub(QStringLiteral("frmPrintSign_ResetPage"), LogRunError, [&] {
    applyPageSetup();
    // Checked after the page set-up has already been applied.
    if (pvFGCols && *pvFGCols < 0) throw RunError(380, QStringLiteral("Invalid property value"));
    resetReportPage(*vsp, *fgList, pvFGCols.value_or(100));
    // No count means 100 cells per line and no save button.
    cmdSaveDoc->setVisible(pvFGCols.has_value());
  });
}

QVariant ReportWindow::AddFGLine(const QString& pvLine) {
  // Each line is split by the separators the document holds at this moment.
  guardedSub(QStringLiteral("frmPrintSign_AddFGLine"), ShowRunError,
             [&] { fgList->add(pvLine, vsp->cellSeparator(), vsp->rowSeparator()); });
  return {};
}

QVariant ReportWindow::SaveCSV(const QString& pvPath, const std::optional<QString>& pvFileName) {
  guardedSub(QStringLiteral("frmPrintSign_SaveCSV"), ShowRunError, [&] {
    // A missing folder or an empty name returns quietly, with no file and no message.
    if (!IsDir(pvPath)) return;
    const QString name = pvFileName ? *pvFileName : fvHeader;
    if (name.isEmpty()) return;
    // With a path "D:\out" and no pvFileName, a header of "Sales" names the file "Sales.CSV"
    // there, passed through fsPath before writing.
    const QString file = AddEndChar(pvPath, QStringLiteral("\\")) + name + QStringLiteral(".CSV");
    writeKeptLinesCsv(*fgList, fsPath(file));
  });
  return {};
}

void ReportWindow::PrintTXT(const TextControl& pTxtCtrl,
                            const std::optional<QString>& pvPaperType) {
  guardedSub(QStringLiteral("PrintTXT"), ShowRunError, [&] {
    // Only the exact text "Landscape" gives landscape; anything else, or no value, gives portrait.
    vsp->setOrientation(pvPaperType && *pvPaperType == QLatin1String("Landscape")
                            ? PrintDoc::Landscape
                            : PrintDoc::Portrait);
    // Set before the document starts, and kept only until whole-page mode is turned off.
    vspView->setZoomPercent(kTextAltZoomPercent);
    vsp->setMarginLeft(1200);
    vsp->setMarginRight(1200);
    vsp->setFontSize(9);
    vsp->setFontBold(false);
    vsp->setTextAlign(TextAlign::Left);
    // The caller's text becomes one whole document, ended before the window shows.
    vsp->startDoc();
    vsp->text(pTxtCtrl.text());
    vsp->endDoc();
    showReport();
  });
}

QPrinter& ReportWindow::printer() {
  // Created once, so the printer and settings picked in the print dialog stay for later jobs.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The job carries the report's title in the printer's queue.
  printer_->setDocName(fvHeader.isEmpty() ? programName() : fvHeader);
  return *printer_;
}

bool ReportWindow::printerAtHand() {
  // Printing into a file needs no printer; the system's printers need one, and a print
  // service that answers.
  if (vsp->pageCount() == 0 || !printer().outputFileName().isEmpty() || !printerNames().isEmpty())
    return true;
  if (ui().msgBox(QStringLiteral("沒有可用的印表機（系統沒有設定印表機，或列印服務沒有執行）。\r\n"
                                 "要改用「存PDF」把報表存成 PDF 檔嗎?"),
                  vbYesNo + vbExclamation, {}) == vbYes)
    cmdSavePdf_Click();
  // False even when the user answered Yes and the PDF was saved.
  return false;
}

void ReportWindow::cmdPrint_Click() {
  if (!documentReady() || !printerAtHand()) return;
  // The button and the pointer come back however the printing ends (a refused printer
  // answered No included).
  struct Restore {
    ReportWindow* w;
    // Runs however runSteps ends, exceptions included. It re-enables the button only if no new
    // document is being built by then.
    ~Restore() {
      w->cmdPrint->setEnabled(w->documentReady());
      w->unsetCursor();
    }
  } restore{this};
  // In order: disable the button, show the wait cursor, then print every page.
  runSteps(QStringLiteral("cmdPrint_Click"),
           {[&] { cmdPrint->setEnabled(false); }, [&] { setCursor(Qt::WaitCursor); },
            [&] { printPages(*vsp, printer(), 1, vsp->pageCount()); }});
}

void ReportWindow::cmdPrintPage_Click() {
  if (!documentReady() || !printerAtHand()) return;
  guardedSub(QStringLiteral("cmdPrintPage_Click"), ShowRunError,
             [&] { printPages(*vsp, printer(), vspView->previewPage(), vspView->previewPage()); });
}

void ReportWindow::cmdSetupPrinter_Click() {
  if (!documentReady() || !printerAtHand()) return;
  guardedSub(QStringLiteral("cmdSetupPrinter_Click"), ShowRunError, [&] {
    // The pages are counted again here, since printerAtHand lets an empty document through.
    if (vsp->pageCount() == 0) return;
    int from = 1;
    int to = vsp->pageCount();
    if (!printDialog(printer(), from, to)) return;
    // The dialog may have narrowed the range, or changed the printer.
    printPages(*vsp, printer(), from, to);
  });
}

void ReportWindow::cmdFirst_Click() {
  runSteps(QStringLiteral("cmdFirst_Click"), {[&] { vspView->setPreviewPage(1); }});
}

void ReportWindow::cmdPrevious_Click() {
  runSteps(QStringLiteral("cmdPrevious_Click"), {[&] {
             // On page 1 this does nothing, so no previewChanged is sent.
             if (vspView->previewPage() > 1) vspView->setPreviewPage(vspView->previewPage() - 1);
           }});
}

void ReportWindow::cmdNext_Click() {
  runSteps(QStringLiteral("cmdNext_Click"), {[&] {
             // Stops at the last page; with no pages it does nothing.
             if (vspView->previewPage() < vsp->pageCount())
               vspView->setPreviewPage(vspView->previewPage() + 1);
           }});
}

void ReportWindow::cmdLast_Click() {
  // With no pages, setPreviewPage clamps 0 to 1.
  runSteps(QStringLiteral("cmdLast_Click"), {[&] { vspView->setPreviewPage(vsp->pageCount()); }});
}

QString ReportWindow::defaultFileName() const {
  return fvHeader.isEmpty() ? programName() + QStringLiteral("報表輸出") : fvHeader;
}

std::optional<QString> ReportWindow::askSaveName(const QString& filter) {
  QString base = defaultFileName();
  // A header "A/B" gives "A-B", which with the CSV filter opens as "A-B.csv" in startFolder.
  base.replace(u'/', u'-').replace(u'\\', u'-');
  const QString ext = typeExtension(filter, 1);
  // Reset before the dialog, so a dialog that does not report its type leaves type 1.
  dlgFilterIndex = 1;
  const std::optional<QString> chosen =
      dlgFile(filter, QDir(startFolder()).filePath(ext.isEmpty() ? base : base + u'.' + ext));
  if (!chosen || chosen->trimmed().isEmpty()) return std::nullopt;
  QString name = fsPath(*chosen);
  const QString chosenExt = typeExtension(filter, dlgFilterIndex);
  // "out" saved as type 2 becomes "out.csv"; "out.txt" stays as it is, and the all-files type adds
  // nothing.
  if (!chosenExt.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += u'.' + chosenExt;
  // The folder is remembered before refuseDatabaseTarget, which may throw.
  SaveSetting(programName(), kSaveSection, kSaveFolderKey, QFileInfo(name).absolutePath());
  refuseDatabaseTarget(name);
  return name;
}

void ReportWindow::cmdSaveDoc_Click() {
  if (!documentReady()) return;
  guardedSub(QStringLiteral("frmPrintSign_cmdSaveDoc_Click"), ShowRunError, [&] {
    const std::optional<QString> name = askSaveName(QString::fromUtf16(kCsvSaveFilter));
    if (!name) return;  // cancelled
    const CsvLoss loss = writeKeptLinesCsv(
        *fgList, *name, dlgFilterIndex == 2 ? CsvEncoding::Utf8Bom : CsvEncoding::Cp950);
    // The file is complete; the user learns once what code page 950 could not hold.
    if (loss.count > 0) ui().msgBox(csvLossNotice(loss), vbInformation, programName());
  });
}

void ReportWindow::cmdSavePdf_Click() {
  if (!documentReady()) return;
  guardedSub(QStringLiteral("frmPrintSign_cmdSavePdf_Click"), ShowRunError, [&] {
    const std::optional<QString> name =
        askSaveName(QStringLiteral("PDF檔案(*.pdf)|*.pdf|所有檔案|*.*|"));
    if (!name) return;
    writePdf(*vsp, *name);
  });
}

void ReportWindow::cmdSaveXlsx_Click() {
  if (!documentReady()) return;
  guardedSub(QStringLiteral("frmPrintSign_cmdSaveXlsx_Click"), ShowRunError, [&] {
    const std::optional<QString> name = askSaveName(QString::fromUtf16(kXlsxFilter));
    if (!name) return;
    const auto cuts = writeKeptLinesXlsx(*fgList, *name);
    // The file is complete; the user learns which cells were cut.
    if (!cuts.empty()) throw RunError(kErrCellTextCut, xlsxCutsMessage(cuts));
  });
}

void ReportWindow::showReport() {
  // The whole work area also where no window manager maximises (a bare X server).
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  showMaximized();
  raise();
  activateWindow();
}

void ReportWindow::showReportModal() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  // Only the state flag is set here, because exec shows the window and blocks until it is hidden.
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

// Escape and the close button hide the window, like the exit button.
void ReportWindow::reject() { hide(); }

void ReportWindow::updatePageLabel() {
  lblPage->setText(QStringLiteral("第 %1 / %2 頁")
                       .arg(vsp->pageCount() ? vspView->previewPage() : 0)
                       .arg(vsp->pageCount()));
}

void ReportWindow::keyPressEvent(QKeyEvent* e) {
  // Each key goes through the same method as its button, so the bounds checks and the label update
  // are shared.
  switch (e->key()) {
    case Qt::Key_PageUp:
      cmdPrevious_Click();
      return;
    case Qt::Key_PageDown:
      cmdNext_Click();
      return;
    case Qt::Key_Home:
      cmdFirst_Click();
      return;
    case Qt::Key_End:
      cmdLast_Click();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release that ends inside the bar counts, so a press dragged off the bar
  // does nothing. Clicks on the buttons reach the buttons, not this filter.
  if (watched == vsFrame && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      vsFrame->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    vspView->setZoomWholePage(!vspView->zoomWholePage());
    // Consumed, so the frame sees no release of its own.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace mat
