// Program folder and name, and the development-build flag.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/dev_build.h"
#include "platform/program_info.h"

namespace mat {
namespace {

TEST(ProgramInfo, FolderAndNameOfTheExecutable) {
  EXPECT_EQ(programName(), u"test_platform"_qs);
  EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
  const struct {
    const char* name;
    QString path, folder, program;
  } cases[] = {
      {"no extension", u"/opt/ox/EXE/MAT318"_qs, u"/opt/ox/EXE"_qs, u"MAT318"_qs},
      {"extension removed", u"/opt/ox/EXE/MAT318.exe"_qs, u"/opt/ox/EXE"_qs, u"MAT318"_qs},
      {"only the last extension", u"/a/b/OX.MAT318.bin"_qs, u"/a/b"_qs, u"OX.MAT318"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setProgramPathForTest(c.path);
    EXPECT_EQ(programFolder(), c.folder);
    EXPECT_EQ(programName(), c.program);
  }
  setProgramPathForTest({});
  EXPECT_EQ(programName(), u"test_platform"_qs);
}

TEST(DevelopmentBuild, OnlyADevelopmentBuildCanBeADevelopmentRun) {
  if (!isDevelopmentBuild()) {
    EXPECT_FALSE(developmentRun());
    EXPECT_FALSE(setDevelopmentRunForTest(true));  // the hook cannot act
    EXPECT_FALSE(developmentRun());
    return;
  }
  EXPECT_TRUE(developmentRun());
  EXPECT_TRUE(setDevelopmentRunForTest(false));
  EXPECT_FALSE(developmentRun());
  EXPECT_TRUE(setDevelopmentRunForTest(true));
  EXPECT_TRUE(developmentRun());
}

}  // namespace
}  // namespace mat
