#pragma once
// PreviewView: the on-screen preview of a PrintDoc. It paints only the page the document
// shows (previewPage), either fitted whole into the view or at the document's zoom
// percentage with scroll bars, and follows the document's preview settings.
#include <QPointer>
#include <QScrollArea>

namespace mat {

class PrintDoc;

class PreviewView : public QScrollArea {
  Q_OBJECT

 public:
  explicit PreviewView(QWidget* parent = nullptr);
  void setDocument(PrintDoc* doc);
  PrintDoc* document() const { return doc_; }

  // The scale in device pixels per twip that the page is painted with now.
  double scale() const;
  // The page's rectangle inside the page widget, in pixels.
  QRect pageRect() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class PreviewPage;
  void refresh();

  QPointer<PrintDoc> doc_;
  QWidget* page_;
};

}  // namespace mat
