#pragma once
// The small material master the report tests print: two suppliers and three materials,
// one of them with the table separators "|" and ";" in its name. Dates are shown as
// YYYY/MM/DD; the date literal quote follows the backend.
#include <QString>

#include "app/globals.h"
#include "db/client.h"

namespace mat::test {

inline void addReportMaterials(Connection& cnn, bool postgres) {
  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");
  gvDateQuote = postgres ? QStringLiteral("'") : QStringLiteral("#");
  const char* rows[] = {
      "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', '永豐五金行')",
      "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S02', '大同行')",
      "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
      "ReMark) "
      "VALUES ('A001', '六角螺栓', 'M6×20', '支', 'A', 12.5, '2004/05/03 00:00:00', 'S01', "
      "'常備料')",
      "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
      "ReMark) "
      "VALUES ('A002', 'O-Ring|密封圈;NBR', 'NBR', '個', 'B', 3, '2004/05/07 13:00:00', 'S01', "
      "NULL)",
      "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
      "ReMark) "
      "VALUES ('B001', '封箱膠帶', '48mm', '卷', 'C', 45, '2004/04/20 00:00:00', 'S02', NULL)",
  };
  for (const char* sql : rows) cnn.Execute(QString::fromUtf8(sql));
}

}  // namespace mat::test
