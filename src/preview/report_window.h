#pragma once
// ReportWindow: the report preview window that the suite's reports are built on. The
// caller starts a document on `vsp`, calls ResetPage, prints on `vsp` while it hands the
// same lines to AddFGLine (kept in `fgList` for the CSV file), ends the document — the
// window then stamps every page (report/page_stamps.h) — and shows the window. The user
// pages, zooms, prints (all pages, the page shown, or a range in the print dialog), and
// saves the kept lines as CSV or as a spreadsheet, or the pages as PDF. While a document
// is being built the print and save buttons do nothing (and show so). Leaving the window
// hides it; the instance, its document and its kept lines are reused by the next report.
//
// frmPrint and frmPrintSign differ only in their page stamps (frm_print.h,
// frm_print_sign.h). Both report their failures under the same labels.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "preview/preview_view.h"
#include "report/kept_lines.h"

class QFrame;
class QLabel;
class QPrinter;
class QPushButton;

namespace mat {

class PrintDoc;
class TextControl;

class ReportWindow : public QDialog {
  Q_OBJECT

 public:
  ~ReportWindow() override;

  // Public members.
  QString fvHeader;   // the title of every page; default name of saved files
  QString fvProgID;   // kept for callers; the window never reads it
  QString gvCustApp;  // working values of the page stamping
  QString gvReportHeader;

  // Restores the page set-up and empties the kept lines; a line gets pvFGCols cells
  // (100 without), and the save button shows only when pvFGCols is given.
  void ResetPage(std::optional<int> pvFGCols = {});
  // Keeps one report line (cells split at the document's current cell separator; one
  // trailing row separator dropped) as the last of the kept lines.
  QVariant AddFGLine(const QString& pvLine);
  // Writes the kept lines to pvPath + "\" + name + ".CSV"; the name is pvFileName, or
  // fvHeader without one. A folder that does not exist or an empty name writes nothing.
  QVariant SaveCSV(const QString& pvPath, const std::optional<QString>& pvFileName = {});
  // Prints the text of a text control as a document (left-aligned, regular weight, from
  // the top margin, whatever an earlier report left) and shows the window.
  void PrintTXT(const TextControl& pTxtCtrl, const std::optional<QString>& pvPaperType = {});
  // Prints every page, as the print button does.
  void cmdPrint_Click();

  // Shows the window maximised, modeless / modal.
  void showReport();
  void showReportModal();

  // The printer that printing uses: the system's default printer until the print
  // dialog chooses another.
  QPrinter& printer();

  // The save-file dialog: gets the filter (the suite's "text|pattern|..." form) and the
  // file it opens on (folder and default name), returns the name chosen; nullopt when
  // cancelled.
  std::function<std::optional<QString>(const QString& filter, const QString& startFile)> dlgFile;
  // The file type the last dialog ended on, 1 for the filter's first (a dialog that does
  // not say leaves it at 1 before it returns).
  int dlgFilterIndex = 1;
  // The printers the system offers (the print service asked each time).
  std::function<QStringList()> printerNames;
  // The print dialog: lets the user choose the printer and pages within from..to
  // (1-based); false when cancelled.
  std::function<bool(QPrinter& printer, int& from, int& to)> printDialog;

  // Controls.
  QFrame* vsFrame;
  QPushButton* cmdSetupPrinter;
  QPushButton* cmdFirst;
  QPushButton* cmdPrevious;
  QPushButton* cmdNext;
  QPushButton* cmdLast;
  QLabel* lblPage;
  QPushButton* cmdSaveDoc;
  QPushButton* cmdSavePdf;
  QPushButton* cmdSaveXlsx;
  QPushButton* cmdPrintPage;
  QPushButton* cmdPrint;
  QPushButton* cmdExit;
  QWidget* elaMin;
  PreviewView* vspView;
  PrintDoc* vsp;
  KeptLines* fgList;

 protected:
  explicit ReportWindow(QWidget* parent = nullptr);
  // Stamps every page at document end.
  virtual void stampPages() = 0;
  // The page set-up of the window load and of ResetPage (bold and alignment aside).
  void applyPageSetup();
  void Form_Load();
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void buildControls();
  void updatePageLabel();
  void cmdFirst_Click();
  void cmdPrevious_Click();
  void cmdNext_Click();
  void cmdLast_Click();
  void cmdPrintPage_Click();
  void cmdSetupPrinter_Click();
  void cmdSaveDoc_Click();
  void cmdSavePdf_Click();
  void cmdSaveXlsx_Click();
  QString defaultFileName() const;
  // The save buttons' dialog for filter: opens in the folder this user saved into last
  // (the documents folder the first time) on the default file name, a "/" in it made
  // "-", with the first file type's extension. The name chosen, with the chosen type's
  // extension added when it has none (the all-files type adds none), its folder
  // remembered; nullopt when cancelled. A database file is refused (RunError).
  std::optional<QString> askSaveName(const QString& filter);
  // The print and save buttons, live only when a document has ended.
  void enableDocumentActions(bool on);
  bool documentReady() const;
  // True when the printer can be printed on; without any printer (or print service) the
  // user is told so and offered the PDF file instead, and false is returned.
  bool printerAtHand();

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<KeptLines> keptLines_;
};

// The one instance of a report window that the program uses, loaded on first use.
template <class Window>
struct DefaultInstance {
  static QPointer<Window>& slot() {
    static QPointer<Window> instance;
    return instance;
  }
  static Window& get() {
    if (!slot()) slot() = new Window;
    return *slot();
  }
  static void unload() { delete slot().data(); }
};

// The suite's dialog filter ("csv檔案(*.csv)|*.csv|所有檔案|*.*|") as a Qt file dialog
// filter.
QString qtFileFilter(const QString& filter);

}  // namespace mat
