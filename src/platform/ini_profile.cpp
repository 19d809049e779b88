#include "platform/ini_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include "platform/cp950.h"
#include "platform/file_replace.h"

namespace mat {
namespace {

// Blank as the profile service sees it: white space and the old end-of-file mark.
bool isBlank(QChar c) { return c.isSpace() || c.unicode() == 0x1A; }

QString trimmed(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.sliced(b, e - b).toString();
}

struct Line {
  qsizetype begin = 0;   // first byte of the line
  qsizetype end = 0;     // one past the last byte before "\n" (a "\r" stays inside)
  bool newline = false;  // the line ends in "\n"
  enum Kind { Blank, Section, Key, Other } kind = Blank;
  QString name;   // section or key name
  QString value;  // text after "=", blanks around it removed
  bool hasValue = false;
};

std::vector<Line> parse(const QByteArray& content) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  const qsizetype n = content.size();
  while (pos < n) {
    Line l;
    l.begin = pos;
    const qsizetype nl = content.indexOf('\n', pos);
    l.end = nl < 0 ? n : nl;
    l.newline = nl >= 0;
    pos = nl < 0 ? n : nl + 1;
    // "\n" never occurs as the second byte of a code page 950 character, so a line can
    // be decoded on its own.
    const QString text = trimmed(fromCp950(content.mid(l.begin, l.end - l.begin)));
    if (text.isEmpty()) {
      l.kind = Line::Blank;
    } else if (text.front() == u'[' && text.lastIndexOf(u']') > 0) {
      l.kind = Line::Section;
      l.name = text.mid(1, text.lastIndexOf(u']') - 1);
    } else {
      const qsizetype eq = text.indexOf(u'=');
      l.kind = Line::Key;
      if (eq < 0) {
        l.name = text;
      } else {
        l.name = trimmed(QStringView(text).left(eq));
        l.value = trimmed(QStringView(text).sliced(eq + 1));
        l.hasValue = true;
      }
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index range [first, last) of the body of the first section named section; first is
// -1 when there is none. Lines before any section header form the nameless section,
// which no lookup reaches.
std::pair<qsizetype, qsizetype> findSection(const std::vector<Line>& lines,
                                            const QString& section) {
  const qsizetype count = static_cast<qsizetype>(lines.size());
  for (qsizetype i = 0; i < count; ++i) {
    if (lines[i].kind != Line::Section || !sameName(lines[i].name, section)) continue;
    qsizetype j = i + 1;
    while (j < count && lines[j].kind != Line::Section) ++j;
    return {i + 1, j};
  }
  return {-1, -1};
}

qsizetype findKey(const std::vector<Line>& lines, std::pair<qsizetype, qsizetype> body,
                  const QString& key) {
  for (qsizetype i = body.first; i < body.second; ++i)
    if (lines[i].kind == Line::Key && sameName(lines[i].name, key)) return i;
  return -1;
}

}  // namespace

QString iniProfileRead(const QByteArray& content, const QString& section, const QString& key) {
  const QString s = trimmed(section), k = trimmed(key);
  if (s.isEmpty() || k.isEmpty()) return {};
  const std::vector<Line> lines = parse(content);
  const auto body = findSection(lines, s);
  if (body.first < 0) return {};
  const qsizetype i = findKey(lines, body, k);
  if (i < 0 || !lines[i].hasValue) return {};
  QString v = lines[i].value;
  const qsizetype zero = v.indexOf(QChar(0));
  if (zero >= 0) v.truncate(zero);
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v;
}

QByteArray iniProfileWrite(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value) {
  const QString s = trimmed(section), k = trimmed(key);
  if (s.isEmpty() || k.isEmpty()) return content;
  QString v = value;
  const qsizetype zero = v.indexOf(QChar(0));
  if (zero >= 0) v.truncate(zero);
  static const QByteArray crlf("\r\n");

  const std::vector<Line> lines = parse(content);
  const auto body = findSection(lines, s);
  if (body.first < 0) {
    QByteArray out = content;
    if (!out.isEmpty() && !out.endsWith('\n')) out += crlf;
    return out + toCp950(u'[' + s + u']') + crlf + toCp950(k + u'=' + v) + crlf;
  }
  const qsizetype i = findKey(lines, body, k);
  if (i >= 0) {
    const Line& l = lines[i];
    const bool cr = l.end > l.begin && content.at(l.end - 1) == '\r';
    QByteArray out = content.left(l.begin) + toCp950(l.name + u'=' + v);
    if (cr) out += '\r';
    return out + content.mid(l.end);
  }
  // A new key goes after the section's last non-blank line (its header when it is empty).
  qsizetype after = body.first - 1;
  for (qsizetype j = body.first; j < body.second; ++j)
    if (lines[j].kind != Line::Blank) after = j;
  const Line& l = lines[after];
  QByteArray out = content.left(l.end);
  if (l.newline) {
    const qsizetype next = l.end + 1;
    return out + '\n' + toCp950(k + u'=' + v) + crlf + content.mid(next);
  }
  return out + crlf + toCp950(k + u'=' + v) + crlf;
}

QString readProfileString(const QString& file, const QString& section, const QString& key) {
  QFile f(file);
  if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  return iniProfileRead(f.readAll(), section, key);
}

bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
  if (file.isEmpty() || trimmed(section).isEmpty() || trimmed(key).isEmpty()) return false;
  QByteArray content;
  QFile in(file);
  if (in.exists()) {
    if (!in.open(QIODevice::ReadOnly)) return false;
    content = in.readAll();
    in.close();
  }
  const QByteArray out = iniProfileWrite(content, section, key, value);
  if (out == content && in.exists()) return true;
  FileReplacement save(file);
  if (!save.open()) return false;
  if (save.file().write(out) != out.size()) return false;
  return save.commit();
}

}  // namespace mat
