#pragma once
// Fonts and text measures of report pages. Pages are laid out in twips; a report font is
// made with a pixel size equal to its height in twips (points × 20), without hinting or
// kerning, so the advances measured here are the ones every renderer (screen, printer,
// PDF) draws when it scales one twip to its own device units.
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace mat {

// The report font of a family name, size in points and weight. The suite's family names
// (標楷體, 新細明體) reach the installed families through the suite's font substitutions.
QFont reportFont(const QString& family, double points, bool bold);

// Advances and line breaking of one report font, cached per character.
class TextMeasure {
 public:
  explicit TextMeasure(const QFont& font);

  double lineHeight() const { return lineHeight_; }
  double ascent() const { return ascent_; }
  double width(QStringView text) const;

  // The lines of text within maxWidth twips: hard line breaks ("\n", "\r\n") always end a
  // line; a line that is too long breaks after its last blank, or between characters when
  // it has none (Chinese text). A break never falls inside a character: a surrogate pair,
  // a base with its combining marks, an emoji sequence stay whole. A single character
  // wider than maxWidth stands alone.
  QStringList wrap(const QString& text, double maxWidth) const;
  // wrap(text, maxWidth).size(), without making the lines.
  qsizetype lineCount(QStringView text, double maxWidth) const;

  // The cached measure of a font (one per family, size and weight, per thread).
  static const TextMeasure& of(const QFont& font);

 private:
  double advance(QChar c) const;
  double advance(QStringView character) const;
  // Calls line(start, end) for every line one hard line (no line break in it) wraps into.
  template <typename Line>
  void breakLine(QStringView hard, double maxWidth, Line&& line) const;

  QFont font_;
  double lineHeight_ = 0;
  double ascent_ = 0;
  // The advance of each UTF-16 unit measured so far, in blocks of 256 units made when
  // first needed (NaN: not measured yet): a lookup per character without hashing.
  using AdvanceBlock = std::array<double, 256>;
  mutable std::array<std::unique_ptr<AdvanceBlock>, 256> advances_;
  mutable QHash<QString, double> clusterAdvances_;  // characters of more than one UTF-16 unit
};

// True when every UTF-16 unit of text is a character of its own: no surrogate pair, no
// combining mark, no joiner. Such text is measured and cut per unit.
bool isOneUnitPerCharacter(QStringView text);

// The ends (UTF-16 offsets, ascending, the last one text.size()) of the whole characters
// (grapheme clusters) of text.
QList<qsizetype> characterEnds(QStringView text);

}  // namespace mat
