// The source tree's dependencies point one way: no file of src/ reaches, through the
// headers it includes, back to the header or source of its own name (a header and its
// source count as one unit, so a.cpp including b.h while b.cpp includes a.h is a cycle);
// and no file includes a folder above its own in src/layers.txt, the list the build links by.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
          for (auto p = std::find(path.begin(), path.end(), v); p != path.end(); ++p)
            text += *p + " -> ";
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

// src/layers.txt: folder -> the folders it may include directly.
using Layers = std::map<std::string, std::vector<std::string>>;

Layers readLayers(const fs::path& file) {
  Layers layers;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string folder, below;
    words >> folder;
    auto& list = layers[folder];
    while (words >> below) list.push_back(below);
  }
  return layers;
}

// The layer of a unit: the longest folder of the list that holds it ("db/sqlite/x" is db's,
// "platform/qt/x" platform/qt's). Empty when no folder holds it.
std::string layerOf(const Layers& layers, const std::string& unit) {
  std::string best;
  for (const auto& [folder, _] : layers)
    if (unit.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

// Every include that goes from a layer to one it may not reach, as "from -> to".
std::vector<std::string> layerBreaches(const Graph& g, const Layers& layers) {
  std::map<std::string, std::set<std::string>> reach;  // folder -> itself and all below it
  std::function<const std::set<std::string>&(const std::string&)> reachOf =
      [&](const std::string& folder) -> const std::set<std::string>& {
    auto it = reach.find(folder);
    if (it != reach.end()) return it->second;
    std::set<std::string> r{folder};
    if (auto l = layers.find(folder); l != layers.end())
      for (const std::string& below : l->second) {
        const auto& sub = reachOf(below);
        r.insert(sub.begin(), sub.end());
      }
    return reach[folder] = r;
  };
  std::vector<std::string> found;
  for (const auto& [unit, targets] : g) {
    const std::string from = layerOf(layers, unit);
    for (const std::string& to : targets) {
      const std::string layer = layerOf(layers, to);
      if (from.empty() || layer.empty() || !reachOf(from).count(layer))
        found.push_back(unit + " -> " + to);
    }
  }
  return found;
}

TEST(SourceTree, IncludesOnlyTheLayersBelow) {
  // The checker itself: a lower layer reaching up, and a sibling reaching sideways, are found;
  // a reach two layers down and a backend's include of its own folder are not.
  const Layers toy = {{"a", {}}, {"b", {"a"}}, {"c", {"b"}}, {"d", {"b"}}};
  const Graph uses = {{"a/x", {"b/y"}}, {"c/z", {"a/x", "d/w"}}, {"b/sub/y", {"b/y"}}};
  ASSERT_EQ(layerBreaches(uses, toy), (std::vector<std::string>{"a/x -> b/y", "c/z -> d/w"}));

  const fs::path src = fs::path(MAT318_SOURCE_TREE) / "src";
  const Layers layers = readLayers(src / "layers.txt");
  ASSERT_GT(layers.size(), 10u) << "src/layers.txt was not read";
  const Graph g = includeGraph(src);
  std::string listed;
  for (const std::string& b : layerBreaches(g, layers)) listed += "\n  " + b;
  EXPECT_TRUE(listed.empty()) << "includes against src/layers.txt:" << listed;

  // The backends serve the client from below: they share its values and the backend
  // interface, never the client itself.
  std::string upward;
  for (const auto& [unit, targets] : g)
    if (unit.rfind("db/", 0) == 0 && unit.find('/', 3) != std::string::npos &&
        targets.count("db/client"))
      upward += "\n  " + unit;
  EXPECT_TRUE(upward.empty()) << "backends that include db/client.h:" << upward;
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
