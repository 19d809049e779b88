#pragma once
// ClickLabel: a label that reports mouse clicks, for the suite's clickable captions
// ("物料代號(起):" opening a picker) and picture buttons (the date picker's arrows).
#include <QLabel>

namespace mat {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace mat
