#pragma once
// Shared pieces of the maintenance tests: files with chosen modification times and the
// text lines of the LOG file without their time prefix.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "platform/cp950.h"
#include "support/fixtures.h"
#include "support/scoped_env.h"

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << "\n  \"" << s.toStdString() << '"';
  *os << " }";
}

namespace mat::test {

inline bool waitForFile(const QString& path, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
  return QFile::exists(path);
}

class MaintenanceTest : public MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    gvLogFile = tmpPath(QStringLiteral("MAT318.LOG"));
  }

  // Writes the file (folders created) and sets its modification time when one is given.
  static void writeFile(const QString& path, const QByteArray& content,
                        const QDateTime& modified = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
    f.flush();  // a later write would set the time anew
    if (modified.isValid()) {
      ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
  }

  static QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  static QDateTime modifiedTime(const QString& path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
  }

  // The LOG lines written so far, each without its "YYYY-MM-DD HH:MM:SS => " prefix.
  QStringList logLines() const {
    QFile f(gvLogFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line :
         fromCp950(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      lines << line.mid(line.indexOf(QStringLiteral(" => ")) + 4);
    return lines;
  }

  // Every name in the folder, hidden ones included.
  static QStringList allNames(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
  }
};

}  // namespace mat::test
