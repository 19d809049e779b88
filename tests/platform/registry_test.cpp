/*
 * Tests a registry emulation that stores each root's keys in its own file, named by registryFile.
 * Values are typed as DWORD, text or bytes, are carried in RegValue, and can be set only under a
 * key already made by regCreateKey. Key paths and value names match regardless of letter case. The
 * fixture deletes the HKEY_CURRENT_USER file before and after each test, so every test starts with
 * no keys.
 */
#include "platform/registry.h"

#include <QFile>

#include <gtest/gtest.h>

namespace mat {
namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(registryFile(HKEY_CURRENT_USER)); }
  void TearDown() override { QFile::remove(registryFile(HKEY_CURRENT_USER)); }
  const QString key = u"Software\\OX\\MAT318"_qs;
};

TEST_F(Registry, TypedValuesRoundTrip) {
  ASSERT_TRUE(regCreateKey(HKEY_CURRENT_USER, key));
  // Only the field that matches the type is filled; the others stay empty.
  RegValue dword{RegType::Dword, 0xFFFFFFFFu, {}, {}};
  RegValue sz{RegType::Sz, 0, u"物料 ;=,\"x\""_qs, {}};
  // The explicit length 4 keeps the leading zero byte and the bytes after it.
  RegValue binary{RegType::Binary, 0, {}, QByteArray("\x00\x01\xFF\x5C", 4)};
  RegValue emptyBinary{RegType::Binary, 0, {}, {}};
  const struct {
    const char* name;
    QString valueName;
    RegValue value;
  } cases[] = {
      {"dword keeps all 32 bits", u"Count"_qs, dword},
      {"text with syntax characters", u"Name"_qs, sz},
      {"bytes including zero and backslash", u"Blob"_qs, binary},
      {"empty byte array", u"Nothing"_qs, emptyBinary},
      {"value name with slashes", u"a/b\\c"_qs, sz},
      {"the key's default (unnamed) value", u""_qs, dword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(regSetValue(HKEY_CURRENT_USER, key, c.valueName, c.value));
    EXPECT_EQ(regQueryValue(HKEY_CURRENT_USER, key, c.valueName), c.value);
  }
  // Key paths and value names ignore letter case, and stray backslashes.
  EXPECT_EQ(regQueryValue(HKEY_CURRENT_USER, u"\\software\\ox\\\\mat318\\"_qs, u"COUNT"_qs), dword);
  // Text is stored as code page 950 holds it.
  ASSERT_TRUE(
      regSetValue(HKEY_CURRENT_USER, key, u"Accent"_qs, {RegType::Sz, 0, u"a\u00e9b"_qs, {}}));
  // é has no code page 950 form, so it is stored and read back as "?".
  EXPECT_EQ(regQueryValue(HKEY_CURRENT_USER, key, u"Accent"_qs)->text, u"a?b"_qs);
}

TEST_F(Registry, KeysMustExistAndRootsMustBeKnown) {
  const RegValue v{RegType::Dword, 1, {}, {}};
  // A key that was never created rejects the value and no file appears.
  EXPECT_FALSE(regSetValue(HKEY_CURRENT_USER, key, u"x"_qs, v));
  EXPECT_FALSE(QFile::exists(registryFile(HKEY_CURRENT_USER)));  // nothing created
  ASSERT_TRUE(regCreateKey(HKEY_CURRENT_USER, key));
  EXPECT_TRUE(regKeyExists(HKEY_CURRENT_USER, u"Software\\OX"_qs));  // parents made too
  EXPECT_FALSE(regKeyExists(HKEY_LOCAL_MACHINE, key));               // roots are separate
  EXPECT_FALSE(regSetValue(HKEY_LOCAL_MACHINE, key, u"x"_qs, v));
  EXPECT_FALSE(regSetValue(HKEY_CURRENT_USER, key + u"\\Sub"_qs, u"x"_qs, v));
  // An unknown root has no file, as registryFile's empty result shows, so nothing can be created
  // under it. A path made only of backslashes names no key.
  EXPECT_FALSE(regCreateKey(0x12345678u, key));
  EXPECT_FALSE(regCreateKey(HKEY_CURRENT_USER, u"\\\\"_qs));
  EXPECT_EQ(registryFile(0x12345678u), u""_qs);
}

TEST_F(Registry, DeleteValue) {
  ASSERT_TRUE(regCreateKey(HKEY_CURRENT_USER, key));
  ASSERT_TRUE(regSetValue(HKEY_CURRENT_USER, key, u"x"_qs, {RegType::Dword, 7, {}, {}}));
  // "X" deletes "x" because names ignore case. The second delete fails because nothing is left.
  EXPECT_TRUE(regDeleteValue(HKEY_CURRENT_USER, key, u"X"_qs));
  EXPECT_EQ(regQueryValue(HKEY_CURRENT_USER, key, u"x"_qs), std::nullopt);
  EXPECT_FALSE(regDeleteValue(HKEY_CURRENT_USER, key, u"x"_qs));
  EXPECT_FALSE(regDeleteValue(HKEY_CURRENT_USER, u"No\\Such"_qs, u"x"_qs));
  EXPECT_TRUE(regKeyExists(HKEY_CURRENT_USER, key));  // the key itself stays
}

}  // namespace
}  // namespace mat
