#pragma once
// frmVSP7: prints free text — the text of a text control or a whole text file (code
// page 950) — as a document with a small stamp on every page (company name and print
// time at the top, the title, "頁次:n/N" at the foot) and shows the preview. It has no
// buttons of its own; the page margins, paper and zoom stay the document's defaults.
#include <QDialog>
#include <QString>

#include <optional>

namespace mat {

class PreviewView;
class PrintDoc;
class TextControl;

class frmVSP7 : public QDialog {
  Q_OBJECT

 public:
  explicit frmVSP7(QWidget* parent = nullptr);

  static frmVSP7& Default();

  QString fvHeader;
  QString fvProgID;

  void PrintTXT(const TextControl& pTxtCtrl, const std::optional<QString>& pvPaperType = {});
  // Prints the text file (code page 950). A missing or unreadable file is reported
  // under "PrintFile" (error 53).
  void PrintFile(const QString& fileName, const std::optional<QString>& pvPaperType = {});

  PrintDoc* vsp;
  PreviewView* vspView;

 private:
  void prepare(const std::optional<QString>& pvPaperType);
  void printText(const QString& text);
  void stampPages();
};

}  // namespace mat
