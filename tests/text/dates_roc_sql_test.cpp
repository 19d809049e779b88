// Fixed ROC texts, the weekday name and the SQL date literal of each dialect.
#include <QDate>
#include <QDateTime>

#include "app/clock.h"
#include "support/fixtures.h"
#include "text/dates.h"

namespace mat {
namespace {

// Adds a helper that reduces each recorded box to the name that failed, so a test can check which
// functions reported and how often.
class DatesRocSqlTest : public test::MatTest {
 protected:
  // The labels of the boxes shown so far, in order.
  QStringList reportedLabels() const {
    // Takes the text between the first '(' and the first ')' of each box, e.g. a box reading
    // "...(ROCDate8)..." yields "ROCDate8".
    QStringList labels;
    for (const RecordedBox& box : ui.boxes) {
      const qsizetype open = box.text.indexOf(u'(');
      labels << box.text.mid(open + 1, box.text.indexOf(u')') - open - 1);
    }
    return labels;
  }
};

// `kMissing` has no type, which stands for an argument left out. `kNull` has the QString type but
// no value, which stands for a database Null. The functions treat the two differently.
const QVariant kMissing;  // the argument left out
const QVariant kNull(QMetaType::fromType<QString>());

// ROCDate6 and ROCSDate give the same compact text, ROCDate8 adds slashes, and ROCDate12 uses 年月日.
// In each one the ROC year is padded to at least two digits and any time of day is dropped.
TEST_F(DatesRocSqlTest, FixedRocTexts) {
  struct Case {
    const char* name;
    QVariant date;
    QString rocDate6;  // also ROCSDate
    QString rocDate8;
    QString rocDate12;
  };
  const Case cases[] = {
      {"three-digit ROC year", QDate(2024, 5, 17), "1130517", "113/05/17", "113年05月17日"},
      {"two-digit ROC year", QDate(1999, 5, 17), "880517", "88/05/17", "88年05月17日"},
      {"ROC year padded to two digits", QDate(1915, 3, 3), "040303", "04/03/03", "04年03月03日"},
      {"text with a time of day", "2024/01/02 23:59:59", "1130102", "113/01/02", "113年01月02日"},
      {"left out means today", kMissing, "1121231", "112/12/31", "112年12月31日"},
  };
  // The clock is pinned to 2023-12-31 for the loop, so "left out means today" always gives ROC
  // year 112 (2023 - 1911) whatever day the test runs.
  ClockOverride clock(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ROCDate6(c.date), c.rocDate6);
    EXPECT_EQ(ROCSDate(c.date), c.rocDate6);
    EXPECT_EQ(ROCDate8(c.date), c.rocDate8);
    EXPECT_EQ(ROCDate12(c.date), c.rocDate12);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Null, empty text and blanks all give the blank form with two spaces in each field, not empty
// text, and show no box.
TEST_F(DatesRocSqlTest, RocDate12OfAnEmptyValueIsTheBlankForm) {
  for (const QVariant& empty : {kNull, QVariant(QString()), QVariant(QStringLiteral("  "))}) {
    EXPECT_EQ(ROCDate12(empty), QStringLiteral("  年  月  日"));
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each failing function reports under its own name, in call order. The first box also carries the
// error code 13 text.
TEST_F(DatesRocSqlTest, RocTextsOfNoDateReportUnderTheirOwnNames) {
  EXPECT_EQ(ROCSDate(QStringLiteral("abc")), QString());
  EXPECT_EQ(ROCDate8(QStringLiteral("2024/02/30")), QString());
  EXPECT_EQ(ROCDate12(QStringLiteral("abc")), QString());
  EXPECT_EQ(reportedLabels(), (QStringList{"ROCSDate", "ROCDate8", "ROCDate12"}));
  ASSERT_FALSE(ui.boxes.isEmpty());
  EXPECT_TRUE(ui.boxes.first().text.contains(QStringLiteral("執行錯誤, 代碼:  13")));
}

// A single unreadable input produces two boxes, so ROCDate6 keeps going after its first failed
// step.
TEST_F(DatesRocSqlTest, RocDate6ReportsEachFailingStepAndGoesOn) {
  EXPECT_EQ(ROCDate6(QStringLiteral("abc")), QString());
  // Both steps (year, then month and day) ran and failed, one box each.
  EXPECT_EQ(reportedLabels(), (QStringList{"ROCDate6", "ROCDate6"}));
}

// CWeekDay returns one Chinese numeral from 一 for Monday to 六 for Saturday, and 日 for Sunday. Text
// that reads as a date is accepted; anything else gives "".
TEST_F(DatesRocSqlTest, CWeekDayNames) {
  struct Case {
    const char* name;
    QVariant date;
    QString expected;
  };
  const Case cases[] = {
      {"Monday", QDate(2024, 5, 13), "一"},
      {"Tuesday", QDate(2024, 5, 14), "二"},
      {"Wednesday", QDate(2024, 5, 15), "三"},
      {"Thursday", QDate(2024, 5, 16), "四"},
      {"Friday", QDate(2024, 5, 17), "五"},
      {"Saturday", QDate(2024, 5, 18), "六"},
      {"Sunday", QDate(2024, 5, 19), "日"},
      {"text that reads as a date", "2024/05/19 08:00", "日"},
      {"text that is no date", "abc", ""},
      {"Null", kNull, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CWeekDay(c.date), c.expected);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A provider named MSDAORA, in any case, always gives TO_DATE. Otherwise `gvDateQuote` chooses the
// wrapper around "yyyy/MM/dd HH:mm:ss". Input that cannot be read as a date, including a date
// followed by further SQL, gives the bare word NULL, so only a normalised date ever lands inside
// the quotes.
TEST_F(DatesRocSqlTest, QuotDateByDialect) {
  struct Case {
    const char* name;
    QString dateQuote;  // gvDateQuote
    QString provider;
    QVariant date;
    QString expected;
  };
  const QDateTime afternoon(QDate(2024, 5, 17), QTime(14, 3, 9));
  const QString toDate = QStringLiteral("TO_DATE('2024/05/17 14:03:09','YYYY/MM/DD HH24:MI:SS')");
  const Case cases[] = {
      {"apostrophes", "'", "", afternoon, "'2024/05/17 14:03:09'"},
      {"hashes", "#", "", afternoon, "#2024/05/17 14:03:09#"},
      {"TO_DATE", "TO_DATE", "", afternoon, toDate},
      {"Oracle provider always TO_DATE", "'", "MSDAORA", afternoon, toDate},
      {"Oracle provider name is case-blind", "#", "msdaora", afternoon, toDate},
      {"other provider follows gvDateQuote", "#", "SQLOLEDB", afternoon, "#2024/05/17 14:03:09#"},
      {"date without time is midnight", "'", "", QDate(2024, 5, 17), "'2024/05/17 00:00:00'"},
      {"storage text", "'", "", "1999/5/7", "'1999/05/07 00:00:00'"},
      {"storage text with a time", "'", "", "2024-05-17 9:03", "'2024/05/17 09:03:00'"},
      {"empty text", "'", "", "", "NULL"},
      {"Null", "TO_DATE", "", kNull, "NULL"},
      {"left out", "'", "", kMissing, "NULL"},
      {"impossible day", "'", "", "2024/02/30", "NULL"},
      {"SQL text around a date is no date", "'", "", "2024/05/17' or '1'='1", "NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on every row because QuotDate reads this global and nothing resets it between rows.
    gvDateQuote = c.dateQuote;
    EXPECT_EQ(QuotDate(c.date, c.provider), c.expected);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat
