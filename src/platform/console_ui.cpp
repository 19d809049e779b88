/*
 * Writes each box to standard error as one line and answers it at once, with the refusing or
 * cancelling button of its style.
 */
#include "platform/console_ui.h"

#include <cstdio>

namespace mat {

int ConsoleUi::msgBox(const QString& text, int style, const QString& title) {
  ++shown;
  const QString t = title.isEmpty() ? QString::fromUtf16(kProgramTitle) : title;
  QString oneLine = text;
  // Pairs are replaced before lone newlines, so "\r\n" yields one separator, not two.
  oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
  oneLine.replace(u'\n', QStringLiteral(" / "));
  std::fprintf(stderr, "%s: %s\n", qPrintable(t), qPrintable(oneLine));
  std::fflush(stderr);
  // The low three bits pick the button set; any set not listed here answers vbOK.
  switch (style & 7) {
    case vbOKCancel:
      return vbCancel;
    case vbAbortRetryIgnore:
      return vbAbort;
    case vbYesNoCancel:
      return vbCancel;
    case vbYesNo:
      return vbNo;
    case vbRetryCancel:
      return vbCancel;
    default:
      return vbOK;
  }
}

std::optional<QString> ConsoleUi::inputBox(const QString& prompt, const QString& title,
                                           const QString&) {
  // No text is ever read, so every caller sees a cancelled input.
  msgBox(prompt, vbOKOnly, title);
  return std::nullopt;
}

}  // namespace mat
