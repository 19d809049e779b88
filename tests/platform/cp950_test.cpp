#include "platform/cp950.h"

#include <gtest/gtest.h>

namespace mat {
namespace {

TEST(Cp950, RoundTripsAndWidths) {
  struct Case {
    const char* name;
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"ascii", u"ABC 123"_qs, "ABC 123"},
      {"chinese two bytes each", u"物料"_qs, "\xAA\xAB\xAE\xC6"},
      {"second byte 0x5C", u"許功蓋"_qs, "\xB3\\\xA5\\\xBB\\"},
      {"empty", u""_qs, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toCp950(c.text), c.bytes);
    EXPECT_EQ(fromCp950(c.bytes), c.text);
    EXPECT_EQ(cp950Length(c.text), c.bytes.size());
  }
}

TEST(Cp950, UnmappableAndInvalidNeverFail) {
  EXPECT_EQ(toCp950(u"a\u00e9b"_qs), QByteArray("a?b"));
  EXPECT_EQ(fromCp950(QByteArray("a\xA4", 2)), u"a\ufffd"_qs);  // truncated lead byte
}

}  // namespace
}  // namespace mat
