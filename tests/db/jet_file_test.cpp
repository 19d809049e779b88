// Access (Jet) files: told by their first bytes, read through a cached read-only
// snapshot that equals the SQLite file each fixture was made from, writes refused with
// nothing written, and bad files refused with a clear message.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <thread>

#include "db/client.h"
#include "db/jet/jet_apart.h"
#include "db/jet/jet_errors.h"
#include "db/jet/jet_signature.h"
#include "db/jet/jet_snapshot.h"
#include "db/jet/jet_types.h"
#include "db/sqlite/decimal_text.h"
#include "platform/file_replace.h"
#include "suite/connect.h"
#include "suite/edit_locks.h"
#include "suite/records.h"
#include "suite/system_tables.h"
#include "support/db_fixture.h"
#include "support/evolved_fixture.h"
#include "support/jet_damage.h"
#include "support/scoped_env.h"

namespace mat::test {
namespace {

using detail::DatabaseFileKind;

// Hashes the whole file with SHA-256; a file that cannot be opened gives an empty array, so two
// missing files compare equal.
QByteArray fileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Lists the snapshot cache folder under the given cache home, hidden files included, so a leftover
// temporary or partial copy counts as an entry as well.
QStringList cacheEntries(const QString& cacheHome) {
  return QDir(cacheHome + QStringLiteral("/mat318/jet")).entryList(QDir::Files | QDir::Hidden);
}

// ------------------------------------------------------------------ kinds and values

TEST(JetSignature, TellsAFileByItsFirstBytes) {
  // The engine name padded to 20 bytes; the cases below add the byte that follows it, which
  // decides Jet 3, Jet 4 or a later kind, and cutting the head before that byte gives Unknown.
  const QByteArray jetHead = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20);
  struct Case {
    const char* what;
    QByteArray head;
    DatabaseFileKind kind;
  } cases[] = {
      {"SQLite header", QByteArray("SQLite format 3\0rest", 20), DatabaseFileKind::Sqlite},
      {"Jet 3", jetHead + QByteArray(1, '\x00') + "more", DatabaseFileKind::Jet3},
      {"Jet 4", jetHead + QByteArray(1, '\x01') + "more", DatabaseFileKind::Jet4},
      {"later Jet version byte", jetHead + QByteArray(1, '\x03'), DatabaseFileKind::Ace},
      {"ACE engine name", QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21),
       DatabaseFileKind::Ace},
      {"Jet name cut before the version byte", jetHead, DatabaseFileKind::Unknown},
      {"SQLite name without its zero", QByteArray("SQLite format 3"), DatabaseFileKind::Unknown},
      {"zeroed header page", QByteArray(4096, '\0'), DatabaseFileKind::Unknown},
      {"a text file", QByteArray("STKNo,STKName\r\nA001,Brass\r\n"), DatabaseFileKind::Unknown},
      {"nothing", QByteArray(), DatabaseFileKind::Empty},
  };
  // Only the leading bytes are passed, so detection is expected to work from a short head as well
  // as from a full 4096-byte page.
  for (const Case& c : cases) EXPECT_EQ(detail::databaseFileKind(c.head), c.kind) << c.what;
}

// Stored texts are UTF-16 little-endian unless they start with the two-byte compression mark,
// after which single bytes stand for characters until a zero byte switches to two bytes a
// character.
TEST(JetValues, WideTextsKeepCharactersBeyondTheBasicPlane) {
  struct Case {
    const char* what;
    QByteArray stored;
    QString text;
  } cases[] = {
      {"plain UTF-16", QByteArray("A\0\x2e\x4e", 4), QStringLiteral("A") + QChar(0x4E2E)},
      {"a surrogate pair", QByteArray("\x3c\xd8\x5c\xdf", 4), QStringLiteral("🍜")},
      {"compressed, then two bytes a character",
       QByteArray("\xff\xfe"
                  "ab\0\x40\xd8\x0b\xdc",
                  9),
       QStringLiteral("ab𠀋")},
      {"compressed and back",
       QByteArray("\xff\xfe"
                  "a\0\x2e\x4e\0b",
                  8),
       QStringLiteral("a") + QChar(0x4E2E) + QStringLiteral("b")},
      {"a lone half",
       QByteArray("\x3c\xd8"
                  "A\0",
                  4),
       QString(QChar(0xFFFD)) + QStringLiteral("A")},
      {"an odd last byte", QByteArray("A\0B", 3), QStringLiteral("A")},
      {"empty", QByteArray(), QString()},
  };
  // jetWideText returns UTF-8 bytes, so the result is decoded before it is compared with the
  // expected QString.
  for (const Case& c : cases)
    EXPECT_EQ(
        QString::fromUtf8(detail::jetWideText(
            reinterpret_cast<const unsigned char*>(c.stored.constData()), size_t(c.stored.size()))),
        c.text)
        << c.what;
}

// The 16 stored bytes must come out as braced hex in the 8-4-4-4-12 grouping, every hyphen in
// place.
TEST(JetValues, AReplicationIdKeepsAllItsHyphens) {
  const unsigned char stored[16] = {0x00, 0xEE, 0xFF, 0xC0, 0x34, 0x12, 0xBC, 0x4A,
                                    0x9D, 0xEF, 0x00, 0x11, 0x22, 0x33, 0xAA, 0xBB};
  EXPECT_EQ(detail::jetGuidText(stored), QByteArray("{C0FFEE00-1234-4ABC-9DEF-00112233AABB}"));
}

// Dates are days from 1899/12/30 with the time as the fraction. A value with no date yields an
// empty optional rather than a text.
TEST(JetValues, DatesCurrencyAndSinglesReadExactly) {
  struct DateCase {
    const char* what;
    double days;
    const char* text;  // nullptr: not a date
  } dates[] = {
      {"day zero", 0, "1899/12/30 00:00:00"},
      {"a day of the fixture", 46093, "2026/03/12 00:00:00"},
      {"noon", 46093.5, "2026/03/12 12:00:00"},
      {"a second before midnight", 46093 + 86399.0 / 86400, "2026/03/12 23:59:59"},
      {"rounding up to the next day", 46093.9999999999, "2026/03/13 00:00:00"},
      {"before day zero: the fraction counts forward", -1.25, "1899/12/29 06:00:00"},
      {"first day of year 100", -657434, "0100/01/01 00:00:00"},
      {"last day of year 9999", 2958465, "9999/12/31 00:00:00"},
      {"beyond year 9999", 2958466, nullptr},
      {"far out", 1e300, nullptr},
      {"not a number", std::nan(""), nullptr},
  };
  // Example from the cases: -1.25 takes the whole part back one day to 1899/12/29, and the
  // fraction .25 then counts forward six hours, giving 06:00:00 rather than 18:00 of the day
  // before.
  for (const DateCase& c : dates) {
    const auto text = detail::jetDateText(c.days);
    if (c.text)
      EXPECT_EQ(text.value_or("(none)"), QByteArray(c.text)) << c.what;
    else
      EXPECT_FALSE(text.has_value()) << c.what;
  }
  // Currency is a 64-bit integer in ten-thousandths: 12345678 reads 1234.5678, trailing zeros are
  // dropped (15000 reads 1.5, 20000 reads 2), and the smallest qint64 must print without
  // overflowing on negation.
  struct MoneyCase {
    qint64 v;
    const char* text;
  } money[] = {{12345678, "1234.5678"},
               {-5, "-0.0005"},
               {20000, "2"},
               {0, "0"},
               {15000, "1.5"},
               {std::numeric_limits<qint64>::min(), "-922337203685477.5808"}};
  for (const MoneyCase& c : money)
    EXPECT_EQ(detail::jetCurrencyText(c.v), QByteArray(c.text)) << c.text;
  // Exact equality with the double literal means a Single is turned into the shortest decimal that
  // reads back as the same float, not widened bit for bit, since a widened 0.1f does not equal
  // 0.1.
  EXPECT_EQ(detail::jetSingleValue(0.1f), 0.1);
  EXPECT_EQ(detail::jetSingleValue(16777216.0f), 16777216.0);
  EXPECT_EQ(detail::jetSingleValue(-2.5e-7f), -2.5e-7);
}

// Currency and Decimal are kept as text in SQLite; their order is that of their values,
// exact where a double is not.
TEST(JetValues, ExactDecimalsCompareByValue) {
  // order is the sign expected from compareDecimalText(a, b): -1 when a sorts first, 0 when equal,
  // 1 when a sorts after.
  struct Case {
    const char *a, *b;
    int order;
  } cases[] = {
      {"922337203685477.5806", "922337203685477.5807", -1},  // one double for both
      {"-922337203685477.5808", "-922337203685477.5807", -1},
      {"35.5", "35.5000", 0},
      {"9", "10", -1},
      {"-0.0", "0", 0},
      {"0.0001", "0", 1},
      {"-1", "-0.5", -1},
      {"1e-10", "0.0000000001", 0},
      {"12", "abc", -1},
      {"abc", "abd", -1},
      {"+7", "7", 0},
  };
  // Each pair is also checked reversed, so the comparison must be antisymmetric. The cases show
  // that a sign, trailing zeros and exponent form do not change a value, that a number sorts
  // before a non-number, and that two non-numbers compare as text.
  for (const Case& c : cases) {
    EXPECT_EQ(detail::compareDecimalText(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(detail::compareDecimalText(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
}

// ---------------------------------------------------------- snapshot against source

class JetFileTest : public MatTest {
 protected:
  // The whole fixture is skipped unless onceContexts() holds; cache_ points XDG_CACHE_HOME into
  // the test's temporary folder, so snapshots never reach the user's cache and each test starts
  // with an empty one.
  void SetUp() override {
    MatTest::SetUp();
    if (!onceContexts())
      GTEST_SKIP() << "Access files are read only when MAT318_ONCE_CONTEXTS is set";
  }
  QString cacheHome() const { return tmpPath(QStringLiteral("cache")); }
  ScopedEnv cache_{"XDG_CACHE_HOME", tmp.filePath(QStringLiteral("cache")).toLocal8Bit()};
};

// A shared_ptr, so the same connection can also be handed to gvCnt by the write test.
std::shared_ptr<Connection> openFile(const QString& path) {
  auto cnn = std::make_shared<Connection>();
  cnn->Open(fileConnectionString(path));
  return cnn;
}

// Each Jet fixture and the SQLite file it was made from are copied and opened; every table named
// in the SQLite file must give the same row texts in the same order, and the first difference
// stops the test.
TEST_F(JetFileTest, EveryTableReadsAsTheSqliteFileItWasMadeFrom) {
  for (const char* base : {"MAT318", "OXMENU", "OXMSG"}) {
    SCOPED_TRACE(base);
    const QString name = QString::fromLatin1(base);
    auto jet = openFile(copyJetFixture(name + QStringLiteral(".MDB"), tmp.path()));
    auto src = openFile(
        copyJetFixture(QStringLiteral("source/") + name + QStringLiteral(".sqlite"), tmp.path()));
    EXPECT_EQ(jet->backendName(), QStringLiteral("jet"));
    EXPECT_EQ(jet->Property(QStringLiteral("Data Source")).toString(),
              tmp.filePath(name + QStringLiteral(".MDB")));
    const QStringList tables = sqliteTableNames(*src);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& t : tables) {
      const QStringList want = tableRowTexts(*src, t);
      const QStringList got = tableRowTexts(*jet, t);
      ASSERT_EQ(got.size(), want.size()) << t.toStdString();
      for (int i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << t.toStdString();
    }
  }
}

// Opening once must leave exactly one snapshot file in the cache; its time and name are kept so
// the second open can be shown to reuse it.
TEST_F(JetFileTest, SnapshotIsCachedUntilTheFileChanges) {
  const QString path = copyJetFixture(QStringLiteral("OXMSG.MDB"), tmp.path());
  openFile(path);
  const QStringList first = cacheEntries(cacheHome());
  ASSERT_EQ(first.size(), 1) << first.join(u' ').toStdString();
  const QString snapshot = cacheHome() + QStringLiteral("/mat318/jet/") + first[0];
  const QDateTime made = QFileInfo(snapshot).lastModified();
  QFile::setPermissions(snapshot, QFile::ReadOwner);  // a second copy would need to replace it

  // With the snapshot made read-only and its modification time unchanged after this open, the
  // second open must have reused the cached copy rather than written a new one.
  auto again = openFile(path);
  EXPECT_EQ(cacheEntries(cacheHome()), first);
  EXPECT_EQ(QFileInfo(snapshot).lastModified(), made);
  EXPECT_EQ(again->Execute(QStringLiteral("SELECT count(*) FROM Msg"))->value(0).toInt(), 7);

  // The same file, changed: copied again, the old copy goes.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Moving the file's modification time 60 seconds ahead changes no byte, yet the test expects a
  // new cache entry under another name with the old one gone, so the time decides whether the
  // snapshot is still current.
  ASSERT_TRUE(
      f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  f.close();
  openFile(path);
  const QStringList second = cacheEntries(cacheHome());
  ASSERT_EQ(second.size(), 1);
  EXPECT_NE(second, first);
}

TEST_F(JetFileTest, ProgramsOpeningAtOnceShareOneWholeSnapshot) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator (GCC 12's) takes no lock around fork: a reader child forked
  // while another thread of the test allocates waits for ever on the allocator lock it
  // inherited (gdb: GetFromAllocator under mdb_read_columns in the child). The C library's
  // malloc is fork-safe, so the program's own builds do not wait so.
  GTEST_SKIP() << "threads that fork under AddressSanitizer's allocator";
#endif
  // Four threads open the same file at once; each stores its row count, and a slot left at -1
  // marks a thread whose open or query threw.
  const QString path = copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path());
  std::vector<int> counts(4, -1);
  std::vector<std::thread> openers;
  for (size_t i = 0; i < counts.size(); ++i)
    openers.emplace_back([&, i] {
      // The catch keeps an exception inside the thread, where escaping it would call
      // std::terminate; the failure shows later as a -1 count.
      try {
        Connection cnn;
        cnn.Open(fileConnectionString(path));
        counts[i] = cnn.Execute(QStringLiteral("SELECT count(*) FROM STK"))->value(0).toInt();
      } catch (...) {
      }
    });
  for (auto& t : openers) t.join();
  for (int c : counts) EXPECT_EQ(c, 360);
  // One entry ending in .sqlite means the racing openers shared one complete snapshot and left no
  // temporary copies behind.
  const QStringList entries = cacheEntries(cacheHome());
  ASSERT_EQ(entries.size(), 1) << entries.join(u' ').toStdString();
  EXPECT_TRUE(entries[0].endsWith(QStringLiteral(".sqlite")));
}

// ------------------------------------------------------------------ refused writes

TEST_F(JetFileTest, WritesAreRefusedAndNothingIsWritten) {
  // Hashes of the source file and of its snapshot are taken before any write is tried, and both
  // are checked again at the end.
  const QString path = copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path());
  const QByteArray before = fileHash(path);
  auto cnn = openFile(path);
  gvCnt = cnn;
  SetDBType();
  const QString snapshot =
      cacheHome() + QStringLiteral("/mat318/jet/") + cacheEntries(cacheHome()).value(0);
  const QByteArray snapshotBefore = fileHash(snapshot);
  // The exact text every refusal must carry, for direct statements and for the program's routines
  // alike.
  const QString refusal = detail::jetReadOnlyMessage(path);

  struct Case {
    const char* what;
    std::function<void()> run;
  } statements[] = {
      {"INSERT", [&] { cnn->Execute(QStringLiteral("INSERT INTO Supp (SuppNo) VALUES ('X1')")); }},
      {"UPDATE", [&] { cnn->Execute(QStringLiteral("UPDATE STK SET STKName = 'x'")); }},
      {"DELETE", [&] { cnn->Execute(QStringLiteral("DELETE FROM STK")); }},
      {"CREATE TABLE", [&] { cnn->Execute(QStringLiteral("CREATE TABLE T (a INTEGER)")); }},
      {"DROP TABLE", [&] { cnn->Execute(QStringLiteral("DROP TABLE STK")); }},
      {"CREATE INDEX", [&] { cnn->Execute(QStringLiteral("CREATE INDEX i ON STK (STKName)")); }},
      {"prepared UPDATE",
       [&] {
         Command cmd;
         cmd.ActiveConnection = cnn;
         cmd.CommandText = QStringLiteral("UPDATE Supp SET SuppName = ? WHERE SuppNo = ?");
         cmd.Parameters().Append(Command::CreateParameter({}, adVarWChar, adParamInput, 80, "x"));
         cmd.Parameters().Append(
             Command::CreateParameter({}, adVarWChar, adParamInput, 20, "S0001"));
         cmd.Execute();
       }},
      {"transaction", [&] { cnn->BeginTrans(); }},
      {"updatable row set",
       [&] {
         Recordset rs;
         rs.Open(QStringLiteral("SELECT NoNext FROM xxNO"), *cnn, adOpenDynamic, adLockPessimistic);
       }},
  };
  // Each statement must throw errNotUpdatable with exactly the refusal text; one that returns
  // normally is recorded as a failure and the loop goes on.
  for (const Case& c : statements) {
    try {
      c.run();
      ADD_FAILURE() << c.what << " ran";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), errNotUpdatable) << c.what;
      EXPECT_EQ(e.description(), refusal) << c.what;
    }
  }

  // The routines that write fail through their own reports with the same message.
  struct Routine {
    const char* what;
    // The activity log routine returns nothing, so its lambda always reports false and only the
    // message check below tells whether it was refused.
    std::function<bool()> run;  // true when the routine says it succeeded
  } routines[] = {
      {"parameter",
       [] { return SetParamValue(QStringLiteral("CompanyName"), QStringLiteral("x")); }},
      {"numbering",
       [] {
         long next = 0;
         QString no;
         return getXXNo(QStringLiteral("PO"), QStringLiteral("P"), next, no);
       }},
      {"edit lock", [] { return TXChkLock(QStringLiteral("STK"), 1); }},
      {"delete by record number", [] { return DelByRNo(QStringLiteral("STK"), 1); }},
      {"activity log",
       [] {
         WriteAPLog(QStringLiteral("MAT318"), QStringLiteral("PRINT"), QStringLiteral("x"));
         return false;
       }},
  };
  // The error record and the recorded message boxes are cleared before each routine, so a refusal
  // left by the one before cannot satisfy the check.
  for (const Routine& r : routines) {
    Err().clear();
    ui.boxes.clear();
    EXPECT_FALSE(r.run()) << r.what;
    bool told = Err().description.contains(refusal);
    for (const RecordedBox& b : ui.boxes) told = told || b.text.contains(refusal);
    EXPECT_TRUE(told) << r.what << ": " << Err().description.toStdString();
  }

  // The row counts after all the attempts show that no statement or routine changed the data.
  EXPECT_EQ(cnn->Execute(QStringLiteral("SELECT count(*) FROM STK"))->value(0).toInt(), 360);
  EXPECT_EQ(cnn->Execute(QStringLiteral("SELECT count(*) FROM xxAPLOG"))->value(0).toInt(), 0);
  // Both references to the connection are dropped before the final hashes, so neither the source
  // nor the snapshot may differ from its first hash, and the cache still holds a single entry.
  gvCnt.reset();
  cnn.reset();
  EXPECT_EQ(fileHash(path), before);
  EXPECT_EQ(fileHash(snapshot), snapshotBefore);
  EXPECT_EQ(cacheEntries(cacheHome()).size(), 1);
}

// ------------------------------------------------------------------------ bad input

// A tmpfs mounted over a folder for the test (we may run as root); unmounted when done.
class ScopedTmpfs {
 public:
  // Creates the folder, then mounts a tmpfs on it with the given options by running mount.
  ScopedTmpfs(const QString& folder, const QString& options) : folder_(folder) {
    QDir().mkpath(folder);
    QProcess p;
    p.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
             QStringLiteral("tmpfs"), folder});
    // Counts as mounted only if mount finishes within ten seconds, exits normally and returns
    // zero; otherwise its stderr and the process error are kept for the skip message.
    mounted_ =
        p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!mounted_)
      reason_ = QString::fromLocal8Bit(p.readAllStandardError()).trimmed() + p.errorString();
  }
  ~ScopedTmpfs() {
    // Only a folder this object mounted is unmounted, and lazily (-l), so the mount is detached
    // even while something still holds it open.
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
  }
  bool mounted() const { return mounted_; }
  QString reason() const { return reason_; }

 private:
  QString folder_;
  bool mounted_ = false;
  QString reason_;
};

TEST_F(JetFileTest, BadFilesGiveAClearMessageAndLeaveNoCopy) {
  // A good file is read into memory so that damaged variants can be made from its bytes.
  const QString good =
      copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path(), QStringLiteral("good.bin"));
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QByteArray bytes = g.readAll();
  g.close();
  QByteArray zeroedHeader = bytes;
  // The first 4096 bytes are zeroed, which covers the head detection reads, so the file is no
  // longer recognised.
  zeroedHeader.replace(0, 4096, QByteArray(4096, '\0'));
  struct Case {
    const char* what;
    std::optional<QByteArray> content;  // nullopt: no file
    const char* says;                   // part of the message
  } cases[] = {
      {"truncated", bytes.left(bytes.size() / 3), "cannot be read"},
      {"cut inside its header page", bytes.left(1000), "cannot be read"},
      {"zeroed header page", zeroedHeader, "neither a SQLite nor an Access (Jet) database"},
      {"text file", QByteArray("STKNo,STKName\r\nA001,x\r\n"),
       "neither a SQLite nor an Access (Jet) database"},
      {"empty", QByteArray(), "an empty file"},
      {"missing", std::nullopt, "Could not find file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets its own name (BAD1.MDB, BAD2.MDB, ...), so a file left by one case cannot
    // affect the next; the missing case writes nothing at its name.
    const QString path = tmp.filePath(QStringLiteral("BAD%1.MDB").arg(++n));
    if (c.content) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*c.content);
    }
    Connection cnn;
    try {
      cnn.Open(fileConnectionString(path));
      ADD_FAILURE() << c.what << " opened";
    } catch (const RunError& e) {
      EXPECT_TRUE(e.description().contains(path))
          << c.what << ": " << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(QLatin1String(c.says)))
          << c.what << ": " << e.description().toStdString();
    }
    // After a refused open the connection must be closed, the cache empty and the bad file byte
    // for byte as it was written.
    EXPECT_EQ(cnn.State(), adStateClosed) << c.what;
    EXPECT_TRUE(cacheEntries(cacheHome()).isEmpty()) << c.what;
    if (c.content) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), *c.content) << c.what << ": the file was changed";
    }
  }
}

TEST_F(JetFileTest, ACacheThatCannotBeWrittenGivesAClearMessage) {
  const QString path = copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path());
  // The tmpfs is mounted exactly where the snapshots go, so only writing the copy can fail, never
  // reading the source.
  const QString folder = cacheHome() + QStringLiteral("/mat318/jet");
  struct Case {
    const char* what;
    const char* options;
    QString reason;
  } cases[] = {
      {"read-only cache folder", "ro,size=1m", systemReason(EROFS)},
      {"full disk", "size=64k", QStringLiteral("full")},
  };
  for (const Case& c : cases) {
    ScopedTmpfs fs(folder, QString::fromLatin1(c.options));
    // Mounting needs privileges; without them the case is reported on stdout and skipped rather
    // than failed.
    if (!fs.mounted()) {
      std::printf("skipped %s: no tmpfs can be mounted here (%s)\n", c.what,
                  qPrintable(fs.reason()));
      continue;
    }
    Connection cnn;
    try {
      cnn.Open(fileConnectionString(path));
      ADD_FAILURE() << c.what << ": opened";
    } catch (const RunError& e) {
      EXPECT_TRUE(e.description().contains(path))
          << c.what << ": " << e.description().toStdString();
      // The message must name both the database and the cache folder, plus the system's reason,
      // and no partial copy may remain in the folder.
      EXPECT_TRUE(e.description().contains(folder))
          << c.what << ": " << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(c.reason))
          << c.what << ": " << e.description().toStdString();
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.what;
  }
}

// A file as shops have it, every value as the file's record of them says: rows written
// before columns were added read NULL there, texts keep their characters beyond U+FFFF in
// Text and Memo (keys that differ only there stay apart), Currency and Decimal keep every
// digit, a Replication ID keeps its form.
TEST_F(JetFileTest, AFileAsShopsHaveItReadsAsWritten) {
  // The snapshot is built directly with jetSnapshot, and each of the five tables is compared with
  // the SQLite record of what was written into the file.
  const QString path = copyJetFixture(QStringLiteral("evolved/EVOLVED.MDB"), tmp.path());
  const QString snapshot = detail::jetSnapshot(path);
  const std::vector<EvolvedTable> tables = evolvedTables();
  ASSERT_EQ(tables.size(), 5u);
  for (const EvolvedTable& t : tables) {
    const QStringList want = sqliteEvolvedRows(evolvedRecord(), t);
    const QStringList got = sqliteEvolvedRows(snapshot, t);
    ASSERT_EQ(got.size(), want.size()) << t.name.toStdString();
    for (int i = 0; i < want.size(); ++i)
      EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << t.name.toStdString();
  }

  // The file's unique index over two prices one double cannot tell apart stays unique.
  {
    // Opens the snapshot with SQLite itself to read the index definitions stored for the Price
    // table.
    const SqliteHandle db = openSqliteFile(snapshot);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db.get(),
        "SELECT sql FROM sqlite_master WHERE tbl_name = 'Price' AND sql LIKE '%\"UnitPrice\"%'", -1,
        &st, nullptr);
    QStringList sql;
    // The st check covers a failed prepare that leaves the statement null; sqlite3_finalize
    // accepts a null statement.
    while (st && sqlite3_step(st) == SQLITE_ROW)
      sql << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Exactly one unique index on UnitPrice must survive, although two of its prices are one and
    // the same double.
    EXPECT_TRUE(sql.filter(QStringLiteral("CREATE UNIQUE INDEX")).size() == 1)
        << sql.join(u'\n').toStdString();
  }

  // The program's SQL on exact values: ordered and compared by value, read as numbers.
  auto cnn = openFile(path);
  QStringList order;
  auto rs = cnn->Execute(
      QStringLiteral("SELECT PriceNo FROM Price WHERE UnitPrice IS NOT NULL ORDER BY UnitPrice"));
  for (; !rs->Eof(); rs->MoveNext()) order << rs->value(0).toString();
  EXPECT_EQ(order.join(u','), QStringLiteral("3,4,7,6,5,8,2,1"));
  struct Count {
    const char* where;
    int rows;
  } counts[] = {
      {"UnitPrice = 35.5", 1},
      {"UnitPrice > 12", 4},
      {"UnitPrice = '922337203685477.5806'", 1},
      {"UnitPrice > '922337203685477.5806'", 1},
      {"Cost < 0", 3},
  };
  // Comparisons against a number and against a quoted text must both go by value, including at the
  // edge where a double cannot tell the two prices apart.
  for (const Count& c : counts)
    EXPECT_EQ(
        cnn->Execute(QStringLiteral("SELECT count(*) FROM Price WHERE ") + QLatin1String(c.where))
            ->value(0)
            .toInt(),
        c.rows)
        << c.where;
  // UnitPrice is kept as text in SQLite but must reach the program as a Double.
  const QVariant price =
      cnn->Execute(QStringLiteral("SELECT UnitPrice FROM Price WHERE PriceNo = 8"))->value(0);
  EXPECT_EQ(price.typeId(), QMetaType::Double);
  EXPECT_EQ(price.toDouble(), 35.5);
  // The sum runs in doubles, so it is compared within 1e-9 rather than exactly.
  EXPECT_NEAR(cnn->Execute(QStringLiteral("SELECT sum(Total) FROM Invoice"))->value(0).toDouble(),
              157.3457, 1e-9);
}

// Something other than a file under a database's name is named for what it is.
TEST(DatabaseFileName, WhatStandsThereInsteadOfAFileIsNamed) {
  // A private temporary folder outside the fixture; each path below is given a database's name but
  // holds something else.
  QTemporaryDir tmp;
  const QString folder = tmp.filePath(QStringLiteral("FOLDER.MDB"));
  const QString fifo = tmp.filePath(QStringLiteral("FIFO.MDB"));
  const QString loop = tmp.filePath(QStringLiteral("LOOP.MDB"));
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A link that points at its own path, so following it loops.
  ASSERT_TRUE(QFile::link(loop, loop));
  struct Case {
    QString path;
    const char* says;
  } cases[] = {
      {folder, "it is a folder"},
      {fifo, "it is a named pipe (fifo)"},
      {QStringLiteral("/dev/null"), "it is a device"},
      {loop, "it is a link that loops"},
      {tmp.filePath(QStringLiteral("NONE.MDB")), "Could not find file"},
  };
  // Each refusal must name the path and say what stands there instead of a file; a missing path
  // gives the plain not-found message.
  for (const Case& c : cases) {
    Connection cnn;
    try {
      cnn.Open(fileConnectionString(c.path));
      ADD_FAILURE() << c.says << ": opened";
    } catch (const RunError& e) {
      EXPECT_TRUE(e.description().contains(c.path)) << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(QLatin1String(c.says))) << e.description().toStdString();
    }
  }
}

// libmdb runs in a child process: its crash, and the rows it skips without a word, end
// as one error naming the file; nothing is cached and the program goes on.
TEST_F(JetFileTest, DamagedFilesAreRefusedWholeWithOneClearMessage) {
  struct Case {
    const char* what;
    JetDamage damage;
    long number;
    QStringList says;  // parts of the message
  } cases[] = {
      {"a table definition that crashes libmdb",
       JetDamage::LibmdbCrash,
       detail::errBadFileFormat,
       {QStringLiteral("is a damaged Access file"), QStringLiteral("SIGSEGV")}},
      {"one data page zeroed",
       JetDamage::OneDataPageZeroed,
       detail::errRowCountDiffers,
       {QStringLiteral("Table STK"), QStringLiteral("350 rows read, its definition says 360")}},
      {"every data page zeroed",
       JetDamage::DataPagesZeroed,
       detail::errBadFileFormat,
       {QStringLiteral("The table list")}},
      {"two rows with one key",
       JetDamage::DuplicateKey,
       detail::errBadFileFormat,
       {QStringLiteral("Table STK"), QStringLiteral("two rows hold the same RNo 1")}},
  };
  // Each case writes a freshly damaged file at the same path, replacing the previous one.
  for (const Case& c : cases) {
    const QString path = tmpPath(QStringLiteral("DAMAGED.MDB"));
    ASSERT_TRUE(writeDamagedJet(c.damage, path)) << c.what;
    Connection cnn;
    try {
      cnn.Open(fileConnectionString(path));
      ADD_FAILURE() << c.what << ": opened";
    } catch (const RunError& e) {
      // Besides the error number and the listed parts, the message must not mention the cache
      // folder, so damage in the source is never reported as a cache problem.
      EXPECT_EQ(e.number(), c.number) << c.what << ": " << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(path))
          << c.what << ": " << e.description().toStdString();
      for (const QString& part : c.says)
        EXPECT_TRUE(e.description().contains(part))
            << c.what << ": " << e.description().toStdString();
      EXPECT_FALSE(e.description().contains(QLatin1String("cache folder")))
          << c.what << ": " << e.description().toStdString();
    }
    // A refused file leaves the connection closed and caches nothing, whichever way the read
    // failed.
    EXPECT_EQ(cnn.State(), adStateClosed) << c.what;
    EXPECT_TRUE(cacheEntries(cacheHome()).isEmpty())
        << c.what << ": " << cacheEntries(cacheHome()).join(u' ').toStdString();
  }
}

// Sets the hook for the test's time only.
struct ReadFinishedHook {
  // Installs the callback run after each read of a Jet file; the destructor puts back an empty
  // one, so a later test is not affected.
  explicit ReadFinishedHook(std::function<void()> f) {
    detail::setJetReadFinishedHook(std::move(f));
  }
  ~ReadFinishedHook() { detail::setJetReadFinishedHook({}); }
};

TEST_F(JetFileTest, AFileChangedWhileItIsReadIsReadAgainOrRefused) {
  // Another program replaces the file by another database while it is read: the copy
  // of the older content is dropped and the new content read, never kept under its name.
  const QString path = copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path());
  // Counts the reads of the file; the hook swaps the file for another fixture after the first read
  // only.
  int reads = 0;
  {
    ReadFinishedHook hook([&] {
      if (++reads == 1) {
        QFile::remove(path);
        QFile::copy(jetFixtureFolder() + QStringLiteral("/OXMSG.MDB"), path);
      }
    });
    auto cnn = openFile(path);
    // Two reads: the first content was seen to change, dropped, and the file read again, so the
    // Msg table of the replacing file is what the connection sees.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(cnn->Execute(QStringLiteral("SELECT count(*) FROM Msg"))->value(0).toInt(), 7);
    EXPECT_EQ(cacheEntries(cacheHome()).size(), 1);
    // A second open reads nothing, so the one cache entry holds the replacing file's content.
    auto again = openFile(path);  // the cached copy is that of the file as it is now
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(again->Execute(QStringLiteral("SELECT count(*) FROM Msg"))->value(0).toInt(), 7);
  }
  // A file written all the time is refused after the second read, and nothing is cached.
  const QString busy = copyJetFixture(QStringLiteral("OXMENU.MDB"), tmp.path());
  // The first hook is already gone with its block; this one moves the file's time forward by one
  // more second after every read, so each read ends on a file that has changed.
  reads = 0;
  ReadFinishedHook hook([&] {
    QFile f(busy);
    if (f.open(QIODevice::ReadWrite))
      f.setFileTime(QDateTime::currentDateTime().addSecs(++reads),
                    QFileDevice::FileModificationTime);
  });
  Connection cnn;
  try {
    cnn.Open(fileConnectionString(busy));
    ADD_FAILURE() << "a file that never stops changing opened";
  } catch (const RunError& e) {
    EXPECT_TRUE(e.description().contains(busy)) << e.description().toStdString();
    EXPECT_TRUE(e.description().contains(QStringLiteral("changed while it was read")))
        << e.description().toStdString();
  }
  // Refusal comes after exactly the second read, and no temporary copy may stay behind in the
  // cache folder.
  EXPECT_EQ(reads, 2);
  const QStringList left = cacheEntries(cacheHome());
  EXPECT_EQ(left.filter(QStringLiteral(".tmp")), QStringList());
}

}  // namespace
}  // namespace mat::test
