// Runs InitGlobal exactly as the program's start does (program folder from this
// executable, OXPARAM.INI in ../DAT, LOG and ERR files in ../LOG) and prints the
// program-wide settings it filled. Message boxes go to standard error.
//   settings-smoke [iniFile [iniDir]]
#include <QCoreApplication>
#include <QTextStream>

#include "app/globals.h"
#include "app/settings.h"
#include "platform/program_info.h"
#include "platform/single_instance.h"
#include "platform/test_ui.h"

namespace {

class ConsoleUi : public mat::RecordingUi {
 public:
  int msgBox(const QString& text, int style, const QString& title) override {
    QTextStream(stderr) << "[" << (title.isEmpty() ? QString::fromUtf16(mat::kProgramTitle) : title)
                        << "] " << text << Qt::endl;
    return RecordingUi::msgBox(text, style, title);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ConsoleUi consoleUi;
  mat::setUi(&consoleUi);
  const QStringList args = app.arguments().mid(1);

  mat::SingleInstance instance(mat::programName());
  mat::InitGlobal(args.value(0), args.value(1));

  QTextStream out(stdout);
  const std::pair<const char*, const QString*> globals[] = {
      {"gvIniFile", &mat::gvIniFile},   {"gvLogFile", &mat::gvLogFile},
      {"gvErrFile", &mat::gvErrFile},   {"gvCustName", &mat::gvCustName},
      {"gvCorpName", &mat::gvCorpName}, {"gvCalendar", &mat::gvCalendar},
      {"gvDateSep", &mat::gvDateSep},   {"gvLogoFile", &mat::gvLogoFile},
      {"gvUserID", &mat::gvUserID},     {"gvComputerName", &mat::gvComputerName},
      {"gvAmtFmt", &mat::gvAmtFmt},     {"gvDateQuote", &mat::gvDateQuote},
  };
  out << "program folder: " << mat::programFolder() << "\nprogram name: " << mat::programName()
      << "\nanother copy running: " << (instance.anotherRunning() ? "yes" : "no")
      << "\ndevelopment run: " << (mat::ChkDevIDE() ? "yes" : "no") << "\n";
  for (const auto& [name, value] : globals) out << name << " = " << *value << "\n";
  return 0;
}
