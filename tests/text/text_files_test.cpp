/*
 * Tests the routine that reads one line from a device, the code-page-950 save and load of a plain
 * text control, and the routine that appends UTF-16 lines to a file. Each test checks the lines
 * read or the bytes on disk. A failure must show exactly one message box naming the routine, and a
 * success must show none.
 */
#include "text/text_files.h"

#include <QBuffer>
#include <QFile>

#include "platform/cp950.h"
#include "support/fixtures.h"
#include "text/text_control.h"

namespace mat {
namespace {

// Both helpers work inside the fixture's temporary folder. A file that cannot be opened reads as a
// marker text, so a missing file fails the comparison instead of matching an empty expectation.
class TextFiles : public test::MatTest {
 protected:
  QByteArray fileBytes(const QString& name) {
    QFile f(tmpPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(tmpPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// Every line ReadLine gives for the bytes, with its result, until the end of the data.
QStringList readAllLines(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QStringList lines;
  // Reading stops at the first false result once the buffer is at its end. A false result in
  // mid-data, which an empty line gives, lets the loop go on. The limit of 100 calls stops the
  // loop if the end is never reported.
  for (int guard = 0; guard < 100; ++guard) {
    // Each read starts from this text, so a call that leaves the output untouched shows as its hex
    // in the recorded line.
    QByteArray line = "unchanged";
    const bool ok = ReadLine(buffer, line);
    // Spaced hex keeps CR, LF and zero bytes visible. For example, "AB" read with true records as
    // "41 42 true".
    lines << QString::fromLatin1(line.toHex(' ')) + (ok ? u" true"_qs : u" false"_qs);
    if (!ok && buffer.atEnd()) break;
  }
  return lines;
}

QString hexOf(const char* text) { return QString::fromLatin1(QByteArray(text).toHex(' ')); }

TEST_F(TextFiles, ReadLine) {
  // Every case ends with this entry: the read past the end of data returns false and leaves the
  // line as it was. An empty line between CR LF pairs instead records as an empty hex with false.
  const QString unchanged = hexOf("unchanged") + u" false"_qs;
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {"CR LF ends lines, empty line reads false",
       "AB\r\n\r\nC",
       {hexOf("AB") + u" true"_qs, u" false"_qs, hexOf("C") + u" true"_qs, unchanged}},
      {"end of data ends the last line", "AB", {hexOf("AB") + u" true"_qs, unchanged}},
      {"lone CR becomes a blank", "A\rB\r\n", {hexOf("A B") + u" true"_qs, unchanged}},
      {"CR last in the data becomes a blank", "A\r", {hexOf("A ") + u" true"_qs, unchanged}},
      {"CR before CR LF",
       "A\r\r\nB",
       {hexOf("A ") + u" true"_qs, hexOf("B") + u" true"_qs, unchanged}},
      {"lone LF is an ordinary byte", "A\nB", {hexOf("A\nB") + u" true"_qs, unchanged}},
      {"zero byte becomes a blank", QByteArray("A\0B", 3), {hexOf("A B") + u" true"_qs, unchanged}},
      {"Big5 bytes kept raw", "\xB3\x5C\xA5\x5C\r\n", {u"b3 5c a5 5c true"_qs, unchanged}},
      {"empty data", "", {unchanged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAllLines(c.bytes), c.lines);
  }
  // None of these inputs, the empty one included, raises a message box.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(TextFiles, ReadLineFromAClosedDevice) {
  QBuffer closed;
  QByteArray line = "x";
  // A device that was never opened makes the call fail, leaves the line as given, and raises one
  // box naming ReadLine.
  EXPECT_FALSE(ReadLine(closed, line));
  EXPECT_EQ(line, QByteArray("x"));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (ReadLine)"_qs));
}

TEST_F(TextFiles, SaveAndLoadInCodePage950) {
  PlainTextControl box;
  box.value = u"許功蓋\r\n物料 A"_qs;
  TxtSaveFile(tmpPath("t.txt"), box);
  // The saved bytes are the code-page-950 form of the text with one CR LF added after it.
  EXPECT_EQ(fileBytes("t.txt"), toCp950(box.value) + "\r\n");

  PlainTextControl loaded;
  // The path is given with backslashes instead of slashes and still loads. The loaded text keeps
  // the CR LF that the save added.
  TxtLoadFile(tmpPath("t.txt").replace(u'/', u'\\'), loaded);
  EXPECT_EQ(loaded.value, box.value + u"\r\n"_qs);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(TextFiles, LoadAndSaveFailuresAreReported) {
  PlainTextControl box;
  box.value = u"kept"_qs;
  // A failed load keeps the control's value and raises one box that carries the routine name and
  // code 53.
  TxtLoadFile(tmpPath("missing.txt"), box);
  EXPECT_EQ(box.value, u"kept"_qs);
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (TxtLoadFile)"_qs));
  EXPECT_TRUE(ui.boxes[0].text.contains(u"代碼:  53"_qs));

  // Saving into a folder that does not exist raises a second box, which names TxtSaveFile.
  TxtSaveFile(tmpPath("no/such/folder/t.txt"), box);
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_TRUE(ui.boxes[1].text.contains(u"處理程序: (TxtSaveFile)"_qs));
}

TEST_F(TextFiles, WriteStrCodeAppendsUtf16Lines) {
  WriteStrCode(u"ab"_qs, tmpPath("w.bin"));
  WriteStrCode(u"許"_qs, tmpPath("w.bin"));
  // Each call appends its characters as UTF-16 with the low byte first, then CR LF as one byte
  // each: 4 + 2 for "ab" and 2 + 2 for the second call make 10 bytes.
  EXPECT_EQ(fileBytes("w.bin"), QByteArray("a\0b\0\r\n\x31\x8A\r\n", 10));
  EXPECT_TRUE(ui.boxes.isEmpty());

  // A failed write raises one box naming the routine as basBase_WriteStrCode.
  WriteStrCode(u"x"_qs, tmpPath("no/such/w.bin"));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (basBase_WriteStrCode)"_qs));
}

}  // namespace
}  // namespace mat
