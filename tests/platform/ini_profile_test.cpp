/*
 * Checks the INI-style profile reader and writer on code-page-950 bytes and on real files.
 * iniProfileRead takes the raw content, a section and a key, and returns the decoded value or an
 * empty string. iniProfileWrite returns new content with one line replaced or added.
 * readProfileString and writeProfileString do the same through a file path. Every write result is
 * read back through the reader, so each added or replaced line must also parse to the value that
 * was written.
 */
#include "platform/ini_profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/cp950.h"

namespace mat {
namespace {

TEST(IniProfile, ReadsLikeTheProfileService) {
  // The content mixes CRLF and LF-only lines and ends without a line break, so one buffer covers
  // every line-ending case; it is encoded to code page 950 first because the reader works on those
  // bytes.
  const QByteArray file = toCp950(
      u"GCNT=before any section\r\n"
      "[PARAM]\r\n"
      "CustName=  測試公司  \r\n"
      "calendar=YYY/MM/DD\r\n"
      "  DateSep  =  -  \r\n"
      "Quoted=\"  kept blanks  \"\r\n"
      "Single='x'\r\n"
      "Mixed=\"x'\r\n"
      "OneQuote=\"\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      "Twice=first\r\n"
      "Twice=second\r\n"
      "Eq=a=b\r\n"
      "; note=comment\r\n"
      "[ Spaced ]\r\n"
      "k=spaced section\r\n"
      "[param]\r\n"
      "Late=second PARAM section is never searched\r\n"
      "[Last]\n"
      "Lf=no carriage returns\n"
      "End=no line break"_qs);
  // A missing entry and a present but empty value both read as the same empty string. Asked names
  // are trimmed but the text inside brackets is not, so "[ Spaced ]" can never be reached. The
  // reader stops at the first section that matches, so "Late" in the later [param] is never found.
  struct Case {
    const char* name;
    QString section, key, value;
  } cases[] = {
      {"names ignore letter case", u"param"_qs, u"CUSTNAME"_qs, u"測試公司"_qs},
      {"stored name in other case", u"PARAM"_qs, u"Calendar"_qs, u"YYY/MM/DD"_qs},
      {"blanks around key and value", u"PARAM"_qs, u"DateSep"_qs, u"-"_qs},
      {"blanks around the asked names", u" PARAM "_qs, u" DateSep "_qs, u"-"_qs},
      {"double quotes stripped, inner blanks kept", u"PARAM"_qs, u"Quoted"_qs,
       u"  kept blanks  "_qs},
      {"single quotes stripped", u"PARAM"_qs, u"Single"_qs, u"x"_qs},
      {"unmatched quotes kept", u"PARAM"_qs, u"Mixed"_qs, u"\"x'"_qs},
      {"a lone quote kept", u"PARAM"_qs, u"OneQuote"_qs, u"\""_qs},
      {"key without equals sign", u"PARAM"_qs, u"NoEquals"_qs, u""_qs},
      {"empty value", u"PARAM"_qs, u"Empty"_qs, u""_qs},
      {"first of two keys wins", u"PARAM"_qs, u"Twice"_qs, u"first"_qs},
      {"value split at first equals sign", u"PARAM"_qs, u"Eq"_qs, u"a=b"_qs},
      {"comment line is no key", u"PARAM"_qs, u"note"_qs, u""_qs},
      {"missing key", u"PARAM"_qs, u"Nothing"_qs, u""_qs},
      {"key only in a later same-named section", u"PARAM"_qs, u"Late"_qs, u""_qs},
      {"missing section", u"NOPE"_qs, u"k"_qs, u""_qs},
      {"blanks inside brackets belong to the name", u"Spaced"_qs, u"k"_qs, u""_qs},
      {"section name with its blanks", u" Spaced "_qs, u"k"_qs, u""_qs},
      {"keys before any section are unreachable", u""_qs, u"GCNT"_qs, u""_qs},
      {"LF-only lines", u"last"_qs, u"lf"_qs, u"no carriage returns"_qs},
      {"last line without line break", u"Last"_qs, u"End"_qs, u"no line break"_qs},
      {"empty key name", u"PARAM"_qs, u""_qs, u""_qs},
  };
  // SCOPED_TRACE tags any failing expectation with the row's name, so the loop still shows which
  // case failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(iniProfileRead(file, c.section, c.key), c.value);
  }
}

// The 200-character value shows that the result is not cut to a fixed length. The zero byte inside
// Z's value ends the value there, so "cd" is dropped.
TEST(IniProfile, ReturnsWholeLongValuesAndStopsAtZeroByte) {
  const QString longValue = QString(200, u'x') + u"物料"_qs;
  const QByteArray file =
      "[PARAM]\r\nGCNT=" + toCp950(longValue) + "\r\nZ=ab" + QByteArray(1, '\0') + "cd\r\n";
  EXPECT_EQ(iniProfileRead(file, u"PARAM"_qs, u"GCNT"_qs), longValue);
  EXPECT_EQ(iniProfileRead(file, u"PARAM"_qs, u"Z"_qs), u"ab"_qs);
}

TEST(IniProfile, Big5SecondBytesAreNotSyntax) {
  // 許 is B3 5C, 功 A5 5C, 也 A4 5D ("]") and 吆 A6 5B ("["): the byte after a lead byte
  // never counts as a bracket or backslash.
  const QByteArray file = toCp950(u"[許功]\r\n名稱=許功蓋\r\n[也吆]\r\nk=也\r\n"_qs);
  // These lookups would fail if a second byte were taken as a bracket or an escape, because the
  // section names themselves contain such bytes.
  EXPECT_EQ(iniProfileRead(file, u"許功"_qs, u"名稱"_qs), u"許功蓋"_qs);
  EXPECT_EQ(iniProfileRead(file, u"也吆"_qs, u"k"_qs), u"也"_qs);
}

// Each row gives the starting content, the entry to write and the exact bytes expected. Untouched
// lines, with their blanks, comments and LF-only endings, must come through byte for byte. A
// replaced line is written as key=value with the stored key spelling. A new key goes after the
// section's last entry and before its trailing blank line. A missing section is appended with CRLF
// endings.
TEST(IniProfile, WritesOneLineAndKeepsTheRest) {
  const QByteArray base =
      "; header comment\r\n[PARAM]\r\n  CustName = Old  "
      "\r\nCalendar=YYYY/MM/DD\r\n\r\n[Other]\nk=v\n";
  struct Case {
    const char* name;
    QByteArray content;
    QString section, key, value;
    QByteArray expected;
  } cases[] = {
      {"replaces a value, keeps the stored key spelling", base, u"param"_qs, u"custname"_qs,
       u"New"_qs,
       "; header comment\r\n[PARAM]\r\nCustName=New\r\nCalendar=YYYY/MM/DD\r\n\r\n[Other]\nk=v\n"},
      {"adds a key after the section's last line, before its blank line", base, u"PARAM"_qs,
       u"DateSep"_qs, u"-"_qs,
       "; header comment\r\n[PARAM]\r\n  CustName = Old  "
       "\r\nCalendar=YYYY/MM/DD\r\nDateSep=-\r\n\r\n"
       "[Other]\nk=v\n"},
      {"keeps LF-only line endings of a replaced line", base, u"Other"_qs, u"k"_qs, u"w"_qs,
       "; header comment\r\n[PARAM]\r\n  CustName = Old  "
       "\r\nCalendar=YYYY/MM/DD\r\n\r\n[Other]\nk=w\n"},
      {"adds a missing section at the end", base, u"New"_qs, u"a"_qs, u"1"_qs,
       base + "[New]\r\na=1\r\n"},
      {"creates an empty file's content", "", u"PARAM"_qs, u"CustName"_qs, u"物料"_qs,
       "[PARAM]\r\nCustName=\xAA\xAB\xAE\xC6\r\n"},
      {"ends an unterminated last line first", "[A]\r\nx=1", u"A"_qs, u"y"_qs, u"2"_qs,
       "[A]\r\nx=1\r\ny=2\r\n"},
      {"adds a key to an empty section", "[A]\r\n[B]\r\n", u"A"_qs, u"y"_qs, u"2"_qs,
       "[A]\r\ny=2\r\n[B]\r\n"},
      {"empty key name changes nothing", base, u"PARAM"_qs, u""_qs, u"x"_qs, base},
  };
  // After the byte check, the output is read back to prove the written line parses to the same
  // value. The empty-key row skips this step because that write leaves the content unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray out = iniProfileWrite(c.content, c.section, c.key, c.value);
    EXPECT_EQ(out, c.expected);
    if (!c.key.isEmpty()) {
      EXPECT_EQ(iniProfileRead(out, c.section, c.key), c.value);
    }
  }
}

// The file lives in a temporary folder that is removed together with dir.
TEST(IniProfile, FileReadAndWrite) {
  QTemporaryDir dir;
  const QString file = dir.filePath(u"OXPARAM.INI"_qs);
  // Reading a file that does not exist yet gives an empty string instead of a failure.
  EXPECT_EQ(readProfileString(file, u"PARAM"_qs, u"GCNT"_qs), u""_qs);  // no file yet
  // The value holds an equals sign; the reader splits only at the first one, so "Provider=x" comes
  // back whole.
  ASSERT_TRUE(writeProfileString(file, u"PARAM"_qs, u"GCNT"_qs, u"Provider=x"_qs));
  ASSERT_TRUE(writeProfileString(file, u"PARAM"_qs, u"CustName"_qs, u"物料公司"_qs));
  EXPECT_EQ(readProfileString(file, u"param"_qs, u"gcnt"_qs), u"Provider=x"_qs);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file holds exactly the written lines, in writing order, with CRLF endings and nothing
  // before the first section.
  EXPECT_EQ(f.readAll(), toCp950(u"[PARAM]\r\nGCNT=Provider=x\r\nCustName=物料公司\r\n"_qs));
  // A missing folder is not created.
  EXPECT_FALSE(
      writeProfileString(dir.filePath(u"no/such/dir/x.ini"_qs), u"A"_qs, u"k"_qs, u"v"_qs));
  // Besides the false result, the absence of "no" shows that the writer creates none of the
  // missing folders.
  EXPECT_FALSE(QFile::exists(dir.filePath(u"no"_qs)));
}

}  // namespace
}  // namespace mat
