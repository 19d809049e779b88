// Connection string reading, password masking and the Access-dialect rewrite of SQL
// for SQLite files. Pure text: no database needed.
#include <gtest/gtest.h>

#include "app/clock.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "db/sqlite/access_sql.h"

namespace mat {
namespace {

TEST(ClientText, MaskPasswords) {
  struct Case {
    const char* shows;
    const char* in;
    const char* out;
  };
  // The value is replaced by four stars whatever its length, and a quoted or braced value is
  // replaced whole, so a semicolon or doubled quote inside it neither ends the value nor survives;
  // an empty value stays empty, and a key name inside another value is never matched.
  const Case cases[] = {
      {"Password key", "Provider=SQLOLEDB;User ID=sa;Password=abc;Data Source=s",
       "Provider=SQLOLEDB;User ID=sa;Password=****;Data Source=s"},
      {"lower case key at the end", "Provider=x;password=abc", "Provider=x;password=****"},
      {"PWD key with blanks", "DSN=a; pwd = abc ;UID=u", "DSN=a; pwd = **** ;UID=u"},
      {"Jet database password",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=abc;",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=****;"},
      {"quoted value holding a semicolon", "Password=\"a;b\";UID=u", "Password=****;UID=u"},
      {"single-quoted value with doubled quote", "PWD='a''b;c';X=1", "PWD=****;X=1"},
      {"braced value", "Driver={PostgreSQL};PWD={a;b}", "Driver={PostgreSQL};PWD=****"},
      {"braced value with a doubled brace", "PWD={a}};b}}c};UID=u", "PWD=****;UID=u"},
      {"several passwords", "Password=a;PWD=b", "Password=****;PWD=****"},
      {"empty password stays empty", "Password=;UID=u", "Password=;UID=u"},
      {"password-like text in another value", "Data Source=Password=x.mdb",
       "Data Source=Password=x.mdb"},
      {"no password", "Provider=x;Data Source=y", "Provider=x;Data Source=y"},
      {"several hosts and session attributes",
       "Provider=PostgreSQL;Host=a,b;Port=5432,5433;target_session_attrs=prefer-standby;Password="
       "pw",
       "Provider=PostgreSQL;Host=a,b;Port=5432,5433;target_session_attrs=prefer-standby;Password=**"
       "**"},
      {"URI with the password after the user",
       "postgresql://mat:s3cret@a:5432,b:5433/db?target_session_attrs=read-only",
       "postgresql://mat:****@a:5432,b:5433/db?target_session_attrs=read-only"},
      {"URI as the Data Source with a password parameter",
       "Provider=PostgreSQL;Data "
       "Source=postgresql://a,b/db?user=mat&password=s3cret&sslmode=prefer",
       "Provider=PostgreSQL;Data Source=postgresql://a,b/db?user=mat&password=****&sslmode=prefer"},
      {"URI without a password", "postgresql://mat@a:5432/db", "postgresql://mat@a:5432/db"},
      {"empty text", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // Compared as std::string so a failure prints both texts.
    EXPECT_EQ(maskPasswords(QString::fromUtf8(c.in)).toStdString(), c.out);
  }
}

TEST(ClientText, ParseConnectionString) {
  const auto pairs = parseConnectionString(
      " Provider = PostgreSQL ;Host=h;Password=\"p;\"\"q\";junk;User ID={u v};");
  // "junk" has no equals sign and is dropped, leaving Provider, Host, Password and User ID; blanks
  // around the key and value are trimmed.
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].first, "Provider");
  EXPECT_EQ(pairs[0].second, "PostgreSQL");
  // Inside a double-quoted value the semicolon is kept and the doubled quote reads as one.
  EXPECT_EQ(pairs[2].second, "p;\"q");
  EXPECT_EQ(pairs[3].second, "u v");
  // Several key names may be given and they match case-blind, so "uid" finds UID.
  EXPECT_EQ(connectionStringValue("a=1;UID=x", {"User ID", "uid"}).value_or("-"), "x");
  EXPECT_FALSE(connectionStringValue("a=1", {"Password"}).has_value());
  // Quoting must carry semicolons, quotes and edge blanks through a parse, though unquoted blanks
  // are trimmed, as " Provider = PostgreSQL " above shows.
  for (const QString& v : {QString("plain"), QString("a;b"), QString("x\"y"), QString(" pad ")})
    EXPECT_EQ(connectionStringValue("K=" + quoteConnectionStringValue(v), {"K"}).value_or("-"), v);
}

TEST(ClientText, TranslateAccessSql) {
  struct Case {
    const char* shows;
    const char* in;
    const char* out;
  };
  // Dates are normalized to four-digit year and zero-padded parts with seconds, midnight added
  // when no time is given; text in quotes or brackets, a # that holds no date and a day that does
  // not exist such as 2023/02/29 stay as written, and @@IDENTITY is replaced in any letter case.
  const Case cases[] = {
      {"date literal", "WHERE d >= #2004/05/01#", "WHERE d >= '2004/05/01 00:00:00'"},
      {"date and time, short parts", "d = #2004/5/7 8:05#", "d = '2004/05/07 08:05:00'"},
      {"dash date", "d < #2004-05-07 23:59:59#", "d < '2004/05/07 23:59:59'"},
      {"# inside a text literal", "x = '#2004/05/01#'", "x = '#2004/05/01#'"},
      {"# that is no date", "x = #abc#", "x = #abc#"},
      {"identity", " SELECT @@IDENTITY AS 'NewRNo' ", " SELECT last_insert_rowid() AS 'NewRNo' "},
      {"identity in lower case", "select @@identity", "select last_insert_rowid()"},
      {"doubled quote inside literal", "x = 'it''s #2004/1/1#'", "x = 'it''s #2004/1/1#'"},
      {"bracketed name", "SELECT [a#b] FROM t", "SELECT [a#b] FROM t"},
      {"functions left to the connection", "Select Now() as SysDate, getDate()",
       "Select Now() as SysDate, getDate()"},
      {"storage form as QuotDate writes it", "VALUES ( #2024/02/29 23:59:58#, 'a')",
       "VALUES ( '2024/02/29 23:59:58', 'a')"},
      {"storage form of no real day", "d = #2023/02/29 00:00:00#", "d = #2023/02/29 00:00:00#"},
      {"rewrites at both ends", "#2024/1/2#=#2024/01/02 00:00:00#",
       "'2024/01/02 00:00:00'='2024/01/02 00:00:00'"},
      {"several rewrites between texts", "x = '#' AND d = #2024/1/2# AND i = @@IDENTITY OR y",
       "x = '#' AND d = '2024/01/02 00:00:00' AND i = last_insert_rowid() OR y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    EXPECT_EQ(detail::translateAccessSql(QString::fromUtf8(c.in)).toStdString(), c.out);
  }
}

// For a connection that cannot register functions (the SQLite ODBC driver) the clock and
// the last row id are written into the text.
TEST(ClientText, TranslateAccessSqlWithFunctionsInline) {
  // The clock is fixed for this scope so the inlined Now() and getdate text is known in advance.
  const ClockOverride clock(QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9)));
  struct Case {
    const char* shows;
    const char* in;
    const char* out;
  };
  // Blanks inside "getdate ( )" still match, while a longer name such as nowhere() or a qualified
  // x.now() does not.
  const Case cases[] = {
      {"now and getDate", "SELECT Now(), getdate ( ) FROM t",
       "SELECT '2024/03/05 08:05:09', '2024/03/05 08:05:09' FROM t"},
      {"lastval", "SELECT lastval()", "SELECT last_insert_rowid()"},
      {"names that only start alike", "SELECT nowhere(), x.now() FROM t",
       "SELECT nowhere(), x.now() FROM t"},
      {"inside a literal", "x = 'now()' AND d = #2024/1/2#",
       "x = 'now()' AND d = '2024/01/02 00:00:00'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // The second argument asks for the functions to be written into the text.
    EXPECT_EQ(detail::translateAccessSql(QString::fromUtf8(c.in), true).toStdString(), c.out);
  }
}

TEST(ClientText, StorageTextOfADate) {
  struct Case {
    const char* shows;
    QDateTime value;
    const char* text;
  };
  // Milliseconds are cut, not rounded, so 00:00:00.500 gives 00:00:00; year 1 is padded to four
  // digits, and an invalid QDateTime gives empty text.
  const Case cases[] = {
      {"midnight keeps its time", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024/03/05 00:00:00"},
      {"time of day", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), "2024/12/31 23:59:58"},
      {"milliseconds dropped", QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 500)),
       "2024/01/02 00:00:00"},
      {"first year", QDateTime(QDate(1, 1, 1), QTime(1, 2, 3)), "0001/01/01 01:02:03"},
      {"last four-digit year", QDateTime(QDate(9999, 12, 31), QTime(0, 0)), "9999/12/31 00:00:00"},
      {"no date", QDateTime(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    EXPECT_EQ(detail::accessDateText(c.value).toStdString(), c.text);
  }
}

TEST(ClientText, SplitSqlStatements) {
  // Semicolons inside the comment line, the quoted default and the $$ body must not split a
  // statement; the ";\n;" pair yields an empty statement that is dropped, and the last statement
  // needs no semicolon.
  const QStringList s = splitSqlStatements(
      "-- head; comment\nCREATE TABLE a (x text DEFAULT ';');\n\n"
      "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1; $$;\n;\nSELECT 2");
  // Three statements remain: the table, the function and SELECT 2, each without its trailing
  // semicolon or the leading comment line.
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[0], "CREATE TABLE a (x text DEFAULT ';')");
  EXPECT_TRUE(s[1].endsWith("$$ SELECT 1; $$"));
  EXPECT_EQ(s[2], "SELECT 2");
}

// A password is added only when no password key is present, whatever its letter case or a blank
// before the equals sign; PWD and the Jet key count as password keys, a Jet string gets the Jet
// key unless PasswordKey::Plain asks for Password, and a value holding a semicolon is quoted.
TEST(ConnectionStringPassword, AddedOnlyWhenTheStringHasNone) {
  struct Case {
    const char* name;
    QString cntStr, password, expected;
    PasswordKey key = PasswordKey::ForProvider;
  } cases[] = {
      {"lower-case key already present", "Provider=X;password=abc", "pw",
       "Provider=X;password=abc"},
      {"Jet string gets the Jet key", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "pw",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;"},
      {"any other string gets Password", "Provider=PostgreSQL;Host=h", "pw",
       "Provider=PostgreSQL;Host=h;Password=pw;"},
      {"empty password still adds the key", "Provider=PostgreSQL;Host=h", "",
       "Provider=PostgreSQL;Host=h;Password=;"},
      {"a password cannot add keys of its own", "Provider=PostgreSQL;Host=h", "x;Host=evil",
       "Provider=PostgreSQL;Host=h;Password=\"x;Host=evil\";"},
      {"an ODBC PWD is a password", "Provider=MSDASQL;DSN=d;PWD=abc", "pw",
       "Provider=MSDASQL;DSN=d;PWD=abc"},
      {"the Jet key is a password",
       "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;", "pw",
       "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;"},
      {"a blank before = still names the key", "Provider=PostgreSQL;Password =abc", "pw",
       "Provider=PostgreSQL;Password =abc"},
      {"the settings file's strings always get Password",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "pw",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Password=pw;", PasswordKey::Plain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withPassword(c.cntStr, c.password, c.key), c.expected) << c.name;
    // Reading Host back from the result must give the same value as the original, so no password
    // text can add or change a Host key.
    EXPECT_EQ(connectionStringValue(withPassword(c.cntStr, c.password, c.key), {"Host"}),
              connectionStringValue(c.cntStr, {"Host"}))
        << c.name;
  }
}

}  // namespace
}  // namespace mat
