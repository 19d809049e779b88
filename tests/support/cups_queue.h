#pragma once
// The CUPS print queue of the test run, and the text of the files a report writes.
// Header-only; needs Qt Core (and mat_platform for reportTextWithoutTime).
//
// scripts/test starts a private scheduler (scripts/cups-test-server) and exports
//   CUPS_SERVER        the scheduler's Unix socket (libcups, QPrinter, lp, lpstat use it)
//   MAT318_CUPS_QUEUE  the queue, also the default printer
//   MAT318_CUPS_OUT    the folder where every finished job lands as job-NNNNNN.pdf
//   MAT318_CUPS_LOG    the scheduler's log (quoted in failure messages)
// A test prints with QPrinter on the default printer, then:
//
//   CupsQueue q = CupsQueue::fromEnvironment();
//   ASSERT_EQ(q.problem(), "");
//   const QStringList before = q.outputFiles();
//   QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
//   printer.setDocName(title);                    // a title no other test uses
//   ... paint ...
//   ASSERT_EQ(q.waitUntilIdle(), "");
//   QStringList jobs = q.outputsSince(before, title);   // one PDF per job printed
//   EXPECT_EQ(pdfPageCount(jobs.last()), 3);
//
// Jobs run through the ordinary filter chain of the queue, so CUPS job options
// (page-ranges, page-set, copies) act on what lands in the folder as on a real printer.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include "platform/cp950.h"

namespace mat::test {

// Runs a tool to its end (at most timeoutMs). Returns its standard output; ok is false
// when it could not start, timed out or exited non-zero, and then err holds the reason.
inline QByteArray runTool(const QString& program, const QStringList& args, bool* ok,
                          QString* err = nullptr, int timeoutMs = 30000) {
  QProcess p;
  p.start(program, args);
  const bool started = p.waitForStarted(timeoutMs);
  const bool finished = started && p.waitForFinished(timeoutMs);
  *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!*ok && err) {
    *err = !started    ? QStringLiteral("%1 could not be started").arg(program)
           : !finished ? QStringLiteral("%1 did not end within %2 ms").arg(program).arg(timeoutMs)
                       : QStringLiteral("%1 %2 failed: %3")
                             .arg(program, args.join(u' '),
                                  QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
  }
  if (!finished) {
    p.kill();
    p.waitForFinished(1000);
  }
  return p.readAllStandardOutput();
}

// Pages of a PDF as pdfinfo reads them; -1 when pdfinfo fails on it.
inline int pdfPageCount(const QString& pdf) {
  bool ok = false;
  const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}, &ok));
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(info);
  return ok && m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of a PDF in reading order, pages separated by form feeds (pdftotext, UTF-8);
// empty when pdftotext fails on it.
inline QString pdfText(const QString& pdf) {
  bool ok = false;
  const QByteArray text =
      runTool(QStringLiteral("pdftotext"),
              {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}, &ok);
  return ok ? QString::fromUtf8(text) : QString();
}

// A report file as the batch run writes it (PDF text, or CSV lines in code page 950), with
// every date-and-time stamp replaced by "(time)", so two runs of the same report compare.
inline QString reportTextWithoutTime(const QString& file) {
  QString text;
  if (file.endsWith(QStringLiteral(".pdf"))) {
    text = pdfText(file);
  } else {
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) text = fromCp950(f.readAll());
  }
  static const QRegularExpression time(
      QStringLiteral("\\d{1,4}[/:.-]\\d{1,2}[/:.-]\\d{1,2}[ T]+\\d{1,2}:\\d{2}(:\\d{2})?"));
  return text.replace(time, QStringLiteral("(time)"));
}

class CupsQueue {
 public:
  static CupsQueue fromEnvironment() {
    CupsQueue q;
    q.server_ = qEnvironmentVariable("CUPS_SERVER");
    q.name_ = qEnvironmentVariable("MAT318_CUPS_QUEUE");
    q.outDir_ = qEnvironmentVariable("MAT318_CUPS_OUT");
    q.log_ = qEnvironmentVariable("MAT318_CUPS_LOG");
    return q;
  }

  // Empty when the queue can be printed to; otherwise what is missing.
  QString problem() const {
    if (server_.isEmpty() || name_.isEmpty() || outDir_.isEmpty())
      return QStringLiteral(
          "CUPS_SERVER, MAT318_CUPS_QUEUE and MAT318_CUPS_OUT are not all set: run the tests "
          "through scripts/test, or eval \"$(bash scripts/cups-test-server start DIR)\" first");
    if (!QDir(outDir_).exists())
      return QStringLiteral("the output folder %1 does not exist").arg(outDir_);
    bool ok = false;
    QString err;
    const QString state = QString::fromLocal8Bit(
        runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), name_}, &ok, &err));
    if (!ok)
      return QStringLiteral("the CUPS queue %1 on %2 does not answer: %3%4")
          .arg(name_, server_, err, logTail());
    if (!state.contains(QStringLiteral("enabled")))
      return QStringLiteral("the CUPS queue %1 is not enabled: %2%3").arg(name_, state, logTail());
    return {};
  }

  const QString& name() const { return name_; }
  const QString& outDir() const { return outDir_; }

  // Full paths of the finished jobs' files, oldest job first.
  QStringList outputFiles() const {
    QStringList files;
    const QDir dir(outDir_);
    for (const QString& f : dir.entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name))
      files << dir.filePath(f);
    return files;
  }

  // The files of jobs finished since `before` (an earlier outputFiles()), oldest first;
  // with a title, only the jobs of that title (QPrinter::docName()). Tests that run at
  // the same time share the queue, so each gives its print a title of its own.
  QStringList outputsSince(const QStringList& before, const QString& title = {}) const {
    QStringList added;
    for (const QString& f : outputFiles())
      if (!before.contains(f) && (title.isEmpty() || jobTitle(f) == title)) added << f;
    return added;
  }

  // The title of the job that produced `pdf` (a file of outputFiles()); empty if unknown.
  static QString jobTitle(const QString& pdf) {
    QFile f(pdf.left(pdf.size() - 4) + QStringLiteral(".title"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString title = QString::fromUtf8(f.readAll());
    if (title.endsWith(u'\n')) title.chop(1);
    return title;
  }

  // The newest job's file; empty when no job has finished.
  QString newestOutput() const {
    const QStringList files = outputFiles();
    return files.isEmpty() ? QString() : files.last();
  }

  // Waits until the queue holds no pending or processing job, at most `seconds`.
  // Returns empty when it is idle, otherwise why not (with the end of the scheduler's log).
  QString waitUntilIdle(int seconds = 60) const {
    const QDeadlineTimer deadline(seconds * 1000);
    for (;;) {
      bool ok = false;
      QString err;
      const QByteArray pending =
          runTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}, &ok, &err);
      if (!ok) return err + logTail();
      if (pending.trimmed().isEmpty()) return {};
      if (deadline.hasExpired())
        return QStringLiteral("jobs still waiting after %1 s:\n%2%3")
            .arg(seconds)
            .arg(QString::fromLocal8Bit(pending), logTail());
      QThread::msleep(200);
    }
  }

  // The last lines of the scheduler's log, for failure messages; empty without a log.
  QString logTail(int lines = 20) const {
    QFile f(log_);
    if (log_.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    const QStringList all = QString::fromLocal8Bit(f.readAll()).split(u'\n');
    return QStringLiteral("\n-- %1:\n").arg(log_) +
           all.mid(qMax(0, all.size() - lines)).join(u'\n');
  }

 private:
  QString server_, name_, outDir_, log_;
};

}  // namespace mat::test
