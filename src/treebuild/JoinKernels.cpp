#include "treebuild/JoinKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tree/TreeData.h"

namespace kest {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Below this many taxa the triangle fits the caches and a full scan costs less than sorting partners.
constexpr int32_t kBoundedFrom = 1000;

int64_t JoinProgressValue(int64_t n, int64_t r) {
  return n * (n - 1) - (r - 1) * (r - 2);
}

// Branch lengths of the two clusters that neighbour joining merges (p1 before p2 in scan order).
void NJLengths(int32_t r, double d12, double r1, double r2, double& b1, double& b2) {
  if (r == 2) {
    b1 = d12 / 2;
    b2 = d12 / 2;
    return;
  }
  const double rm2 = static_cast<double>(r - 2);
  b1 = ((rm2 * d12 + r1) - r2) / rm2 / 2;
  b2 = ((rm2 * d12 - r1) + r2) / rm2 / 2;
}

bool AllFinite(PDistanceMatrix D, int32_t n) {
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j)
      if (!std::isfinite(D[i][j])) return false;
  return true;
}

bool JoinReference(TJoinCriterion criterion, PDistanceMatrix D, int32_t n, TTreeData& tree,
                   const TJoinProgress& progress, TRandomEngine* shuffle) {
  std::vector<int32_t> row(n), node(n), order(n);
  std::vector<double> size(n, 1.0), R(n, 0.0);
  for (int32_t i = 0; i < n; ++i) row[i] = node[i] = i;
  auto cell = [&](int32_t a, int32_t b) -> double& {
    if (a > b) std::swap(a, b);
    return D[row[b]][row[a]];
  };
  for (int32_t r = n; r >= 2; --r) {
    if (criterion == jcNJ)
      for (int32_t a = 0; a < r; ++a) {
        double s = 0;
        for (int32_t k = 0; k < r; ++k)
          if (k != a) s += cell(a, k);
        R[a] = s;
      }
    for (int32_t k = 0; k < r; ++k) order[k] = k;
    if (shuffle)
      for (int32_t k = 0; k < r; ++k) {
        const auto u = static_cast<int32_t>(RandomIntBelow(*shuffle, static_cast<uint64_t>(r - k)));
        std::swap(order[k], order[k + u]);
      }
    const double rm2 = static_cast<double>(r - 2);
    auto crit = [&](int32_t a, int32_t b) {
      return criterion == jcNJ ? rm2 * cell(a, b) - (R[a] + R[b]) : cell(a, b);
    };
    int32_t ba = order[0], bb = order[1];
    double best = crit(ba, bb);
    for (int32_t i = 1; i < r; ++i)
      for (int32_t j = 0; j < i; ++j) {
        const double v = crit(order[i], order[j]);
        if (v <= best) {
          best = v;
          ba = order[i];
          bb = order[j];
        }
      }
    const int32_t p1 = std::min(ba, bb), p2 = std::max(ba, bb);
    const double d12 = cell(p1, p2);
    double b1 = d12 / 2, b2 = d12 / 2;
    if (criterion == jcNJ) NJLengths(r, d12, R[p1], R[p2], b1, b2);
    tree.SetNode(n - r, node[p1], node[p2]);
    tree.SetBLen(node[p1], b1);
    tree.SetBLen(node[p2], b2);
    for (int32_t k = 0; k < r; ++k) {
      if (k == p1 || k == p2) continue;
      double& c1 = cell(p1, k);
      const double c2 = cell(p2, k);
      c1 =
          criterion == jcNJ ? ((c1 + c2) - d12) / 2 : (size[p1] * c1 + size[p2] * c2) / (size[p1] + size[p2]);
    }
    node[p1] = 2 * n - r;
    size[p1] += size[p2];
    row.erase(row.begin() + p2);
    node.erase(node.begin() + p2);
    size.erase(size.begin() + p2);
    if (progress && progress(JoinProgressValue(n, r))) return false;
  }
  return true;
}

// Minimum over j < len of the row criterion; dead columns carry R = -inf (NJ) or P = +inf (UPGMA).
double RowMinScalar(TJoinCriterion criterion, const double* row, const double* w, int32_t len, double rm2,
                    double wi) {
  double best = kInf;
  if (criterion == jcNJ) {
    for (int32_t j = 0; j < len; ++j) best = std::min(best, rm2 * row[j] - (wi + w[j]));
  } else {
    for (int32_t j = 0; j < len; ++j) best = std::min(best, row[j] + w[j]);
  }
  return best;
}

__attribute__((target("avx2"))) inline __m256d NJLanes(const double* row, const double* w, __m256d vr,
                                                       __m256d vw) {
  return _mm256_sub_pd(_mm256_mul_pd(vr, _mm256_loadu_pd(row)), _mm256_add_pd(vw, _mm256_loadu_pd(w)));
}

__attribute__((target("avx2"))) inline __m256d UPGMALanes(const double* row, const double* w) {
  return _mm256_add_pd(_mm256_loadu_pd(row), _mm256_loadu_pd(w));
}

__attribute__((target("avx2"))) double RowMinAvx2(TJoinCriterion criterion, const double* row,
                                                  const double* w, int32_t len, double rm2, double wi) {
  __m256d m0 = _mm256_set1_pd(kInf), m1 = m0, m2 = m0, m3 = m0;
  int32_t j = 0;
  if (criterion == jcNJ) {
    const __m256d vr = _mm256_set1_pd(rm2), vw = _mm256_set1_pd(wi);
    for (; j + 16 <= len; j += 16) {
      m0 = _mm256_min_pd(m0, NJLanes(row + j, w + j, vr, vw));
      m1 = _mm256_min_pd(m1, NJLanes(row + j + 4, w + j + 4, vr, vw));
      m2 = _mm256_min_pd(m2, NJLanes(row + j + 8, w + j + 8, vr, vw));
      m3 = _mm256_min_pd(m3, NJLanes(row + j + 12, w + j + 12, vr, vw));
    }
    for (; j + 4 <= len; j += 4) m0 = _mm256_min_pd(m0, NJLanes(row + j, w + j, vr, vw));
  } else {
    for (; j + 16 <= len; j += 16) {
      m0 = _mm256_min_pd(m0, UPGMALanes(row + j, w + j));
      m1 = _mm256_min_pd(m1, UPGMALanes(row + j + 4, w + j + 4));
      m2 = _mm256_min_pd(m2, UPGMALanes(row + j + 8, w + j + 8));
      m3 = _mm256_min_pd(m3, UPGMALanes(row + j + 12, w + j + 12));
    }
    for (; j + 4 <= len; j += 4) m0 = _mm256_min_pd(m0, UPGMALanes(row + j, w + j));
  }
  m0 = _mm256_min_pd(_mm256_min_pd(m0, m1), _mm256_min_pd(m2, m3));
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, m0);
  double best = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
  return std::min(best, RowMinScalar(criterion, row + j, w + j, len - j, rm2, wi));
}

// The last j < len whose criterion equals value (the row's minimum).
int32_t RowLastIndexOf(TJoinCriterion criterion, const double* row, const double* w, int32_t len, double rm2,
                       double wi, double value) {
  for (int32_t j = len - 1; j >= 0; --j) {
    const double v = criterion == jcNJ ? rm2 * row[j] - (wi + w[j]) : row[j] + w[j];
    if (v == value) return j;
  }
  return -1;
}

// A partner in the bounded NJ search's lists: its distance (the matrix value itself) and node number.
struct TPartner {
  double D;
  int32_t Node;
};

// How many of its nearest partners a new cluster keeps sorted; the rest are read from the matrix when a
// step's bound reaches past them, and then the cluster keeps twice as many.
constexpr size_t kPartnersKept = 128;

// Keeps the nearest count of all into list, sorted; true when none was left out.
bool KeepNearest(std::vector<TPartner>& all, std::vector<TPartner>& list, size_t count) {
  auto byD = [](const TPartner& x, const TPartner& y) { return x.D < y.D; };
  const bool whole = all.size() <= count;
  if (!whole)
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count - 1), all.end(), byD);
  list.assign(all.begin(), whole ? all.end() : all.begin() + static_cast<std::ptrdiff_t>(count));
  std::sort(list.begin(), list.end(), byD);
  return whole;
}

// Rows and columns are physical matrix rows in scan order; joined-away rows stay in place as dead
// entries until enough of them have gathered, then the live triangle is moved together.
//
// The bounded search (NJ only) finds the same pair as the full scan without reading whole rows: each
// live cluster keeps its nearest partners sorted by distance (of the clusters that existed when it was
// made, so every live pair belongs to the list of its younger member), and since Q(i,j) >= (r-2) d(i,j)
// - (R(i) + max R) holds in floating point too (each step is monotone), a row's walk stops at the first
// entry whose bound exceeds the best Q so far; a walk that runs past the kept partners reads the whole
// row and keeps twice as many of its nearest. Ties are broken as the scan breaks them: the last pair in scan
// order, i.e. the greatest (row, column) of positions.
bool JoinFast(TJoinCriterion criterion, PDistanceMatrix D, int32_t n, TTreeData& tree,
              const TJoinProgress& progress, bool avx2, bool bounded) {
  std::vector<int32_t> node(n);
  std::vector<char> alive(n, 1);
  std::vector<double> size(n, 1.0), w(n, 0.0);
  for (int32_t i = 0; i < n; ++i) node[i] = i;
  int32_t m = n;
  int32_t dead = 0;
  auto cell = [&](int32_t a, int32_t b) -> double& { return a > b ? D[a][b] : D[b][a]; };
  // Exact net divergences of the live rows, summed in scan order: row i's own sum runs along its row,
  // then the rows below add to it one by one (kept in that order, in two loops that need not wait on
  // each other's sums).
  auto recomputeR = [&] {
    for (int32_t i = 0; i < m; ++i) w[i] = 0;
    for (int32_t i = 1; i < m; ++i) {
      const double* rowi = D[i];
      double own = 0;
      for (int32_t j = 0; j < i; ++j) own += rowi[j];
      double* wj = w.data();
      for (int32_t j = 0; j < i; ++j) wj[j] += rowi[j];
      w[i] = own;
    }
  };
  if (criterion == jcNJ) recomputeR();
  bounded = bounded && criterion == jcNJ;
  // Per position: the sorted nearest partners, whether they are all of its partners, the start of their
  // live part and a lower bound of every partner's distance; per node number: its position or -1.
  std::vector<std::vector<TPartner>> partners(bounded ? n : 0);
  std::vector<char> whole(bounded ? n : 0, 1);
  std::vector<int32_t> head(bounded ? n : 0, 0), pos(bounded ? 2 * n - 1 : 0, -1);
  std::vector<double> headKey(bounded ? n : 0, kInf), rowBound(bounded ? n : 0, kInf);
  std::vector<TPartner> all;
  if (bounded) all.reserve(static_cast<size_t>(n));
  auto setHead = [&](int32_t i, int32_t h) {
    const auto& list = partners[i];
    head[i] = h;
    headKey[i] = h < static_cast<int32_t>(list.size()) ? list[h].D : whole[i] ? kInf : list.back().D;
  };
  std::vector<size_t> kept(bounded ? n : 0, kPartnersKept);
  auto keep = [&](int32_t i) {
    whole[i] = KeepNearest(all, partners[i], kept[i]);
    setHead(i, 0);
  };
  if (bounded)
    for (int32_t i = 0; i < n; ++i) {
      pos[i] = i;
      all.clear();
      for (int32_t j = 0; j < i; ++j) all.push_back({D[i][j], j});
      keep(i);
    }
  auto compact = [&] {
    int32_t p = 0;
    for (int32_t o = 0; o < m; ++o) {
      if (!alive[o]) continue;
      // Rows before o that are all alive leave row o as it is.
      if (p != o) {
        double* dst = D[p];
        const double* src = D[o];
        int32_t q = 0;
        for (int32_t oq = 0; oq < o; ++oq)
          if (alive[oq]) dst[q++] = src[oq];
        node[p] = node[o];
        size[p] = size[o];
        if (bounded) {
          partners[p].swap(partners[o]);
          whole[p] = whole[o];
          kept[p] = kept[o];
          head[p] = head[o];
          headKey[p] = headKey[o];
          pos[node[p]] = p;
        }
      }
      ++p;
    }
    m = p;
    dead = 0;
    std::fill(alive.begin(), alive.begin() + m, 1);
    if (criterion == jcNJ)
      recomputeR();
    else
      std::fill(w.begin(), w.begin() + m, 0.0);
  };

  for (int32_t r = n; r >= 2; --r) {
    const double rm2 = static_cast<double>(r - 2);
    int32_t a0 = 0;
    while (!alive[a0]) ++a0;
    int32_t a1 = a0 + 1;
    while (!alive[a1]) ++a1;
    int32_t bi = a1, bj = a0;
    double best = criterion == jcNJ ? rm2 * D[a1][a0] - (w[a1] + w[a0]) : D[a1][a0] + w[a0];
    if (bounded && r > 2) {
      // d is the pair's matrix value, which the lists carry.
      auto consider = [&](int32_t a, int32_t b, double d) {
        if (a < b) std::swap(a, b);
        const double q = rm2 * d - (w[a] + w[b]);
        if (q < best || (q == best && (a > bi || (a == bi && b > bj)))) {
          best = q;
          bi = a;
          bj = b;
        }
      };
      double rMax = -kInf;
      for (int32_t i = a0; i < m; ++i)
        if (alive[i]) rMax = std::max(rMax, w[i]);
      // A list's first key bounds all of it, dead entries included, so whole rows drop out by two
      // contiguous arrays; the row with the lowest bound is walked first, for a low best early.
      int32_t first = -1;
      double firstBound = kInf;
      for (int32_t i = a0; i < m; ++i) {
        if (!alive[i]) continue;
        const double b = rm2 * headKey[i] - (w[i] + rMax);
        rowBound[i] = b;
        if (b < firstBound) {
          firstBound = b;
          first = i;
        }
      }
      auto walk = [&](int32_t i) {
        const auto& list = partners[i];
        const auto len = static_cast<int32_t>(list.size());
        int32_t h = head[i];
        while (h < len && pos[list[h].Node] < 0) ++h;
        setHead(i, h);
        const double wBound = w[i] + rMax;
        for (int32_t t = h; t < len; ++t) {
          if (rm2 * list[t].D - wBound > best) return;
          const int32_t j = pos[list[t].Node];
          if (j >= 0) consider(i, j, list[t].D);
        }
        if (whole[i] || rm2 * list.back().D - wBound > best) return;
        all.clear();
        for (int32_t k = 0; k < m; ++k)
          if (alive[k] && k != i) {
            const double d = cell(i, k);
            all.push_back({d, node[k]});
            consider(i, k, d);
          }
        kept[i] *= 2;
        keep(i);
      };
      if (first >= 0) walk(first);
      for (int32_t i = a0; i < m; ++i)
        if (alive[i] && i != first && rowBound[i] <= best) walk(i);
    } else {
      for (int32_t i = a1; i < m; ++i) {
        if (!alive[i]) continue;
        const double* rowi = D[i];
        const double rowMin = avx2 ? RowMinAvx2(criterion, rowi, w.data(), i, rm2, w[i])
                                   : RowMinScalar(criterion, rowi, w.data(), i, rm2, w[i]);
        if (rowMin <= best) {
          best = rowMin;
          bi = i;
          bj = RowLastIndexOf(criterion, rowi, w.data(), i, rm2, w[i], rowMin);
        }
      }
    }
    const int32_t p1 = bj, p2 = bi;
    const double d12 = D[p2][p1];
    double b1 = d12 / 2, b2 = d12 / 2;
    if (criterion == jcNJ) NJLengths(r, d12, w[p1], w[p2], b1, b2);
    tree.SetNode(n - r, node[p1], node[p2]);
    tree.SetBLen(node[p1], b1);
    tree.SetBLen(node[p2], b2);
    double rNew = 0;
    const double s1 = size[p1], s2 = size[p2];
    if (bounded) all.clear();
    for (int32_t k = 0; k < m; ++k) {
      if (!alive[k] || k == p1 || k == p2) continue;
      double& c1 = cell(p1, k);
      const double c2 = cell(p2, k);
      if (criterion == jcNJ) {
        const double nd = ((c1 + c2) - d12) / 2;
        w[k] = ((w[k] - c1) - c2) + nd;
        rNew += nd;
        c1 = nd;
        if (bounded) all.push_back({nd, node[k]});
      } else {
        c1 = (s1 * c1 + s2 * c2) / (s1 + s2);
      }
    }
    if (bounded) {
      pos[node[p1]] = -1;
      pos[node[p2]] = -1;
      pos[2 * n - r] = p1;
      kept[p1] = kPartnersKept;
      keep(p1);
      std::vector<TPartner>().swap(partners[p2]);
    }
    node[p1] = 2 * n - r;
    size[p1] = s1 + s2;
    alive[p2] = 0;
    if (criterion == jcNJ) {
      w[p1] = rNew;
      w[p2] = -kInf;
    } else {
      w[p2] = kInf;
    }
    ++dead;
    if (r > 2 && dead * 8 > m) compact();
    if (progress && progress(JoinProgressValue(n, r))) return false;
  }
  return true;
}

}  // namespace

TJoinKernel BestJoinKernel() {
  static const TJoinKernel best = __builtin_cpu_supports("avx2") ? jkAvx2 : jkScalar;
  return best;
}

bool JoinClusters(TJoinCriterion criterion, PDistanceMatrix D, int32_t n, TTreeData& tree,
                  const TJoinProgress& progress, TRandomEngine* shuffle, TJoinKernel kernel) {
  if (n < 2) return true;
  if (shuffle || kernel == jkReference || !AllFinite(D, n))
    return JoinReference(criterion, D, n, tree, progress, shuffle);
  const bool bounded = kernel == jkBounded || (kernel == jkAuto && criterion == jcNJ && n >= kBoundedFrom);
  return JoinFast(criterion, D, n, tree, progress, BestJoinKernel() == jkAvx2 && kernel != jkScalar, bounded);
}

}  // namespace kest
