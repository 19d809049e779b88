/*
 * Tests the string helpers that split a path into folder, name and extension, and AddEndChar. It
 * also tests the file helpers IsFile, IsDir, MkDirs, ListDirFiles and ClearFile in the fixture's
 * temporary folder `tmp`, reached through tmpPath. Both '/' and '\\' count as separators.
 */
#include "text/paths.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include "support/fixtures.h"
#include "text/text_control.h"

namespace mat {
namespace {

using test::MatTest;

// GetPath drops the last separator and everything after it. GetFileNameNoExt and GetFileExt cut at
// the last dot anywhere in the path, even inside the folder part, so "C:\\A.D\\B" gives "C:\\A"
// and "D\\B". A path whose only separator comes first has an empty folder, while GetFileName keeps
// the whole text.
TEST(Paths, PathParts) {
  struct Case {
    const char* name;
    QString path;
    QString folder;  // GetPath
    QString file;    // GetFileName
    QString noExt;   // GetFileNameNoExt
    QString ext;     // GetFileExt
  } cases[] = {
      {"full path", u"C:\\A\\B.TXT"_qs, u"C:\\A"_qs, u"B.TXT"_qs, u"C:\\A\\B"_qs, u"TXT"_qs},
      {"no separator", u"B.TXT"_qs, u""_qs, u"B.TXT"_qs, u"B"_qs, u"TXT"_qs},
      {"only separator first", u"\\B.TXT"_qs, u""_qs, u"\\B.TXT"_qs, u"\\B"_qs, u"TXT"_qs},
      {"forward slashes", u"/u/x/a.tar.gz"_qs, u"/u/x"_qs, u"a.tar.gz"_qs, u"/u/x/a.tar"_qs,
       u"gz"_qs},
      {"dot in folder only", u"C:\\A.D\\B"_qs, u"C:\\A.D"_qs, u"B"_qs, u"C:\\A"_qs, u"D\\B"_qs},
      {"ending in separator", u"C:\\A\\"_qs, u"C:\\A"_qs, u""_qs, u"C:\\A\\"_qs, u""_qs},
      {"dot last", u"README."_qs, u""_qs, u"README."_qs, u"README"_qs, u""_qs},
      {"empty", u""_qs, u""_qs, u""_qs, u""_qs, u""_qs},
      {"Big5 0x5C characters are not separators", u"D:\\許功\\蓋.TXT"_qs, u"D:\\許功"_qs,
       u"蓋.TXT"_qs, u"D:\\許功\\蓋"_qs, u"TXT"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetPath(c.path), c.folder);
    EXPECT_EQ(GetFileName(c.path), c.file);
    EXPECT_EQ(GetFileNameNoExt(c.path), c.noExt);
    EXPECT_EQ(GetFileExt(c.path), c.ext);
  }
}

// The end character is added only when the text does not already end with it; empty text stays
// empty.
TEST(Paths, AddEndChar) {
  EXPECT_EQ(AddEndChar(u""_qs, u"\\"_qs), u""_qs);
  EXPECT_EQ(AddEndChar(u"C:\\A"_qs, u"\\"_qs), u"C:\\A\\"_qs);
  EXPECT_EQ(AddEndChar(u"C:\\A\\"_qs, u"\\"_qs), u"C:\\A\\"_qs);
  EXPECT_EQ(AddEndChar(u"許"_qs, u"\\"_qs), u"許\\"_qs);
}

class PathFiles : public MatTest {};

// IsDir accepts the temporary folder spelled with backslashes as well. A missing path or empty
// text is neither a file nor a folder, and shows no box.
TEST_F(PathFiles, IsFileAndIsDir) {
  QFile f(tmpPath("a.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    const char* name;
    QString path;
    bool isFile;
    bool isDir;
  } cases[] = {
      {"file", tmpPath("a.txt"), true, false},
      {"folder", tmp.path(), false, true},
      {"folder with backslashes", fsPath(tmp.path()).replace(u'/', u'\\'), false, true},
      {"missing", tmpPath("none"), false, false},
      {"empty", u""_qs, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFile(c.path), c.isFile);
    EXPECT_EQ(IsDir(c.path), c.isDir);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// MkDirs creates every missing level and accepts levels that already exist. When a file stands
// where a folder is needed it throws RunError with `errPathNotFound`.
TEST_F(PathFiles, MkDirsCreatesEveryLevel) {
  const QString deep = tmp.path().replace(u'/', u'\\') + u"\\a\\b\\c\\"_qs;
  MkDirs(deep);
  EXPECT_TRUE(IsDir(tmpPath("a/b/c")));
  MkDirs(deep);  // existing levels are fine
  QFile blocker(tmpPath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    MkDirs(tmpPath("file/sub"));
    FAIL() << "a file in the way must fail";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errPathNotFound);
  }
}

// ListDirFiles replaces the list's items with the names of ordinary files only, leaving out the
// hidden file and the subfolder. A missing folder leaves the list empty.
TEST_F(PathFiles, ListDirFilesListsOrdinaryFilesOnly) {
  for (const char* name : {"b.txt", "a.csv", ".hidden"}) {
    QFile f(tmpPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
  PlainListControl list;
  list.items = {u"old"_qs};
  ListDirFiles(list, tmp.path());
  // Sorted before comparing, so the test does not depend on the order the folder is read in.
  std::sort(list.items.begin(), list.items.end());
  EXPECT_EQ(list.items, (QStringList{u"a.csv"_qs, u"b.txt"_qs}));
  ListDirFiles(list, tmpPath("missing"));
  EXPECT_TRUE(list.items.isEmpty());
}

// ClearFile cuts an existing file to zero bytes and creates a missing one. When the folder itself
// is missing it does nothing and shows no box.
TEST_F(PathFiles, ClearFile) {
  QFile f(tmpPath("x.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("content");
  f.close();
  ClearFile(tmpPath("x.txt"));
  EXPECT_EQ(QFileInfo(tmpPath("x.txt")).size(), 0);
  ClearFile(tmpPath("new.txt"));
  EXPECT_TRUE(IsFile(tmpPath("new.txt")));
  ClearFile(tmpPath("missing/y.txt"));  // ignored
  EXPECT_FALSE(IsFile(tmpPath("missing/y.txt")));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat
