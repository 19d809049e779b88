#pragma once
// Small helpers shared by the tests of the database routines.
#include <QString>

#include "app/values.h"
#include "db/client.h"
#include "platform/test_ui.h"

namespace mat::test {

// The first column of the first row of sql as text; "" when there is no row.
inline QString scalar(Connection& cnn, const QString& sql) {
  auto rs = cnn.Execute(sql);
  return rs->Eof() ? QString() : valueText(rs->Fields(0).Value());
}

// The labels of the error reports shown so far, in order.
inline QStringList reportedLabels(const RecordingUi& ui) {
  QStringList labels;
  const QString head = QStringLiteral("處理程序: (");
  for (const RecordedBox& box : ui.boxes)
    if (box.text.startsWith(head))
      labels << box.text.mid(head.size(), box.text.indexOf(QStringLiteral(")\r\n")) - head.size());
  return labels;
}

}  // namespace mat::test
