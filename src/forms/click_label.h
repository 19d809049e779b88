#pragma once
// ClickLabel: a label that reports mouse clicks, for the suite's clickable captions
// ("物料代號(起):" opening a picker) and picture buttons (the date picker's arrows).
// A click is the left button pressed on the label and released on it; other buttons,
// and a release away from the label, are no click.
#include <QLabel>

namespace mat {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool leftPressed_ = false;
};

}  // namespace mat
