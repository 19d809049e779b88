#pragma once
// The form routines every screen of the suite shares: keyboard movement between fields,
// select-all on focus, the red attention flash, locking and unlocking inputs by the
// naming rule with the fixed edit-state colours, type-ahead in combo boxes, moving list
// items, window placement and captions from Caption.txt.
//
// Controls are recognised by the first three letters of their objectName, compared
// exactly: txt text box (QLineEdit), cbo combo box (QComboBox), opt option button
// (QRadioButton), chk check box (QCheckBox), cmd button, lbl label, fra frame (QGroupBox).
// A member of a control array carries the integer property "index".
//
// Key codes are the suite's (13 Enter, 27 Esc, 32 Space, 37..40 arrows, 112.. F1..);
// vbKeyCode() translates a Qt key event. All routines but CBOMatch ignore errors and
// leave the controls as far as they got; none of them throws.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QKeyEvent;
class QListWidget;
class QWidget;

namespace mat {

enum VbKey : int {
  vbKeyBack = 8,
  vbKeyTab = 9,
  vbKeyReturn = 13,
  vbKeyEscape = 27,
  vbKeySpace = 32,
  vbKeyPageUp = 33,
  vbKeyPageDown = 34,
  vbKeyEnd = 35,
  vbKeyHome = 36,
  vbKeyLeft = 37,
  vbKeyUp = 38,
  vbKeyRight = 39,
  vbKeyDown = 40,
  vbKeyDelete = 46,
  vbKeyF1 = 112,
  vbKeyF8 = 119,
  vbKeyF12 = 123,
};

// Shift state bits of a key event.
enum VbShift : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// The edit-state background colours.
inline constexpr long kLockedBackColor = 0xE0E0E0;    // locked, read-only field
inline constexpr long kEditableBackColor = 0xC0FFFF;  // editable field (light yellow)
// The band kept free at the bottom of the screen (the task bar), in twips.
inline constexpr int kTaskBarTwips = 375;

// The suite's key code of a Qt key event (letters and digits as their upper-case
// character code); 0 for a key the suite has no code for.
int vbKeyCode(const QKeyEvent* e);
// The shift state bits of a key event.
int vbShiftState(const QKeyEvent* e);

// Enter (13) and Down (40) send Tab, Up (38) sends Shift+Tab; any other key nothing.
void KeyMoveFocus(int keyCode);
// The same; the key code is left unchanged.
void KeyDownMoveFocus(int& keyCode, int shift);

// Selects the whole text of a text control (QLineEdit, editable QComboBox, QTextEdit,
// QPlainTextEdit); other controls are left alone.
void SelectAllText(QWidget* control);

// Flashes the control's background light red twice (0.2 s on, 0.2 s off, pending
// events handled through the Ui services meanwhile), then gives it the focus.
void FlashCtrl(QWidget* control);

// The controls of a form in creation order (every descendant widget that has a name).
QList<QWidget*> formControls(const QWidget* form);

void ClearTxtCbo(const QList<QWidget*>& controls);
void LockInputs(const QList<QWidget*>& controls);
void UnlockInputs(const QList<QWidget*>& controls);
void LockTxtByTabStop(const QList<QWidget*>& controls);

// Background colour of a control as its edit state shows it; setting it on a text or
// combo box colours the input area.
QColor controlBackColor(const QWidget* control);
void setControlBackColor(QWidget* control, const QColor& color);
// The tab stop of a control: whether Tab reaches it.
bool tabStop(const QWidget* control);
void setTabStop(QWidget* control, bool on);

// Moves the selected items of source (last to first, so they arrive reversed) to
// target, each with its item data (Qt::UserRole).
void MoveListItems(QListWidget* source, QListWidget* target);

// Type-ahead completion, called from an editable combo box's key-press handler with the
// typed character code. Swallows the keystroke (keyAscii = 0) unless it is a blank or a
// control character; compareMode 0 compares exactly, 1 ignoring case. A failure (a
// combo box without an edit field, for example) is reported with ShowRunError under
// "basBase_CBOMatch".
void CBOMatch(QComboBox* combo, int& keyAscii, int& compareMode);

// Window placement on the primary screen, keeping kTaskBarTwips free at the bottom.
void DockBottomRight(QWidget* form);
void CenterForm(QWidget* form);

// Replaces the form's captions from Caption.txt in the program folder: the section is
// the form's objectName, key frmCaption the window title, keys named after lbl/cmd/fra
// controls (index appended for array members) their captions. A missing file, section
// or an empty value changes nothing.
void LoadCaptions(QWidget* form);
// The same from a given caption file.
void loadCaptionsFrom(QWidget* form, const QString& captionFile);

// Puts an image of the form on the clipboard as a bitmap.
void CopyFormImage(QWidget* form);

// The control's key in caption files and labels: its name, plus the "index" property
// when it is a member of a control array.
QString controlKey(const QObject* control);

// Installs the button conventions on every push button of a form (call it once the
// buttons exist):
// - a focused button answers Enter as it answers Space;
// - a mouse click or the access key (Alt + the underlined letter) first moves the focus
//   to the button, as for every other control; when the focus cannot move there (a field
//   whose check refuses to let it go keeps it), the button does not act.
void installButtonConventions(QWidget* form);

// Calls handler each time the form becomes the active window of this program: when it is
// first activated, and when the focus comes back to it from another window of the
// program (a picker, a message box). Coming back to the program from another
// application is no new activation. The watch lives as long as the form.
void onFormActivate(QWidget* form, std::function<void()> handler);

// Moves the focus along a form's tab order, given as the list of its controls by tab
// index (Tab from the last goes to the first, Shift+Tab the other way); hidden,
// disabled and controls without a tab stop are passed over. For a form's
// focusNextPrevChild: false (nothing moved) when the focus is on no control of the list.
bool moveInTabOrder(const QList<QWidget*>& order, bool next);

// Installs the field conventions on a text control: KeyMoveFocus first thing on every
// key press (the key itself goes on to the control and to the caller's own handling)
// and SelectAllText on getting the focus. The filter is owned by the control.
void installFieldConventions(QWidget* field);

}  // namespace mat
