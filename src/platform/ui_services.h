#pragma once
// Everything the program asks of the desktop goes through UiServices: message and input
// boxes, the beep, the mouse pointer, letting pending events run, sending Tab and
// ending the program. No routine calls QMessageBox, QApplication or exit() directly,
// so every behaviour can be driven headless by RecordingUi (test_ui.h).
#include <QString>

#include <exception>
#include <optional>

namespace mat {

// Message box style: buttons + icon + default button, added together as the suite writes
// them (vbYesNo + vbQuestion ...).
enum MsgStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

// The button that closed a message box.
enum MsgResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

// The title every box of this program carries when the caller gives none of its own.
inline constexpr const char16_t* kProgramTitle = u"物料資料列印";

// What the log-in box was answered with. The password lives only in memory.
struct LogInAnswer {
  QString userId;
  QString password;
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  // Shows a modal message box; returns the MsgResult of the button pressed, 0 when the
  // box could not be shown. An empty title means the program's default title.
  virtual int msgBox(const QString& text, int style, const QString& title) = 0;

  // Shows a modal input box; nullopt when the user cancelled.
  virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                          const QString& defaultText) = 0;

  // Asks for user id and password in one modal box (the password not shown), the user
  // id field holding userId; nullopt when cancelled or when no box can be shown.
  virtual std::optional<LogInAnswer> logInBox(const QString& prompt, const QString& userId) {
    (void)prompt;
    (void)userId;
    return std::nullopt;
  }

  // Asks for a folder with the desktop's folder chooser, opened in start; nullopt when
  // cancelled or when no chooser can be shown.
  virtual std::optional<QString> chooseFolder(const QString& title, const QString& start) {
    (void)title;
    (void)start;
    return std::nullopt;
  }

  virtual void beep() = 0;

  // Mouse pointer of the whole screen: hourglass while busy, default arrow otherwise.
  virtual void setBusyPointer(bool busy) = 0;

  // Lets pending window events run (the suite's DoEvents).
  virtual void doEvents() = 0;

  // Sends Tab (or Shift+Tab when backwards) to the focused control.
  virtual void sendTab(bool backwards) = 0;

  // Ends the process at once: no unload events, nothing further written.
  [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

// How many pieces of work that a lost connection ends as a whole are open
// (app/run_error.h LostConnectionEndsWork). Events that run meanwhile (pending events, a
// modal box's) belong to none of them: whatever lets events run holds an
// EventsOutsideWork for that time.
int& openWorkScopes();
class EventsOutsideWork {
 public:
  EventsOutsideWork() : saved_(openWorkScopes()) { openWorkScopes() = 0; }
  ~EventsOutsideWork() { openWorkScopes() = saved_; }
  EventsOutsideWork(const EventsOutsideWork&) = delete;
  EventsOutsideWork& operator=(const EventsOutsideWork&) = delete;

 private:
  int saved_;
};

// What a test implementation's endProgram throws instead of ending the process. The
// error handlers let it pass: ending the program is never reported as an error.
struct ProgramEnded : std::exception {
  int exitCode;
  explicit ProgramEnded(int code) : exitCode(code) {}
  const char* what() const noexcept override { return "program ended"; }
};

// The Ui services in force. Until setUi() is called this is a headless implementation
// that answers every box with its first button, so library code never crashes for want
// of a window system.
UiServices& ui();

// Installs the Ui services (not owned); nullptr restores the headless default.
void setUi(UiServices* services);

// The headless default: answers like RecordingUi (platform/test_ui.h, where it lives) but
// ends the process for real.
UiServices& headlessUi();

}  // namespace mat
