/*
 * A sunken framed strip that paints a one-line caption over a colour fill covering part of its
 * width from the left. Each setter stores its value and calls update(), so paintEvent always draws
 * the current state. The caption is drawn twice: first in the normal text colour, then clipped to
 * the flooded part in the highlight text colour. A left click released inside the bar emits
 * clicked.
 */
#include "forms/message_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace mat {

MessageBar::MessageBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAutoFillBackground(true);
}

void MessageBar::setCaption(const QString& text) {
  caption_ = text;
  update();
}

void MessageBar::setFloodPercent(int percent) {
  flood_ = std::clamp(percent, 0, 100);
  update();
}

void MessageBar::setFloodColor(const QColor& c) {
  floodColor_ = c;
  update();
}

QSize MessageBar::sizeHint() const {
  const QFontMetrics fm(font());
  // The caption's width plus the frame on both sides plus 8 px of margin; the height is one text
  // line plus the frame and 4 px.
  return {fm.horizontalAdvance(caption_) + 2 * frameWidth() + 8,
          fm.height() + 2 * frameWidth() + 4};
}

void MessageBar::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  const QRect inner = contentsRect();
  QRect flooded = inner;
  // Integer width: a 200 px inside at 37 gives 74 px.
  flooded.setWidth(inner.width() * flood_ / 100);
  if (flood_ > 0) p.fillRect(flooded, floodColor_);
  const QString shown =
      QFontMetrics(font()).elidedText(caption_, Qt::ElideRight, inner.width() - 4);
  const QRect textRect = inner.adjusted(2, 0, -2, 0);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
  if (flood_ > 0) {
    // Over the flood the text turns to the highlight text colour so it stays legible.
    p.setClipRect(flooded);
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
  }
}

void MessageBar::mouseReleaseEvent(QMouseEvent* e) {
  QFrame::mouseReleaseEvent(e);
  // The release must fall inside the bar, so a press dragged off the bar does not count as a
  // click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

}  // namespace mat
