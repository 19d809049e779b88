/*
 * Forks a child that opens the Access file, writes the SQLite copy and sends length-prefixed
 * QDataStream frames back over one pipe. The child's stdout and stderr go to a second pipe. The
 * parent polls both pipes until each reaches end of file or a wall-clock deadline passes, and
 * decodes the frames into the returned tables, progress calls and final counts. The child runs
 * under CPU and address-space limits and ends with _exit, so the parent learns its outcome only
 * from the frames, the captured text and the wait status. After reaping, the parent turns a
 * timeout, a signal, a reported error, a bad exit or any captured text into an exception and
 * removes the partial copy.
 */
#include "db/jet/jet_apart.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "db/backend.h"

#if defined(__SANITIZE_ADDRESS__)
#define MAT318_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAT318_ADDRESS_SANITIZER 1
#endif
#endif

namespace mat::detail {

namespace {

// Read when each copy starts; a zero field selects the default computed in copyJetFileApart.
JetReadLimits& limits() {
  static JetReadLimits l;
  return l;
}

std::function<void()>& finishedHook() {
  static std::function<void()> h;
  return h;
}

// Messages of the child, each a 32-bit length and a QDataStream body starting with its
// kind.
enum Message : qint8 { kTables = 'T', kStep = 'P', kDone = 'D', kError = 'E' };

// Field order and widths must match operator>> exactly: name, declared rows, column count and five
// fields per column, then the index count and, per index, the unique flag and column numbers.
// Fixed-width casts keep the layout independent of the fields' native sizes.
QDataStream& operator<<(QDataStream& s, const JetTable& t) {
  s << t.name << qint64(t.declaredRows) << quint32(t.columns.size());
  for (const JetColumn& c : t.columns)
    s << c.name << qint32(c.kind.kind) << qint32(c.kind.length) << c.kind.autoNumber
      << qint32(c.typeCode);
  s << quint32(t.indexes.size());
  for (const JetIndex& x : t.indexes) {
    s << x.unique << quint32(x.columns.size());
    for (int c : x.columns) s << qint32(c);
  }
  return s;
}

// Every loop also stops at the first stream error, so a count read from a short frame cannot drive
// reads past its end; the table then holds only what was decoded.
QDataStream& operator>>(QDataStream& s, JetTable& t) {
  qint64 declared = 0;
  quint32 n = 0;
  s >> t.name >> declared >> n;
  t.declaredRows = declared;
  for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    JetColumn c;
    qint32 kind = 0, length = 0, code = 0;
    s >> c.name >> kind >> length >> c.kind.autoNumber >> code;
    c.kind.kind = JetKind(kind);
    c.kind.length = length;
    c.typeCode = code;
    t.columns.push_back(std::move(c));
  }
  s >> n;
  for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    JetIndex x;
    quint32 k = 0;
    s >> x.unique >> k;
    for (quint32 j = 0; j < k && s.status() == QDataStream::Ok; ++j) {
      qint32 c = 0;
      s >> c;
      x.columns.push_back(c);
    }
    t.indexes.push_back(std::move(x));
  }
  return s;
}

// Writes all of data to fd; false when the reader is gone.
bool writeAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    // An interrupted write retries. A write of zero bytes, or an error such as EPIPE once the
    // parent has closed its end, reports failure. Partial writes advance done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The length is written in host byte order. Both ends run on one machine, so the parent's memcpy
// reads it back unchanged. A failed write ends the child with status 3.
template <typename F>
void send(int fd, Message kind, F body) {
  QByteArray bytes;
  {
    // Scoped so the stream has finished writing into bytes before its size is taken.
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint8(kind);
    body(s);
  }
  QByteArray frame(4, '\0');
  const quint32 n = quint32(bytes.size());
  std::memcpy(frame.data(), &n, 4);
  if (!writeAll(fd, frame + bytes)) ::_exit(3);
}

void limitChild(qint64 memoryBytes, int seconds) {
  // The soft limit raises SIGXCPU after the given seconds. The hard limit, five seconds later,
  // kills the child if it survives. The parent reports both as taking too long.
  const rlim_t cpu = rlim_t(seconds);
  const rlimit cpuLimit{cpu, cpu + 5};
  ::setrlimit(RLIMIT_CPU, &cpuLimit);
#ifndef MAT318_ADDRESS_SANITIZER  // the sanitizer reserves far more address space than it uses
  // The child starts with the program's own mappings: the limit is on what it adds.
  long pages = 0;
  // The first field of statm is the total size in pages; if it cannot be read, the limit is
  // memoryBytes alone. Example: 50000 pages of 4096 bytes plus the default 1 GiB allows about 1.28
  // GB.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t as = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(memoryBytes);
  const rlimit asLimit{as, as};
  ::setrlimit(RLIMIT_AS, &asLimit);
#else
  (void)memoryBytes;
#endif
}

// The child: reads the file, writes the copy, reports through fd; never returns.
[[noreturn]] void childMain(int fd, int errFd, const QString& jetPath, const QString& sqlitePath,
                            qint64 memoryBytes, int seconds) {
  // libmdb's lines (on either stream) go to the program, which judges them.
  ::dup2(errFd, STDOUT_FILENO);
  ::dup2(errFd, STDERR_FILENO);
  // A crash ends the child as the system ends it, not through the program's own handlers.
  for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGXCPU})
    ::signal(sig, SIG_DFL);
  // Set after the descriptors and signals are arranged and before the file is opened, so all of
  // libmdb's work runs under the limits.
  limitChild(memoryBytes, seconds);
  try {
    JetFile source(jetPath);
    // Definitions go first, so the parent calls progress.start with the declared total before any
    // step.
    send(fd, kTables, [&](QDataStream& s) {
      s << quint32(source.tables().size());
      for (const JetTable& t : source.tables()) s << t;
    });
    qint64 sent = 0;
    // A table's start (tableRows 0) is always sent. Other steps are sent only when 256 rows have
    // passed since the last one sent. Example: after a send at 256, rows 257 to 511 are dropped
    // and 512 is sent.
    const auto copies = writeSqliteCopy(
        source, sqlitePath, [&](const QString& table, qint64 tableRows, qint64 allRows) {
          // Every 256th row is enough to move a bar.
          if (tableRows != 0 && allRows - sent < 256) return;
          sent = allRows;
          send(fd, kStep,
               [&](QDataStream& s) { s << table << qint64(tableRows) << qint64(allRows); });
        });
    // The parent treats a missing or undecodable kDone as a failed read even when the child exits
    // with status 0.
    send(fd, kDone, [&](QDataStream& s) {
      s << quint32(copies.size());
      for (const TableCopy& c : copies) s << c.name << qint64(c.rowsRead) << qint64(c.rowsWritten);
    });
  } catch (const BackendError& e) {
    send(fd, kError, [&](QDataStream& s) {
      s << qint64(e.entry().Number) << e.entry().Source << e.entry().SQLState << e.description()
        << e.sql();
    });
  } catch (const std::exception& e) {
    send(fd, kError, [&](QDataStream& s) {
      s << qint64(errBadFileFormat) << QStringLiteral("Jet") << QStringLiteral("HY000")
        << QString::fromLocal8Bit(e.what()) << QString();
    });
  } catch (...) {
    ::_exit(4);
  }
  // _exit does not flush stdio, so libmdb's buffered output on the redirected stdout is pushed
  // into the error pipe first.
  std::fflush(nullptr);
  ::_exit(0);
}

// close() can be called repeatedly and leaves -1, which the poll loop reads as a pipe already at
// end of file.
struct Fd {
  int fd = -1;
  ~Fd() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The parent removes the copy itself because a child killed by a signal never runs
// writeSqliteCopy's cleanup.
void removeCopy(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

// libmdb's lines as one reason: trimmed, joined, at most 400 characters.
QString foldedLines(const QByteArray& text) {
  // Example: "a\n  a \n\nb" becomes "a; b". Blank lines are dropped, the rest are trimmed, and
  // only the first of each duplicate is kept.
  QStringList lines;
  for (const QByteArray& l : text.split('\n'))
    if (!l.trimmed().isEmpty()) lines << QString::fromUtf8(l.trimmed());
  lines.removeDuplicates();
  QString folded = lines.join(QStringLiteral("; "));
  if (folded.size() > 400) folded = folded.left(400) + QStringLiteral("...");
  return folded;
}

QString signalText(int sig) {
  const char* name = ::sigabbrev_np(sig);
  const char* what = ::strsignal(sig);
  return QStringLiteral("signal ") +
         (name ? QStringLiteral("SIG") + QLatin1String(name) : QString::number(sig)) +
         (what ? QStringLiteral(" (") + QString::fromLocal8Bit(what) + u')' : QString());
}

}  // namespace

// One function-local static shared by every caller. Because it is recursive, a thread that already
// holds it can lock it again in nested calls.
std::unique_lock<std::recursive_mutex> jetReadLock() {
  static std::recursive_mutex lock;
  return std::unique_lock<std::recursive_mutex>(lock);
}

void setJetReadLimits(const JetReadLimits& l) { limits() = l; }

void setJetReadFinishedHook(std::function<void()> hook) { finishedHook() = std::move(hook); }

JetApartCopy copyJetFileApart(const QString& jetPath, const QString& sqlitePath,
                              const JetCopyProgress& progress) {
  // Held across the fork and the whole read, so no other thread of ours starts a read while the
  // child is forked.
  const auto oneAtATime = jetReadLock();
  const qint64 size = QFileInfo(jetPath).size();
  // Example: a 10 MiB file (10485760 bytes) gets 60 + 40 = 100 seconds of CPU time and a
  // 200-second wall-clock deadline.
  const int seconds = limits().seconds > 0 ? limits().seconds : int(60 + size / (256 * 1024));
  const qint64 memory = limits().memoryBytes > 0 ? limits().memoryBytes : qint64(1) << 30;
  // Each damaged outcome removes the partial copy before throwing, so nothing stays at sqlitePath.
  const auto damaged = [&](const QString& why) {
    removeCopy(sqlitePath);
    throwJetError(errBadFileFormat,
                  QStringLiteral("'%1' is a damaged Access file: %2").arg(jetPath, why));
  };

  int msgPipe[2], errPipe[2];
  if (::pipe2(msgPipe, O_CLOEXEC) != 0)
    throwJetError(errBadFileFormat,
                  QStringLiteral("'%1' cannot be read: %2")
                      .arg(jetPath, QString::fromLocal8Bit(std::strerror(errno))));
  Fd msgRead{msgPipe[0]}, msgWrite{msgPipe[1]};
  if (::pipe2(errPipe, O_CLOEXEC) != 0)
    throwJetError(errBadFileFormat,
                  QStringLiteral("'%1' cannot be read: %2")
                      .arg(jetPath, QString::fromLocal8Bit(std::strerror(errno))));
  Fd errRead{errPipe[0]}, errWrite{errPipe[1]};
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0)
    throwJetError(errBadFileFormat,
                  QStringLiteral("'%1' cannot be read: %2")
                      .arg(jetPath, QString::fromLocal8Bit(std::strerror(errno))));
  // The child closes its copies of the read ends, so its writes fail rather than block if the
  // parent stops reading. childMain never returns, so no Fd destructor runs in the child.
  if (pid == 0) {
    ::close(msgPipe[0]);
    ::close(errPipe[0]);
    childMain(msgPipe[1], errPipe[1], jetPath, sqlitePath, memory, seconds);
  }
  // The parent drops its write ends because the loop below ends only on end of file. End of file
  // arrives only when no process holds a write end.
  msgWrite.close();
  errWrite.close();

  bool reaped = false;
  int status = 0;
  // If anything below throws, such as a progress callback, the destructor kills and reaps the
  // child. After the normal waitpid, reaped turns it off.
  struct Reaper {  // the child never outlives a failure of ours
    pid_t pid;
    bool& reaped;
    ~Reaper() {
      if (reaped) return;
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  } reaper{pid, reaped};

  JetApartCopy result;
  QByteArray pending, errText;
  bool done = false, timedOut = false;
  std::optional<BackendError> childError;
  // Twice the CPU limit: this catches a child that blocks without using processor time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * seconds);
  // Decodes one frame body by its kind; unknown kinds are ignored.
  const auto handle = [&](QDataStream& s, qint8 kind) {
    switch (kind) {
      case kTables: {
        quint32 n = 0;
        s >> n;
        qint64 declared = 0;
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
          JetTable t;
          s >> t;
          declared += t.declaredRows;
          result.tables.push_back(std::move(t));
        }
        if (progress.start) progress.start(declared);
        break;
      }
      case kStep: {
        QString table;
        qint64 tableRows = 0, allRows = 0;
        s >> table >> tableRows >> allRows;
        if (progress.step) progress.step(table, tableRows, allRows);
        break;
      }
      case kDone: {
        quint32 n = 0;
        s >> n;
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
          TableCopy c;
          qint64 read = 0, written = 0;
          s >> c.name >> read >> written;
          c.rowsRead = read;
          c.rowsWritten = written;
          result.copies.push_back(c);
        }
        // Set only when the whole body decoded, so a truncated final frame counts as a failed
        // read.
        done = s.status() == QDataStream::Ok;
        break;
      }
      case kError: {
        DbError e;
        qint64 number = 0;
        QString sql;
        s >> number >> e.Source >> e.SQLState >> e.Description >> sql;
        e.Number = number;
        e.NativeError = number;
        childError.emplace(std::move(e), sql);
        break;
      }
      default:
        break;
    }
  };
  while (msgRead.fd >= 0 || errRead.fd >= 0) {
    pollfd fds[2];
    int n = 0;
    if (msgRead.fd >= 0) fds[n++] = {msgRead.fd, POLLIN, 0};
    if (errRead.fd >= 0) fds[n++] = {errRead.fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // Each wait is capped at one second so the deadline is rechecked. An error other than EINTR
    // ends reading, and waitpid below then waits for the child.
    const int rc = ::poll(fds, nfds_t(n), int(std::min<qint64>(left.count(), 1000)));
    if (rc < 0 && errno != EINTR) break;
    for (int i = 0; i < n && rc > 0; ++i) {
      // POLLHUP and POLLERR lead to a read that returns 0 or an error, which closes that pipe.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      Fd& which = fds[i].fd == msgRead.fd ? msgRead : errRead;
      if (got <= 0) {
        which.close();
        continue;
      }
      if (&which == &errRead) {
        // Capture stops growing near 64 KiB, but the pipe keeps being drained so the child never
        // blocks on it.
        if (errText.size() < 65536) errText.append(buf, got);
        continue;
      }
      pending.append(buf, got);
      // Frames may arrive split or several at once. Each complete frame is handled and removed,
      // and a partial one waits. Example: 14 bytes pending with length 20 wait for 10 more.
      while (pending.size() >= 4) {
        quint32 len = 0;
        std::memcpy(&len, pending.constData(), 4);
        if (qsizetype(len) > pending.size() - 4) break;
        QDataStream s(pending.mid(4, len));
        qint8 kind = 0;
        s >> kind;
        handle(s, kind);
        pending.remove(0, 4 + qsizetype(len));
      }
    }
  }
  // Kills the child so the waitpid below cannot block.
  if (timedOut) {
    ::kill(pid, SIGKILL);
  }
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  reaped = true;
  if (finishedHook()) finishedHook()();

  const QString lines = foldedLines(errText);
  // The order decides the reason reported: a timeout wins over the SIGKILL it caused, a signal
  // over any error frame, and an error frame over the exit status.
  if (timedOut) damaged(QStringLiteral("reading it took longer than %1 seconds").arg(2 * seconds));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const QString why = sig == SIGXCPU || sig == SIGKILL
                            ? QStringLiteral("reading it took longer than %1 seconds").arg(seconds)
                            : QStringLiteral("reading it stopped on %1").arg(signalText(sig));
    damaged(lines.isEmpty() ? why : why + QStringLiteral(" (") + lines + u')');
  }
  if (childError) {
    removeCopy(sqlitePath);
    // The low byte of the number is taken as SQLite's primary result code.
    const long rc = childError->entry().Number & 0xff;
    // These codes concern the copy's location or the machine rather than the file's content, so
    // they pass on as the child's own error.
    const bool copyFailed = rc == SQLITE_IOERR || rc == SQLITE_FULL || rc == SQLITE_CANTOPEN ||
                            rc == SQLITE_READONLY || rc == SQLITE_PERM || rc == SQLITE_NOMEM;
    // What the file's own content makes SQLite refuse (two tables of one name, a value
    // SQLite cannot take) is the file's fault, not the copy's folder's.
    if (childError->entry().Source == QLatin1String("SQLite") && !copyFailed)
      damaged(childError->description());
    if (lines.isEmpty() || childError->entry().Source != QLatin1String("Jet")) throw *childError;
    // libmdb's lines say why: one message with them.
    throwJetError(childError->entry().Number,
                  childError->description() + QStringLiteral(" (") + lines + u')');
  }
  // A clean exit without a decoded kDone also fails, as do status 3 (a failed frame write) and
  // status 4 (an unknown exception).
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !done)
    damaged(lines.isEmpty() ? QStringLiteral("reading it stopped (exit status %1)")
                                  .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                            : lines);
  // A page libmdb had to skip or a row it could not place: the copy may lack rows.
  if (!lines.isEmpty()) damaged(lines);
  // Reached only after a clean exit, a complete kDone and no captured text.
  return result;
}

}  // namespace mat::detail
