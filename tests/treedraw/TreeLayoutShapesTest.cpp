// Node positions of caterpillars (both ways round), balanced and random trees of several sizes in every
// style, against tests/data/treedraw/layout_shapes.txt: the positions the layout gave while it still walked
// the tree from every node (make_layout_shapes.sh wrote them; with KEST_LAYOUT_SHAPES_OUT set this test
// writes that file instead of reading it), and every field of the records against layout_records.txt, which
// the layout on the records themselves wrote (make_layout_records.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TreeDrawTestUtil.h"
#include "support/TestSupport.h"
#include "treedraw/NodeAttrib.h"

namespace kest {
namespace {

using test::TPairTree;

enum class TLengths { none, unit, mixed };

// Lengths with zero and negative branches among them, so that merged nodes and clamped x occur.
std::vector<double> MixedLengths(int n, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<double> b(static_cast<size_t>(2 * n - 2));
  for (double& x : b) {
    const uint32_t r = g();
    x = r % 7 == 0 ? 0.0 : r % 53 == 0 ? -0.05 : 0.01 + static_cast<double>(r % 1000) / 1000.0;
  }
  return b;
}

TPairTree Named(int n) {
  TPairTree t;
  for (int i = 0; i < n; ++i) t.names.push_back("t" + std::to_string(i + 1));
  return t;
}

// The mirror of test::Caterpillar: each new tip is the first child, the chain runs down second children.
TPairTree RightCaterpillar(int n) {
  TPairTree t = Named(n);
  t.pairs.push_back({0, 1});
  for (int k = 1; k < n - 1; ++k) t.pairs.push_back({k + 1, n + k - 1});
  return t;
}

TPairTree Balanced(int n) {
  TPairTree t = Named(n);
  std::vector<int> level;
  for (int i = 0; i < n; ++i) level.push_back(i);
  int next = n;
  while (level.size() > 1) {
    std::vector<int> up;
    for (size_t i = 0; i + 1 < level.size(); i += 2) {
      t.pairs.push_back({level[i], level[i + 1]});
      up.push_back(next++);
    }
    if (level.size() % 2) up.push_back(level.back());
    level = up;
  }
  return t;
}

TPairTree RandomJoins(int n, uint32_t seed) {
  TPairTree t = Named(n);
  std::mt19937 g(seed);
  std::vector<int> pool;
  for (int i = 0; i < n; ++i) pool.push_back(i);
  int next = n;
  while (pool.size() > 1) {
    const size_t a = g() % pool.size();
    std::swap(pool[a], pool.back());
    const int x = pool.back();
    pool.pop_back();
    const size_t b = g() % pool.size();
    t.pairs.push_back({x, pool[b]});
    pool[b] = next++;
  }
  return t;
}

struct TStyle {
  const char* name;
  TTreeStyle tree;
  TBranchStyle branch;
  bool topology;
  bool heights = false;   // x or radius from the node heights (a linearized tree)
  bool prepared = false;  // linearized already when prepared
};

const TStyle kStyles[] = {
    {"rectangular", tsTraditional, bsRectangular, false},
    {"curved", tsTraditional, bsCurved, false},
    {"straight", tsTraditional, bsStraight, false},
    {"circle", tsCircle, bsRectangular, false},
    {"radiation", tsRadiation, bsRectangular, false},
    {"rectangular-topology", tsTraditional, bsRectangular, true},
    {"curved-topology", tsTraditional, bsCurved, true},
    {"straight-topology", tsTraditional, bsStraight, true},
    {"circle-topology", tsCircle, bsRectangular, true},
    {"circle-heights", tsCircle, bsRectangular, false, true},
    {"rectangular-heights", tsTraditional, bsRectangular, false, true},
    {"rectangular-heights-prepared", tsTraditional, bsRectangular, false, true, true},
};

// Clusters compressed; the same below branches of no length; caption brackets; supports shown on rows so
// narrow that their labels reach above the picture.
enum class TExtra { none, compressed, zeroCompressed, brackets, supports };

uint64_t Mix(uint64_t h, int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
    h *= 1099511628211ull;
  }
  return h;
}

// Every position the layout writes, folded into one number.
uint64_t LayoutPrint(const TTreeCustomControl& c) {
  uint64_t h = 14695981039346656037ull;
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    const TNode* v = c.Node(i);
    for (int64_t k : {int64_t{v->x}, int64_t{v->y}, int64_t{v->hidden}, int64_t{v->bracketX},
                      int64_t{v->bracketTop}, int64_t{v->bracketBottom}, int64_t{v->bracketLevel}})
      h = Mix(h, k);
  }
  return Mix(h, c.LowestTipY);
}

int64_t Bits(double d) {
  int64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

int64_t IndexOf(const TNode* v) {
  return v ? v->index : 0;
}

// Every field of every record that preparation and layout write, links included, to the bit, and the
// control's extents and scales.
uint64_t RecordPrint(const TTreeCustomControl& c) {
  uint64_t h = 14695981039346656037ull;
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    const TNode* v = c.Node(i);
    for (int64_t k : {IndexOf(v->anc),
                      IndexOf(v->des1),
                      IndexOf(v->des2),
                      int64_t{v->x},
                      int64_t{v->y},
                      int64_t{v->size},
                      int64_t{v->depth},
                      int64_t{v->subtreeHeight},
                      int64_t{v->attribIndex},
                      int64_t{v->nameWidth},
                      int64_t{v->otu},
                      int64_t{v->compressed},
                      int64_t{v->hidden},
                      Bits(v->height),
                      Bits(v->blen),
                      Bits(v->outDistance),
                      Bits(v->downDistance),
                      Bits(v->tipSpan),
                      Bits(v->radius),
                      Bits(v->angle),
                      Bits(v->sector),
                      int64_t{v->stats},
                      int64_t{v->firstOtu},
                      int64_t{v->nameHeight},
                      int64_t{v->speciesNameWidth},
                      int64_t{v->bracketX},
                      int64_t{v->bracketTop},
                      int64_t{v->bracketBottom},
                      int64_t{v->bracketLevel}})
      h = Mix(h, k);
  }
  for (int64_t k :
       {int64_t{c.LowestTipY}, int64_t{c.OriginX}, int64_t{c.OriginY}, int64_t{c.ExtentWidth},
        int64_t{c.ExtentHeight}, int64_t{c.LeftMargin}, int64_t{c.TopMargin}, int64_t{c.NameColumnX},
        int64_t{c.MaxDepthSteps}, Bits(c.XScale), Bits(c.MaxDistance), int64_t{c.isRooted}, IndexOf(c.Root)})
    h = Mix(h, k);
  return h;
}

struct TShapeCase {
  std::string name;
  TPairTree tree;
  bool rooted;
  std::vector<int> outgroup = {};  // tips (0-based) the preparation roots the tree on
};

std::vector<TShapeCase> ShapeCases() {
  std::vector<TShapeCase> out;
  for (int n : {3, 17, 150, 700}) {
    const std::string sz = std::to_string(n);
    for (TLengths len : {TLengths::none, TLengths::unit, TLengths::mixed}) {
      const std::string ln = len == TLengths::none ? "nolen" : len == TLengths::unit ? "unit" : "mixed";
      auto withLengths = [&](TPairTree t, uint32_t seed) {
        if (len == TLengths::unit) t.blens.assign(static_cast<size_t>(2 * n - 2), 1.0);
        if (len == TLengths::mixed) t.blens = MixedLengths(n, seed);
        return t;
      };
      out.push_back({"leftcat" + sz + "-" + ln, withLengths(test::Caterpillar(n, 0), 11), true});
      out.push_back({"rightcat" + sz + "-" + ln, withLengths(RightCaterpillar(n), 12), true});
      out.push_back({"balanced" + sz + "-" + ln, withLengths(Balanced(n), 13), true});
      out.push_back({"random" + sz + "-" + ln, withLengths(RandomJoins(n, 14 + n), 15), true});
      if (len == TLengths::mixed)
        out.push_back(
            {"random" + sz + "-" + ln + "-midpoint", withLengths(RandomJoins(n, 16 + n), 17), false});
    }
  }
  // Rooted on an outgroup; and trees whose records take more than a megabyte, which live in a mapping of
  // their own.
  out.push_back({"random150-mixed-outgroup",
                 [] {
                   TPairTree t = RandomJoins(150, 18);
                   t.blens = MixedLengths(150, 19);
                   return t;
                 }(),
                 false,
                 {3, 40, 41, 97}});
  for (const bool rooted : {true, false}) {
    TPairTree t = RandomJoins(2000, 20);
    t.blens = MixedLengths(2000, 21);
    out.push_back({std::string("random2000-mixed") + (rooted ? "" : "-midpoint"), t, rooted});
    if (!rooted) out.push_back({"random2000-mixed-outgroup", t, false, {0, 1, 2, 500, 1999}});
  }
  return out;
}

// Lays out one tree in every style and extra, keyed by case name: positions, and whole records.
void LayOut(const TShapeCase& sc, std::map<std::string, uint64_t>& out,
            std::map<std::string, uint64_t>& records) {
  const int n = static_cast<int>(sc.tree.names.size());
  for (const TStyle& st : kStyles) {
    for (TExtra extra :
         {TExtra::none, TExtra::compressed, TExtra::zeroCompressed, TExtra::brackets, TExtra::supports}) {
      if (extra != TExtra::none && n < 17) continue;
      if (extra == TExtra::brackets && st.tree != tsTraditional) continue;
      const bool zero = extra == TExtra::zeroCompressed;
      if (zero && sc.tree.blens.empty()) continue;
      TPairTree tree = sc.tree;
      if (zero)
        tree.blens[static_cast<size_t>(n + n / 3 - 1)] =
            tree.blens[static_cast<size_t>(n + (2 * n) / 3 - 1)] = 0;
      if (extra == TExtra::supports) {
        std::mt19937 g(static_cast<uint32_t>(n));
        tree.stats.resize(static_cast<size_t>(2 * n - 2));
        for (double& x : tree.stats) x = static_cast<double>(g() % 101);
      }
      test::TFixedControl f;
      TTreeCustomControl& c = f.c;
      {
        const std::unique_ptr<TTreeData> data = test::MakeTreeData(tree);
        for (const int tip : sc.outgroup) data->SetIsOutgroupMember(tip, true);
        c.LoadTreeData(*data, tree.names);
        c.isRooted = sc.rooted;
        if (st.prepared) c.isLinearized = !tree.blens.empty();
        c.PrepareTree();
        // A cluster is compressed on a tree shown as it was read: the nodes it hides keep those places.
        if (extra == TExtra::compressed || zero) c.BuildTree();
      }
      if ((st.tree == tsRadiation || st.heights) && !c.isBranchLength()) continue;
      c.isLinearized = st.heights;
      c.SetShowTopologyOnly(st.topology);
      c.BranchStyle = st.branch;
      c.SetTreeStyle(st.tree);
      if (extra == TExtra::supports) c.SetPixelsPerOTU(3);
      if (extra == TExtra::compressed || zero) {
        c.CompressCluster(n + n / 3);
        c.CompressCluster(n + (2 * n) / 3);
        c.ComputeSubtreeHeights(c.Root);
      }
      if (extra == TExtra::brackets) {
        for (int node : {n + n / 4, n + n / 2, 2 * n - 3, 5}) {
          auto a = std::make_unique<TNodeAttrib>();
          a->NodeIndex = node;
          a->Name = "S" + std::to_string(node);
          a->ShowBracket = true;
          a->ShowCaption = node % 2 == 0;
          a->CaptionExtent = 20;
          c.SubtreeAttribList().Add(std::move(a));
        }
        c.AlignCaption = n % 2 == 0;
        c.ApplyNodeAttributes();
      }
      c.BuildTree();
      const char* ex = extra == TExtra::none             ? ""
                       : extra == TExtra::compressed     ? "+compressed"
                       : extra == TExtra::zeroCompressed ? "+compressed-zero"
                       : extra == TExtra::brackets       ? "+brackets"
                                                         : "+supports";
      out[sc.name + "/" + st.name + ex] = LayoutPrint(c);
      records[sc.name + "/" + st.name + ex] = RecordPrint(c);
    }
  }
}

void CompareWithStored(const std::map<std::string, uint64_t>& got, const char* outVariable,
                       const char* file) {
  if (const char* path = std::getenv(outVariable)) {
    std::ofstream o(path);
    for (const auto& [k, h] : got) o << k << ' ' << std::hex << h << std::dec << '\n';
    GTEST_SKIP() << "wrote " << got.size() << " layouts to " << path;
  }
  std::ifstream in(test::DataPath(file));
  ASSERT_TRUE(in) << "missing " << file;
  std::map<std::string, uint64_t> want;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string k;
    uint64_t h = 0;
    if (s >> k >> std::hex >> h) want[k] = h;
  }
  ASSERT_EQ(want.size(), got.size());
  for (const auto& [k, h] : want) {
    auto it = got.find(k);
    ASSERT_NE(it, got.end()) << k;
    EXPECT_EQ(it->second, h) << k;
  }
}

TEST(TreeLayoutShapes, PositionsAsStoredForEveryShapeAndStyle) {
  std::map<std::string, uint64_t> got, records;
  for (const TShapeCase& sc : ShapeCases()) LayOut(sc, got, records);
  CompareWithStored(got, "KEST_LAYOUT_SHAPES_OUT", "treedraw/layout_shapes.txt");
}

TEST(TreeLayoutShapes, RecordsAsStoredForEveryShapeAndStyle) {
  std::map<std::string, uint64_t> got, records;
  for (const TShapeCase& sc : ShapeCases()) LayOut(sc, got, records);
  CompareWithStored(records, "KEST_LAYOUT_RECORDS_OUT", "treedraw/layout_records.txt");
}

// The circle takes a tip's cosine and sine from the last tip's by a turn and an inner node's from the sum of
// two directions; on trees too large for the digests above, every node it places must still stand where the
// cosine and sine of its own angle put it, to the pixel, and almost every one exactly there.
TEST(TreeLayoutShapes, CirclePositionsFollowTheirAnglesOnLargeTrees) {
  struct TCase {
    const char* name;
    TPairTree tree;
    bool topology, heights;
  };
  const int n = 30000;
  TPairTree mixed = RandomJoins(n, 31), unit = Balanced(n), cat = test::Caterpillar(3000, 1);
  mixed.blens = MixedLengths(n, 32);
  unit.blens.assign(static_cast<size_t>(2 * n - 2), 1.0);
  const TCase cases[] = {
      {"random, lengths", mixed, false, false}, {"random, topology", mixed, true, false},
      {"random, heights", mixed, false, true},  {"balanced", unit, false, false},
      {"caterpillar", cat, false, false},       {"caterpillar, topology", cat, true, false}};
  for (const TCase& k : cases) {
    test::TFixedControl f;
    TTreeCustomControl& c = f.c;
    f.Load(k.tree, true);
    c.isLinearized = k.heights;
    c.SetShowTopologyOnly(k.topology);
    c.SetTreeStyle(tsCircle);
    c.BuildTree();
    int placed = 0, off = 0;
    for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
      const TNode* v = c.Node(i);
      if (v->hidden) continue;
      const int dx = v->x - c.OriginX - RoundLayoutUnit(std::cos(v->angle) * v->radius);
      const int dy = v->y - c.OriginY + RoundLayoutUnit(std::sin(v->angle) * v->radius);
      ASSERT_LE(std::abs(dx), 1) << k.name << ", node " << i;
      ASSERT_LE(std::abs(dy), 1) << k.name << ", node " << i;
      ++placed;
      off += dx != 0 || dy != 0;
    }
    EXPECT_GT(placed, c.GetNoOfNodes() / 2) << k.name;
    EXPECT_LE(off, placed / 10000) << k.name;
  }
}

// A midpoint on a tip's branch (a tip longer than the rest of the tree) moves the root next to that tip;
// the preparation's walk after the move must leave every record as the move through the records' own
// links and the passes over them do.
TEST(TreeLayoutShapes, MidpointOnATipsBranchAsTheRecordsOwnPasses) {
  struct TCase {
    const char* name;
    TPairTree tree;
    int longTip;
  };
  TPairTree random = RandomJoins(300, 41), left = test::Caterpillar(200, 1), right = RightCaterpillar(200);
  random.blens = MixedLengths(300, 42);
  right.blens.assign(398, 0.5);
  const TCase cases[] = {{"random", random, 7},
                         {"caterpillar, deepest tip", left, 0},
                         {"caterpillar, tip by the root", left, 199},
                         {"right caterpillar", right, 0}};
  for (const TCase& k : cases) {
    TPairTree tree = k.tree;
    tree.blens[static_cast<size_t>(k.longTip)] = 1000;
    test::TFixedControl walked, passes;
    walked.Load(tree, false);
    {
      const std::unique_ptr<TTreeData> data = test::MakeTreeData(tree);
      passes.c.LoadTreeData(*data, tree.names);
      passes.c.KeepRoot = true;
      passes.c.PrepareTree();
      passes.c.KeepRoot = false;
      passes.c.MakeRootOnMidPoint();
    }
    const TTreeCustomControl &a = walked.c, &b = passes.c;
    ASSERT_EQ(a.Root->index, b.Root->index) << k.name;
    EXPECT_TRUE(a.Root->des1->index == k.longTip + 1 || a.Root->des2->index == k.longTip + 1) << k.name;
    for (int i = 1; i <= a.GetNoOfNodes(); ++i) {
      const TNode *v = a.Node(i), *w = b.Node(i);
      auto at = [](const TNode* u) { return u ? u->index : 0; };
      ASSERT_EQ(at(v->anc), at(w->anc)) << k.name << ", node " << i;
      ASSERT_EQ(at(v->des1), at(w->des1)) << k.name << ", node " << i;
      ASSERT_EQ(at(v->des2), at(w->des2)) << k.name << ", node " << i;
      EXPECT_EQ(v->size, w->size) << k.name << ", node " << i;
      EXPECT_EQ(v->firstOtu, w->firstOtu) << k.name << ", node " << i;
      EXPECT_EQ(v->blen, w->blen) << k.name << ", node " << i;
      EXPECT_NEAR(v->height, w->height, 1e-9) << k.name << ", node " << i;
    }
  }
}

// The radiation turns an inner node's direction from its ancestor's rather than taking the cosine and sine
// of its angle; every branch must still run from its ancestor the way its own angle points, to the pixel,
// and almost every one exactly so.
TEST(TreeLayoutShapes, RadiationBranchesFollowTheirAnglesOnLargeTrees) {
  const int n = 30000;
  TPairTree mixed = RandomJoins(n, 33), unit = Balanced(n), cat = test::Caterpillar(3000, 1);
  mixed.blens = MixedLengths(n, 34);
  unit.blens.assign(static_cast<size_t>(2 * n - 2), 1.0);
  const std::pair<const char*, TPairTree*> cases[] = {
      {"random", &mixed}, {"balanced", &unit}, {"caterpillar", &cat}};
  for (const auto& [name, tree] : cases) {
    test::TFixedControl f;
    TTreeCustomControl& c = f.c;
    f.Load(*tree, false);
    c.SetTreeStyle(tsRadiation);
    c.BuildTree();
    int placed = 0, off = 0;
    for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
      const TNode* v = c.Node(i);
      if (v->hidden || !v->anc || v->anc->hidden || v->anc == c.Root) continue;
      const double u = v->blen > 0 ? v->blen * c.XScale : 0;
      const int dx = v->x - v->anc->x - RoundLayoutUnit(u * std::cos(v->angle));
      const int dy = v->y - v->anc->y + RoundLayoutUnit(u * std::sin(v->angle));
      ASSERT_LE(std::abs(dx), 1) << name << ", node " << i;
      ASSERT_LE(std::abs(dy), 1) << name << ", node " << i;
      ++placed;
      off += dx != 0 || dy != 0;
    }
    EXPECT_GT(placed, c.GetNoOfNodes() / 2) << name;
    EXPECT_LE(off, placed / 10000) << name;
  }
}

// The layout reuses the last walk's order where it finds the links unchanged: a flip or a compressed
// cluster since the preparation must be laid out as the links now stand.
TEST(TreeLayoutShapes, LayoutFollowsTheLinksAfterAFlipOrACompression) {
  const int n = 60;
  TPairTree t = RandomJoins(n, 51);
  t.blens = MixedLengths(n, 52);
  const TStyle styles[] = {{"rectangular", tsTraditional, bsRectangular, false},
                           {"straight", tsTraditional, bsStraight, false},
                           {"circle", tsCircle, bsRectangular, false},
                           {"radiation", tsRadiation, bsRectangular, false}};
  for (const TStyle& st : styles) {
    auto laid = [&](test::TFixedControl& f, const TPairTree& tree) {
      f.Load(tree, true);
      f.c.SetTreeStyle(st.tree);
      f.c.BranchStyle = st.branch;
      f.c.BuildTree();
    };
    test::TFixedControl a;
    laid(a, t);
    // An inner cluster of a few tips, not under the root itself.
    int k = 0;
    for (int i = n + 1; i <= a.c.GetNoOfNodes() && !k; ++i) {
      const TNode* v = a.c.Node(i);
      if (v != a.c.Root && v->anc != a.c.Root && v->size >= 4 && v->size <= 12) k = i;
    }
    ASSERT_GT(k, 0) << st.name;
    a.c.FocusIndex = k;
    a.c.NodeFocused = true;
    a.c.FlipCluster();
    // The same tree read with that cluster's children the other way round.
    TPairTree flipped = t;
    auto& pair = flipped.pairs[static_cast<size_t>(k - n - 1)];
    std::swap(pair.first, pair.second);
    test::TFixedControl b;
    laid(b, flipped);
    for (int i = 1; i <= a.c.GetNoOfNodes(); ++i) {
      const TNode *u = a.c.Node(i), *w = b.c.Node(i);
      ASSERT_EQ(u->des1 ? u->des1->index : 0, w->des1 ? w->des1->index : 0) << st.name << ", node " << i;
      EXPECT_EQ(u->x, w->x) << st.name << ", flip, node " << i;
      EXPECT_EQ(u->y, w->y) << st.name << ", flip, node " << i;
      EXPECT_EQ(u->hidden, w->hidden) << st.name << ", flip, node " << i;
    }

    // The walk stops at the compressed cluster, so nothing below it is shown.
    test::TFixedControl cmp;
    laid(cmp, t);
    cmp.c.CompressCluster(k);
    cmp.c.BuildTree();
    int below = 0;
    for (int i = 1; i <= cmp.c.GetNoOfNodes(); ++i) {
      const TNode* v = cmp.c.Node(i);
      bool inside = false;
      for (const TNode* q = v->anc; q && !inside; q = q->anc) inside = q->index == k;
      below += inside;
      if (inside) EXPECT_TRUE(v->hidden) << st.name << ", compressed, node " << i;
    }
    EXPECT_GT(below, 4) << st.name;
  }
}

}  // namespace
}  // namespace kest
