#pragma once
// The frame lines of a report page, joined: the bottom of one row is the top of the next,
// and the edges of rows one under the other make one line each, so a page of rows strokes
// a few dozen lines rather than eleven a row. The lines cover what the rows' own would.
// Both page renderers (the painter's and the PDF writer's) draw them.
#include <QLine>
#include <QList>
#include <QRect>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace mat {

// Frame lines: half a point.
inline constexpr int kFrameTwips = 10;

class FrameLines {
 public:
  void across(int y, int x1, int x2) { across_[y].push_back({x1, x2}); }
  void down(int x, int y1, int y2) { down_[x].push_back({y1, y2}); }
  // A row's frame: its top and bottom, and an edge down at every x of edges.
  void frame(const QRect& r, const std::vector<int>& edges) {
    across(r.top(), r.left(), r.left() + r.width());
    across(r.top() + r.height(), r.left(), r.left() + r.width());
    for (int x : edges) down(x, r.top(), r.top() + r.height());
  }
  QList<QLine> lines() {
    QList<QLine> out;
    for (auto& [y, spans] : across_)
      for (const auto& [a, b] : joined(spans)) out.append(QLine(a, y, b, y));
    for (auto& [x, spans] : down_)
      for (const auto& [a, b] : joined(spans)) out.append(QLine(x, a, x, b));
    return out;
  }

 private:
  using Spans = std::vector<std::pair<int, int>>;
  static Spans joined(Spans& spans) {
    std::sort(spans.begin(), spans.end());
    Spans out;
    for (const auto& s : spans) {
      if (!out.empty() && s.first <= out.back().second)
        out.back().second = std::max(out.back().second, s.second);
      else
        out.push_back(s);
    }
    return out;
  }
  std::map<int, Spans> across_;
  std::map<int, Spans> down_;
};

}  // namespace mat
