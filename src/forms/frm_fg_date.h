#pragma once
// frmFgDate: the date picker. One month as a calendar grid (Sunday in column 0, the day
// numbers in rows 1 to 6), arrows to the previous and next month, a click on a day
// picks it. PickDate shows the window modally; the picked date is then in DATEPICKED in
// the configured display form. The window is only hidden after use, so it keeps the
// month and day it showed last.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

class QLabel;
class QPushButton;

namespace mat {

class ClickLabel;
class FlexGrid;

class frmFgDate : public QDialog {
  Q_OBJECT

 public:
  // The loaded window, loading it (with today's month) on first use.
  static frmFgDate& instance();

  // pvDate given: the calendar shows that date's month (today's when pvDate is not a
  // date); left out: the calendar stays as it was left. True when a day was picked, its
  // date in DATEPICKED; false otherwise (DATEPICKED keeps its value). A failure before
  // the last step is reported under "frmFgDate_PickDate" and gives false.
  bool PickDate(const QVariant& pvDate = {});

  // Draws the month of date and selects its day. Failures under "DoCalendar".
  void DoCalendar(const QDate& date);

  QString DATEPICKED;  // the latest picked date, display form
  // The picked date as "YYYY/MM/DD" during one PickDate; empty when nothing was picked.
  QString tag() const { return tag_; }

  FlexGrid* fgCal() const { return fgCal_; }

 private:
  frmFgDate();
  void fgCal_Click();
  void stepMonth(int months, const QString& label);

  ClickLabel* imgPrev_;
  QLabel* Label1_;
  ClickLabel* imgNext_;
  QLabel* lblDate_;
  QPushButton* cmdExit_;
  FlexGrid* fgCal_;
  QString tag_;
};

}  // namespace mat
