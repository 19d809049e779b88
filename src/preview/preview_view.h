#pragma once
// PreviewView: the on-screen preview of a PrintDoc. It paints only the page it shows
// (previewPage), either fitted whole into the view or at its zoom percentage with scroll
// bars. The page shown and the zoom belong to the view, not to the document: a report
// written to a file has neither.
#include <QPointer>
#include <QScrollArea>

#include "report/print_doc.h"

namespace mat {

class PrintDoc;

class PreviewView : public QScrollArea {
  Q_OBJECT

 public:
  explicit PreviewView(QWidget* parent = nullptr);
  void setDocument(PrintDoc* doc);
  PrintDoc* document() const { return doc_; }

  // The page shown, 1-based; set clamped to 1..page count. A document that ends with
  // fewer pages brings the page shown back to its last.
  int previewPage() const { return previewPage_; }
  void setPreviewPage(int page);
  // Whole page fitted into the view, or the zoom percentage (10..400).
  bool zoomWholePage() const { return wholePage_; }
  void setZoomWholePage(bool on);
  int zoomPercent() const { return zoomPercent_; }
  void setZoomPercent(int percent);

  // The scale in device pixels per twip that the page is painted with now.
  double scale() const;
  // The page's rectangle inside the page widget, in pixels.
  QRect pageRect() const;

 signals:
  // The page shown or the zoom changed, or the document ended.
  void previewChanged();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class PreviewPage;
  void refresh();
  void documentEnded();

  QPointer<PrintDoc> doc_;
  QWidget* page_;
  int previewPage_ = 1;
  bool wholePage_ = true;
  int zoomPercent_ = 100;
};

}  // namespace mat
