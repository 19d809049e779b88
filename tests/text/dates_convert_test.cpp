// Display, storage and separator conversions of dates under each calendar format.
#include <QDate>
#include <QDateTime>

#include "support/fixtures.h"
#include "text/dates.h"

namespace mat {
namespace {

// Deriving from test::MatTest gives each test the `ui.boxes` record of message boxes. The tests
// read it to prove that input which fails to convert gives empty text without showing a box.
class DatesConvertTest : public test::MatTest {};

// 2024 is ROC year 113 (2024 - 1911), which has three digits, and 1999 is ROC year 88, which has
// two. Using both dates runs every ROC format through both year widths.
const QDate kMay17_2024(2024, 5, 17);
const QDate kMay17_1999(1999, 5, 17);

// DBDateDisp uses the given format first. When the format is left out it falls back to
// `gvCalendar`, and when that is also empty it uses the general four-digit form. Only the
// separated year-month-day formats take `gvDateSep`. The "YYYY/MM" case shows the slash kept even
// when `gvDateSep` is "-".
TEST_F(DatesConvertTest, DBDateDispByFormat) {
  struct Case {
    const char* name;
    QVariant date;
    QString format;    // "" = left out
    QString calendar;  // gvCalendar
    QString sep;       // gvDateSep
    QString expected;
  };
  const QString roc = QStringLiteral("CC/MM/DD");
  const Case cases[] = {
      {"ROC compact, three-digit year", kMay17_2024, "CCMMDD", "", "/", "1130517"},
      {"ROC compact, two-digit year", kMay17_1999, "CCMMDD", "", "/", "880517"},
      {"ROC year padded to two digits", QDate(1915, 3, 3), "CCMMDD", "", "/", "040303"},
      {"ROC separated, three-digit year", kMay17_2024, roc, "", "/", "113/05/17"},
      {"ROC separated, two-digit year", kMay17_1999, roc, "", "/", "88/05/17"},
      {"ROC separated takes gvDateSep", kMay17_2024, roc, "", "-", "113-05-17"},
      {"two-digit year run", kMay17_2024, "YYMMDD", "", "/", "240517"},
      {"two-digit year run 1999", kMay17_1999, "YYMMDD", "", "/", "990517"},
      {"two-digit year separated", kMay17_1999, "YY/MM/DD", "", "-", "99-05-17"},
      {"four-digit year separated", kMay17_2024, "YYYY/MM/DD", "", "/", "2024/05/17"},
      {"four-digit year takes gvDateSep", kMay17_1999, "YYYY/MM/DD", "", ".", "1999.05.17"},
      {"year and month keep the system separator", kMay17_2024, "YYYY/MM", "", "-", "2024/05"},
      {"free pattern", kMay17_2024, "DD.MM.YYYY", "", "/", "17.05.2024"},
      {"free pattern with Chinese text", kMay17_2024, "YYYY年M月D日", "", "/", "2024年5月17日"},
      {"left-out format is gvCalendar", kMay17_2024, "", roc, "/", "113/05/17"},
      {"given format wins over gvCalendar", kMay17_2024, "YYYY/MM", roc, "/", "2024/05"},
      {"unset gvCalendar gives the general format", kMay17_2024, "", "", "-", "2024/05/17"},
      {"time of day is dropped", QDateTime(kMay17_2024, QTime(14, 3, 9)), roc, "", "/",
       "113/05/17"},
      {"text that reads as a date", "2024-5-17 23:59", "YYYY/MM/DD", "", "/", "2024/05/17"},
      {"text that is no date", "abc", roc, "", "/", ""},
      {"ROC text is no date value", "113/05/17", "YYYY/MM/DD", "", "/", ""},
      {"impossible day", "2024/02/30", "YYYY/MM/DD", "", "/", ""},
      {"empty text", "", "YYYY/MM/DD", "", "/", ""},
      {"Null", QVariant(QMetaType::fromType<QString>()), "YYYY/MM/DD", "", "/", ""},
  };
  // Both globals are set on every row and nothing resets them, so a row that left either one out
  // would inherit the previous row's setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gvCalendar = c.calendar;
    gvDateSep = c.sep;
    EXPECT_EQ(DBDateDisp(c.date, c.format), c.expected);
  }
  // Checked once after every row has run, so even the rows that give "" (text that is no date,
  // Null, the impossible day) must show no box.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Pattern letters are read without regard to case. A single letter is unpadded, and a single y
// means the day of the year, so 17 May 2024 is day 138 (31+29+31+30+17). Text in double quotes, or
// after a backslash, is copied literally.
TEST_F(DatesConvertTest, FormatDatePatternTokens) {
  struct Case {
    const char* name;
    QDate date;
    QString pattern;
    QString expected;
  };
  const Case cases[] = {
      {"letters are case-blind", kMay17_2024, "yyyy/mm/dd", "2024/05/17"},
      {"single letters are not padded", QDate(2024, 3, 4), "M/D/YY", "3/4/24"},
      {"weekday and month names", kMay17_2024, "dddd, mmmm d", "Friday, May 17"},
      {"short names", kMay17_2024, "ddd mmm", "Fri May"},
      {"single y is the day of the year", kMay17_2024, "y", "138"},
      {"quoted text and escaped letters stand as they are", kMay17_2024, "\"day \"d\\y", "day 17y"},
      {"unterminated quote runs to the end", kMay17_2024, "yyyy\"mm", "2024mm"},
      {"trailing backslash is dropped", kMay17_2024, "yyyy\\", "2024"},
      {"five y are four plus one", kMay17_2024, "yyyyy", "2024138"},
      {"year below 1000 padded to four digits", QDate(999, 1, 2), "yyyy/mm/dd", "0999/01/02"},
      {"empty pattern is the general format", kMay17_2024, "", "2024/05/17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatDatePattern(c.date, c.pattern), c.expected);
  }
}

// DBDateSave turns typed text into storage text "YYYY/MM/DD" as `gvCalendar` directs. The
// separated ROC form needs the exact length and padded parts, reads the year before the separator
// and adds 1911, e.g. "113/05/17" gives 113 + 1911 = 2024. Gregorian four-digit forms return the
// trimmed text as typed once it passes, so dashes survive. Every two-digit year becomes 20YY, so
// "99" gives 2099.
TEST_F(DatesConvertTest, DBDateSaveByCalendar) {
  struct Case {
    const char* name;
    QString calendar;
    QString typed;
    QString expected;
  };
  const Case cases[] = {
      {"ROC two-digit year", "CC/MM/DD", "88/05/17", "1999/05/17"},
      {"ROC three-digit year", "CC/MM/DD", "113/05/17", "2024/05/17"},
      {"ROC separators are not looked at", "CC/MM/DD", "113-05-17", "2024/05/17"},
      {"ROC with a leading blank has the wrong length", "CC/MM/DD", " 88/05/17", ""},
      {"ROC impossible day", "CC/MM/DD", "88/02/30", ""},
      {"ROC year that is no number", "CC/MM/DD", "ab/05/17", ""},
      {"ROC unpadded month", "CC/MM/DD", "88/5/17", ""},
      {"ROC digit run needs separators", "CC/MM/DD", "1130517", ""},
      {"ROC empty", "CC/MM/DD", "", ""},
      {"ROC compact run, three-digit year", "CCMMDD", "1130517", "2024/05/17"},
      {"ROC compact run, two-digit year", "CCMMDD", "880517", "1999/05/17"},
      {"ROC compact after separators were put in", "CCMMDD", "113/05/17", "2024/05/17"},
      {"ROC compact impossible day", "CCMMDD", "1130230", ""},
      {"Gregorian full date", "YYYY/MM/DD", "2024/05/17", "2024/05/17"},
      {"Gregorian unpadded month has the wrong length", "YYYY/MM/DD", "2024/5/17", ""},
      {"Gregorian length counts blanks, result is trimmed", "YYYY/MM/DD", " 2024/5/17",
       "2024/5/17"},
      {"Gregorian with dashes is kept as typed", "YYYY/MM/DD", "2024-05-17", "2024-05-17"},
      {"Gregorian impossible day", "YYYY/MM/DD", "2024/02/30", ""},
      {"Gregorian text that is no date", "YYYY/MM/DD", "2024/ab/cd", ""},
      {"two-digit year read as 20YY", "YY/MM/DD", "24/05/17", "2024/05/17"},
      {"every two-digit year is 20YY", "YY/MM/DD", "99/05/17", "2099/05/17"},
      {"two-digit year trimmed", "YY/MM/DD", " 24/05/17 ", "2024/05/17"},
      {"two-digit year impossible month", "YY/MM/DD", "24/13/01", ""},
      {"two-digit run needs separators", "YYMMDD", "240517", ""},
      {"two-digit run after separators were put in", "YYMMDD", "24/05/17", "2024/05/17"},
      {"four-digit free pattern keeps the text", "YYYY-MM-DD", "2024-05-17", "2024-05-17"},
      {"year and month format keeps the text", "YYYY/MM", "2024/05/17", "2024/05/17"},
      {"unset gvCalendar is the general format", "", "2024/05/17", "2024/05/17"},
  };
  // Held at "/" for the whole table; only `gvCalendar` changes from row to row.
  gvDateSep = QStringLiteral("/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gvCalendar = c.calendar;
    EXPECT_EQ(DBDateSave(c.typed), c.expected);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// dateAddSep splits an unseparated run by its length: six characters as 2+2+2, seven digits as
// 3+2+2 (a three-digit ROC year), eight as 4+2+2. Each piece is joined with `gvDateSep`. Text that
// already holds `gvDateSep` comes back unchanged. Any other input, including text with a different
// separator, gives "".
TEST_F(DatesConvertTest, DateAddSepOfTypedRuns) {
  struct Case {
    const char* name;
    QString sep;
    QString typed;
    QString expected;
  };
  const Case cases[] = {
      {"six characters split 2+2+2", "/", "880517", "88/05/17"},
      {"seven digits are a three-digit ROC year", "/", "1130517", "113/05/17"},
      {"eight characters split 4+2+2", "/", "20240517", "2024/05/17"},
      {"text with the separator comes back unchanged", "/", "113/5/17", "113/5/17"},
      {"gvDateSep is the separator put in", "-", "240517", "24-05-17"},
      {"another separator does not count", "-", "24/5/17", ""},
      {"seven characters that are not all digits", "/", "113 517", ""},
      {"five characters", "/", "12345", ""},
      {"nine characters", "/", "202405171", ""},
      {"empty", "/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gvDateSep = c.sep;
    EXPECT_EQ(dateAddSep(c.typed), c.expected);
  }
}

// The query form's path: typed run -> dateAddSep -> DBDateSave; then the stored date
// shown again must be what the user would type.
TEST_F(DatesConvertTest, TypedRunSavesAndDisplaysBack) {
  // Each row traces one date: for example "880517" becomes "88/05/17" through dateAddSep, then
  // "1999/05/17" through DBDateSave (88 + 1911), and is shown again as "88/05/17".
  struct Case {
    const char* name;
    QString calendar;
    QString typed;
    QString stored;
    QString shown;
  };
  const Case cases[] = {
      {"ROC separated, current century", "CC/MM/DD", "1130517", "2024/05/17", "113/05/17"},
      {"ROC separated, last century", "CC/MM/DD", "880517", "1999/05/17", "88/05/17"},
      {"ROC compact", "CCMMDD", "1130517", "2024/05/17", "1130517"},
      {"Gregorian", "YYYY/MM/DD", "20240517", "2024/05/17", "2024/05/17"},
      {"two-digit year", "YY/MM/DD", "240517", "2024/05/17", "24/05/17"},
  };
  gvDateSep = QStringLiteral("/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gvCalendar = c.calendar;
    // dateAddSep must run first. DBDateSave rejects an unseparated run under the separated
    // formats, e.g. "1130517" under "CC/MM/DD".
    const QString stored = DBDateSave(dateAddSep(c.typed));
    EXPECT_EQ(stored, c.stored);
    // The format is left out, so `gvCalendar` alone decides the shown form; the compact ROC row
    // therefore comes back as the digit run the user typed.
    EXPECT_EQ(DBDateDisp(stored), c.shown);
  }
}

// ROC2Date needs a numeric year of at least two digits before the first slash and adds 1911 to it.
// So "00" gives 1911, while "8" or " 8" gives "". A day that doesn't exist also gives "".
TEST_F(DatesConvertTest, ROC2DateOfRocText) {
  struct Case {
    const char* name;
    QString roc;
    QString expected;
  };
  const Case cases[] = {
      {"two-digit year", "88/05/17", "1999/05/17"},
      {"three-digit year", "113/05/17", "2024/05/17"},
      {"ROC year 0 is 1911", "00/01/01", "1911/01/01"},
      {"impossible day", "88/02/30", ""},
      {"one-digit year", "8/05/17", ""},
      {"year that is no number", " 8/05/17", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ROC2Date(c.roc), c.expected);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A plain TEST without the fixture, so no box check. readAsDate accepts only a four-digit year
// with a single kind of separator, optionally followed by hh:mm or hh:mm:ss. A QDate comes back as
// midnight of that day. Anything it cannot read, including a missing or invalid value, gives
// std::nullopt.
TEST(DateValues, ReadAsDate) {
  const QDateTime may17(QDate(2024, 5, 17), QTime(0, 0));
  const struct {
    const char* name;
    QVariant value;
    std::optional<QDateTime> date;
  } cases[] = {
      {"slashes", u"2024/05/17"_qs, may17},
      {"dashes, one-digit parts", u"2024-5-7"_qs, QDateTime(QDate(2024, 5, 7), QTime(0, 0))},
      {"blanks around", u"  2024/05/17 "_qs, may17},
      {"with hours and minutes", u"2024/05/17 13:05"_qs,
       QDateTime(QDate(2024, 5, 17), QTime(13, 5))},
      {"with seconds", u"2024/05/17 13:05:09"_qs, QDateTime(QDate(2024, 5, 17), QTime(13, 5, 9))},
      {"QDate value", QVariant(QDate(2024, 5, 17)), may17},
      {"QDateTime value", QVariant(may17.addSecs(61)), may17.addSecs(61)},
      {"no such day", u"2024/02/30"_qs, std::nullopt},
      {"no such hour", u"2024/05/17 25:00"_qs, std::nullopt},
      {"mixed separators", u"2024/05-17"_qs, std::nullopt},
      {"two-digit year", u"24/05/17"_qs, std::nullopt},
      {"full-width digits", u"２０２４/05/17"_qs, std::nullopt},
      {"text", u"today"_qs, std::nullopt},
      {"empty", u""_qs, std::nullopt},
      {"missing", QVariant(), std::nullopt},
      {"invalid QDate", QVariant(QDate()), std::nullopt},
  };
  // The comparison is between optionals, so an unexpected value and an unexpected nullopt both
  // fail the row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAsDate(c.value), c.date);
  }
}

}  // namespace
}  // namespace mat
