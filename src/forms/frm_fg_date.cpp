/*
 * Builds and runs the month calendar picker as a single window that instance() loads on first use
 * and a StateReset callback deletes. DoCalendar fills a seven-column grid with one month's days,
 * writes the date into lblDate_ and keeps "yyyy/MM" in the grid's tag. The arrow labels step the
 * month by reading the date back from lblDate_, so that label is the state month navigation
 * depends on. A click on a day builds "yyyy/MM/DD" from the tag and the cell, keeps it in tag_ and
 * accepts the dialog. PickDate clears tag_, runs the dialog and copies a non-empty tag_ into
 * DATEPICKED in display form.
 */
#include "forms/frm_fg_date.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "app/clock.h"
#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "forms/click_label.h"
#include "forms/flex_grid.h"
#include "forms/form_conventions.h"
#include "forms/grid_xlsx.h"
#include "forms/screen_units.h"
#include "platform/program_state.h"
#include "text/dates.h"

namespace mat {

namespace {

// Seven headings separated by '|', Sunday first, which matches DoCalendar placing Sunday in column
// 0.
constexpr const char16_t* kWeekHeadings = u"^週日|^週一|^週二|^週三|^週四|^週五|^週六";

// The arrow pictures of the month buttons: a yellow triangle pointing left or right.
QPixmap arrowPicture(bool left, int w, int h) {
  // The margins are 20 % of each side. For a 40 x 38 picture, mx is 8 and my is 7.6, so the left
  // arrow's tip sits at (8, 19) and its base at x 32.
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(255, 255, 0));
  const double mx = w * 0.2, my = h * 0.2;
  QPolygonF tri;
  if (left)
    tri << QPointF(mx, h / 2.0) << QPointF(w - mx, my) << QPointF(w - mx, h - my);
  else
    tri << QPointF(w - mx, h / 2.0) << QPointF(mx, my) << QPointF(mx, h - my);
  p.drawPolygon(tri);
  return pm;
}

// The Window colour is painted behind a QLabel only with autoFillBackground on, so both steps are
// needed for the back colour to show.
void colourLabel(QLabel* l, const QColor& text, const QColor& back) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Window, back);
  l->setPalette(p);
  l->setAutoFillBackground(true);
}

}  // namespace

namespace {
// QPointer reads null once the window is deleted, through the reset below or otherwise, and that
// is what lets instance() load a fresh one.
QPointer<frmFgDate>& loadedFgDate() {
  static QPointer<frmFgDate> form;
  return form;
}
// When no window is loaded, data() is null and the delete does nothing.
const StateReset unloadFgDate([] { delete loadedFgDate().data(); });
}  // namespace

frmFgDate& frmFgDate::instance() {
  QPointer<frmFgDate>& form = loadedFgDate();
  if (!form) form = new frmFgDate();
  return *form;
}

frmFgDate::frmFgDate()
    : QDialog(nullptr),
      imgPrev_(new ClickLabel({}, this)),
      Label1_(new QLabel(QStringLiteral("Label1"), this)),
      imgNext_(new ClickLabel({}, this)),
      lblDate_(new QLabel(QStringLiteral("Label1"), this)),
      cmdExit_(new QPushButton(QStringLiteral("離開"), this)),
      fgCal_(new FlexGrid(this)) {
  setObjectName(QStringLiteral("frmFgDate"));
  addXlsxExportMenu(fgCal_, fgCal_);
  setWindowTitle(QStringLiteral("選取日期"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("新細明體"), 12));
  // Client area: the designed 7050 x 5145 twips window holds the grid at 60,570 with
  // 6975 x 4455; keep the same margin right and below.
  setFixedSize(twipsToPx(60 + 6975 + 60), twipsToPx(570 + 4455 + 60));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 255));
  setPalette(pal);
  setAutoFillBackground(true);

  imgPrev_->setObjectName(QStringLiteral("imgPrev"));
  placeTwips(imgPrev_, 60, 0, 600, 570);
  // The picture is made after placeTwips so it takes the label's final pixel size. The same order
  // holds for imgNext_.
  imgPrev_->setPixmap(arrowPicture(true, imgPrev_->width(), imgPrev_->height()));
  imgNext_->setObjectName(QStringLiteral("imgNext"));
  placeTwips(imgNext_, 3420, 0, 600, 570);
  imgNext_->setPixmap(arrowPicture(false, imgNext_->width(), imgNext_->height()));

  Label1_->setObjectName(QStringLiteral("Label1"));
  placeTwips(Label1_, 690, 30, 2730, 465);
  Label1_->setAlignment(Qt::AlignCenter);
  QFont titleFont(QStringLiteral("Tahoma"), 18);
  titleFont.setBold(true);
  Label1_->setFont(titleFont);
  colourLabel(Label1_, QColor(255, 255, 0), QColor(0, 0, 255));

  lblDate_->setObjectName(QStringLiteral("lblDate"));
  placeTwips(lblDate_, 4050, 210, 2100, 345);
  lblDate_->setAlignment(Qt::AlignCenter);
  lblDate_->setFont(QFont(QStringLiteral("Tahoma"), 12));
  colourLabel(lblDate_, QColor(255, 0, 255), QColor(0x80, 0xFF, 0xFF));

  cmdExit_->setObjectName(QStringLiteral("cmdExit"));
  placeTwips(cmdExit_, 6150, 60, 885, 525);
  // Without this, the exit button could become the dialog's default button and take Enter.
  cmdExit_->setAutoDefault(false);
  connect(cmdExit_, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same

  fgCal_->setObjectName(QStringLiteral("fgCal"));
  placeTwips(fgCal_, 60, 570, 6975, 4455);
  fgCal_->setBorderStyle(flexBorderNone);
  fgCal_->setScrollBars(flexScrollBarNone);
  fgCal_->setFixedRows(1);
  // One heading row plus six week rows, because a month spans at most six calendar weeks.
  fgCal_->setRows(7);
  fgCal_->setCols(7);
  connect(fgCal_, &FlexGrid::clicked, this, &frmFgDate::fgCal_Click);
  connect(imgPrev_, &ClickLabel::clicked, this,
          [this] { stepMonth(-1, QStringLiteral("imgPrev_Click")); });
  connect(imgNext_, &ClickLabel::clicked, this,
          [this] { stepMonth(1, QStringLiteral("imgNext_Click")); });

  // The window opens on today's month and keeps it until DoCalendar draws another one.
  DoCalendar(nowLocal().date());
}

void frmFgDate::DoCalendar(const QDate& date) {
  guardedSub(QStringLiteral("DoCalendar"), ShowRunError, [&] {
    if (!date.isValid()) throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
    const int day = date.day();
    lblDate_->setText(DBDateDisp(date));
    const QDate first(date.year(), date.month(), 1);
    const int days = int(first.daysTo(first.addMonths(1)));
    const int lead = first.dayOfWeek() % 7;  // Sunday 0 .. Saturday 6

    fgCal_->clearCells();
    fgCal_->setFormatString(QString::fromUtf16(kWeekHeadings));
    fgCal_->setRow(1);
    // fgCal_Click appends the clicked day number to this tag, so it must match the month just
    // drawn.
    fgCal_->setTag(date.toString(QStringLiteral("yyyy/MM")));

    // col starts one column left of the 1st and is advanced before each write, wrapping from
    // column 6 to the next row. If the 1st is a Wednesday, lead is 3, so day 1 lands at (1,3) and
    // day 5 at (2,0).
    int row = 1, col = lead - 1, dayRow = 1, dayCol = 0;
    for (int n = 1; n <= days; ++n) {
      if (col == 6) {
        ++row;
        col = 0;
      } else {
        ++col;
      }
      fgCal_->setTextMatrix(row, col, QString::number(n));
      if (n == day) {
        dayRow = row;
        dayCol = col;
      }
    }
    // Only the week rows in use share the grid height. A 31-day month whose 1st is a Saturday ends
    // in row 6 and gets six rows. Any shorter layout divides by five, and row 6 then lies below
    // the visible area with scroll bars off.
    const int weeks = row == 6 ? 6 : 5;

    Label1_->setText(QString::number(date.year()) + QStringLiteral("年 ") +
                     QString::number(date.month()) + QStringLiteral("月"));

    const int colWidth = fgCal_->widthTwips() / 7;
    for (int c = 0; c < 7; ++c) fgCal_->setColWidth(c, colWidth);
    const int rowHeight = (fgCal_->heightTwips() - fgCal_->rowHeight(0)) / weeks;
    for (int r = 1; r <= 6; ++r) fgCal_->setRowHeight(r, rowHeight);

    fgCal_->select(dayRow, dayCol);
  });
}

// Clicks on the heading row, and on blank cells before the 1st or after the last day, pick
// nothing. The day is zero-padded, so tag "YYYY/MM" and cell "5" give "YYYY/MM/05".
void frmFgDate::fgCal_Click() {
  guardedSub(QStringLiteral("fgCal_Click"), ShowRunError, [this] {
    const int r = fgCal_->row();
    if (r < 1) return;
    const QString day = fgCal_->textMatrix(r, fgCal_->col());
    if (day.isEmpty()) return;
    const QString picked =
        fgCal_->tag() + u'/' + QStringLiteral("%1").arg(day.toInt(), 2, 10, QLatin1Char('0'));
    lblDate_->setText(DBDateDisp(picked));
    tag_ = picked;
    accept();
  });
}

// The shown month is read back from lblDate_, turning display form into stored form, so stepping
// needs that label to hold a readable date. QDate::addMonths clamps the day, so the 31st stepped
// into a 30-day month becomes the 30th.
void frmFgDate::stepMonth(int months, const QString& label) {
  guardedSub(label, ShowRunError, [&] {
    const auto shown = readAsDate(DBDateSave(lblDate_->text()));
    if (!shown) throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
    DoCalendar(shown->date().addMonths(months));
  });
}

bool frmFgDate::PickDate(const QVariant& pvDate) {
  return guarded(QStringLiteral("frmFgDate_PickDate"), ShowRunError, false, [&](bool& result) {
    // Cleared first so that leaving by Esc, the exit button or the close box leaves tag_ empty,
    // which makes the result false.
    tag_.clear();
    // A left-out argument (an invalid QVariant) keeps the month last shown. A value that cannot be
    // read as a date shows today's month.
    if (pvDate.isValid()) {
      const auto d = readAsDate(pvDate);
      DoCalendar(d ? d->date() : nowLocal().date());
    }
    setModal(true);
    exec();
    CenterForm(this);
    if (tag_.isEmpty()) return;
    DATEPICKED = DBDateDisp(tag_);
    result = true;
  });
}

}  // namespace mat
