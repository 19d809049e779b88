#pragma once
// The start routine: brings the program up in its fixed order and shows the query form.
// Each step is a replaceable function so the order, the refusal and the failure paths can
// be driven without a database or a window system; realStartSteps() gives the program's
// own.
#include <QString>

#include <functional>

class QWidget;

namespace mat {

class fmMAT318;

// The query form the program shows; created by Main, never replaced while the program
// runs (resetGlobals() closes it).
inline fmMAT318* gvMainForm = nullptr;

// What the single-copy check of step 1 found.
struct CopyCheck {
  bool anotherRunning = false;  // another copy runs: end at once, silently
  QString skipped;              // why the check could not be made (empty when it was)
};

struct StartSteps {
  std::function<CopyCheck()> anotherCopyRunning;  // step 1
  // Before step 2: a program outside a suite tree finds or offers one (suite_choice.h);
  // false ends the program.
  std::function<bool()> findSuite;
  std::function<void()> enterProgramFolder;  // step 2
  std::function<void()> initGlobal;          // step 3: InitGlobal("OXPARAM.INI")
  std::function<void()> initMsgDB;           // step 4: result not looked at
  // Before step 5: no login handed over, the log-in box asks for one (rights/login.h);
  // ends the program itself when the user cancels or fails.
  std::function<void()> logIn;
  std::function<void()> initGCNT;             // step 5: ends the program itself on failure
  std::function<fmMAT318*()> createMainForm;  // step 6: created, not shown
  std::function<bool(const QString& progId, QString& reason, fmMAT318* form)> setRight;  // step 7
  std::function<QString(const QString& id)> localMsg;  // the refusal's catalogue text
  std::function<void(fmMAT318* form)> showForm;        // step 8: modeless
  QString progId;                                      // the executable's name without extension
};

// The program's own steps: the single-instance lock, the suite folder, InitGlobal, InitMsgDB,
// the log-in box when nothing was handed over, InitGCNT (on the log-in's connection after one),
// a new fmMAT318, SetRight, LocalMsg and QWidget::show.
StartSteps realStartSteps();

// Runs the start sequence. A single-copy check that could not be made lets the program
// start and writes its reason as one LOG line, once InitGlobal has named the LOG file.
// A second running copy and a refused run right end the program
// through the Ui services (the refusal after a critical box holding the reason, a line
// break and the "ProgStopRun" text); an error in one of its own steps is reported under
// "sub_Main" and the remaining steps do not run.
void Main(const StartSteps& steps);

}  // namespace mat
