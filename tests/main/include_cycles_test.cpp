// The source tree's dependencies point one way: no file of src/ reaches, through the
// headers it includes, back to the header or source of its own name (a header and its
// source count as one unit, so a.cpp including b.h while b.cpp includes a.h is a cycle).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

// Unit name (path below src/ without its extension) -> the units it includes.
Graph includeGraph(const fs::path& src) {
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  Graph g;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path p = entry.path();
    if (p.extension() != ".h" && p.extension() != ".cpp") continue;
    const std::string unit = fs::relative(p, src).replace_extension().generic_string();
    g[unit];
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const fs::path target = src / m[1].str();
      if (!fs::exists(target)) continue;  // generated headers, outside src/
      std::string to = fs::path(m[1].str()).replace_extension().generic_string();
      if (to != unit) g[unit].insert(to);
    }
  }
  return g;
}

// One cycle per unit that lies on one, as "a -> b -> a".
std::vector<std::string> cycles(const Graph& g) {
  std::vector<std::string> found;
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& u) {
    state[u] = 1;
    path.push_back(u);
    auto it = g.find(u);
    if (it != g.end()) {
      for (const std::string& v : it->second) {
        if (state[v] == 1) {
          std::string text;
          for (auto p = std::find(path.begin(), path.end(), v); p != path.end(); ++p) text += *p + " -> ";
          found.push_back(text + v);
        } else if (state[v] == 0) {
          visit(v);
        }
      }
    }
    path.pop_back();
    state[u] = 2;
  };
  for (const auto& [u, _] : g)
    if (state[u] == 0) visit(u);
  return found;
}

TEST(SourceTree, HasNoIncludeCycle) {
  // The checker itself: a pair that includes each other through their sources is found.
  const Graph pair = {{"a/x", {"a/y"}}, {"a/y", {"a/x"}}, {"a/z", {"a/x"}}};
  ASSERT_EQ(cycles(pair).size(), 1u);

  const Graph g = includeGraph(fs::path(MAT318_SOURCE_TREE) / "src");
  ASSERT_GT(g.size(), 100u) << "the source tree was not found";
  const std::vector<std::string> found = cycles(g);
  std::string listed;
  for (const std::string& c : found) listed += "\n  " + c;
  EXPECT_TRUE(found.empty()) << "include cycles:" << listed;
}

}  // namespace
