// Commands: the prepared catalogue lookup and the numbering stored procedure.
#include "app/values.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

class ClientCommand : public DbTest {};

// One prepared command runs four times, with only its parameter value changing between runs.
TEST_P(ClientCommand, PreparedQueryRunsAgainWithEachParameterValue) {
  // The text holds two percent signs verbatim and must come back unchanged.
  cnn->Execute("INSERT INTO Msg (MsgID, MsgText) VALUES ('ErrorDate', 'bad date %%1')");
  cnn->Execute("INSERT INTO Msg (MsgID, MsgText) VALUES ('FileExist', NULL)");
  auto cmd = std::make_shared<Command>();
  cmd->ActiveConnection = cnn;
  cmd->CommandText = "Select * From Msg Where MsgID = ?";
  cmd->CommandTimeout = 5;
  // A single unnamed varchar input of size 30 fills the one ? in the text.
  cmd->Parameters().Append(Command::CreateParameter("", adVarChar, adParamInput, 30));
  struct Case {
    const char* id;
    bool found;
    const char* text;
  };
  const Case cases[] = {
      {"ErrorDate", true, "bad date %%1"},
      {"FileExist", true, ""},  // NULL text reads as empty text
      {"Missing", false, ""},
      {"errordate", !isPostgres(), "bad date %%1"},  // the catalogue file compares case-blind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    cmd->Parameters()[0].Value = QString(c.id);
    auto rs = cmd->Execute();
    ASSERT_EQ(rs->State(), adStateOpen);
    // A found row means Eof is false straight after Execute.
    ASSERT_EQ(!rs->Eof(), c.found);
    if (c.found) {
      EXPECT_EQ(valueText(rs->Fields("MsgText").Value()), c.text);
    }
  }
}

TEST_P(ClientCommand, ParameterLongerThanItsSizeIsRefused) {
  Command cmd;
  cmd.ActiveConnection = cnn;
  cmd.CommandText = "Select * From Msg Where MsgID = ?";
  cmd.Parameters().Append(Command::CreateParameter("", adVarChar, adParamInput, 30));
  // 31 characters exceed the declared size of 30 and are refused; exactly 30 characters runs and
  // finds nothing.
  cmd.Parameters()[0].Value = QString(31, u'x');
  try {
    cmd.Execute();
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errParameterTooLong);
  }
  cmd.Parameters()[0].Value = QString(30, u'x');
  EXPECT_TRUE(cmd.Execute()->Eof());
}

TEST_P(ClientCommand, CommandWithoutOpenConnectionIsRefused) {
  Command cmd;
  cmd.CommandText = "Select 1";
  // A command with no connection throws; one whose connection was never opened throws
  // errObjectClosed.
  EXPECT_THROW(cmd.Execute(), RunError);
  cmd.ActiveConnection = std::make_shared<Connection>();
  try {
    cmd.Execute();
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errObjectClosed);
  }
}

TEST_P(ClientCommand, StoredProcedureHandsOutNumbersOfASeries) {
  Command cmd;
  cmd.ActiveConnection = cnn;
  cmd.CommandText = "getNoNext";
  cmd.CommandType = adCmdStoredProc;
  // Backends without stored procedures refuse to read the parameter list with errNotSupported, and
  // the rest of the test is skipped.
  if (!GetParam().storedProcedures) {
    try {
      cmd.Parameters().Refresh();
      FAIL();
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), errNotSupported);
    }
    return;
  }
  cmd.Parameters().Refresh();
  // Refresh reads five parameters: the return value first, then the inputs, with @pNoStr among the
  // outputs.
  ASSERT_EQ(cmd.Parameters().Count(), 5);
  EXPECT_EQ(cmd.Parameters()[0].Direction, adParamReturnValue);
  EXPECT_EQ(cmd.Parameters()[1].Direction, adParamInput);
  EXPECT_EQ(cmd.Parameters()["@pNoStr"].Direction, adParamOutput);
  // Series PO, with S, which starts the returned number text.
  cmd.Parameters()[1].Value = QString("PO");
  cmd.Parameters()[2].Value = QString("S");
  cmd.Execute();
  EXPECT_EQ(cmd.Parameters()["@pNoStr"].Value.toString(), "S-001");
  // @pNoNext is the number handed out, and the stored NoNext moves one past it, so after two calls
  // it is 3.
  EXPECT_EQ(cmd.Parameters()["@pNoNext"].Value.toInt(), 1);
  cmd.Execute();
  EXPECT_EQ(cmd.Parameters()["@pNoStr"].Value.toString(), "S-002");
  EXPECT_EQ(valueText(cnn->Execute("SELECT NoNext FROM xxNO")->Fields(0).Value()), "3");

  struct Case {
    int storedNext;
    const char* text;
  };
  // Below 1000 the number follows the prefix as a dash and three digits; from 1000 on, the digits
  // follow the prefix directly. The number handed out is the stored NoNext itself.
  const Case cases[] = {{999, "S-999"}, {1000, "S1000"}, {12345, "S12345"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cnn->Execute(QString("UPDATE xxNO SET NoNext = %1").arg(c.storedNext));
    cmd.Execute();
    EXPECT_EQ(cmd.Parameters()["@pNoStr"].Value.toString(), c.text);
    EXPECT_EQ(cmd.Parameters()["@pNoNext"].Value.toInt(), c.storedNext);
  }

  Command missing;
  missing.ActiveConnection = cnn;
  missing.CommandText = "noSuchProcedure";
  missing.CommandType = adCmdStoredProc;
  // An unknown procedure fails as soon as its parameters are read.
  EXPECT_THROW(missing.Parameters().Refresh(), RunError);
}

INSTANTIATE_TEST_SUITE_P(Db, ClientCommand, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
