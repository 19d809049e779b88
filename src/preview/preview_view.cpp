/*
 * Shows one page of a PrintDoc inside a scroll area. PreviewView keeps the page shown, the
 * whole-page flag and the zoom percentage, and PreviewPage is the scrolled child that paints that
 * page. Every setter, the document's end and each resize call refresh. Refresh sizes the child to
 * the scaled page plus a gap on each side, never smaller than the viewport, and schedules a
 * repaint. At paint time PreviewPage reads the view's private state as a friend, places the page
 * with pageRect, and draws it in twips with the view's scale.
 */
#include "preview/preview_view.h"

#include <QPainter>
#include <QResizeEvent>

#include "forms/screen_units.h"
#include "report/page_render.h"
#include "report/print_doc.h"

namespace mat {

namespace {
constexpr int kPageGap = 12;  // grey border around the page, pixels
}

// Has no state but the view, so its size and content follow the view's refresh.
class PreviewPage : public QWidget {
 public:
  explicit PreviewPage(PreviewView* view) : QWidget(view), view_(view) {
    // The paint fills the whole widget grey first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    PrintDoc* doc = view_->doc_;
    if (!doc || doc->pageCount() == 0) return;
    const QRect page = view_->pageRect();
    // Drawn before the page, so only a 4-pixel strip to the right and below stays visible.
    p.fillRect(page.translated(4, 4), QColor(64, 64, 64));  // shadow
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating, then scaling, makes page coordinates in twips land inside pageRect; the clip,
    // given after the scale, is in twips too.
    p.translate(page.topLeft());
    const double s = view_->scale();
    p.scale(s, s);
    p.setClipRect(QRect(0, 0, doc->pageWidth(), doc->pageHeight()));
    // previewPage_ is clamped only when it is set and when the document ends, so the page count
    // may have moved since; qBound keeps paintPage within 1..pageCount.
    paintPage(*doc, qBound(1, view_->previewPage(), doc->pageCount()), p);
  }

 private:
  PreviewView* view_;
};

PreviewView::PreviewView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("vspView"));
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  setFocusPolicy(Qt::NoFocus);
  page_ = new PreviewPage(this);
  setWidget(page_);
  // The child's size comes from refresh, not from the scroll area, so scroll bars appear once the
  // scaled page plus its gaps outgrows the viewport.
  setWidgetResizable(false);
}

void PreviewView::setDocument(PrintDoc* doc) {
  // Without this, the old document's endDocument would still reach this view.
  if (doc_) disconnect(doc_, nullptr, this, nullptr);
  doc_ = doc;
  if (doc_) connect(doc_, &PrintDoc::endDocument, this, &PreviewView::documentEnded);
  refresh();
}

void PreviewView::setPreviewPage(int page) {
  // With 5 pages, 0 gives 1 and 9 gives 5; with no document or no pages the only page is 1.
  const int p = qBound(1, page, qMax(1, doc_ ? doc_->pageCount() : 1));
  if (p == previewPage_) return;
  previewPage_ = p;
  refresh();
  emit previewChanged();
}

void PreviewView::setZoomWholePage(bool on) {
  if (on == wholePage_) return;
  wholePage_ = on;
  refresh();
  emit previewChanged();
}

// No signal here, and the percentage only counts while wholePage_ is false; 500 is stored as 400.
void PreviewView::setZoomPercent(int percent) {
  zoomPercent_ = qBound(10, percent, 400);
  refresh();
}

void PreviewView::documentEnded() {
  // Only lowers the page; a document that grew keeps the page shown.
  if (doc_ && previewPage_ > doc_->pageCount()) previewPage_ = qMax(1, doc_->pageCount());
  refresh();
  emit previewChanged();
}

double PreviewView::scale() const {
  if (!doc_) return 1;
  if (wholePage_) {
    // The smaller ratio fits both ways. A room of 800x600 for a 12240x15840-twip page gives
    // min(0.065, 0.038) = 0.038. The 0.01 floor keeps a tiny viewport from giving zero or a
    // negative scale.
    const QSize room = viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    return qMax(0.01, qMin(double(room.width()) / doc_->pageWidth(),
                           double(room.height()) / doc_->pageHeight()));
  }
  // 1440 twips to the inch, so 100% at 96 dpi gives 96/1440 ≈ 0.067 pixels per twip, the page at
  // true size.
  return zoomPercent_ / 100.0 * logicalDpi() / 1440.0;
}

QRect PreviewView::pageRect() const {
  if (!doc_) return {};
  const double s = scale();
  const QSize size(qRound(doc_->pageWidth() * s), qRound(doc_->pageHeight() * s));
  const QSize area = page_->size();
  // The page is centred in a child larger than it; otherwise it sits one gap in, so scrolling
  // still shows the border.
  return QRect(QPoint(qMax(kPageGap, (area.width() - size.width()) / 2),
                      qMax(kPageGap, (area.height() - size.height()) / 2)),
               size);
}

void PreviewView::refresh() {
  const double s = scale();
  QSize need(kPageGap * 2, kPageGap * 2);
  if (doc_) need += QSize(qRound(doc_->pageWidth() * s), qRound(doc_->pageHeight() * s));
  // Growing to the viewport lets the grey fill the visible area and lets pageRect centre the page.
  page_->resize(need.expandedTo(viewport()->size()));
  page_->update();
}

void PreviewView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  refresh();
}

}  // namespace mat
