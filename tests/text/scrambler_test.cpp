/*
 * Tests Encrypt, which combines each character with the key character at the same position,
 * starting the key over when it runs out. It checks round trips, reported failures, and
 * EncryptPwd's hex form built on it. It also covers the key read from the settings file and the
 * password form kept in settings. Fixture tests check `ui.boxes` for boxes shown.
 */
#include "text/scrambler.h"

#include "app/settings.h"
#include "support/fixtures.h"

namespace mat {
namespace {

class Scrambler : public test::MatTest {};

// Each row checks three things: the scrambled text, an unchanged length, and that a second Encrypt
// with the same key restores the text.
TEST_F(Scrambler, Encrypt) {
  struct Case {
    const char* name;
    QString text;
    QString key;
    QString scrambled;
  } cases[] = {
      {"empty text", u""_qs, u"OX_FEN"_qs, u""_qs},
      {"empty text with empty key", u""_qs, u""_qs, u""_qs},
      {"ascii", u"abc"_qs, u"OX_FEN"_qs, u".:<"_qs},
      {"key used again after its end", u"aaa"_qs, u"AB"_qs, u" # "_qs},
      {"equal characters give zero characters", u"OX"_qs, u"OX_FEN"_qs,
       QString::fromUtf16(u"\0\0", 2)},
      {"Chinese code AAAB xor 4F is AAE4", u"物"_qs, u"OX_FEN"_qs, u"芯"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString once = Encrypt(c.text, c.key);
    EXPECT_EQ(once, c.scrambled);
    EXPECT_EQ(once.size(), c.text.size());
    EXPECT_EQ(Encrypt(once, c.key), c.text);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each failure gives "" with exactly one box naming Encrypt. An empty key fails even though empty
// text with an empty key does not.
TEST_F(Scrambler, EncryptFailuresAreReported) {
  struct Case {
    const char* name;
    QString text;
    QString key;
  } cases[] = {
      {"empty key", u"abc"_qs, u""_qs},
      // 許 is B3 5C; B3 5C xor 41 = B3 1D, and 1D is no trail byte.
      {"no character for the result", u"許"_qs, u"A"_qs},
      // AAAB xor AEC6 = 046D: neither one byte nor a Big5 pair.
      {"Chinese against Chinese", u"物"_qs, u"料"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per row so each row counts only its own box.
    ui.boxes.clear();
    EXPECT_EQ(Encrypt(c.text, c.key), u""_qs);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (Encrypt)"_qs));
  }
}

// EncryptPwd writes four hex digits per scrambled character, low byte first, e.g. "abc" gives
// "2E003A003C00". A character that cannot be scrambled gives "" with no box. The key defaults to
// the suite's "OX_FEN".
TEST_F(Scrambler, EncryptPwd) {
  struct Case {
    const char* name;
    QString password;
    QString stored;
  } cases[] = {
      {"empty", u""_qs, u""_qs},
      {"four digits per character, ascii high bytes 00", u"abc"_qs, u"2E003A003C00"_qs},
      {"seventh character meets the first key character", u"OX_FENO"_qs,
       u"0000000000000000000000000000"_qs},
      {"unscramblable gives empty without a box", u"許"_qs, u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncryptPwd(c.password), c.stored);
  }
  EXPECT_EQ(scrambleKey(), u"OX_FEN"_qs);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Points `gvIniFile` at a temporary file. Until the file exists scrambleKey keeps the suite's key;
// once the PARAM/ScrambleKey entry is written, that value is used.
TEST_F(Scrambler, KeyFromTheSettingsFile) {
  gvIniFile = tmpPath("OXPARAM.INI");
  EXPECT_EQ(scrambleKey(), u"OX_FEN"_qs);  // no file: the suite's key
  WriteIni(gvIniFile, u"PARAM"_qs, u"ScrambleKey"_qs, u"K1"_qs);
  EXPECT_EQ(scrambleKey(), u"K1"_qs);
  // "a" xor "K" = 2A, "b" xor "1" = 53.
  EXPECT_EQ(EncryptPwd(u"ab"_qs), u"2A005300"_qs);
}

// A server password a settings file keeps: never the clear text, and back whole.
TEST_F(Scrambler, PasswordKeptInTheSettingsFile) {
  // The kept form must never contain the clear password. It must read back whole, also when
  // lower-cased. Text that is not a kept form reads back as "".
  for (const QString& pwd : {QStringLiteral("s3cret"), QStringLiteral("pw with ;=\"' and blanks"),
                             QStringLiteral("OX_FEN")}) {
    const QString kept = passwordForSettings(pwd);
    EXPECT_FALSE(kept.contains(pwd)) << pwd.toStdString();
    EXPECT_EQ(passwordFromSettings(kept), pwd);
    EXPECT_EQ(passwordFromSettings(kept.toLower()), pwd);
  }
  for (const char* junk : {"", "12345", "ZZZZ", "s3cret"})
    EXPECT_EQ(passwordFromSettings(QString::fromLatin1(junk)), QString()) << junk;
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat
