#pragma once
// The Ui services on real Qt widgets: the program installs one QtUi after creating its
// QApplication (setUi(&qtUi)).
#include "platform/ui_services.h"

class QMessageBox;

namespace mat {

class QtUi : public UiServices {
 public:
  int msgBox(const QString& text, int style, const QString& title) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  // The log-in box: a dialog "dlgLogIn" with the fields txtUserID and txtPassword
  // (password echo) and OK/Cancel; Enter answers OK.
  std::optional<LogInAnswer> logInBox(const QString& prompt, const QString& userId) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& start) override;
  void beep() override;
  void setBusyPointer(bool busy) override;
  void doEvents() override;
  void sendTab(bool backwards) override;
  [[noreturn]] void endProgram(int exitCode) override;

  // Builds the box msgBox shows (icon, buttons, default button, title) without showing
  // it; the caller owns it. Lets the mapping be checked without a modal loop.
  static QMessageBox* buildMessageBox(const QString& text, int style, const QString& title);

  // The vb result of a clicked standard button; 0 for none.
  static int resultOf(int standardButton);

 private:
  bool busy_ = false;
};

}  // namespace mat
