#include "text/sql_text.h"

#include <gtest/gtest.h>

namespace mat {
namespace {

TEST(SqlText, QuoteStr) {
  struct Case {
    const char* name;
    QString value;
    QString quoted;   // QuoteStr
    QString quotedR;  // QuoteStrR
  } cases[] = {
      {"empty", u""_qs, u"''"_qs, u"''"_qs},
      {"apostrophe doubled, blanks trimmed", u" a'b "_qs, u"'a''b'"_qs, u"' a''b'"_qs},
      {"only apostrophes", u"''"_qs, u"''''''"_qs, u"''''''"_qs},
      {"closing attempt stays inside", u"x' OR '1'='1"_qs, u"'x'' OR ''1''=''1'"_qs,
       u"'x'' OR ''1''=''1'"_qs},
      {"Big5 trail byte 0x5C untouched", u"許功蓋'"_qs, u"'許功蓋'''"_qs, u"'許功蓋'''"_qs},
      {"backslash kept", u"a\\'"_qs, u"'a\\'''"_qs, u"'a\\'''"_qs},
      {"zero character kept", QString::fromUtf16(u"a\0b", 3),
       u"'"_qs + QString::fromUtf16(u"a\0b", 3) + u"'"_qs,
       u"'"_qs + QString::fromUtf16(u"a\0b", 3) + u"'"_qs},
      {"line breaks and tabs are not blanks", u"\ta\r\n"_qs, u"'\ta\r\n'"_qs, u"'\ta\r\n'"_qs},
      {"full-width blank is not trimmed", u"　物料 "_qs, u"'　物料'"_qs, u"'　物料'"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteStr(c.value), c.quoted);
    EXPECT_EQ(QuoteStrR(c.value), c.quotedR);
  }
}

TEST(SqlText, QuoteStrOfValues) {
  EXPECT_EQ(QuoteStr(QVariant()), u"''"_qs);
  EXPECT_EQ(QuoteStr(QVariant(12.5)), u"'12.5'"_qs);
  EXPECT_EQ(QuoteStr("O'Neil"), u"'O''Neil'"_qs);
  EXPECT_EQ(CsvText(QVariant(u" a,b "_qs)), u"'a b'"_qs);
}

TEST(SqlText, CsvText) {
  struct Case {
    const char* name;
    QString value;
    QString csv;
  } cases[] = {
      {"line break removed, comma to blank", u"a\r\nb,c"_qs, u"'ab c'"_qs},
      {"lone CR and LF removed", u"a\rb\nc\n\r"_qs, u"'abc'"_qs},
      {"comma at the end becomes a trimmed blank", u"abc,"_qs, u"'abc'"_qs},
      {"apostrophe doubled after the rest", u" it's, "_qs, u"'it''s'"_qs},
      {"Chinese kept", u"許,功"_qs, u"'許 功'"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CsvText(c.value), c.csv);
  }
}

TEST(SqlText, HexOut) {
  struct Case {
    const char* name;
    QString text;
    QString hex;
  } cases[] = {
      {"empty", u""_qs, u""_qs},
      {"ascii low byte first", u"abc"_qs, u"610062006300"_qs},
      {"Chinese code unit", u"許"_qs, u"318A"_qs},
      {"zero and high digits upper-case", QString::fromUtf16(u"\0\u00ff", 2), u"0000FF00"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexOut(c.text), c.hex);
  }
}

}  // namespace
}  // namespace mat
