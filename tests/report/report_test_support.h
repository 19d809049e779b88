#pragma once
// Reading laid-out report pages in tests: the text runs, shades and frames of a page.
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <vector>

#include <memory>

#include "report/print_doc.h"
#include "support/fixtures.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace mat::test {

// The primitives of one kind on a laid-out page; it holds the page they point into.
class PagePrims {
 public:
  PagePrims(PrintPage page, PagePrim::Kind kind)
      : page_(std::make_shared<PrintPage>(std::move(page))) {
    for (const PagePrim& p : page_->prims)
      if (p.kind == kind) prims_.push_back(&p);
  }
  size_t size() const { return prims_.size(); }
  bool empty() const { return prims_.empty(); }
  const PagePrim* operator[](size_t i) const { return prims_[i]; }
  auto begin() const { return prims_.begin(); }
  auto end() const { return prims_.end(); }

 private:
  std::shared_ptr<const PrintPage> page_;
  std::vector<const PagePrim*> prims_;
};

inline PagePrims primsOf(const PrintDoc& doc, int page, PagePrim::Kind kind) {
  return PagePrims(doc.page(page), kind);
}

inline QStringList textsOf(const PrintDoc& doc, int page) {
  QStringList out;
  for (const PagePrim* p : primsOf(doc, page, PagePrim::Text)) out << p->text;
  return out;
}

// The first text run of the page that reads exactly text.
inline std::optional<PagePrim> findText(const PrintDoc& doc, int page, const QString& text) {
  for (const PagePrim* p : primsOf(doc, page, PagePrim::Text))
    if (p->text == text) return *p;
  return std::nullopt;
}

// The material list's table strings.
inline const QString kLayout = QStringLiteral("<1100|<1800~|<1200~|<1000|>1200|<1300|<2500~|<700;");
inline const QString kHeading =
    QStringLiteral("物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註;");

}  // namespace mat::test
