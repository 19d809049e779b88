// mat318-demo: builds a complete suite tree for MAT318 in a folder and starts the
// program as the suite's main menu would.
//
//   mat318-demo [--pg "<connection string>"] [--cnt "<connection string>"]
//               [--user ADMIN|CLERK] [--materials N] [--password] [--no-start]
//               [--handover-only] [--rebuild] <folder>
//
// A folder that already holds a tree keeps it, with its data and its program: the tool
// only hands the login over and starts the program on it. --rebuild builds the tree anew
// (databases, settings, program), and is refused while a copy of the program runs on
// that tree. A tree that lacks some of its parts is left alone until --rebuild. While a
// copy runs on the tree, nothing is handed over or started. Starting needs a display;
// without one the tool writes nothing (--no-start needs none).
//
// The demo users ADMIN and CLERK get the password asked with --password (on the terminal,
// or one line of standard input), else one made at random and printed once when the tree
// is built; no password is built in. --password on a kept tree gives them the new one.
//
// The tree: EXE/MAT318 (a copy of the built program), DAT/OXPARAM.INI (code page 950),
// DAT/OXMSG.MDB (message catalogue), LOG/, and on the SQLite default DAT/MAT318.MDB
// (business data) and DAT/OXMENU.MDB (users and rights). With --pg the business and menu
// tables go into the schemas mat318demo and mat318menu of that PostgreSQL database; its
// string need not hold the password (a command line is seen by every user): the client
// library takes it from PGPASSWORD or ~/.pgpass, else it is asked on the terminal.
// The login (user, group, connection strings, scrambled password) is handed over through
// the per-user settings store; --handover-only writes only that (the program empties it
// at each start) and starts the program again. --cnt hands over that string as the
// business connection instead of the tree's own (its password split off and stored
// scrambled, as the main menu does), so the program reaches the tree's data, or any
// other source, by another road: an ODBC driver, another server of a cluster, a pooler.
// The tree itself is still built as --pg says.
//
// Installed (the program beside this tool, as in /usr/bin), the tree gets no copy of the
// program: the installed program is started on it through MAT318_SUITE, and the tree
// becomes the saved suite folder when none is saved yet, so a package upgrade reaches
// every tree and nothing is written beside the programs.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <QRandomGenerator>

#include <unistd.h>

#include <iostream>
#include <string>

#include <cstdio>
#include <tuple>

#include "app/run_error.h"
#include "app/settings.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "demo_data.h"
#include "demo_db.h"
#include "demo_tree.h"
#include "mat318_version.h"
#include "platform/command_options.h"
#include "platform/display_check.h"
#include "platform/file_replace.h"
#include "platform/settings_store.h"
#include "platform/suite_folder.h"
#include "platform/terminal_secret.h"
#include "text/scrambler.h"
#include "text/sql_text.h"

namespace {

using namespace mat;

constexpr const char* kAppId = "OXDEMO";

struct Options {
  QString folder;
  QString pg;
  QString cnt;  // handed over as the business connection when given
  QString user = QStringLiteral("ADMIN");
  int materials = 360;
  int suppliers = 36;
  bool materialsGiven = false;
  bool askPassword = false;
  QString password;  // the demo users' password; asked or made at random
  bool start = true;
  bool handoverOnly = false;
  bool rebuild = false;
};

struct Tree {
  QString exe, dat, log;
  QString mainCnt;  // business connection string without password
  QString mainPwd;  // its password in clear (empty for SQLite)
  QString menuCnt;  // menu connection string, as handed over
};

void say(const QString& text) { std::fprintf(stderr, "mat318-demo: %s\n", qPrintable(text)); }

// What went well is said only when asked (--verbose): a scheduled hand-over that
// prints nothing sends no mail.
bool verbose = false;
void note(const QString& text) {
  if (verbose) say(text);
}

QString jetString(const QString& file) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file + u';';
}

// The connection string without its password entries, and the password itself.
std::pair<QString, QString> splitPassword(const QString& cnt) {
  QStringList kept;
  QString pwd;
  for (const auto& [k, v] : parseConnectionString(cnt)) {
    if (k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
      pwd = v;
    else
      kept << k + u'=' + quoteConnectionStringValue(v);
  }
  return {kept.join(u';'), pwd};
}

std::shared_ptr<Connection> open(const QString& cnt) {
  auto c = std::make_shared<Connection>();
  c->setCommandTimeout(0);
  c->Open(cnt);
  return c;
}

// A fresh SQLite file with the named schema.
std::shared_ptr<Connection> freshFile(const QString& file, const QString& schema) {
  QFile::remove(file);
  createDatabaseFile(file);
  auto c = open(jetString(file));
  applySchema(*c, schema);
  return c;
}

// A fresh PostgreSQL schema (dropped first) reached through "Search Path".
std::shared_ptr<Connection> freshPgSchema(const QString& base, const QString& name,
                                          const QString& schema, QString& cntOut) {
  auto admin = open(base);
  admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS ") + name + QStringLiteral(" CASCADE"));
  admin->Execute(QStringLiteral("CREATE SCHEMA ") + name);
  cntOut = base + QStringLiteral(";Search Path=") + name;
  auto c = open(cntOut);
  applySchema(*c, schema);
  return c;
}

void writeMessages(const QString& file) {
  auto c = freshFile(file, QStringLiteral("msg"));
  // Every message id the program looks up.
  const std::pair<const char*, const char16_t*> msgs[] = {
      {"ProgStopRun", u"程式停止執行!"},
      {"ErrorDate", u"日期格式錯誤，請重新輸入!"},
      {"FileExist", u"檔案已存在，請另選檔名!"},
      {"Connect_OXMENU_Fail", u"無法連線主選單資料庫!"},
      {"ErrorNoUserRec", u"查無此使用者資料，請由主選單登入!"},
      {"ErrorNoRunRight", u"您沒有執行本程式的權限!"},
      {"ErrorRNo", u"資料已被他人刪除或記錄序號錯誤!"},
  };
  for (const auto& [id, text] : msgs)
    c->Execute(QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES (") + QuoteStr(id) + u',' +
               QuoteStr(QString::fromUtf16(text)) + u')');
}

// A password for the demo users: letters and digits that cannot be mistaken for each other.
QString randomPassword() {
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  QString pwd;
  for (int i = 0; i < 10; ++i)
    pwd += QChar::fromLatin1(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)]);
  return pwd;
}

// One line from the terminal without echo (prompted on standard error), or from
// standard input when it is no terminal.
std::optional<QString> readPassword() {
  if (::isatty(STDIN_FILENO))
    return askSecretOnTerminal(QStringLiteral("示範使用者 ADMIN、CLERK 的密碼: "));
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

bool hasPassword(const QString& cnt) {
  for (const auto& [k, v] : parseConnectionString(cnt))
    if (k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The --pg string as this run uses it. A string without a password lets the server's
// client library find one (PGPASSWORD, ~/.pgpass); when it finds none the password is
// asked on the terminal and added here, so the tree keeps it (scrambled) as it keeps one
// given in the string. nullopt (said why) when the server wants a password that nobody
// gave.
std::optional<QString> withServerPassword(const QString& pg) {
  if (pg.isEmpty() || hasPassword(pg)) return pg;
  try {
    Connection probe;
    probe.Open(pg);
    return pg;
  } catch (const RunError& e) {
    // Any other failure is reported where the string is first used.
    if (!e.description().contains(QLatin1String("no password supplied"))) return pg;
  }
  const std::optional<QString> typed = askSecretOnTerminal(QStringLiteral("資料庫密碼 (--pg)："));
  if (!typed || typed->isEmpty()) {
    say(QStringLiteral(
        "--pg: the server asks for a password: none in PGPASSWORD or ~/.pgpass, and none "
        "typed on a terminal; nothing written or started"));
    return std::nullopt;
  }
  return pg + QStringLiteral(";Password=") + quoteConnectionStringValue(*typed);
}

// Gives the demo users ADMIN and CLERK the password, in its stored form.
void setDemoPasswords(Connection& c, const QString& password) {
  Command cmd;
  cmd.ActiveConnection = std::shared_ptr<Connection>(&c, [](Connection*) {});
  cmd.CommandText =
      QStringLiteral("UPDATE OX_User SET UserPwd = ? WHERE UserID IN ('ADMIN', 'CLERK')");
  const QString stored = EncryptPwd(password);
  cmd.Parameters().Append(
      Command::CreateParameter({}, adVarWChar, adParamInput, stored.size(), stored));
  cmd.Execute();
}

void writeMenu(Connection& c, const QString& password) {
  const char* users[][2] = {{"ADMIN", "MGR"}, {"CLERK", "STAFF"}};
  for (auto& u : users)
    c.Execute(QStringLiteral("INSERT INTO OX_User (UserID, GrpID) VALUES (") + QuoteStr(u[0]) +
              u',' + QuoteStr(u[1]) + u')');
  setDemoPasswords(c, password);
  // Managers may print; staff may query only.
  const char* rights[][3] = {{"MGR", "Y", "Y"}, {"STAFF", "Y", "N"}};
  for (auto& r : rights)
    c.Execute(
        QStringLiteral("INSERT INTO OX_Right (GrpID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, "
                       "PFlag) VALUES (") +
        QuoteStr(r[0]) + QStringLiteral(", 'MAT318', ") + QuoteStr(r[1]) +
        QStringLiteral(", 'Y', 'Y', 'Y', 'Y', ") + QuoteStr(r[2]) + u')');
  c.Execute(QStringLiteral("INSERT INTO OX_grp (GrpID) VALUES ('MGR')"));
  c.Execute(QStringLiteral("INSERT INTO OX_grp (GrpID) VALUES ('STAFF')"));
}

const QString kMainSchemaKey = QStringLiteral(";Search Path=mat318demo");
const QString kMenuSchemaKey = QStringLiteral(";Search Path=mat318menu");

// The settings file. A tree on a server keeps the server there as the suite keeps its
// connections (GCNT, OXMENUCNTSTR), the password only scrambled (DBPWD), so that every
// later hand-over and the log-in box reach it.
void writeIni(const QString& file, const QString& pg) {
  QFile::remove(file);
  const std::pair<const char*, const char16_t*> keys[] = {
      {"CustName", u"示範股份有限公司"}, {"CorpName", u"示範股份有限公司"},
      {"Calendar", u"YYYY/MM/DD"},       {"DateSep", u"/"},
      {"OXMSG", u"../DAT/OXMSG.MDB"},
  };
  const QString param = QStringLiteral("PARAM");
  for (const auto& [k, v] : keys)
    WriteIni(file, param, QString::fromLatin1(k), QString::fromUtf16(v));
  if (pg.isEmpty()) return;
  const auto [bare, pwd] = splitPassword(pg);
  WriteIni(file, param, QStringLiteral("GCNT"), bare + kMainSchemaKey);
  WriteIni(file, param, QStringLiteral("OXMENUCNTSTR"), bare + kMenuSchemaKey);
  if (!pwd.isEmpty()) WriteIni(file, param, QStringLiteral("DBPWD"), passwordForSettings(pwd));
}

// The --pg string of a tree made with --pg, from its settings file; empty for a tree on
// the SQLite default or no tree.
QString rememberedServer(const QString& root) {
  const QString ini = root + QStringLiteral("/DAT/OXPARAM.INI");
  const QString gcnt = ReadIni(ini, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
  if (!gcnt.endsWith(kMainSchemaKey, Qt::CaseInsensitive)) return {};
  const QString base = gcnt.chopped(kMainSchemaKey.size());
  const QString pwd =
      passwordFromSettings(ReadIni(ini, QStringLiteral("PARAM"), QStringLiteral("DBPWD")));
  return pwd.isEmpty() ? base
                       : base + QStringLiteral(";Password=") + quoteConnectionStringValue(pwd);
}

// The program folder's captions: the query form's title in the suite's language.
void writeCaptions(const QString& file) {
  QFile::remove(file);
  WriteIni(file, QStringLiteral("fmMAT318"), QStringLiteral("frmCaption"),
           QStringLiteral("物料資料列印"));
  if (!QFileInfo(file).isFile())
    throw RunError(errPathFileAccess, QStringLiteral("cannot write ") + file);
}

// The built program: $MAT318_EXE, else beside this tool's build folder.
QString builtProgram() {
  const QString env = qEnvironmentVariable("MAT318_EXE");
  if (!env.isEmpty()) return env;
  const QDir here(QCoreApplication::applicationDirPath());
  for (const char* rel : {"../../src/MAT318", "../src/MAT318", "MAT318"}) {
    const QString p = here.absoluteFilePath(QString::fromLatin1(rel));
    if (QFileInfo(p).isFile()) return QDir::cleanPath(p);
  }
  return {};
}

// The installed program when this tool lies beside it (and $MAT318_EXE does not name
// another), else empty.
QString installedProgram() {
  if (!qEnvironmentVariable("MAT318_EXE").isEmpty()) return {};
  const QString p = QCoreApplication::applicationDirPath() + QStringLiteral("/MAT318");
  return QFileInfo(p).isFile() ? p : QString();
}

void copyProgram(const QString& exeDir) {
  const QString src = builtProgram();
  if (src.isEmpty())
    throw RunError(errFileNotFound, QStringLiteral("MAT318 executable not found (set MAT318_EXE)"));
  // Replaced in one step: the old copy is whole until the new one is.
  QFile in(src);
  FileReplacement out(exeDir + QStringLiteral("/MAT318"));
  out.setMode(0755 & ~fileCreationMask());
  if (!in.open(QIODevice::ReadOnly) || !out.open() || out.file().write(in.readAll()) != in.size() ||
      !out.commit())
    throw RunError(errPathNotFound,
                   QStringLiteral("cannot copy %1 %2").arg(src, out.errorString()));
}

void handOver(const Tree& t, const QString& user) {
  const QString group =
      user == QLatin1String("CLERK") ? QStringLiteral("STAFF") : QStringLiteral("MGR");
  const QString app = QString::fromLatin1(kAppId);
  const QString sys = QStringLiteral("SYS"), ox = QStringLiteral("OX"),
                fen = QStringLiteral("OX_FEN");
  // One write: a program starting meanwhile finds the whole login or none of it. The
  // password only ever stored scrambled, as the main menu leaves it.
  const bool saved = SaveSettings({{sys, ox, QStringLiteral("APID"), app},
                                   {sys, ox, QStringLiteral("OXMENUCNTSTR"), t.menuCnt},
                                   {sys, ox, QStringLiteral("GrpID"), group},
                                   {sys, ox, QStringLiteral("UserID"), user},
                                   {fen, QStringLiteral("ADOCntStr"), app, t.mainCnt},
                                   {fen, QStringLiteral("DBPWD"), app, Encrypt(t.mainPwd, fen)}});
  if (!saved)
    throw RunError(errPathFileAccess,
                   QStringLiteral("the login could not be written to ") + settingsStoreFile());
}

// The tree's folders and the connection strings it hands over.
Tree treeOf(const Options& o) {
  Tree t;
  const QDir root(o.folder);
  t.exe = root.absoluteFilePath(QStringLiteral("EXE"));
  t.dat = root.absoluteFilePath(QStringLiteral("DAT"));
  t.log = root.absoluteFilePath(QStringLiteral("LOG"));
  if (o.pg.isEmpty()) {
    t.mainCnt = jetString(t.dat + QStringLiteral("/MAT318.MDB"));
    t.menuCnt = jetString(t.dat + QStringLiteral("/OXMENU.MDB"));
  } else {
    auto [bare, pwd] = splitPassword(o.pg);
    t.mainCnt = bare + kMainSchemaKey;
    t.mainPwd = pwd;
    // The menu's string is handed over whole, as the menu stores it.
    t.menuCnt = o.pg + kMenuSchemaKey;
  }
  if (!o.cnt.isEmpty()) std::tie(t.mainCnt, t.mainPwd) = splitPassword(o.cnt);
  return t;
}

// The parts of a complete tree that the folder (and, with --pg, the server) lacks.
QStringList missingParts(const Options& o) {
  QStringList missing =
      demo::missingTreeParts(o.folder, o.pg.isEmpty(), installedProgram().isEmpty());
  if (!o.pg.isEmpty()) {
    auto rs = open(o.pg)->Execute(QStringLiteral(
        "SELECT count(*) FROM pg_namespace WHERE nspname IN ('mat318demo', 'mat318menu')"));
    if (rs->Fields(0).Value().toInt() != 2)
      missing << QStringLiteral("PostgreSQL schemas mat318demo, mat318menu");
  }
  return missing;
}

// Builds every part of the tree anew: databases (or schemas), settings, messages, program.
void buildTree(const Options& o, const Tree& t) {
  for (const QString& d : {t.exe, t.dat, t.log})
    if (!QDir().mkpath(d)) throw RunError(errPathNotFound, QStringLiteral("cannot create ") + d);
  std::shared_ptr<Connection> business, menu;
  if (o.pg.isEmpty()) {
    business = freshFile(t.dat + QStringLiteral("/MAT318.MDB"), QStringLiteral("main"));
    menu = freshFile(t.dat + QStringLiteral("/OXMENU.MDB"), QStringLiteral("menu"));
  } else {
    QString ignored;
    business = freshPgSchema(o.pg, QStringLiteral("mat318demo"), QStringLiteral("main"), ignored);
    menu = freshPgSchema(o.pg, QStringLiteral("mat318menu"), QStringLiteral("menu"), ignored);
  }
  writeIni(t.dat + QStringLiteral("/OXPARAM.INI"), o.pg);
  writeCaptions(t.exe + QStringLiteral("/Caption.txt"));
  writeMessages(t.dat + QStringLiteral("/OXMSG.MDB"));
  demo::insertSuppliers(*business, demo::suppliers(o.suppliers));
  demo::insertMaterials(*business, demo::materials(o.materials, o.suppliers, QDate::currentDate()));
  demo::insertBusinessMasters(*business, demo::businessMasters());
  writeMenu(*menu, o.password);
  if (installedProgram().isEmpty()) copyProgram(t.exe);
}

// A note when the program was built again after the tree's copy was made.
void noteOlderProgram(const Tree& t) {
  const QFileInfo built(builtProgram());
  const QFileInfo copy(t.exe + QStringLiteral("/MAT318"));
  if (built.isFile() && copy.isFile() && built.lastModified() > copy.lastModified())
    say(
        QStringLiteral("the tree's EXE/MAT318 is older than the built program; --rebuild "
                       "replaces it (and the tree's data)"));
}

const char* const kUsage =
    "用法：\n"
    "  mat318-demo [--pg 連線字串] [--cnt 連線字串] [--user ADMIN|CLERK] [--materials N]\n"
    "              [--password] [--no-start] [--handover-only] [--rebuild] [--verbose] 資料夾\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "      在資料夾建立 MAT318 的示範套件 (EXE、DAT、LOG)，如主選單般交付登入並啟動程式。\n"
      "      已有套件的資料夾保留其資料，只交付登入並啟動程式。\n"
      "\n"
      "選項：\n"
      "  --pg 連線字串         業務與選單資料表放在此 PostgreSQL 資料庫 (綱要 "
      "mat318demo、mat318menu)；\n"
      "                        連線字串不必寫密碼 (寫在命令列上別人用 ps 看得到)：密碼取自\n"
      "                        PGPASSWORD 或 ~/.pgpass，都沒有時在終端機上詢問\n"
      "  --cnt 連線字串        交付此連線字串作為業務資料庫連線\n"
      "  --user ADMIN|CLERK    登入的使用者：ADMIN 可列印，CLERK 只能查詢 (預設 ADMIN)\n"
      "  --materials N         建立時示範資料的物料筆數 (預設 360)\n"
      "  --password            詢問示範使用者 ADMIN、CLERK 的登入密碼 (終端機或標準輸入的一行)；\n"
      "                        未指定時建立套件會產生隨機密碼並顯示一次\n"
      "  --no-start            只準備套件與登入，不啟動程式 (不需顯示器)\n"
      "  --handover-only       只重新交付登入 (程式每次啟動都會用掉它)\n"
      "  --rebuild             重新建立套件並取代其資料 (程式執行中時拒絕)\n"
      "  --verbose             成功時也說明做了什麼 (預設成功時不輸出)\n"
      "  --help                顯示本說明後結束\n"
      "  --version             顯示版本後結束\n"
      "選項也可寫成 --名稱=值。\n"
      "\n"
      "結束代碼：\n"
      "  0  完成\n"
      "  1  失敗 (原因寫到標準錯誤)\n"
      "  2  選項錯誤\n",
      stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options o;
  const QStringList valueOptions = {QStringLiteral("--pg"), QStringLiteral("--cnt"),
                                    QStringLiteral("--user"), QStringLiteral("--materials")};
  const QStringList args = expandOptionValues(app.arguments().mid(1), valueOptions);
  // --help and --version win wherever they stand, before anything is checked or written.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (valueOptions.contains(args[i]))
      ++i;
    else if (args[i] == QLatin1String("--help"))
      return help();
    else if (args[i] == QLatin1String("--version")) {
      std::printf("mat318-demo 版本 %s\n", MAT318_VERSION);
      return 0;
    }
  }
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == QLatin1String("--pg"))
      o.pg = value();
    else if (a == QLatin1String("--cnt")) {
      o.cnt = value();
      if (o.cnt.trimmed().isEmpty()) return usage();
    } else if (a == QLatin1String("--user"))
      o.user = value().toUpper();
    else if (a == QLatin1String("--materials")) {
      o.materials = value().toInt();
      o.materialsGiven = true;
    } else if (a == QLatin1String("--password"))
      o.askPassword = true;
    else if (a == QLatin1String("--no-start"))
      o.start = false;
    else if (a == QLatin1String("--verbose"))
      verbose = true;
    else if (a == QLatin1String("--handover-only"))
      o.handoverOnly = true;
    else if (a == QLatin1String("--rebuild"))
      o.rebuild = true;
    else if (a.startsWith(QLatin1String("--")))
      return usage();
    else
      o.folder = a;
  }
  if (o.folder.isEmpty() || o.materials < 0 || (o.rebuild && o.handoverOnly)) return usage();
  if (o.user != QLatin1String("ADMIN") && o.user != QLatin1String("CLERK")) return usage();
  o.suppliers = qMax(1, o.materials / 10);

  const QString root = QDir(o.folder).absolutePath();
  o.folder = root;
  // A tree made on a server stays there: later runs without --pg reach the same server.
  if (o.pg.isEmpty()) o.pg = rememberedServer(root);

  // What a running copy uses stays in place: no rebuild under it, and no second copy
  // (it would end at once) nor a hand-over that only a later start would pick up.
  if (const auto pid = demo::copyRunningOn(root)) {
    if (o.rebuild) {
      say(QStringLiteral("MAT318 runs on %1 (process %2): --rebuild would replace its data "
                         "and program under it; end that copy first")
              .arg(root)
              .arg(*pid));
      return 1;
    }
    if (o.start) {
      say(QStringLiteral("MAT318 already runs on %1 (process %2); nothing started")
              .arg(root)
              .arg(*pid));
      return 0;
    }
  }

  // A program that cannot open its window must not find a hand-over from this run at
  // its next start: check before anything is written.
  if (o.start) {
    char name[] = "MAT318";
    char* programArgv[] = {name, nullptr};
    const QString problem = graphicalDisplayProblem(1, programArgv);
    if (!problem.isEmpty()) {
      say(QStringLiteral("MAT318 needs a graphical display (%1); nothing written or started. "
                         "--no-start prepares the tree without starting it.")
              .arg(problem));
      return 1;
    }
  }

  // Before the demo users' password is asked: the server's comes first.
  if (const std::optional<QString> pg = withServerPassword(o.pg))
    o.pg = *pg;
  else
    return 1;

  if (o.askPassword) {
    const std::optional<QString> pwd = readPassword();
    if (!pwd || pwd->isEmpty()) {
      say(QStringLiteral("--password: no password given; nothing changed"));
      return 1;
    }
    if (EncryptPwd(*pwd).isEmpty()) {
      say(QStringLiteral(
          "--password: the suite's stored form cannot hold this password (use letters, "
          "digits and signs); nothing changed"));
      return 1;
    }
    o.password = *pwd;
  }
  bool built = false;

  const Tree t = treeOf(o);
  try {
    if (o.handoverOnly) {
      // Only an existing tree gets a hand-over (and becomes the saved suite folder).
      const QStringList missing = missingParts(o);
      if (!missing.isEmpty()) {
        say(QStringLiteral(
                "%1 holds no complete suite tree (missing %2); nothing handed over or saved")
                .arg(root, missing.join(QStringLiteral(", "))));
        return 1;
      }
    } else {
      const QStringList missing = missingParts(o);
      const bool noTree =
          missing.size() >= demo::allTreeParts(o.pg.isEmpty(), installedProgram().isEmpty()).size();
      if (o.rebuild || noTree) {
        if (!o.askPassword) o.password = randomPassword();
        buildTree(o, t);
        built = true;
        note(QStringLiteral("suite tree ready in %1").arg(root));
      } else if (!missing.isEmpty()) {
        say(QStringLiteral("the suite tree in %1 is incomplete (missing %2); nothing changed. "
                           "--rebuild builds it anew and replaces its data")
                .arg(root, missing.join(QStringLiteral(", "))));
        return 1;
      } else {
        note(QStringLiteral("suite tree kept in %1 with its data; --rebuild builds it anew")
                 .arg(root));
        if (o.materialsGiven)
          say(QStringLiteral("--materials applies only when the tree is built"));
        if (installedProgram().isEmpty()) noteOlderProgram(t);
      }
    }
    if (o.askPassword && !built) {
      // A kept tree: its demo users take the new password.
      auto menu = open(t.menuCnt);
      setDemoPasswords(*menu, o.password);
    }
    handOver(t, o.user);
  } catch (const RunError& e) {
    say(QStringLiteral("failed: %1 %2").arg(e.number()).arg(maskPasswords(e.description())));
    return 1;
  }
  if (built && !o.askPassword) {
    // Shown this once; the tree keeps only its stored form.
    std::printf("示範使用者 ADMIN、CLERK 的登入密碼：%s（只顯示這一次，請記下）\n",
                qPrintable(o.password));
    std::fflush(stdout);
  }
  note(QStringLiteral("login handed over (user %1)").arg(o.user));
  const QString installed = installedProgram();
  if (!installed.isEmpty()) {
    if (savedSuiteFolder().isEmpty() && saveSuiteFolder(root))
      note(QStringLiteral("%1 saved as the suite folder of %2").arg(root, installed));
    qputenv("MAT318_SUITE", QFile::encodeName(root));
  }
  if (!o.start) return 0;
  const QByteArray exe =
      QFile::encodeName(installed.isEmpty() ? t.exe + QStringLiteral("/MAT318") : installed);
  char* const argvExe[] = {const_cast<char*>(exe.constData()), nullptr};
  ::execv(exe.constData(), argvExe);
  say(QStringLiteral("cannot start ") + QString::fromLocal8Bit(exe));
  return 1;
}
