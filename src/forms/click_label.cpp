/*
 * Turns a left press and a release inside the label into one clicked signal; leftPressed_ links
 * the two events, and any release clears it.
 */
#include "forms/click_label.h"

#include <QMouseEvent>

namespace mat {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
  QLabel::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) {
    leftPressed_ = true;
    e->accept();
  }
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  const bool click = leftPressed_ && rect().contains(e->position().toPoint());
  leftPressed_ = false;
  if (click) emit clicked();
}

}  // namespace mat
