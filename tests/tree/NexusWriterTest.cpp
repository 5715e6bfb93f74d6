/*
 * Checks the NEXUS text that TNexusWriter builds from an array of timed nodes. Most tests fill the
 * nodes, initialize a writer with the root index, nodes, names and taxon count, bind the time
 * callbacks and switches, and then compare the joined output lines with expected text. The small
 * trees pin down exact numbers by hand. The twelve-taxon tree is tied to a stored file and to
 * DendroPy's stored reading of it, so that an independent parser confirms topology, lengths and
 * annotations. The callbacks in these tests take a zero-based node index, while the taxon numbers
 * in the text start at one.
 */
#include "tree/NexusWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/TestSupport.h"

namespace kest::test {
namespace {

// Ends each line, the last included, with one newline, which is why the expected texts finish in
// "End;" and a newline.
std::string Joined(const TStringList& lines) {
  std::string s;
  for (int i = 0; i < lines.Count(); ++i) s += lines[i] + "\n";
  return s;
}

// Taxa 0 Homo sapiens, 1 Pan (chimp), 2 Out (outgroup), 3 Gorilla; ingroup ((0,1)4,3)5, root 6 = (5,2).
// Nodes 4 and 5 stand at the same height.
struct TFourTaxa {
  // Tips take indices 0 to 3 and inner nodes 4 to 6, so a tree of n taxa needs 2n - 1 entries,
  // here 7. Names are indexed by tip and line up with the first four nodes.
  std::vector<TNexusTimeNode> Nodes = std::vector<TNexusTimeNode>(7);
  std::vector<std::string> Names{"Homo sapiens", "Pan (chimp)", "Out", "Gorilla"};
  TFourTaxa() {
    // Links parent and children in both directions, so the tree can be walked down through Des1
    // and Des2 and a node's parent height is found through Anc. A join that set only one direction
    // would leave the tree inconsistent.
    const auto join = [&](int v, int a, int b, long double h) {
      Nodes[v].Des1 = a;
      Nodes[v].Des2 = b;
      Nodes[a].Anc = v;
      Nodes[b].Anc = v;
      Nodes[v].height = h;
    };
    join(4, 0, 1, 0.25L);
    join(5, 4, 3, 0.25L);
    join(6, 5, 2, 1.0L);
    Nodes[2].IsOutgroup = true;
    // Must follow the joins, since IsTip separates tips from inner nodes only once the descendants
    // are set. The two blen values differ, so a tip's annotation cannot pass for an inner node's.
    // Vh is a variance: 0.04 appears in the text as a standard error of 0.2.
    for (auto& n : Nodes) {
      n.rate = 0.5;
      n.blen = n.IsTip() ? 0.125 : 0.375;
      n.Vh = 0.04L;
    }
    // Chosen to show rounding to whole percents. 0.125 gives 12.5, an exact tie that goes to the
    // even 12, while 0.135 gives 14; rounding halves upward would print 13 for the first.
    Nodes[4].DataCoverage = 0.125;
    Nodes[5].DataCoverage = 0.135;
  }
  std::string Text(TNexusWriter& w) const { return Joined(*w.BuildNexusStrings()); }
};

void BindTimes(TNexusWriter& w, const std::vector<TNexusTimeNode>& nodes, bool interval) {
  w.DivTimeFunc = [&nodes](int32_t i) { return nodes[i].height * 10; };
  if (interval) {
    w.CILowerFunc = [&nodes](int32_t i) { return nodes[i].height * 9; };
    w.CIUpperFunc = [&nodes](int32_t i) { return nodes[i].height * 11; };
  }
}

// Compares the whole text, so spacing, order and number format are all fixed here.
TEST(NexusWriter, FullTextWithEveryAnnotation) {
  TFourTaxa t;
  TNexusWriter w;
  w.InitializeWithTimes(6, t.Nodes, 2.0L, t.Names, 4);
  BindTimes(w, t.Nodes, true);
  w.ExportRates = w.ExportRizIvozStdErr = w.ExportDataCoverage = true;
  const std::string tip = "[&rate=5.0000000000000000E-001,branch_length=1.2500000000000000E-001]";
  const auto inner = [](const std::string& cover) {
    return "[&rate=5.0000000000000000E-001,branch_length=3.7500000000000000E-001,rizivoz=2.5000000000000000E-"
           "001,"
           "rizivoz_stderr=2.0000000000000001E-001,divtime=2.5000000000000000E+000,"
           "divtime_95%_CI={2.2500000000000000E+000,2.7500000000000000E+000},data_coverage=" +
           cover + "%]";
  };
  // The outgroup, taxon index 2, is missing from the taxon list and the count, yet Gorilla keeps
  // number 4: numbers are index + 1 and are not closed up. Tip lengths are height differences
  // times the factor, (0.25 - 0) * 2 = 0.5. Nodes 4 and 5 have equal heights, so the branch
  // between them is 0. The outermost clade has an annotation but no length.
  const std::string expected =
      "#NEXUS\n\nBegin Taxa;\n\tDimensions "
      "ntax=3;\n\tTaxLabels\n\t\t'Homo sapiens'\n\t\t'Pan (chimp)'\n\t\tGorilla\n"
      "\t\t;\nEnd;\n\nBegin Trees;\n\tTranslate\n\t\t1 'Homo sapiens',\n\t\t2 'Pan (chimp)',\n\t\t4 "
      "Gorilla\n\t\t;\n"
      "tree TREE1 = [&R] ((1" +
      tip + ":5.0000000000000000E-001,2" + tip + ":5.0000000000000000E-001)" + inner("12") +
      ":0.0000000000000000E+000,4" + tip + ":5.0000000000000000E-001)" + inner("14") + ";\nEnd;\n";
  EXPECT_EQ(t.Text(w), expected);
  // A second build gives the same text: names, ingroup lists and lines are rebuilt, not appended.
  EXPECT_EQ(t.Text(w), expected);
}

TEST(NexusWriter, SwitchesAndVariants) {
  struct TCase {
    const char* Name;
    bool Times, Interval, Rates, Coverage, StdErr;
    std::vector<std::string> Present, Absent;
  };
  // Each row looks for fragments that must appear and others that must not. In the row without
  // times the interval is still written, but under the rizivoz name instead of divtime.
  const std::vector<TCase> cases{
      {"rates off",
       true,
       true,
       false,
       true,
       false,
       {"[&rate=NA,branch_length="},
       {"rate=5.", "rizivoz_stderr"}},
      {"no interval functions", true, false, true, false, false, {",divtime=2.5"}, {"_CI=", "data_coverage"}},
      {"without times",
       false,
       true,
       true,
       true,
       true,
       {",rizivoz_95%_CI={2.2500000000000000E+000,2.7500000000000000E+000}", "rizivoz_stderr="},
       {"divtime"}},
  };
  for (const auto& c : cases) {
    TFourTaxa t;
    TNexusWriter w;
    if (c.Times)
      w.InitializeWithTimes(6, t.Nodes, 2.0L, t.Names, 4);
    else
      w.Initialize(6, t.Nodes, t.Names, 4);
    // DivTimeFunc is bound in every row, so the missing divtime in the last row comes from calling
    // Initialize, not from an absent callback.
    BindTimes(w, t.Nodes, c.Interval);
    w.ExportRates = c.Rates;
    w.ExportDataCoverage = c.Coverage;
    w.ExportRizIvozStdErr = c.StdErr;
    const std::string text = t.Text(w);
    for (const auto& p : c.Present) EXPECT_NE(text.find(p), std::string::npos) << c.Name << ": " << p;
    for (const auto& a : c.Absent) EXPECT_EQ(text.find(a), std::string::npos) << c.Name << ": " << a;
    if (!c.Rates) {
      // Every annotation, tips included, carries rate=NA.
      size_t count = 0;
      // Moving one past each match keeps the search from finding the same annotation again. The
      // expected 5 are three ingroup tips plus nodes 4 and 5; the root and the outgroup are not
      // written.
      for (size_t p = 0; (p = text.find("[&rate=NA", p)) != std::string::npos; ++p) ++count;
      EXPECT_EQ(count, 5u) << c.Name;
    }
  }
  // Initialize scales by 1.0: a tip 0.25 below its parent has branch length 0.25.
  TFourTaxa t;
  TNexusWriter w;
  w.Initialize(6, t.Nodes, t.Names, 4);
  EXPECT_NE(t.Text(w).find("(1[&rate=NA,branch_length=1.2500000000000000E-001]:2.5000000000000000E-001,"),
            std::string::npos);
}

// Covers how a branch length is derived: from heights and the factor, or from dated times when
// IsTipDated is set.
TEST(NexusWriter, BranchLengthRules) {
  TFourTaxa t;
  // Heights 1e-13 apart still count as equal; a negative time factor scales by its size.
  t.Nodes[5].height = 0.25L + 1e-13L;
  TNexusWriter w;
  // Without the tolerance the branch from node 4 to node 5 would print about 4e-13 instead of 0.
  // The tip below node 4 gets 0.25 * 4 = 1, positive although the factor is negative.
  w.InitializeWithTimes(6, t.Nodes, -4.0L, t.Names, 4);
  BindTimes(w, t.Nodes, false);
  const std::string text = t.Text(w);
  EXPECT_NE(text.find("]:0.0000000000000000E+000,4["), std::string::npos) << text;
  EXPECT_NE(text.find("(1[&rate=NA,branch_length=1.2500000000000000E-001]:1.0000000000000000E+000,"),
            std::string::npos);
  // Tip dating takes the tip's time minus its parent's.
  TNexusWriter dated;
  dated.Initialize(6, t.Nodes, t.Names, 4);
  dated.IsTipDated = true;
  // Tips 0 to 3 are given times 2, 3, 4 and 5, and inner nodes 1.5. Taxon 1 therefore gets 2 - 1.5
  // = 0.5 and taxon 4 gets 5 - 1.5 = 3.5, values the heights could not produce.
  dated.DivTimeFunc = [](int32_t i) { return i < 4 ? 2.0L + i : 1.5L; };
  const std::string d = t.Text(dated);
  EXPECT_NE(d.find("(1[&rate=NA,branch_length=1.2500000000000000E-001]:5.0000000000000000E-001,2["),
            std::string::npos)
      << d;
  EXPECT_NE(d.find(",4[&rate=NA,branch_length=1.2500000000000000E-001]:3.5000000000000000E+000)"),
            std::string::npos);
}

TEST(NexusWriter, TwoTipCladeAndNoOutgroup) {
  // Root 4 = (3, 2), 3 = (0, 1): with no outgroup every taxon is listed and numbered 1..n.
  std::vector<TNexusTimeNode> nodes(5);
  // The initializers are positional and follow the field order of TNexusTimeNode: parent and two
  // descendants first, the branch length 0.1 next, then height 0.5 in sixth place and coverage
  // 0.87 in eighth. Reordering those fields would change this data without necessarily failing to
  // compile.
  nodes[3] = {4, 0, 1, 0.1, 1.0, 0.5L, 0, 0.87, false};
  nodes[4] = {-1, 3, 2, 0, 1.0, 1.0L, 0, 1, false};
  nodes[0].Anc = nodes[1].Anc = 3;
  nodes[2].Anc = 4;
  TNexusWriter w;
  w.Initialize(4, nodes, {"a", "b", "c"}, 3);
  w.ExportDataCoverage = true;
  const auto lines = w.BuildNexusStrings();
  const std::string text = Joined(*lines);
  EXPECT_NE(text.find("\t\t1 a,\n\t\t2 b,\n\t\t3 c\n\t\t;\n"), std::string::npos) << text;
  // The tree line is the last but one, just before "End;". It covers node 3, the root's first
  // descendant, so taxon c is in the translate list but not in this line.
  EXPECT_EQ(
      lines->Strings(lines->Count() - 2),
      "tree TREE1 = [&R] (1[&rate=NA,branch_length=0.0000000000000000E+000]:5.0000000000000000E-001,"
      "2[&rate=NA,branch_length=0.0000000000000000E+000]:5.0000000000000000E-001)"
      "[&rate=NA,branch_length=1.0000000000000001E-001,rizivoz=5.0000000000000000E-001,data_coverage=87%];");
}

// Blanks are quoted here, whereas QuoteNewickName turns them into underscores. A name with an
// underscore needs quotes because NEXUS readers take a bare underscore as a blank. An empty name
// still has to give a token, hence the pair of quotes.
TEST(NexusWriter, QuotesNamesThatHoldPunctuation) {
  const std::vector<std::pair<std::string, std::string>> cases{{"Homo sapiens", "'Homo sapiens'"},
                                                               {"a,b", "'a,b'"},
                                                               {"O'Brien", "'O''Brien'"},
                                                               {"x:y", "'x:y'"},
                                                               {"[n]", "'[n]'"},
                                                               {"semi;colon", "'semi;colon'"},
                                                               {"under_score", "'under_score'"},
                                                               {"", "''"},
                                                               {"dash-ed", "dash-ed"}};
  for (const auto& [name, word] : cases) EXPECT_EQ(NexusTaxonWord(name), word) << name;
}

// A 12-taxon tree with awkward names; DendroPy's reading of its NEXUS text is stored beside the script.
struct TTwelve {
  std::vector<TNexusTimeNode> Nodes = std::vector<TNexusTimeNode>(23);
  std::vector<std::string> Names{"Homo sapiens", "Pan (chimp)", "O'Brien's strain", "a,b",
                                 "x:y",          "semi;colon",  "[bracket]",        "plain",
                                 "eq=ual",       "star*",       "under_score",      "Out group"};
  // Entry k creates node 12 + k, so a pair may only name tips or nodes made by earlier entries.
  // The heights depend on this order, as each is computed from its children's. The last entry
  // joins the ingroup, node 21, to the outgroup tip 11 and makes the root 22.
  std::vector<std::pair<int, int>> Joins{{0, 1}, {2, 3},  {12, 13}, {4, 5},   {15, 6}, {14, 16},
                                         {7, 8}, {9, 10}, {18, 19}, {17, 20}, {21, 11}};
  TTwelve() {
    for (size_t k = 0; k < Joins.size(); ++k) {
      const int v = 12 + static_cast<int>(k);
      auto [a, b] = Joins[k];
      Nodes[v].Des1 = a;
      Nodes[v].Des2 = b;
      Nodes[a].Anc = Nodes[b].Anc = v;
      // Every parent stands strictly above both children, so no branch falls under the
      // equal-height rule. Node 12 is at 0.01, node 13 at 0.023, and node 14 at 0.023 + 0.03 +
      // 0.006 = 0.059.
      Nodes[v].height = std::max(Nodes[a].height, Nodes[b].height) + 0.01L * (k % 5 + 1) + 0.003L * k;
    }
    Nodes[11].IsOutgroup = true;
    // Values grow with the index, so an annotation attached to the wrong node shows up as a
    // mismatch.
    for (size_t i = 0; i < Nodes.size(); ++i) {
      Nodes[i].rate = 0.7 + 0.013 * i;
      Nodes[i].blen = 0.02 + 0.001 * i;
      Nodes[i].Vh = 1e-4L * (i + 1);
      Nodes[i].DataCoverage = 0.5 + 0.02 * i;
    }
  }
  std::string Build() const {
    TNexusWriter w;
    w.InitializeWithTimes(22, Nodes, 100.0L, Names, 12);
    w.DivTimeFunc = [this](int32_t i) { return Nodes[i].height * 100; };
    w.CILowerFunc = [this](int32_t i) { return Nodes[i].height * 90; };
    w.CIUpperFunc = [this](int32_t i) { return Nodes[i].height * 110; };
    w.ExportRates = w.ExportRizIvozStdErr = w.ExportDataCoverage = true;
    return Joined(*w.BuildNexusStrings());
  }
  // Names a node by the taxa below it, because the reader's output does not carry these node
  // indices. The set puts the names in sorted order, so the key does not depend on how the tree is
  // walked; node 12 gives "Homo sapiens|Pan (chimp)".
  std::string Leaves(int v) const {
    std::set<std::string> below;
    std::vector<int> stack{v};
    while (!stack.empty()) {
      const int x = stack.back();
      stack.pop_back();
      if (Nodes[x].IsTip()) {
        below.insert(Names[x]);
      } else {
        stack.push_back(Nodes[x].Des1);
        stack.push_back(Nodes[x].Des2);
      }
    }
    std::string key;
    for (const auto& s : below) key += (key.empty() ? "" : "|") + s;
    return key;
  }
};

TEST(NexusWriter, DendroPyReadsTopologyLengthsAndAnnotations) {
  const TTwelve t;
  const std::string text = t.Build();
  // Read in binary so that line endings reach the exact comparison untranslated. The equality must
  // hold before anything else is checked: the stored reading describes this text only while the
  // two are identical.
  std::ifstream in(DataPath("nexuswriter/awkward12.nex"), std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  ASSERT_EQ(text, stored.str()) << "the writer's text is no longer the one DendroPy read: store the text "
                                   "between the markers as tests/data/nexuswriter/awkward12.nex and re-run "
                                   "read_dendropy.sh there\n<<<NEX\n"
                                << text << "NEX>>>";
  std::ifstream jin(DataPath("nexuswriter/awkward12.dendropy.json"));
  const nlohmann::json peer = nlohmann::json::parse(jin);
  std::map<std::string, nlohmann::json> byLeaves;
  for (const auto& node : peer) {
    std::string key;
    // Joins the names in the order stored, so the JSON must list each node's leaves in the same
    // sorted order that Leaves produces.
    for (const auto& l : node["leaves"]) key += (key.empty() ? "" : "|") + l.get<std::string>();
    byLeaves[key] = node;
  }
  // The written clade: every node under the root's first descendant, outgroup left out.
  std::vector<int> written;
  for (int v = 0; v <= 21; ++v)
    if (v != 11) written.push_back(v);
  // Both sides hold 21 nodes: indices 0 to 21 without the outgroup. Two JSON nodes with the same
  // leaves would overwrite each other in the map and make this fail.
  ASSERT_EQ(byLeaves.size(), written.size());
  for (int v : written) {
    const std::string key = t.Leaves(v);
    ASSERT_TRUE(byLeaves.count(key)) << key;
    const auto& p = byLeaves[key];
    const auto& n = t.Nodes[v];
    // The tolerance is relative for values above 1 and an absolute 1e-15 below that. It leaves
    // room only for rounding in the last digits, since the text carries 17 significant digits,
    // enough to restore a double.
    const auto close = [](double a, double b) {
      return std::fabs(a - b) <= 1e-15 * std::max(1.0, std::fabs(b));
    };
    const auto ann = [&](const char* k) { return std::stod(p["annotations"][k].get<std::string>()); };
    EXPECT_TRUE(close(ann("rate"), n.rate)) << key;
    EXPECT_TRUE(close(ann("branch_length"), n.blen)) << key;
    // Node 21 is the outermost written clade and carries no branch length. For the others the
    // difference is taken in long double before the cast and scaled by the factor from Build; tip
    // 0 under node 12 gives 0.01 * 100 = 1.
    if (v != 21) {
      const double parentH = static_cast<double>(t.Nodes[n.Anc].height - n.height) * 100;
      EXPECT_TRUE(close(p["length"].get<double>(), parentH)) << key;
    }
    if (n.IsTip()) {
      EXPECT_FALSE(p["annotations"].contains("rizivoz")) << key;
      continue;
    }
    EXPECT_TRUE(close(ann("rizivoz"), static_cast<double>(n.height))) << key;
    EXPECT_TRUE(close(ann("rizivoz_stderr"), std::sqrt(static_cast<double>(n.Vh)))) << key;
    EXPECT_TRUE(close(ann("divtime"), static_cast<double>(n.height * 100))) << key;
    const auto& ci = p["annotations"]["divtime_95%_CI"];
    ASSERT_EQ(ci.size(), 2u) << key;
    EXPECT_TRUE(close(std::stod(ci[0].get<std::string>()), static_cast<double>(n.height * 90))) << key;
    EXPECT_TRUE(close(std::stod(ci[1].get<std::string>()), static_cast<double>(n.height * 110))) << key;
    // Compared as text because of the percent sign. lrint rounds as the expected output of the
    // four-taxon test does, with ties going to even in the default rounding mode.
    EXPECT_EQ(p["annotations"]["data_coverage"].get<std::string>(),
              std::to_string(std::lrint(n.DataCoverage * 100)) + "%")
        << key;
  }
}

}  // namespace
}  // namespace kest::test
