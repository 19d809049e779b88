/*
 * Builds report fonts whose pixel size is their height in twips and measures text in them:
 * TextMeasure caches per-character advances, sums them for width, and breaks each hard line with
 * the same breakLine for both wrap and lineCount, so the count and wrap's lines agree. Text whose
 * units are all characters of their own takes a per-unit path; other text is cut at grapheme
 * boundaries and its multi-unit characters are measured whole. TextMeasure::of hands out one
 * cached measure per family, pixel size and weight on each thread.
 */
#include "report/text_measure.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "report/suite_fonts.h"

namespace mat {

QFont reportFont(const QString& family, double points, bool bold) {
  // The substitutions must be registered before the QFont resolves its family; a 12-point font
  // gets pixel size 240, and a size that rounds to 0 gets 1.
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

bool isOneUnitPerCharacter(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Nothing below U+0300, where the combining marks begin, joins with a neighbouring unit.
    if (u < 0x0300) continue;
    if (c.isSurrogate() || c.isMark() || u == 0x200C || u == 0x200D) return false;
    // Conjoining Hangul jamo build one syllable out of several units.
    if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
        (u >= 0xD7B0 && u <= 0xD7FF))
      return false;
  }
  return true;
}

QList<qsizetype> characterEnds(QStringView text) {
  QList<qsizetype> ends;
  if (isOneUnitPerCharacter(text)) {
    ends.reserve(text.size());
    for (qsizetype i = 1; i <= text.size(); ++i) ends.append(i);
    return ends;
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  // toNextBoundary returns -1 once the end is passed and the start boundary 0 is never listed, so
  // the last end is text.size().
  for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary()) ends.append(b);
  return ends;
}

double TextMeasure::advance(QChar c) const {
  const char16_t u = c.unicode();
  // U+4E2D, for instance, lands in block 0x4E at entry 0x2D; NaN marks an unmeasured entry because
  // 0 can be a real advance of a zero-width character.
  auto& block = advances_[u >> 8];
  if (!block) {
    block = std::make_unique<AdvanceBlock>();
    block->fill(std::numeric_limits<double>::quiet_NaN());
  }
  double& w = (*block)[u & 0xff];
  if (std::isnan(w)) w = QFontMetricsF(font_).horizontalAdvance(c);
  return w;
}

double TextMeasure::advance(QStringView character) const {
  if (character.size() == 1) return advance(character.front());
  const QString key = character.toString();
  auto it = clusterAdvances_.constFind(key);
  if (it != clusterAdvances_.constEnd()) return *it;
  // Measured whole: a fallback font's glyph for a character outside the plane of 16-bit
  // units, a base with its marks placed on it.
  const double w = QFontMetricsF(font_).horizontalAdvance(key);
  clusterAdvances_.insert(key, w);
  return w;
}

double TextMeasure::width(QStringView text) const {
  double w = 0;
  if (isOneUnitPerCharacter(text)) {
    for (QChar c : text) w += advance(c);
    return w;
  }
  qsizetype from = 0;
  for (qsizetype end : characterEnds(text)) {
    w += advance(text.mid(from, end - from));
    from = end;
  }
  return w;
}

template <typename Line>
void TextMeasure::breakLine(QStringView hard, double maxWidth, Line&& line) const {
  // Most text is a character per unit: its ends are not listed.
  const bool perUnit = isOneUnitPerCharacter(hard);
  const QList<qsizetype> ends = perUnit ? QList<qsizetype>() : characterEnds(hard);
  const qsizetype characters = perUnit ? hard.size() : ends.size();
  qsizetype start = 0;
  double w = 0;
  qsizetype lastBlank = -1;
  qsizetype i = 0;  // where the character being placed begins
  for (qsizetype k = 0; k < characters; ++k) {
    const qsizetype end = perUnit ? k + 1 : ends[k];
    const QStringView character = hard.sliced(i, end - i);
    const bool blank = character.size() == 1 && character.front() == u' ';
    const double a = advance(character);
    // Requiring i > start keeps the first character of a line on it even when that character alone
    // is wider than maxWidth.
    if (w + a > maxWidth && i > start) {
      if (blank) {  // the blank that overflows ends the line and vanishes
        line(start, i);
        start = end;
        w = 0;
        lastBlank = -1;
        i = end;
        continue;
      }
      // Break after the last blank of the line, or before this character.
      const qsizetype cut = lastBlank >= start ? lastBlank + 1 : i;
      line(start, cut);
      start = cut;
      w = width(hard.mid(start, i - start));
      lastBlank = -1;
    }
    if (blank) lastBlank = i;
    w += a;
    i = end;
  }
  // The rest ends a line whatever its length, so an empty hard line still yields one empty line.
  line(start, hard.size());
}

QStringList TextMeasure::wrap(const QString& text, double maxWidth) const {
  QStringList lines;
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(u'\r', u'\n');
  // Split keeps empty pieces, so "a\n" wraps to "a" and an empty line.
  for (const QString& hard : plain.split(u'\n'))
    breakLine(hard, maxWidth,
              [&](qsizetype from, qsizetype to) { lines.append(hard.mid(from, to - from)); });
  return lines;
}

qsizetype TextMeasure::lineCount(QStringView text, double maxWidth) const {
  qsizetype count = 0;
  auto one = [&count](qsizetype, qsizetype) { ++count; };
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    breakLine(text.sliced(from, i - from), maxWidth, one);
    // A CR LF pair is one break, as wrap makes it by turning it into a single "\n".
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    from = i + 1;
  }
  breakLine(text.sliced(from), maxWidth, one);
  return count;
}

const TextMeasure& TextMeasure::of(const QFont& font) {
  // One cache per thread: a report laid out on a worker thread measures with its own.
  thread_local std::map<std::tuple<QString, int, bool>, std::unique_ptr<TextMeasure>> cache;
  auto key = std::make_tuple(font.family(), font.pixelSize(), font.bold());
  // The map's nodes own the measures, so a returned reference stays valid as entries are added;
  // fonts that differ only in other attributes share one measure.
  auto& slot = cache[key];
  if (!slot) slot = std::make_unique<TextMeasure>(font);
  return *slot;
}

}  // namespace mat
