#pragma once
// Helpers of the forms tests: a recording Ui whose Tab really moves the focus, and a way
// to act inside a modal window while its exec() runs.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/test_ui.h"

namespace mat::test {

// Records like RecordingUi, but Tab and Shift+Tab reach the focused control as real
// keystrokes, so the focus moves through the tab order as it does for the user.
class FocusUi : public RecordingUi {
 public:
  void sendTab(bool backwards) override {
    RecordingUi::sendTab(backwards);
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
};

// Runs act on the dialog once it is the active modal window (checked every 10 ms). A
// window still modal 5 s later is closed, so a failing test never hangs. The watch ends
// when the returned timer goes out of scope.
[[nodiscard]] inline std::unique_ptr<QTimer> whenModal(QDialog* dialog, std::function<void()> act) {
  auto poll = std::make_unique<QTimer>();
  QTimer* t = poll.get();
  auto ticks = std::make_shared<int>(0);
  QObject::connect(t, &QTimer::timeout, t, [=] {
    if (QApplication::activeModalWidget() == dialog && dialog->isVisible()) {
      t->stop();
      act();
      return;
    }
    if (++*ticks > 500) {
      t->stop();
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    }
  });
  t->start(10);
  return poll;
}

}  // namespace mat::test
