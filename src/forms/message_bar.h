#pragma once
// MessageBar: the status-line control of the suite's forms. It shows one line of text
// (Caption) over a flood fill that covers FloodPercent (0 to 100) of its width from the
// left. Both are Qt properties under those names, which is how DispElaMsg reaches them.
#include <QColor>
#include <QFrame>
#include <QString>

namespace mat {

class MessageBar : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(int FloodPercent READ floodPercent WRITE setFloodPercent)

 public:
  explicit MessageBar(QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString& text);
  // Values outside 0..100 are clamped.
  int floodPercent() const { return flood_; }
  void setFloodPercent(int percent);
  QColor floodColor() const { return floodColor_; }
  void setFloodColor(const QColor& c);

  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QString caption_;
  int flood_ = 0;
  QColor floodColor_{0, 120, 215};
};

}  // namespace mat
