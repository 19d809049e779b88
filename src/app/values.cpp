#include "app/values.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace mat {

double leadingNumber(const QString& text) {
  // Blanks and tabs are skipped anywhere, as the suite's conversion does.
  QString s;
  s.reserve(text.size());
  for (QChar c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s.append(c);
  if (s.startsWith(u"&H", Qt::CaseInsensitive) || s.startsWith(u"&O", Qt::CaseInsensitive)) {
    const int base = s.at(1).toUpper() == u'H' ? 16 : 8;
    qsizetype i = 2;
    double v = 0;
    for (; i < s.size(); ++i) {
      const int d = QString(s.at(i)).toInt(nullptr, base);
      const bool isDigit =
          base == 16 ? s.at(i).isDigit() || QStringLiteral("abcdefABCDEF").contains(s.at(i))
                     : (s.at(i) >= u'0' && s.at(i) <= u'7');
      if (!isDigit) break;
      v = v * base + d;
    }
    return v;
  }
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  const qsizetype digitsStart = i;
  while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
  bool anyDigit = i > digitsStart;
  if (i < n && s[i] == u'.') {
    ++i;
    const qsizetype fracStart = i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    anyDigit = anyDigit || i > fracStart;
  }
  if (!anyDigit) return 0;
  qsizetype end = i;
  if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    qsizetype j = i + 1;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
    const qsizetype expStart = j;
    while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
    if (j > expStart) end = j;
  }
  QString num = s.left(end);
  num.replace(u'd', u'e').replace(u'D', u'e');
  bool ok = false;
  const double v = num.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

namespace {

// Appends n as `width` zero-padded digits (n is known to fit).
void appendDigits(QChar*& out, int n, int width) {
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = QChar(u'0' + n % 10);
  out += width;
}

}  // namespace

QString dateValueText(const QDateTime& value) { return dateValueText(value.date(), value.time()); }

QString dateValueText(const QDate& d, const QTime& t) {
  const bool withTime = t != QTime(0, 0);
  // Written digit by digit: a grid fill converts one date per row, and the formatter
  // is far slower. Years outside 1..9999 keep the formatter's own rendering.
  if (!d.isValid() || d.year() < 1 || d.year() > 9999 || !t.isValid()) {
    if (!withTime) return d.toString(QLatin1String(kGeneralDateFormat));
    return d.toString(QLatin1String(kGeneralDateFormat)) + u' ' +
           t.toString(QLatin1String(kGeneralTimeFormat));
  }
  QString text(withTime ? 19 : 10, Qt::Uninitialized);
  QChar* out = text.data();
  appendDigits(out, d.year(), 4);
  *out++ = u'/';
  appendDigits(out, d.month(), 2);
  *out++ = u'/';
  appendDigits(out, d.day(), 2);
  if (withTime) {
    *out++ = u' ';
    appendDigits(out, t.hour(), 2);
    *out++ = u':';
    appendDigits(out, t.minute(), 2);
    *out++ = u':';
    appendDigits(out, t.second(), 2);
  }
  return text;
}

QString floatText(double d, int digits) {
  if (d == std::floor(d) && std::fabs(d) < std::pow(10.0, digits))
    return QString::number(static_cast<qint64>(d));
  // The C library's shortest "%.*g" form: the same text as QString::number(d, 'g', digits)
  // at a fraction of its cost (a grid fill writes one per price).
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, digits);
  if (ec != std::errc()) return QString::number(d, 'g', digits).toUpper();
  QString text(end - buf, Qt::Uninitialized);
  QChar* out = text.data();
  for (const char* p = buf; p != end; ++p)
    *out++ = QLatin1Char(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
  return text;
}

QString valueText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    // An invalid date held in a valid variant is not Null to Qt; it still reads as "".
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      return d.isValid() ? dateValueText(d, QTime(0, 0)) : QString();
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      return dt.isValid() ? dateValueText(dt) : QString();
    }
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
      return floatText(value.toDouble(), value.typeId() == QMetaType::Float ? 7 : 15);
    default:
      return value.toString();
  }
}

}  // namespace mat
