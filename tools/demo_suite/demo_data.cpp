/*
 * Builds the demo rows in memory: suppliers from a fixed walk through the place, core and kind
 * tables, materials drawn from per-family tables by a seeded generator, and a fixed set of
 * business master rows. Apart from the counts and the day passed in, no input is read, so equal
 * arguments give equal rows. Each materials call seeds a new generator and takes six draws per
 * row, so a row's text depends only on its index and the day, and its supplier number also depends
 * on supplierCount. Numeric fields are kept as SQL number text so that demo_db can splice them in.
 */
#include "demo_data.h"

#include <array>

using namespace Qt::StringLiterals;

namespace mat::demo {
namespace {

// A small linear congruential generator: the same numbers on every machine.
class Lcg {
 public:
  explicit Lcg(quint32 seed) : s_(seed) {}
  // Arithmetic wraps modulo 2^32 because s_ is quint32, and the low 8 bits are dropped, leaving 24
  // bits. For example, seed 318 gives 318 × 1664525 + 1013904223 = 1543223173, and its first
  // result is 1543223173 >> 8 = 6028215.
  quint32 next() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }
  // Returns a value in [0, n) by taking the remainder. The first draw from seed 318 is 6028215 % 6
  // = 3, so material 0 takes index 3 of family A's names.
  int below(int n) { return int(next() % quint32(n)); }

 private:
  quint32 s_;
};

// Draws one index below N, so every call uses exactly one value from the generator.
template <std::size_t N>
QString pick(Lcg& r, const std::array<const char16_t*, N>& list) {
  return QString::fromUtf16(list[std::size_t(r.below(int(N)))]);
}

constexpr std::array<const char16_t*, 12> kPlaces = {u"台北", u"新北", u"桃園", u"新竹",
                                                     u"台中", u"彰化", u"嘉義", u"台南",
                                                     u"高雄", u"屏東", u"宜蘭", u"花蓮"};
constexpr std::array<const char16_t*, 16> kCores = {
    u"永豐", u"大昌", u"金興", u"三陽", u"宏達", u"順發", u"建華", u"榮泰",
    u"聯成", u"正隆", u"福記", u"長興", u"東元", u"益新", u"協和", u"裕民"};
constexpr std::array<const char16_t*, 8> kKinds = {
    u"五金行",     u"化工有限公司", u"電子股份有限公司", u"紙業股份有限公司",
    u"塑膠工業社", u"機械有限公司", u"實業股份有限公司", u"貿易行"};

// One major category: its letter, the word lists that pick draws from, and the half-open price
// range [minCents, maxCents) in hundredths.
struct Family {
  const char16_t* lType;
  std::array<const char16_t*, 6> names;
  std::array<const char16_t*, 4> specs;
  std::array<const char16_t*, 3> units;
  int minCents;
  int maxCents;
};

// Major categories A..F: raw material, packing, hardware, electronics, chemicals, office.
const std::array<Family, 6> kFamilies = {{
    {u"A",
     {u"冷軋鋼板", u"鋁合金板", u"不銹鋼棒", u"黃銅管", u"PP塑膠粒", u"ABS塑膠粒"},
     {u"1.2mm×1219×2438", u"3mm 6061-T6", u"SUS304 φ20", u"25kg/包"},
     {u"公斤", u"片", u"支"},
     2500,
     480000},
    {u"B",
     {u"瓦楞紙箱", u"封箱膠帶", u"氣泡布", u"PE收縮膜", u"棧板", u"標籤貼紙"},
     {u"60×40×40cm 五層", u"48mm×90m 透明", u"寬120cm", u"1100×1100mm"},
     {u"個", u"卷", u"箱"},
     300,
     65000},
    {u"C",
     {u"六角螺栓", u"不銹鋼螺絲", u"彈簧墊圈", u"O'Ring 密封圈", u"深溝滾珠軸承", u"平鍵"},
     {u"M6×20", u"M8×35 SUS304", u"6204ZZ", u"NBR 20×2.5"},
     {u"支", u"個", u"盒"},
     50,
     38000},
    {u"D",
     {u"電解電容", u"積層陶瓷電容", u"碳膜電阻", u"LED 指示燈", u"繼電器", u"保險絲"},
     {u"100μF/25V", u"0.1μF 0603", u"1/4W 10KΩ", u"DC24V 5A"},
     {u"個", u"盤", u"包"},
     10,
     25000},
    {u"E",
     {u"切削油", u"潤滑脂", u"工業酒精", u"脫脂劑", u"環氧樹脂", u"防鏽油"},
     {u"18L/桶", u"400g/條", u"95% 20L", u"AB膠 1kg"},
     {u"桶", u"公升", u"罐"},
     8000,
     560000},
    {u"F",
     {u"影印紙", u"原子筆", u"檔案夾", u"計算機", u"釘書機", u"白板筆"},
     {u"A4 80磅 500張", u"0.5mm 藍", u"A4 二孔", u"12位數"},
     {u"包", u"支", u"個"},
     500,
     95000},
}};

// Two of the six entries are empty, so about a third of the materials get an empty remark.
constexpr std::array<const char16_t*, 6> kRemarks = {u"",           u"",         u"常備料",
                                                     u"需驗收報告", u"急件優先", u"長期合約價"};

}  // namespace

// Uses no generator. The name is a pure function of i, so the same count always yields the same
// list, and a shorter list is a prefix of a longer one.
QList<Supplier> suppliers(int count) {
  QList<Supplier> out;
  out.reserve(count);
  const int cores = int(kCores.size()), kinds = int(kKinds.size()), places = int(kPlaces.size());
  for (int i = 0; i < count; ++i) {
    // Distinct combinations first (12 × 16 × 8 = 1536); beyond that a branch number.
    const int p = i % places, c = (i / places) % cores, k = (i / (places * cores)) % kinds;
    QString name = QString::fromUtf16(kPlaces[std::size_t(p)]) +
                   QString::fromUtf16(kCores[std::size_t(c)]) +
                   QString::fromUtf16(kKinds[std::size_t(k)]);
    // Counts complete passes through all 1536 combinations. For example, i = 1536 restarts at
    // combination 0 with round 1, and the suffix carries 2.
    const int round = i / (places * cores * kinds);
    if (round > 0) name += QStringLiteral(" 第%1分公司").arg(round + 1);
    // Numbers are zero-padded to width 4: i = 0 gives S0001. A field width does not truncate, so i
    // = 9999 gives S10000.
    out.append({QStringLiteral("S%1").arg(i + 1, 4, 10, QLatin1Char('0')), name});
  }
  return out;
}

// A fresh seed on each call means the rows never depend on earlier calls.
QList<Material> materials(int count, int supplierCount, const QDate& today) {
  QList<Material> out;
  out.reserve(count);
  Lcg r(318);
  for (int i = 0; i < count; ++i) {
    // Families rotate A to F by index. For example, i = 7 is family B with running number 7 / 6 +
    // 1 = 2, which gives B00002.
    const Family& f = kFamilies[std::size_t(i % int(kFamilies.size()))];
    Material m;
    m.lType = QString::fromUtf16(f.lType);
    m.no =
        m.lType + QStringLiteral("%1").arg(i / int(kFamilies.size()) + 1, 5, 10, QLatin1Char('0'));
    m.name = pick(r, f.names);
    m.dscp = pick(r, f.specs);
    m.unit = pick(r, f.units);
    // below returns [0, max − min), so the price lies in [minCents, maxCents). It is never 0,
    // because every family's minCents is at least 10.
    const int cents = f.minCents + r.below(f.maxCents - f.minCents);
    // Whole amounts drop the decimals, so 2500 gives "25", while 2550 gives "25.50" and 2505 gives
    // "25.05".
    m.price =
        cents % 100 == 0
            ? QString::number(cents / 100)
            : QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // Subtracts 0 to 729 days, so the date falls within the 730 days up to and including today.
    m.buyDate = today.addDays(-r.below(730));
    // This branch takes no draw, so the generator sequence stays the same whatever supplierCount
    // is. The no-supplier test runs first, so an index that meets both tests gets no supplier.
    // With supplierCount ≤ 0, suppNo stays empty. Otherwise i = 5 with 3 suppliers gives S0003.
    if (i % 97 == 96) {
      m.suppNo.clear();
    } else if (i % 89 == 88) {
      m.suppNo = QStringLiteral("S9999");
    } else if (supplierCount > 0) {
      m.suppNo = QStringLiteral("S%1").arg(i % supplierCount + 1, 4, 10, QLatin1Char('0'));
    }
    // The remark is drawn last, making six draws per material in a fixed order (name, spec, unit,
    // price, date, remark). Reordering them would change every later row.
    m.remark = pick(r, kRemarks);
    out.append(m);
  }
  return out;
}

BusinessMasters businessMasters() {
  BusinessMasters m;
  m.companies = {
      {u"C01"_s, u"台北"_s, u"台北總公司"_s, u"A01"_s},
      {u"C02"_s, u"台中"_s, u"台中分公司"_s, u"B01"_s},
      {u"C03"_s, u"高雄"_s, u"高雄分公司"_s, u"C01"_s},
  };
  // Numbers stay as SQL text. E002's "NULL" is spliced into the INSERT without quotes, so it
  // becomes an SQL NULL working hour.
  m.staff = {
      {u"E001"_s, u"王大明"_s, u"經理"_s, u"A01"_s, u"A01"_s, u"52000"_s, u"45000"_s, u"3000"_s,
       u"8"_s, u"0"_s},
      {u"E002"_s, u"李美玲"_s, u"會計"_s, u"A01"_s, u"A02"_s, u"38000"_s, u"33000"_s, u"2000"_s,
       u"NULL"_s, u"0"_s},
      {u"E003"_s, u"陳志豪"_s, u"技術員"_s, u"B01"_s, u"A03"_s, u"1400"_s, u"1200"_s, u"500"_s,
       u"8"_s, u"0"_s},
      {u"E004"_s, u"林淑芬"_s, u"工讀生"_s, u"B01"_s, u"A04"_s, u"0"_s, u"0"_s, u"0"_s, u"4"_s,
       u"183"_s},
      {u"E005"_s, u"張家豪"_s, u"業務"_s, u"C01"_s, u"A05"_s, u"0"_s, u"0"_s, u"6200"_s, u"8"_s,
       u"0"_s},
      {u"E006"_s, u"黃國華"_s, u"倉管"_s, u"C01"_s, u"A01"_s, u"36000"_s, u"30000"_s, u"1500"_s,
       u"7.5"_s, u"0"_s},
  };
  m.accounts = {
      {u"1101"_s, u"現金"_s},     {u"1102"_s, u"銀行存款"_s}, {u"1131"_s, u"應收票據"_s},
      {u"2101"_s, u"應付帳款"_s}, {u"4101"_s, u"銷貨收入"_s}, {u"5101"_s, u"進貨"_s},
      {u"6101"_s, u"薪資支出"_s},
  };
  m.customers = {
      {u"K001"_s, u"大同股份有限公司"_s, u"大同"_s, u"E005"_s},
      {u"K002"_s, u"全家便利商店股份有限公司"_s, u"全家"_s, u"E005"_s},
      {u"K003"_s, u"歐尼爾貿易 O'Neil Trading"_s, u"歐尼爾"_s, u"E001"_s},
  };
  m.banks = {
      {u"004"_s, u"臺銀"_s, u"臺灣銀行"_s},         {u"005"_s, u"土銀"_s, u"臺灣土地銀行"_s},
      {u"006"_s, u"合庫"_s, u"合作金庫商業銀行"_s}, {u"007"_s, u"一銀"_s, u"第一商業銀行"_s},
      {u"808"_s, u"玉山"_s, u"玉山商業銀行"_s},
  };
  // one is captured by reference, so it must outlive each item call. Every call happens before
  // return, so it does.
  const QString one = u"1"_s;
  // Rate pairs: 1 = 4/3 (first two overtime hours), 2 = 5/3, 3 = 2/1, 4 = 1/1.
  auto item = [&](const char16_t* no, const char16_t* name, const char16_t* unit,
                  const char16_t* price, const char16_t* ref, const char16_t* pYes,
                  const char16_t* remark) {
    // Aggregate order follows PayItem's fields. The rate pairs are numerator and denominator by
    // index, so chgM[0] / chgD[0] = 4/3 and chgM[3] / chgD[3] = 1/1.
    PayItem p{
        QString::fromUtf16(no),        QString::fromUtf16(name),   QString::fromUtf16(unit),
        QString::fromUtf16(price),     QString::fromUtf16(ref),    QString::fromUtf16(pYes),
        {u"4"_s, u"5"_s, u"2"_s, one}, {u"3"_s, u"3"_s, one, one}, QString::fromUtf16(remark)};
    return p;
  };
  m.payItems = {
      item(u"A01", u"本薪", u"月", u"0", u"M", u"N", u"依人員薪資類別"),
      item(u"A02", u"伙食津貼", u"月", u"2400", u"", u"N", u"固定金額"),
      item(u"D01", u"日薪", u"日", u"0", u"D", u"N", u"月薪者依當月天數"),
      item(u"H01", u"平日加班", u"時", u"0", u"H", u"Y1", u"前二小時 4/3"),
      item(u"H02", u"延長加班", u"時", u"0", u"H", u"Y2", u"第三小時起 5/3"),
      item(u"H03", u"假日加班", u"時", u"0", u"H", u"Y", u"倍率依計薪期間第五碼"),
      item(u"B01", u"績效獎金", u"月", u"0", u"M", u"N", u"依調整後底薪"),
      item(u"C01", u"全勤獎金", u"日", u"0", u"D", u"Y4", u"依調整後底薪"),
      item(u"W01", u"交通津貼", u"次", u"150", u"", u"Y3", u"每次 150，倍率 2"),
  };
  return m;
}

}  // namespace mat::demo
