/*
 * Tests the text-to-SQL-literal helpers. QuoteStr trims spaces and doubles apostrophes. QuoteStrR
 * trims only the right side. CsvText also strips line breaks and turns commas into blanks. Under
 * the MS_SQL setting of `gvDBType` these take the N prefix, which the file variants never do.
 * HexOut is tested as well.
 */
#include "text/sql_text.h"

#include "app/globals.h"

#include <gtest/gtest.h>

namespace mat {
namespace {

// Only the space character is trimmed. Tabs, CR, LF and the full-width blank stay, and
// backslashes, zero characters and Chinese text pass through unchanged. Doubling every apostrophe
// keeps "x' OR '1'='1" inside one literal.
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

// An empty QVariant gives ''. A number is turned into text before quoting, so 12.5 gives '12.5'.
TEST(SqlText, QuoteStrOfValues) {
  EXPECT_EQ(QuoteStr(QVariant()), u"''"_qs);
  EXPECT_EQ(QuoteStr(QVariant(12.5)), u"'12.5'"_qs);
  EXPECT_EQ(QuoteStr("O'Neil"), u"'O''Neil'"_qs);
  EXPECT_EQ(CsvText(QVariant(u" a,b "_qs)), u"'a b'"_qs);
}

// Line breaks are removed and commas become blanks before trimming, so "abc," gives "abc " and
// then 'abc'. Apostrophes are doubled last.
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
      {"plain text as it stands", u"M6x3 不鏽鋼"_qs, u"'M6x3 不鏽鋼'"_qs},
      {"empty text", u""_qs, u"''"_qs},
      {"blank at the start only", u" a"_qs, u"'a'"_qs},
      {"tabs are no blanks", u"\ta\t"_qs, u"'\ta\t'"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CsvText(c.value), c.csv);
  }
}

// On SQL Server every text literal is a national one, so Chinese text survives a
// database whose collation has another code page; no other dialect changes, and a
// file's text never takes the prefix (an export read back would hold the N).
TEST(SqlText, LiteralsByDialect) {
  struct Case {
    const char* dbType;
    QString quoted;   // QuoteStr(" 物料'A ")
    QString quotedR;  // QuoteStrR
    QString csv;      // CsvText(" 物料,A ")
  } cases[] = {
      {"MS_SQL", u"N'物料''A'"_qs, u"N' 物料''A'"_qs, u"N'物料 A'"_qs},
      {"ACCESS", u"'物料''A'"_qs, u"' 物料''A'"_qs, u"'物料 A'"_qs},
      {"ORACLE", u"'物料''A'"_qs, u"' 物料''A'"_qs, u"'物料 A'"_qs},
      {"PG_SQL", u"'物料''A'"_qs, u"' 物料''A'"_qs, u"'物料 A'"_qs},
      {"SQL_DB", u"'物料''A'"_qs, u"' 物料''A'"_qs, u"'物料 A'"_qs},
      {"", u"'物料''A'"_qs, u"' 物料''A'"_qs, u"'物料 A'"_qs},
  };
  // Restores `gvDBType` when the test ends, even after a failed expectation; this plain TEST has
  // no fixture to do it.
  struct DbTypeKept {
    QString was = gvDBType;
    ~DbTypeKept() { gvDBType = was; }
  } kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbType);
    gvDBType = QString::fromLatin1(c.dbType);
    EXPECT_EQ(QuoteStr(u" 物料'A "_qs), c.quoted);
    EXPECT_EQ(QuoteStr(QVariant(u" 物料'A "_qs)), c.quoted);
    EXPECT_EQ(QuoteStrR(u" 物料'A "_qs), c.quotedR);
    EXPECT_EQ(CsvText(u" 物料,A "_qs), c.csv);
    // chopped(5) drops the five characters "物料 A'", leaving only the opening "N'" or "'" of the
    // row.
    EXPECT_EQ(CsvText(u"物料A"_qs), c.csv.chopped(5) + u"物料A'"_qs);
    // The file variants give the same unprefixed text under every dialect.
    EXPECT_EQ(quotedFileText(u" 物料'A "_qs), u"'物料''A'"_qs);
    EXPECT_EQ(csvFileText(u" 物料,A "_qs), u"'物料 A'"_qs);
  }
}

// HexOut writes each UTF-16 code unit as four upper-case hex digits, low byte first, e.g. 'a'
// gives 6100.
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
