/*
 * Implements the shared form routines: translating key codes, moving focus by key, select-all on
 * focus, the attention flash, clearing and locking controls chosen by their three-letter name
 * prefix, combo type-ahead, moving list items, placing windows, loading captions, and the event
 * filters and activation watch behind the field and button conventions. The bulk routines take the
 * list that formControls builds and go through eachControl, which swallows any exception so one
 * failing control does not stop the others. Every filter and watch is parented to the widget it
 * serves, so it is deleted with that widget. The button conventions reach only the push buttons
 * that exist when they are installed.
 */
#include "forms/form_conventions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleHints>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "forms/screen_units.h"
#include "platform/program_info.h"
#include "platform/ui_services.h"

namespace mat {

namespace {

// A name shorter than three characters yields the whole name, which then matches no prefix, since
// prefixes are compared exactly.
QString prefixOf(const QWidget* w) { return w->objectName().left(3); }

bool isTextBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

// Sets a Qt property only when the control has it, so a control that lacks it is
// skipped for that property.
void setIfPresent(QWidget* w, const char* name, const QVariant& value) {
  // Writing an unknown property name would create a dynamic property instead, so the lookup keeps
  // controls without the property unchanged.
  if (w->metaObject()->indexOfProperty(name) >= 0) w->setProperty(name, value);
}

void lockText(QWidget* w, bool locked) {
  setIfPresent(w, "readOnly", locked);
  // Locking only makes the text read-only; the control stays enabled and focusable, and the
  // background colour shows the state.
  setControlBackColor(w, vbColor(locked ? kLockedBackColor : kEditableBackColor));
}

// Waits ms milliseconds while letting pending window events run.
void pauseWithEvents(int ms) {
  // Each pass handles events and then sleeps at most 10 ms, so a 200 ms pause takes about 20
  // passes. The clamp keeps the sleep from going negative when a pass overruns.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    ui().doEvents();
    QThread::msleep(ulong(std::clamp<qint64>(ms - t.elapsed(), 0, 10)));
  }
}

// Applies fn to each control, skipping one that fails.
template <class Fn>
void eachControl(const QList<QWidget*>& controls, Fn&& fn) {
  // Null entries are skipped. The empty catch means a throwing control simply stays as far as it
  // got.
  for (QWidget* w : controls) {
    if (!w) continue;
    try {
      fn(w);
    } catch (...) {
    }
  }
}

class FieldConventionsFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // This always returns false, so every event still reaches the control. KeyMoveFocus runs before
  // the control handles the key.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (event->type() == QEvent::KeyPress) {
      KeyMoveFocus(vbKeyCode(static_cast<QKeyEvent*>(event)));
    } else if (event->type() == QEvent::FocusIn) {
      SelectAllText(w);
      // A mouse click places the caret after the focus arrives; select again once the
      // click has been handled so typing still replaces the whole text.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, w, [w] {
          if (w->hasFocus()) SelectAllText(w);
        });
    }
    return false;
  }
};

// Whether the focus is (or, in a window that is not active, would be) on the button.
bool holdsFocus(const QWidget* button) { return button->window()->focusWidget() == button; }

class ButtonConventionsFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // When a mouse press arrives, the focus has already been offered to the button. The press is
  // kept only if the focus actually landed there.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // A pressed mouse button has just offered the button the focus (the application
        // does so before the press arrives). Refused, the press is dropped, so the
        // button neither goes down nor clicks on the release.
        return event->spontaneous() && (button->focusPolicy() & Qt::ClickFocus) &&
               !QGuiApplication::styleHints()->setFocusOnTouchRelease() && !holdsFocus(button);
      case QEvent::Shortcut:
        // The access key takes the focus first, so the checks of the field being left run.
        if (button->focusPolicy() == Qt::NoFocus || !button->isEnabled()) return false;
        button->setFocus(Qt::ShortcutFocusReason);
        // If the focus stayed elsewhere (a field refused to give it up), returning true swallows
        // the shortcut so the button does not click. If the focus arrived, returning false lets
        // the shortcut click the button.
        return !holdsFocus(button);
      default:
        return false;
    }
  }
};

// The watch is parented to the form, so the watch and its connection to the application end
// together with the form.
class FormActivateWatch : public QObject {
 public:
  FormActivateWatch(QWidget* form, std::function<void()> handler)
      : QObject(form), form_(form), handler_(std::move(handler)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &FormActivateWatch::focusWindowChanged);
  }

 private:
  void focusWindowChanged(QWindow* now) {
    // No focus window: another application has the focus (or no window of ours is
    // active yet); the window that had it is kept to tell a return from a new activation.
    if (!now) return;
    QWindow* mine = form_->windowHandle();
    // Example: the form is active, a picker takes the focus, then the form gets it back; last_ is
    // the picker, so the handler runs. Going to another application gives a null window, which is
    // ignored, so last_ stays the form and the return does not count.
    const bool activated = now == mine && last_ != mine;
    last_ = now;
    if (activated && handler_) handler_();
  }

  QWidget* form_;
  std::function<void()> handler_;
  // A QPointer reads null once the window it pointed to is destroyed, so a deleted window is never
  // compared as a stale pointer.
  QPointer<QWindow> last_;
};

}  // namespace

// Return and keypad Enter both give 13, and Tab and Backtab both give 9; callers tell Shift+Tab
// apart with vbShiftState.
int vbKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vbKeyReturn;
    case Qt::Key_Escape:
      return vbKeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vbKeyTab;
    case Qt::Key_Backspace:
      return vbKeyBack;
    case Qt::Key_Space:
      return vbKeySpace;
    case Qt::Key_PageUp:
      return vbKeyPageUp;
    case Qt::Key_PageDown:
      return vbKeyPageDown;
    case Qt::Key_End:
      return vbKeyEnd;
    case Qt::Key_Home:
      return vbKeyHome;
    case Qt::Key_Left:
      return vbKeyLeft;
    case Qt::Key_Up:
      return vbKeyUp;
    case Qt::Key_Right:
      return vbKeyRight;
    case Qt::Key_Down:
      return vbKeyDown;
    case Qt::Key_Delete:
      return vbKeyDelete;
    default:
      break;
  }
  // The F keys map by offset from F1: F5 gives 112 + 4 = 116.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vbKeyF1 + (k - Qt::Key_F1);
  // Qt's codes for digits and letters equal the character codes of the digits and the upper-case
  // letters, so these keys pass through unchanged.
  if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
  return 0;
}

// The bits add up: Ctrl+Shift gives 1 | 2 = 3.
int vbShiftState(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  return (m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0) |
         (m & Qt::AltModifier ? vbAltMask : 0);
}

void KeyMoveFocus(int keyCode) {
  if (keyCode == vbKeyReturn || keyCode == vbKeyDown)
    ui().sendTab(false);
  else if (keyCode == vbKeyUp)
    ui().sendTab(true);
}

// The shift state is ignored, and keyCode is not written even though it is passed by reference.
void KeyDownMoveFocus(int& keyCode, int /*shift*/) { KeyMoveFocus(keyCode); }

void SelectAllText(QWidget* control) {
  if (auto* le = qobject_cast<QLineEdit*>(control)) {
    // Selects from 0 over the whole length, so typing replaces all of the text.
    le->setSelection(0, int(le->text().size()));
  } else if (auto* cb = qobject_cast<QComboBox*>(control)) {
    if (cb->lineEdit()) cb->lineEdit()->selectAll();
  } else if (auto* te = qobject_cast<QTextEdit*>(control)) {
    te->selectAll();
  } else if (auto* pe = qobject_cast<QPlainTextEdit*>(control)) {
    pe->selectAll();
  }
}

// The remembered colour is put back after each flash, so the control ends in its original colour.
// The call blocks for about 800 ms while events keep running.
void FlashCtrl(QWidget* control) {
  if (!control) return;
  const QColor remembered = controlBackColor(control);
  for (int i = 0; i < 2; ++i) {
    setControlBackColor(control, qbColor(12));
    pauseWithEvents(200);
    setControlBackColor(control, remembered);
    pauseWithEvents(200);
  }
  control->setFocus();
}

QList<QWidget*> formControls(const QWidget* form) {
  QList<QWidget*> out;
  if (!form) return out;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const QString n = w->objectName();
    // Unnamed widgets are left out, and so are Qt's own internal children, whose names start with
    // "qt_".
    if (!n.isEmpty() && !n.startsWith(u"qt_")) out << w;
  }
  return out;
}

QColor controlBackColor(const QWidget* control) {
  // Text and combo boxes show their colour in the Base role (the input area); other controls show
  // it in the Window role.
  if (isTextBox(control) || qobject_cast<const QComboBox*>(control))
    return control->palette().color(QPalette::Base);
  return control->palette().color(QPalette::Window);
}

void setControlBackColor(QWidget* control, const QColor& color) {
  QPalette p = control->palette();
  if (isTextBox(control) || qobject_cast<const QComboBox*>(control)) {
    p.setColor(QPalette::Base, color);
    // A combo box also gets the Button role so its closed face matches.
    if (qobject_cast<const QComboBox*>(control)) p.setColor(QPalette::Button, color);
  } else {
    p.setColor(QPalette::Window, color);
    // Without autoFillBackground a plain widget does not paint its Window colour.
    control->setAutoFillBackground(true);
  }
  control->setPalette(p);
}

// The tab stop is the TabFocus bit of the focus policy. Click focus is not affected by setTabStop.
bool tabStop(const QWidget* control) { return control->focusPolicy() & Qt::TabFocus; }

void setTabStop(QWidget* control, bool on) {
  const Qt::FocusPolicy p = control->focusPolicy();
  control->setFocusPolicy(on ? Qt::FocusPolicy(p | Qt::TabFocus)
                             : Qt::FocusPolicy(p & ~Qt::TabFocus));
}

void ClearTxtCbo(const QList<QWidget*>& controls) {
  eachControl(controls, [](QWidget* w) {
    const QString prefix = prefixOf(w);
    if (prefix == u"txt") {
      // A QLineEdit is cleared through "text". Other controls named txt go through "plainText",
      // which both QTextEdit and QPlainTextEdit have.
      setIfPresent(w, qobject_cast<QLineEdit*>(w) ? "text" : "plainText", QString());
    } else if (prefix == u"cbo") {
      if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (cb->isEditable())
          cb->setEditText(QString());
        else
          cb->setCurrentIndex(-1);
      }
    }
  });
}

void LockInputs(const QList<QWidget*>& controls) {
  eachControl(controls, [](QWidget* w) {
    const QString prefix = prefixOf(w);
    if (prefix == u"txt") {
      lockText(w, true);
    } else if (prefix == u"cbo") {
      w->setEnabled(false);
      setControlBackColor(w, vbColor(kLockedBackColor));
    } else if (prefix == u"opt" || prefix == u"chk") {
      w->setEnabled(false);
    }
  });
}

// Unlike LockInputs, this picks controls by their Qt type, not by name prefix. A text box without
// a tab stop stays locked.
void UnlockInputs(const QList<QWidget*>& controls) {
  eachControl(controls, [](QWidget* w) {
    if (isTextBox(w)) {
      lockText(w, !tabStop(w));
    } else if (qobject_cast<QComboBox*>(w)) {
      w->setEnabled(true);
      setControlBackColor(w, vbColor(kEditableBackColor));
    } else if (qobject_cast<QRadioButton*>(w)) {
      w->setEnabled(true);
    }
  });
}

void LockTxtByTabStop(const QList<QWidget*>& controls) {
  eachControl(controls, [](QWidget* w) {
    if (prefixOf(w) == u"txt") lockText(w, !tabStop(w));
  });
}

void MoveListItems(QListWidget* source, QListWidget* target) {
  if (!source || !target) return;
  // Walking from the end keeps the indexes of the items not yet visited valid while items are
  // taken out.
  for (int i = source->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = source->item(i);
    if (!item->isSelected()) continue;
    auto* moved = new QListWidgetItem(item->text(), target);
    moved->setData(Qt::UserRole, item->data(Qt::UserRole));
    // takeItem detaches the item from the list; deleting it frees the original after its text and
    // data were copied.
    delete source->takeItem(i);
  }
}

void CBOMatch(QComboBox* combo, int& keyAscii, int& compareMode) {
  // Blanks and control characters return before keyAscii is cleared, so the key goes on to the
  // combo box normally.
  if (keyAscii <= vbKeySpace) return;
  guardedSub(QStringLiteral("basBase_CBOMatch"), ShowRunError, [&] {
    if (!combo) throw RunError(91, QStringLiteral("Object variable not set"));
    QLineEdit* edit = combo->lineEdit();
    if (!edit) throw RunError(383, QStringLiteral("'Text' property is read-only"));
    const QString text = edit->text();
    const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selLength = int(edit->selectedText().size());
    const char32_t typed = char32_t(keyAscii);
    // Builds the text as it would look once the typed character replaces the selection. Example:
    // "AB" with the caret at 2 and 'C' typed gives "ABC".
    const QString wanted =
        text.left(selStart) + QString::fromUcs4(&typed, 1) + text.mid(selStart + selLength);
    // The keystroke is swallowed only after both checks above have passed, so a null combo box or
    // a missing edit field leaves keyAscii unchanged.
    keyAscii = 0;
    const Qt::CaseSensitivity cs = compareMode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemText(i).startsWith(wanted, cs)) {
        found = i;
        break;
      }
    if (found >= 0) {
      combo->setCurrentIndex(found);
      combo->setEditText(combo->itemText(found));
    } else {
      combo->setEditText(wanted);
    }
    const int shown = int(edit->text().size());
    // The selection covers the completed tail so the next keystroke replaces it. Example: "ABC"
    // matching "ABCDE" gives start 3 and selects "DE". With no match, nothing is selected and the
    // caret sits at the end.
    const int start = std::min(int(wanted.size()), shown);
    edit->setSelection(start, std::min(9999, shown - start));
  });
}

namespace {

QRect screenRect() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // With no primary screen the rect is empty, and forms are placed relative to the origin.
  return s ? s->geometry() : QRect();
}

}  // namespace

void DockBottomRight(QWidget* form) {
  if (!form) return;
  const QRect screen = screenRect();
  // The frame geometry includes the title bar and borders, so the whole window fits inside the
  // screen.
  const QSize size = form->frameGeometry().size();
  form->move(screen.x() + screen.width() - size.width(),
             screen.y() + screen.height() - size.height() - twipsToPx(kTaskBarTwips));
}

void CenterForm(QWidget* form) {
  if (!form) return;
  const QRect screen = screenRect();
  const QSize size = form->frameGeometry().size();
  // The form is centred in the area above the task-bar band, not in the full screen.
  form->move(screen.x() + (screen.width() - size.width()) / 2,
             screen.y() + (screen.height() - size.height() - twipsToPx(kTaskBarTwips)) / 2);
}

QString controlKey(const QObject* control) {
  const QVariant index = control->property("index");
  // Example: "lblName" with index 2 gives "lblName2".
  return index.isValid() ? control->objectName() + QString::number(index.toInt())
                         : control->objectName();
}

void LoadCaptions(QWidget* form) {
  loadCaptionsFrom(form, programFolder() + QStringLiteral("/Caption.txt"));
}

void loadCaptionsFrom(QWidget* form, const QString& captionFile) {
  if (!form || !QFileInfo(captionFile).isFile()) return;
  const QString section = form->objectName();
  // Each read is guarded separately, so a failing key leaves the other captions to load.
  ignoreErrors({[&] {
    const QString title = ReadIni(captionFile, section, QStringLiteral("frmCaption"));
    if (!title.isEmpty()) form->setWindowTitle(title);
  }});
  for (QWidget* w : formControls(form)) {
    const QString key = controlKey(w);
    const QString prefix = key.left(3);
    if (prefix != u"lbl" && prefix != u"cmd" && prefix != u"fra") continue;
    ignoreErrors({[&] {
      const QString caption = ReadIni(captionFile, section, key);
      if (caption.isEmpty()) return;
      // A group box shows its caption as its title; labels and buttons take it through their
      // "text" property.
      if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(caption);
      else
        setIfPresent(w, "text", caption);
    }});
  }
}

void CopyFormImage(QWidget* form) {
  if (!form) return;
  ignoreErrors({[&] {
    QClipboard* cb = QGuiApplication::clipboard();
    // The clipboard is cleared first so the form image is the only content left on it.
    cb->clear();
    cb->setImage(form->grab().toImage());
  }});
}

void installButtonConventions(QWidget* form) {
  if (!form) return;
  for (QPushButton* button : form->findChildren<QPushButton*>()) {
    // Outside a dialog a push button takes Space only; auto-default makes it answer Enter.
    button->setAutoDefault(true);
    button->installEventFilter(new ButtonConventionsFilter(button));
  }
}

void onFormActivate(QWidget* form, std::function<void()> handler) {
  // Each call adds another watch, so calling it twice runs the handler twice per activation.
  if (form) new FormActivateWatch(form, std::move(handler));
}

bool moveInTabOrder(const QList<QWidget*>& order, bool next) {
  // A control that hands its focus to a part of it (a grid to its view) stands for it.
  const auto holds = [focus = QApplication::focusWidget()](QWidget* w) {
    for (; w; w = w->focusProxy())
      if (w == focus) return true;
    return false;
  };
  // The focus proxy chain counts too: if a list entry hands its focus to an inner widget, the
  // entry holding that widget counts as focused.
  const qsizetype at = std::find_if(order.begin(), order.end(), holds) - order.begin();
  if (at == order.size()) return false;
  const qsizetype n = order.size();
  for (qsizetype step = 1; step < n; ++step) {
    // Indexes wrap around. With 5 controls, going back from index 2 is (2 + 4) % 5 = 1. The loop
    // takes n-1 steps, so the starting control is never visited again.
    QWidget* w = order[(at + (next ? step : n - step)) % n];
    if (w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return true;  // the only control that can take the focus keeps it
}

void installFieldConventions(QWidget* field) {
  if (field) field->installEventFilter(new FieldConventionsFilter(field));
}

}  // namespace mat
