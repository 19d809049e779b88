/*
 * Prices pay lines from the pay item table and the staff wage data. calWage reads one staff
 * member's wage row and turns it into a monthly, daily or hourly rate. getPItem reads the pay
 * item, takes a working price from the calculator it is handed, a preset price or the item's
 * PPrice, and may then scale it by a rate pair. The public pairs share these two bodies and differ
 * only in presetPrice and the calculator passed. Both bodies write gvSQL, run on mainConnection
 * and close their row set after the guarded block.
 */
#include "business/wages.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "business/calendar.h"
#include "db/client.h"
#include "suite/connect.h"
#include "text/sql_text.h"

namespace mat {

namespace {

QString text(Recordset& rs, const char* column) {
  return valueText(rs.Fields(QString::fromLatin1(column)).Value());
}

bool calWage(const QString& perNo, const QString& refType, Currency& price,
             const QString& payPeriod, bool altBase) {
  std::shared_ptr<Recordset> rs;
  const bool found = guarded(QStringLiteral("bmLUMO_CalWage"), ShowRunError, false, [&](bool& ok) {
    const long double days = GetMonthDay(payPeriod);
    gvSQL =
        QStringLiteral(
            "Select WageType, basWage ,ACCPAY , AddPay , WorkHour ,HourPay , AccPay From PSTAFF ") +
        QStringLiteral(" Where PerNo = ") + QuoteStr(perNo);
    rs = mainConnection().Execute(gvSQL);
    if (rs->Eof()) return;
    // altBase prices from AccPay instead of BasWage and drops the additional pay to 0.
    const Currency base = Currency::fromText(text(*rs, altBase ? "AccPay" : "BasWage"));
    const Currency add = altBase ? Currency() : Currency::fromText(text(*rs, "AddPay"));
    const QString type = text(*rs, "WageType");
    long double hours = leadingNumber(text(*rs, "WorkHour"));
    const Currency hourly = Currency::fromText(text(*rs, "HourPay"));

    const bool monthly = type == u"A01" || type == u"A02";
    const bool daily = type == u"A03";
    const bool hourlyPaid = type == u"A04";
    const bool additional = type == u"A05";
    // Stays empty when refType or the pay type matches no branch, which leaves price as the caller
    // had it.
    std::optional<Currency> result;
    // Monthly rate: a daily base of 1000 over a 30-day month gives 30000.
    if (refType == u"M") {
      if (monthly)
        result = base;
      else if (daily)
        result = base.times(days);
      else if (hourlyPaid)
        result = hourly.times(days * hours);
      else if (additional)
        result = add;
    } else if (refType == u"D") {
      // Daily rate: a monthly base of 30000 over 31 days is R(967.7419...) = 967.74.
      if (monthly)
        result = roundCents(base, 1, days);
      else if (daily)
        result = base;
      else if (hourlyPaid)
        result = hourly.times(hours);
      else if (additional)
        result = roundCents(add, 1, days);
    } else if (refType == u"H") {
      // The 8-hour default applies only to hourly rates; the other references use hours as read.
      if (hours == 0) hours = 8;
      if (monthly)
        result = roundCents(base, 1, hours * days);
      else if (daily)
        result = roundCents(base, 1, hours);
      else if (hourlyPaid)
        result = hourly;
      else if (additional)
        result = roundCents(add, 1, hours * days);
    }
    // ok is true even when no branch matched, since the staff row exists.
    if (result) price = *result;
    ok = true;
  });
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return found;
}

bool getPItem(PItemRec& rec, bool presetPrice,
              bool (*calc)(const QString&, const QString&, Currency&, const QString&, bool)) {
  std::shared_ptr<Recordset> rs;
  const bool found = guarded(QStringLiteral("bmLUMO_GetPItem"), ShowRunError, false, [&](bool& ok) {
    gvSQL = QStringLiteral("Select * from PItem ") + QStringLiteral(" Where WageNo = ") +
            QuoteStr(rec.WageNo);
    rs = mainConnection().Execute(gvSQL);
    if (rs->Eof()) return;
    rec.WageName = text(*rs, "WageName");
    rec.PUnit = text(*rs, "PUnit");
    rec.Remark = text(*rs, "Remark");

    const QString ref = text(*rs, "RefPrice");
    Currency work;
    // Only these three references go to the calculator; the item's first letter B or C (either
    // case) switches it to AccPay.
    if (ref == u"M" || ref == u"H" || ref == u"D") {
      const bool altBase = rec.WageNo.startsWith(u'B', Qt::CaseInsensitive) ||
                           rec.WageNo.startsWith(u'C', Qt::CaseInsensitive);
      Currency calculated;
      // When the calculator answers false, work stays at 0.
      if (calc(rec.PerNo, ref, calculated, rec.PayPeriod, altBase)) work = calculated;
    } else if (presetPrice && !rec.Price.isZero()) {
      work = rec.Price;
    } else {
      work = Currency::fromText(text(*rs, "PPrice"));
    }

    const QString pYes = text(*rs, "PYes");
    if (!pYes.startsWith(u'Y', Qt::CaseInsensitive)) {
      rec.Price = work;
      ok = true;
      return;
    }
    // The pair comes from PYes' second character, else the fifth of PayPeriod: PYes "Y2" picks
    // pair 2, PYes "Y" with PayPeriod "24053" picks 3.
    const QChar pair = pYes.size() >= 2            ? pYes.at(1)
                       : rec.PayPeriod.size() >= 5 ? rec.PayPeriod.at(4)
                                                   : QChar();
    if (pair >= u'1' && pair <= u'4') {
      // Builds the column names of the pair, e.g. PChgM2 and PChgD2 for pair 2.
      const QByteArray n(1, static_cast<char>(pair.unicode()));
      const long double m = leadingNumber(text(*rs, ("PChgM" + n).constData()));
      const long double d = leadingNumber(text(*rs, ("PChgD" + n).constData()));
      // A work price of 1000 with PChgM 3 and PChgD 2 gives 1500.00; a zero divisor gives 0
      // instead of a division error.
      rec.Price = d == 0 ? Currency() : roundCents(work, m, d);
    } else {
      rec.Price = work;
    }
    ok = true;
  });
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return found;
}

}  // namespace

bool CalWage(const QString& perNo, const QString& refType, Currency& price,
             const QString& payPeriod, bool altBase) {
  return calWage(perNo, refType, price, payPeriod, altBase);
}

// Same body as CalWage; only the function address handed to getPItem differs.
bool CalWage2(const QString& perNo, const QString& refType, Currency& price,
              const QString& payPeriod, bool altBase) {
  return calWage(perNo, refType, price, payPeriod, altBase);
}

bool GetPItem(PItemRec& rec) { return getPItem(rec, true, &CalWage); }

// presetPrice false: an item without reference type ignores the Price already in rec.
bool GetPItem2(PItemRec& rec) { return getPItem(rec, false, &CalWage2); }

}  // namespace mat
