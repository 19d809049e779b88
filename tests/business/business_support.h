#pragma once
// The business library's tests: a fresh database on each backend with the dialect set
// from the connection and the library's own variables emptied.
#include <QStringList>

#include "business/lookups.h"
#include "suite/connect.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"
#include "text/sql_text.h"

namespace mat::test {

class BusinessTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
  }
  void exec(const QStringList& statements) {
    for (const QString& s : statements) cnn->Execute(s);
  }
  void setParam(const QString& id, const QString& value) {
    cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (" + QuoteStr(id) + ", " +
                 QuoteStr(value) + ")");
  }
};

}  // namespace mat::test
