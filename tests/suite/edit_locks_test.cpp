// Record edit locks: taking a free row, the take-over question for a held row, releasing,
// and two workstations racing for the same free row.
#include "suite/edit_locks.h"
#include "suite/connect.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

class EditLocks : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
    gvComputerName = "WS-A";
    gvUserID = "u01";
    cnn->Execute("INSERT INTO Supp (SuppNo, SuppName) VALUES ('S1', 'free')");
    cnn->Execute("INSERT INTO Supp (SuppNo, SuppName, EditInfo) VALUES ('S2', 'null', NULL)");
    cnn->Execute(
        "INSERT INTO Supp (SuppNo, SuppName, EditInfo, EditTime) "
        "VALUES ('S3', 'held', 'WS-B', '2024/05/17 14:03:09')");
  }
  qint64 rno(const char* no) {
    return scalar(*cnn, QStringLiteral("SELECT RNo FROM Supp WHERE SuppNo = '") + no + "'")
        .toLongLong();
  }
  QString holder(const char* no) {
    return scalar(*cnn, QStringLiteral("SELECT EditInfo FROM Supp WHERE SuppNo = '") + no + "'");
  }
  QString editTime(const char* no) {
    return scalar(*cnn, QStringLiteral("SELECT EditTime FROM Supp WHERE SuppNo = '") + no + "'");
  }
};

TEST_P(EditLocks, ByRecordNumber) {
  struct Case {
    const char* name;
    const char* supp;
    std::optional<int> answer;  // the answer to the take-over question, when one is asked
    bool held;
    QString holderAfter;
  } cases[] = {
      {"free row (empty) taken without a question", "S1", std::nullopt, true, "WS-A"},
      {"free row (NULL) taken without a question", "S2", std::nullopt, true, "WS-A"},
      {"held elsewhere, No leaves it", "S3", vbNo, false, "WS-B"},
      {"held elsewhere, Yes takes it over", "S3", vbYes, true, "WS-A"},
      {"held by this very workstation still asks", "S3", vbYes, true, "WS-A"},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    if (c.answer) ui.answers.enqueue(*c.answer);
    EXPECT_EQ(TXChkLock("Supp", rno(c.supp)), c.held) << c.name;
    EXPECT_EQ(holder(c.supp), c.holderAfter) << c.name;
    ASSERT_EQ(ui.boxes.size(), c.answer ? 1 : 0) << c.name;
    if (c.answer) {
      EXPECT_EQ(ui.boxes[0].style, vbExclamation + vbYesNo) << c.name;
      EXPECT_EQ(ui.boxes[0].title, "資料使用中") << c.name;
    }
  }
}

TEST_P(EditLocks, QuestionNamesTheHolderAndTheTime) {
  ui.answers.enqueue(vbNo);
  EXPECT_FALSE(TXChkLock("Supp", rno("S3")));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(
      ui.boxes[0].text,
      "<TXChkLOCK>\r\n本筆記錄已被工作站(WS-B)鎖定編輯\r\n    鎖定時間:2024/05/17 14:03:09\r\n"
      "    是否要繼續執行作業?");
}

TEST_P(EditLocks, MissingRowAndBadTable) {
  EXPECT_FALSE(TXChkLock("Supp", 9999));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, "");  // no catalogue open: the lookup gives empty text
  EXPECT_EQ(ui.boxes[0].style, vbOKOnly);
  EXPECT_FALSE(TXChkLock("NoSuchTable", 1));
  EXPECT_FALSE(TXUnLock("NoSuchTable", 1));
  EXPECT_FALSE(TXChkLockByKey("NoSuchTable", "SuppNo = 'S1'"));
  EXPECT_FALSE(TXUnLockByKEY("NoSuchTable", "SuppNo = 'S1'"));
  EXPECT_EQ(reportedLabels(ui),
            QStringList({"TXChkLock", "TXUnLock", "TXChkLockByKey", "TXUnLockByKEY"}));
}

TEST_P(EditLocks, ReleaseRunsWhoeverHoldsItAndStampsTheTime) {
  EXPECT_TRUE(TXUnLock("Supp", rno("S1")));  // not locked: still runs
  EXPECT_NE(editTime("S1"), "");
  EXPECT_TRUE(TXUnLock("Supp", rno("S3")));
  EXPECT_EQ(holder("S3"), "");
  EXPECT_NE(editTime("S3"), "2024/05/17 14:03:09");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(EditLocks, ByCallerCondition) {
  EXPECT_TRUE(TXChkLockByKey("Supp", "SuppNo = 'S1'"));
  EXPECT_EQ(holder("S1"), "u01");
  ui.answers.enqueue(vbNo);
  EXPECT_FALSE(TXChkLockByKey("Supp", "SuppNo = 'S3'"));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text,
            "<TXChkLOCKByKey>\r\nUSERIDWS-B\r\nEDITTIME2024/05/17 14:03:09\r\nConfirmEXEC?");
  EXPECT_EQ(ui.boxes[0].style, vbQuestion + vbYesNo);
  EXPECT_EQ(ui.boxes[0].title, "");

  EXPECT_FALSE(TXChkLockByKey("Supp", "SuppNo = 'none'"));
  EXPECT_EQ(ui.boxes.last().text, "ErrorKey");

  // A condition with OR stays one condition: the take of a free row does not spill over
  // onto a held row (whichever row the look sees first; a question is answered No).
  EXPECT_TRUE(TXUnLockByKEY("Supp", "SuppNo = 'S1'"));
  ui.answers.enqueue(vbNo);
  TXChkLockByKey("Supp", "SuppNo = 'S1' OR SuppNo = 'S3'");
  EXPECT_EQ(holder("S3"), "WS-B");
}

TEST_P(EditLocks, HolderNameIsQuoted) {
  gvComputerName = "O'Brien\\PC 許功蓋";
  EXPECT_TRUE(TXChkLock("Supp", rno("S1")));
  EXPECT_EQ(holder("S1"), gvComputerName);
}

TEST_P(EditLocks, TwoWorkstationsRacingForAFreeRowAreNotBothTold) {
  // Workstation B takes the row between A's look and A's take: A must not be told it holds
  // the row; it is shown B as the holder and asked.
  auto b = db->connect();
  const qint64 r = rno("S1");
  int looks = 0;
  setEditLockLookedHookForTest([&] {
    if (looks++ == 0)
      b->Execute("UPDATE Supp SET EditInfo = 'WS-B' WHERE RNo = " + QString::number(r) +
                 " AND (EditInfo IS NULL OR EditInfo = '')");
  });
  ui.answers.enqueue(vbNo);
  const bool held = TXChkLock("Supp", r);
  setEditLockLookedHookForTest({});
  EXPECT_FALSE(held);
  EXPECT_EQ(holder("S1"), "WS-B");
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains("(WS-B)"));
}

INSTANTIATE_TEST_SUITE_P(Db, EditLocks, MAT_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Pooler, EditLocks, MAT_POOLER_BACKENDS);

}  // namespace
}  // namespace mat::test
