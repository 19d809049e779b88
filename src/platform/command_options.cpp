/*
 * Rewrites an argument list so every listed value option appears as separate name and value words.
 */
#include "platform/command_options.h"

namespace mat {

QStringList expandOptionValues(const QStringList& args, const QStringList& valueOptions) {
  QStringList out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (valueOptions.contains(a)) {
      out << a;
      // A value option that is the last word keeps no value.
      if (i + 1 < args.size()) out << args[++i];
      continue;
    }
    const qsizetype eq = a.indexOf(u'=');
    // With eq > 2 there is a name after the dashes, so "--supp=A1" becomes "--supp" and "A1" when
    // "--supp" is listed.
    if (a.startsWith(QLatin1String("--")) && eq > 2 && valueOptions.contains(a.left(eq))) {
      out << a.left(eq) << a.mid(eq + 1);
      continue;
    }
    out << a;
  }
  return out;
}

}  // namespace mat
