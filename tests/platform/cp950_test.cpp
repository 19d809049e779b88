#include "platform/cp950.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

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

// A system without the code page 950 converter: no conversion to the code page is made
// (rather than Latin-1 with every Chinese character lost and nothing counted), reading
// loses nothing, and the reason is shown once however often a write is refused.
class Cp950Missing : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    detail::useCp950ConverterName("NO-SUCH-CODE-PAGE");
  }
  void TearDown() override { detail::useCp950ConverterName(nullptr); }
};

TEST_F(Cp950Missing, RefusesEveryConversionAndSaysWhyOnce) {
  const QString texts[] = {u"物料"_qs, u"ABC"_qs, u"a\u00e9b"_qs};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_THROW(toCp950(text), Cp950Unavailable);
    Cp950Loss loss;
    EXPECT_THROW(toCp950(text, loss), Cp950Unavailable);
    EXPECT_THROW(cp950Length(text), Cp950Unavailable);
  }
  EXPECT_EQ(fromCp950(QByteArray("A1 \xAA\xAB")), u"A1 \u00aa\u00ab"_qs);
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].style, vbOKOnly + vbCritical);
  EXPECT_TRUE(ui.boxes[0].text.startsWith(u"系統缺少 Big5 (CP950) 字碼轉換 (iconv: "_qs))
      << ui.boxes[0].text.toStdString();
  EXPECT_TRUE(ui.boxes[0].text.endsWith(u")，檔案不寫入"_qs)) << ui.boxes[0].text.toStdString();
  try {
    toCp950(u"物料"_qs);
  } catch (const Cp950Unavailable& e) {
    EXPECT_EQ(e.reason(), ui.boxes[0].text);
  }

  // The converter back: the same texts convert again.
  detail::useCp950ConverterName(nullptr);
  EXPECT_EQ(toCp950(u"物料"_qs), QByteArray("\xAA\xAB\xAE\xC6"));
  EXPECT_EQ(ui.boxes.size(), 1);
}

}  // namespace
}  // namespace mat
