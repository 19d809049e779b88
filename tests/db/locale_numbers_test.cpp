// Numbers read from and bound to every backend the same way whatever the user's locale
// (Qt hands LANG to the C library at start: a comma-decimal locale must change nothing).
#include "app/values.h"
#include "support/db_fixture.h"
#include "support/scoped_locale.h"

namespace mat::test {
namespace {

class LocaleNumbers : public DbTest {};

TEST_P(LocaleNumbers, ReadAndBoundAsUnderCWithACommaDecimalLocale) {
  ScopedLocale de(kCommaDecimalLocale);
  ASSERT_TRUE(de.active()) << "the locale " << kCommaDecimalLocale
                           << " is missing: run scripts/setup";
  cnn->Execute("CREATE TABLE num_t (RNo INTEGER, n NUMERIC(14,4), d DOUBLE PRECISION)");
  struct Case {
    const char* name;
    int rno;
    double n, d;
    bool bound;         // sent as parameters, else written in the statement
    const char* nText;  // the exact numeric as valueText writes it
  };
  const Case cases[] = {
      {"literal", 1, 3718.3, -0.125, false, "3718.3"},
      {"bound", 2, 12.5, 2.5e-7, true, "12.5"},
      {"bound, large", 3, -98765432.0625, 1e20, true, "-98765432.0625"},
  };
  for (const Case& c : cases) {
    if (c.bound) {
      Command cmd;
      cmd.ActiveConnection = cnn;
      cmd.CommandText = "INSERT INTO num_t (RNo, n, d) VALUES (?, ?, ?)";
      cmd.Parameters().Append(Command::CreateParameter("", adInteger, adParamInput, 0, c.rno));
      cmd.Parameters().Append(Command::CreateParameter("", adDouble, adParamInput, 0, c.n));
      cmd.Parameters().Append(Command::CreateParameter("", adDouble, adParamInput, 0, c.d));
      cmd.Execute();
    } else {
      cnn->Execute(QStringLiteral("INSERT INTO num_t (RNo, n, d) VALUES (%1, %2, %3)")
                       .arg(c.rno)
                       .arg(c.n, 0, 'g', 17)
                       .arg(c.d, 0, 'g', 17));
    }
  }
  auto rs = cnn->Execute("SELECT RNo, n, d FROM num_t ORDER BY RNo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value(0).toInt(), c.rno);
    EXPECT_DOUBLE_EQ(rs->value(1).toDouble(), c.n);
    EXPECT_EQ(valueText(rs->value(1)), QString::fromLatin1(c.nText));
    EXPECT_DOUBLE_EQ(rs->value(2).toDouble(), c.d);
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
}

INSTANTIATE_TEST_SUITE_P(Db, LocaleNumbers, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
