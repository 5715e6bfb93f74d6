#pragma once
// Shared helpers of the tree-building tests: matrices, unrooted edge sets of trees, peer fixture files.
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/RandomNumbers.h"
#include "core/StringList.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest::test {

// A full square matrix owned by the test.
struct TMatrix {
  explicit TMatrix(int n) : N(n), G(std::make_unique<TDistMatrixGuard>(n, true)) {}
  TMatrix(int n, const std::vector<double>& values) : TMatrix(n) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) (*G)[i][j] = values[static_cast<size_t>(i * n + j)];
  }
  double* operator[](int i) const { return (*G)[i]; }
  PDistanceMatrix Get() const { return G->Get(); }
  std::vector<double> Values() const {
    std::vector<double> v;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) v.push_back((*G)[i][j]);
    return v;
  }
  void CopyFrom(const TMatrix& other) {
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) (*G)[i][j] = other[i][j];
  }
  int N;
  std::unique_ptr<TDistMatrixGuard> G;
};

// Symmetric, zero diagonal, off-diagonal values uniform in [lo, hi).
inline TMatrix RandomMatrix(int n, uint64_t seed, double lo = 0.05, double hi = 1.0) {
  TMatrix m(n);
  TRandomEngine e(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m[i][j] = m[j][i] = u(e);
  return m;
}

// Small integers, so that every sum the joining makes is exact and ties are common.
inline TMatrix IntegerMatrix(int n, uint64_t seed, int maxValue) {
  TMatrix m(n);
  TRandomEngine e(seed);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m[i][j] = m[j][i] = static_cast<double>(1 + RandomIntBelow(e, maxValue));
  return m;
}

// Path-length distances of a tree (branch lengths of its node pairs).
inline TMatrix AdditiveMatrix(const TTreeData& t) {
  const int n = t.NoOfOTUs();
  const int total = 2 * n - 1;
  std::vector<int> parent(total, -1);
  for (int k = 0; k < n - 1; ++k) {
    parent[t.GetNode(k).des1] = n + k;
    parent[t.GetNode(k).des2] = n + k;
  }
  auto toRoot = [&](int v) {
    std::map<int, double> d;
    double s = 0;
    for (; v >= 0; v = parent[v]) {
      d[v] = s;
      if (parent[v] >= 0) s += t.GetBLen(v);
    }
    return d;
  };
  TMatrix m(n);
  for (int i = 0; i < n; ++i) {
    const auto di = toRoot(i);
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      double s = 0;
      int v = j;
      for (; !di.count(v); v = parent[v]) s += t.GetBLen(v);
      m[i][j] = s + di.at(v);
    }
  }
  return m;
}

// A random rooted binary tree in node-pair form with lengths in [0.01, 0.5).
inline std::unique_ptr<TTreeData> RandomTree(int n, uint64_t seed) {
  TRandomEngine e(seed);
  std::uniform_real_distribution<double> u(0.01, 0.5);
  auto t = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int> pool;
  for (int i = 0; i < n; ++i) pool.push_back(i);
  for (int k = 0; k < n - 1; ++k) {
    const auto a = static_cast<size_t>(RandomIntBelow(e, pool.size()));
    const int x = pool[a];
    pool.erase(pool.begin() + static_cast<long>(a));
    const auto b = static_cast<size_t>(RandomIntBelow(e, pool.size()));
    const int y = pool[b];
    pool.erase(pool.begin() + static_cast<long>(b));
    t->SetNode(k, x, y);
    pool.push_back(n + k);
  }
  for (int i = 0; i < 2 * n - 2; ++i) t->SetBLen(i, u(e));
  return t;
}

// The tree's edges as splits (the side without taxon 0, as 0/1 text) with their lengths; the two
// branches at the root form one edge.
inline std::map<std::string, double> UnrootedEdges(const TTreeData& t) {
  const int n = t.NoOfOTUs();
  const int total = 2 * n - 1;
  std::vector<std::string> below(total, std::string(n, '0'));
  std::vector<int> parent(total, -1);
  for (int i = 0; i < n; ++i) below[i][i] = '1';
  for (int k = 0; k < n - 1; ++k) {
    parent[t.GetNode(k).des1] = n + k;
    parent[t.GetNode(k).des2] = n + k;
  }
  // Children before parents regardless of numbering.
  std::vector<int> order;
  std::vector<int> stack{t.FindRoot()};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    order.push_back(v);
    if (v >= n) {
      stack.push_back(t.GetNode(v - n).des1);
      stack.push_back(t.GetNode(v - n).des2);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int v = *it;
    if (v < n) continue;
    const auto& a = below[t.GetNode(v - n).des1];
    const auto& b = below[t.GetNode(v - n).des2];
    for (int i = 0; i < n; ++i) below[v][i] = (a[i] == '1' || b[i] == '1') ? '1' : '0';
  }
  std::map<std::string, double> edges;
  const int root = t.FindRoot();
  for (int v = 0; v < total; ++v) {
    if (v == root) continue;
    std::string key = below[v];
    if (key[0] == '1')
      for (char& c : key) c = c == '1' ? '0' : '1';
    edges[key] += t.GetBLen(v);
  }
  return edges;
}

// Robinson-Foulds distance over the non-trivial splits.
inline int RobinsonFoulds(const std::map<std::string, double>& a, const std::map<std::string, double>& b) {
  auto nontrivial = [](const std::string& s) {
    int ones = 0;
    for (char c : s) ones += c == '1';
    return ones > 1 && ones < static_cast<int>(s.size()) - 1;
  };
  int rf = 0;
  for (const auto& [k, v] : a)
    if (nontrivial(k) && !b.count(k)) ++rf;
  for (const auto& [k, v] : b)
    if (nontrivial(k) && !a.count(k)) ++rf;
  return rf;
}

inline double MaxLengthDifference(const std::map<std::string, double>& a,
                                  const std::map<std::string, double>& b) {
  double worst = 0;
  for (const auto& [k, v] : a) {
    auto it = b.find(k);
    worst = std::max(worst, it == b.end() ? std::fabs(v) : std::fabs(v - it->second));
  }
  for (const auto& [k, v] : b)
    if (!a.count(k)) worst = std::max(worst, std::fabs(v));
  return worst;
}

inline TStringList TaxonNames(int n) {
  TStringList names;
  for (int i = 0; i < n; ++i) names.Add("t" + std::to_string(i));
  return names;
}

// A tree read from Newick text with taxa named t0..t(n-1) in that order.
inline std::unique_ptr<TTreeData> TreeFromNewick(const std::string& text, int n) {
  TTreeList list;
  const TStringList names = TaxonNames(n);
  if (!list.ImportFromNewick(text, &names)) return nullptr;
  return list.ExtractTree(0);
}

// The strict lower triangle of an n x n matrix, row by row, into a full symmetric matrix.
inline TMatrix ReadLowerTriangle(std::istream& in, int n) {
  TMatrix m(n);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      in >> m[i][j];
      m[j][i] = m[i][j];
    }
  return m;
}

// A matrix stored by the fixture scripts: the taxon count, then the strict lower triangle.
inline TMatrix ReadMatrixFile(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  in >> n;
  return ReadLowerTriangle(in, n);
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kest::test
