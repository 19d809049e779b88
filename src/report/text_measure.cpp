#include "report/text_measure.h"

#include <QFontMetricsF>

#include <map>
#include <tuple>

#include "report/suite_fonts.h"

namespace mat {

QFont reportFont(const QString& family, double points, bool bold) {
  substituteSuiteFonts();
  QFont f(family);
  f.setPixelSize(qMax(1, qRound(points * 20)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

TextMeasure::TextMeasure(const QFont& font) : font_(font) {
  const QFontMetricsF fm(font_);
  lineHeight_ = fm.height();
  ascent_ = fm.ascent();
}

double TextMeasure::advance(QChar c) const {
  auto it = advances_.constFind(c.unicode());
  if (it != advances_.constEnd()) return *it;
  const double w = QFontMetricsF(font_).horizontalAdvance(c);
  advances_.insert(c.unicode(), w);
  return w;
}

double TextMeasure::width(const QString& text) const {
  double w = 0;
  for (QChar c : text) w += advance(c);
  return w;
}

QStringList TextMeasure::wrap(const QString& text, double maxWidth) const {
  QStringList lines;
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(u'\r', u'\n');
  for (const QString& hard : plain.split(u'\n')) {
    qsizetype start = 0;
    double w = 0;
    qsizetype lastBlank = -1;
    for (qsizetype i = 0; i < hard.size(); ++i) {
      const double a = advance(hard[i]);
      if (w + a > maxWidth && i > start) {
        if (hard[i] == u' ') {  // the blank that overflows ends the line and vanishes
          lines.append(hard.mid(start, i - start));
          start = i + 1;
          w = 0;
          lastBlank = -1;
          continue;
        }
        // Break after the last blank of the line, or before this character.
        const qsizetype cut = lastBlank >= start ? lastBlank + 1 : i;
        lines.append(hard.mid(start, cut - start));
        start = cut;
        w = width(hard.mid(start, i - start));
        lastBlank = -1;
      }
      if (hard[i] == u' ') lastBlank = i;
      w += a;
    }
    lines.append(hard.mid(start));
  }
  return lines;
}

const TextMeasure& TextMeasure::of(const QFont& font) {
  static std::map<std::tuple<QString, int, bool>, std::unique_ptr<TextMeasure>> cache;
  auto key = std::make_tuple(font.family(), font.pixelSize(), font.bold());
  auto& slot = cache[key];
  if (!slot) slot = std::make_unique<TextMeasure>(font);
  return *slot;
}

}  // namespace mat
