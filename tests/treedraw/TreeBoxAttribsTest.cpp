/*
 * Builds small trees in a box, changes them through the box's own calls and compares what its
 * getters and readers then report. Clusters are found by their tips, so the attribute, group and
 * compression tests name nodes without fixed numbers. The reader tests move the focus or set
 * callbacks and ask again, and the settings tests pass through JSON files in a temporary
 * directory. Every test makes its own box, so no box state is carried from one test to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treedraw/TreeInfoReaders.h"

// Attributes, groups and compression of the tree box, its node and branch readers, its ancestral-state
// site and its display settings files, on small trees whose answers are worked out by hand.
namespace kest {
namespace {

using test::TPairTree;

struct TBox {
  explicit TBox(const TPairTree& t, bool autoRoot = false, uint8_t kind = 0)
      : canvas(6, 12), box(kind, &canvas) {
    auto l = std::make_unique<TTreeList>();
    TStringList names;
    for (const auto& s : t.names) names.Add(s);
    l->AssignOtuNames(names);
    auto tree = test::MakeTreeData(t);
    tree->SetFreq(1);
    l->Add(std::move(tree));
    // The list is moved into the box, so the tests reach it afterwards through box.TreeList().
    EXPECT_TRUE(box.SetTreeList(std::move(l), autoRoot));
  }
  // The node whose cluster holds exactly these tips.
  int NodeOf(const std::set<std::string>& tips) {
    // Node numbers start at 1 and include the tips, which leaves 0 free to mean not found. The
    // failure is recorded without ending the test.
    for (int k = 1; k <= box.GetNoOfNodes(); ++k) {
      // A new vector for each node, so no name from the node before can be left in the comparison.
      std::vector<std::string> names;
      box.AddTipNames(k, names);
      if (std::set<std::string>(names.begin(), names.end()) == tips) return k;
    }
    ADD_FAILURE() << "no such cluster";
    return 0;
  }
  int Tip(const std::string& name) { return box.IndexOfOTUName(name); }
  // The canvas has to stay declared before the box: members are built in this order and destroyed
  // in reverse, so the canvas exists for as long as the box that was given its address.
  TFixedMetricCanvas canvas;
  TTreeBox box;
};

TNodeAttrib Named(const std::string& name) {
  TNodeAttrib a;
  a.Name = name;
  return a;
}

TEST(TreeBoxAttribs, SubtreeAttributeBookkeeping) {
  TBox b(test::FiveTaxa());
  TTreeBox& x = b.box;
  // The tree is ((A,B),(C,(D,E))): cde lies above de, while ab is on the other side of the root.
  const int ab = b.NodeOf({"A", "B"}), cde = b.NodeOf({"C", "D", "E"}), de = b.NodeOf({"D", "E"});

  // Entry 0 is the base, and it is part of every count below: a count of 1 means that no subtree
  // has an attribute of its own.
  x.SetSubtreeAttrib(Named("base"), x.Root->index);
  EXPECT_EQ(x.SubtreeAttribList().Count(), 1) << "the root changes only the base attribute";
  EXPECT_EQ(x.SubtreeAttribList().Items(0)->Name, "base");

  x.SetSubtreeAttrib(Named("first"), ab);
  x.SetSubtreeAttrib(Named("again"), ab);
  EXPECT_EQ(x.SubtreeAttribList().Count(), 2) << "a holder's entry is reused";
  TNodeAttrib got;
  EXPECT_TRUE(x.GetSubtreeAttrib(got, ab));
  EXPECT_EQ(got.Name, "again");
  EXPECT_TRUE(x.NodeIsAttributeHolder(ab));
  EXPECT_FALSE(x.NodeIsAttributeHolder(b.Tip("A"))) << "a tip formatted by its ancestor holds nothing";
  // Starts as true so that the false expected below must have been written by the call.
  bool isGroup = true;
  EXPECT_EQ(x.GetSubtreeAttribIndex(ab, isGroup), 1);
  EXPECT_FALSE(isGroup);

  // A new attribute above an existing one hands down its name and marker switches.
  TNodeAttrib inner = Named("inner");
  x.SetSubtreeAttrib(inner, de);
  TNodeAttrib outer = Named("outer");
  outer.ShowTaxonName = false;
  // cde is set after de on purpose, because the handing down goes from a new entry to those
  // already below it. Base, ab, de and cde make four entries; de keeps its own, and its switch is
  // read through de's attribIndex.
  x.SetSubtreeAttrib(outer, cde);
  EXPECT_EQ(x.SubtreeAttribList().Count(), 4);
  EXPECT_FALSE(x.SubtreeAttribList().Items(x.Node(de)->attribIndex)->ShowTaxonName);

  // With false as the second argument just cde's entry goes. Base, ab and de remain, so de is
  // still a holder.
  x.ClearSubtreeAttrib(cde, false);
  EXPECT_EQ(x.SubtreeAttribList().Count(), 3);
  EXPECT_TRUE(x.NodeIsAttributeHolder(de));
  x.ClearAllSubtreeAttrib();
  EXPECT_EQ(x.SubtreeAttribList().Count(), 1) << "clearing keeps the base";
  EXPECT_EQ(x.SubtreeAttribList().Items(0)->Name, "base");
  // Without an entry of its own the node falls back to index 0, the base.
  EXPECT_EQ(x.Node(ab)->attribIndex, 0);
}

TEST(TreeBoxAttribs, SubtreeAttributesStayWithTheirTree) {
  TBox b(test::FiveTaxa());
  // Three copies of the same tree replace the one from the constructor. NodeOf reads the displayed
  // tree, so each call below finds its cluster in the tree shown at that point.
  auto l = std::make_unique<TTreeList>();
  l->AssignOtuNames(TStringList{"A", "B", "C", "D", "E"});
  for (int k = 0; k < 3; ++k) {
    auto t = test::MakeTreeData(test::FiveTaxa());
    t->SetFreq(1);
    l->Add(std::move(t));
  }
  TTreeBox& x = b.box;
  ASSERT_TRUE(x.SetTreeList(std::move(l), false));
  // Tree 1 is the one displayed after a list is set, without a call to SetTreeIndex; the return to
  // index 1 below relies on this.
  x.SetSubtreeAttrib(Named("on tree 1"), b.NodeOf({"A", "B"}));
  // Changing the tree exchanges the whole subtree list: tree 2 shows the base alone until it gets
  // its own entry, and each tree's entry comes back when that tree is shown again.
  x.SetTreeIndex(2);
  EXPECT_EQ(x.SubtreeAttribList().Count(), 1);
  x.SetSubtreeAttrib(Named("on tree 2"), b.NodeOf({"D", "E"}));
  x.SetTreeIndex(1);
  // Asserted rather than expected, since Items(1) on the next line needs the second entry to
  // exist.
  ASSERT_EQ(x.SubtreeAttribList().Count(), 2);
  EXPECT_EQ(x.SubtreeAttribList().Items(1)->Name, "on tree 1");
  x.SetTreeIndex(2);
  ASSERT_EQ(x.SubtreeAttribList().Count(), 2);
  EXPECT_EQ(x.SubtreeAttribList().Items(1)->Name, "on tree 2");
}

TEST(TreeBoxAttribs, GroupsByInputNameAndTheOutgroupInAnyCase) {
  TBox b(test::FiveTaxa());
  TTreeBox& x = b.box;
  // Z is no tip and D has an empty group name, so both drop out and g1 and OUTGROUP remain. C
  // becomes an outgroup member although the name is in capitals.
  x.SetGroupInfo(TStringList{"A=g1", "B=g1", "C=OUTGROUP", "Z=g3", "D="});
  EXPECT_EQ(x.GetGroupNames().ToVector(), (std::vector<std::string>{"g1", "OUTGROUP"}));
  EXPECT_TRUE(x.Node(b.Tip("C"))->outgroup);
  EXPECT_FALSE(x.Node(b.Tip("D"))->outgroup);
  EXPECT_TRUE(x.UseGroupAttribs);
  EXPECT_EQ(x.GetGroupInfo().ToVector(), (std::vector<std::string>{"A=g1", "B=g1", "C=OUTGROUP"}));
  TNodeAttrib g;
  // Setting the outgroup flag ignores case, but this lookup does not: "outgroup" leaves g without
  // a group name, "OUTGROUP" fills it.
  x.GetGroupAttrib(g, "outgroup");
  EXPECT_TRUE(g.GroupName.empty()) << "group names compare exactly";
  x.GetGroupAttrib(g, "OUTGROUP");
  EXPECT_TRUE(g.ShowBracket && g.ShowCaption);
  x.SetTaxonGroup("E", "g1");
  // A taxon belongs to one group at a time: A and B move from g1 to g2, while g1 lives on through
  // E, added one line earlier.
  x.SetClusterGroup("g2", b.NodeOf({"A", "B"}));
  EXPECT_EQ(x.GetGroupInfo().ToVector(), (std::vector<std::string>{"A=g2", "B=g2", "C=OUTGROUP", "E=g1"}));
  const TNodeMarker m{msFilledCircle, 255};
  x.SetTaxonMarkerOfGroup("g2", m);
  EXPECT_EQ(x.Node(b.Tip("A"))->marker, m);
  EXPECT_EQ(x.Node(b.Tip("C"))->marker.Shape, msNone);
}

TEST(TreeBoxAttribs, AutomaticCompression) {
  // Each case gives a threshold and the clusters that must close. 1 + 5e-13 differs from tip
  // branches of 1 by less than 1e-12, so it counts as equal and nothing closes. 1.5 lies above the
  // tips of both pairs but below the branch of 2 over D and E, so the pairs close separately. 10
  // exceeds every branch, and a single entry covers the whole tree.
  struct TCase {
    const char* what;
    double threshold;
    std::vector<std::set<std::string>> compressed;
  } cases[] = {
      {"threshold equal to the tip branches within 1e-12", 1 + 5e-13, {}},
      {"threshold above the tip branches", 1.5, {{"A", "B"}, {"D", "E"}}},
      {"threshold above every branch", 10, {{"A", "B", "C", "D", "E"}}},
  };
  for (const TCase& c : cases) {
    TBox b(test::FiveTaxa());
    b.box.AutoCompressSimilarSeqs(c.threshold);
    EXPECT_EQ(b.box.AutoCompressAttribList().Count(), static_cast<int>(c.compressed.size())) << c.what;
    // The flag says that this mode is on, so it holds even in the first case, where no cluster was
    // closed.
    EXPECT_TRUE(b.box.SimilarSeqsAreAutoCompressed()) << c.what;
    for (const auto& tips : c.compressed) {
      const TNode* v = b.box.Node(b.NodeOf(tips));
      // The link has to agree in both directions: the node's autoAttribIndex leads to an entry
      // whose NodeIndex is that same node.
      EXPECT_EQ(b.box.AutoCompressAttribList().Items(v->autoAttribIndex)->NodeIndex, v->index) << c.what;
      // When the whole tree closes, the root has its entry like any other node, but its compressed
      // flag is left out of the check.
      if (v != b.box.Root) EXPECT_TRUE(v->compressed) << c.what;
    }
  }
  TBox b(test::FiveTaxa());
  // With 2 as the cluster size two entries come out, and the first is named after tip A with three
  // dots added.
  b.box.AutoCompressClusters(2);
  ASSERT_EQ(b.box.AutoCompressAttribList().Count(), 2);
  EXPECT_EQ(b.box.AutoCompressAttribList().Items(0)->Name, "A...");
  EXPECT_TRUE(b.box.ClustersAreAutoCompressed());
  b.box.AutoCompressGroups();  // no groups: clears instead
  EXPECT_EQ(b.box.AutoCompressAttribList().Count(), 0);
  EXPECT_FALSE(b.box.ClustersAreAutoCompressed());
  EXPECT_FALSE(b.box.Node(b.NodeOf({"A", "B"}))->compressed);
  // D and E make up a complete cluster, so the group can close as one and its entry takes the
  // group's name instead of a tip's.
  b.box.SetGroupInfo(TStringList{"D=pair", "E=pair"});
  b.box.AutoCompressGroups();
  ASSERT_EQ(b.box.AutoCompressAttribList().Count(), 1);
  EXPECT_EQ(b.box.AutoCompressAttribList().Items(0)->Name, "pair");
  EXPECT_TRUE(b.box.GroupsAreAutoCompressed());
}

TEST(TreeBoxInfo, NodeAndBranchReaders) {
  TBox b(test::FiveTaxa());
  TTreeBox& x = b.box;
  // The readers are made once, before anything is focused. They look at the box when asked, so
  // they follow each later change of focus.
  display::TNodeInfo node(x);
  display::TBranchInfo branch(x);
  EXPECT_EQ(node.Size(), 5) << "nothing focused: the whole tree";
  EXPECT_EQ(node.NodeType(), 0);
  EXPECT_EQ(branch.BranchType(), 0);
  EXPECT_EQ(x.GetAncestorIndex(x.Root->index), -1);
  const int ab = b.NodeOf({"A", "B"});
  // In an unrooted tree the two branches at the root are one: 2 above (A,B) and 1 on the other
  // side give a total of 3. With a root they are separate, and the total is the branch's own 2.
  // Away from the root, length and total agree.
  struct TCase {
    const char* what;
    bool rooted;
    int focus;
    double length, total;
    uint8_t type;
  } cases[] = {
      {"root branch of an unrooted tree", false, ab, 2, 3, 5},
      {"root branch of a rooted tree", true, ab, 2, 2, 5},
      {"tip branch", false, b.Tip("A"), 1, 1, 2},
      {"internal branch", false, b.NodeOf({"D", "E"}), 2, 2, 4},
  };
  for (const TCase& c : cases) {
    // Set in every case, because the second one leaves the box rooted.
    x.isRooted = c.rooted;
    x.FocusOnNode(c.focus);
    EXPECT_EQ(branch.BranchType(), c.type) << c.what;
    EXPECT_DOUBLE_EQ(branch.Length(), c.length) << c.what;
    EXPECT_DOUBLE_EQ(branch.TotalLength(), c.total) << c.what;
    EXPECT_EQ(node.NodeType(), 3) << c.what;
  }
  x.FocusOnNode(x.Root->index);
  EXPECT_EQ(node.NodeType(), 6);
  EXPECT_EQ(branch.TotalLength(), 0);

  // A time tree reads its branches from the node times.
  TBox t(test::FiveTaxa(), false, 2);
  // Tips lie at time 0 and an internal node at ten times its number, so a branch is the ancestor's
  // time minus the node's own. With D and E joined at node 7 under node 8, D's branch is 70 - 0 =
  // 70 and the one above the pair is 80 - 70 = 10.
  t.box.NodeTimeFunc = [&](int n) { return t.box.Node(n)->otu ? 0.0 : 10.0 * n; };
  display::TBranchInfo timed(t.box);
  const int de = t.NodeOf({"D", "E"});
  t.box.FocusOnNode(t.Tip("D"));
  EXPECT_DOUBLE_EQ(timed.TotalLength(), 10.0 * de);
  t.box.FocusOnNode(de);
  EXPECT_DOUBLE_EQ(timed.TotalLength(), 10.0 * (t.box.Node(de)->anc->index - de));
}

TEST(TreeBoxInfo, CaptionTextsFromTheInformationLines) {
  TBox b(test::FiveTaxa());
  // A reference to the box's own list, so the lines assigned here are the ones the getters read.
  TTreeList& l = *b.box.TreeList();
  l.Information = TStringList{"Codon Positions: 1st+2nd",
                              "CI = 0.500000(for all sites)",
                              "RI = 0.250000(for all sites)",
                              "RCI = 0.125000(for all sites)",
                              "iCI = 0.400000(for parsimony informative sites)",
                              "iRI = 0.300000(for parsimony informative sites)",
                              "iRCI = 0.120000(for parsimony informative sites)"};
  EXPECT_EQ(b.box.CodonPositionsInfo(), "1st+2nd");
  // The getters return the number as text, without the bracketed note. Lines that differ just by
  // the leading i are kept apart: CI gives 0.500000 and iCI 0.400000.
  EXPECT_EQ(b.box.TreeCI(), "0.500000");
  EXPECT_EQ(b.box.TreeRI(), "0.250000");
  EXPECT_EQ(b.box.TreeRCI(), "0.125000");
  EXPECT_EQ(b.box.TreeCI_infosites(), "0.400000");
  EXPECT_EQ(b.box.TreeRI_infosites(), "0.300000");
  EXPECT_EQ(b.box.TreeRCI_infosites(), "0.120000");
  // No line speaks of labelled sites, which gives empty text rather than an error.
  EXPECT_EQ(b.box.LabelledSitesInfo(), "");
  // The bound is raised first so that site 1233 lies within it. Sites count from 0 inside the box
  // and from 1 in the caption, which also puts in the thousands comma.
  b.box.SetMaxSiteIndex(5000);
  b.box.SetSiteIndex(1233);
  EXPECT_EQ(b.box.SiteIndexForCaption(), "1,234");
}

TEST(TreeBoxInfo, StepsThroughDuplicationNodesAndWrapsRound) {
  TBox b(test::FiveTaxa());
  TTreeBox& x = b.box;
  // Both are kept by the caller and handed back at each call, so the search goes on from where the
  // last step ended.
  int ordinal = 0, node = 0;
  // The third argument picks duplications (true) or speciations (false), and the fourth turns the
  // search backward.
  EXPECT_FALSE(x.FocusNextDupNode(ordinal, node, true, false)) << "no marked node, forward";
  EXPECT_FALSE(x.FocusNextDupNode(ordinal, node, true, true)) << "no marked node, backward";
  const int ab = b.NodeOf({"A", "B"}), de = b.NodeOf({"D", "E"});
  x.Node(ab)->isGeneDup = x.Node(de)->isGeneDup = true;
  const int lo = std::min(ab, de), hi = std::max(ab, de);
  // Forward from nothing gives the lower node, then the higher, then wraps to the lower. Backward
  // from there wraps to the higher, then comes down to the lower. The ordinal is the node's place
  // among the marked ones, 1 or 2 here, whatever the direction.
  struct TStep {
    bool backward;
    int node, ordinal;
  } steps[] = {{false, lo, 1}, {false, hi, 2}, {false, lo, 1}, {true, hi, 2}, {true, lo, 1}};
  for (const TStep& s : steps) {
    ASSERT_TRUE(x.FocusNextDupNode(ordinal, node, true, s.backward));
    EXPECT_EQ(node, s.node);
    EXPECT_EQ(x.FocusIndex, s.node);
    EXPECT_EQ(ordinal, s.ordinal);
  }
  EXPECT_FALSE(x.FocusNextDupNode(ordinal, node, false, false)) << "no speciation";
}

TEST(TreeBoxAncestral, SiteBoundAndStateCallback) {
  TBox b(test::FiveTaxa());
  TTreeBox& x = b.box;
  // Counts how often the box asks for states. Setting the callback already asks once, which is why
  // 1 is expected before anything else is done.
  int calls = 0;
  x.SetAncStateProc([&](std::vector<TRareText*>& states, int32_t site, TTreeData&) {
    ++calls;
    // The callback fills texts owned by the box through the pointers. Writing the site number lets
    // the checks see which site was asked for.
    for (TRareText* s : states) *s = IntToStr(site);
  });
  EXPECT_EQ(calls, 1);
  x.SetShowCharState(true);
  EXPECT_TRUE(x.GetShowCharState());
  x.SetSiteIndex(25);
  // Turning the display on and moving to site 25 add one call between them.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(x.Node(x.Root->index)->charState, "25");
  x.SetMaxSiteIndex(10);
  EXPECT_EQ(x.SiteIndex(), 10);
  EXPECT_EQ(calls, 2) << "lowering the site by the bound does not recompute";
  // Node 1 is asked at site 7, a site given with the call rather than the box's current 10, and
  // the callback's text for it comes back.
  EXPECT_EQ(x.GetAncState(x.AncStateProc(), 1, 7), "7");
  // The returned 0.0 is not what the box reports: AncStateProb takes 0.25 from the line for state
  // A in probs.
  x.AncProbFunc = [](int32_t, int32_t, TTreeData&, TStringList& probs) {
    probs.Add("A=0.25");
    return 0.0;
  };
  EXPECT_DOUBLE_EQ(x.AncStateProb('A', 1), 0.25);
  x.SetAncStateProc(nullptr);
  EXPECT_FALSE(x.GetShowCharState()) << "clearing the callback hides the states";
}

// ---- Display settings files ----

const std::vector<std::string> kSettingKeys{"DivTimeDecimals",
                                            "DataCoverageDecimals",
                                            "ShowGeneDupMarkers",
                                            "ShowSpeciationMarkers",
                                            "Radius",
                                            "StartAngle",
                                            "CenterMargin",
                                            "TreeStyle",
                                            "BranchStyle",
                                            "FillSubtreeDelta",
                                            "StatsPosition",
                                            "TimesPosition",
                                            "BLenPosition",
                                            "BLenDecimals",
                                            "ShowOTUName",
                                            "ShowSpeciesName",
                                            "ShowOTUMarker",
                                            "ShowStats",
                                            "ShowStatsRange",
                                            "ShowDataCoverage",
                                            "ShowDivergenceTimes",
                                            "ShowNodeIds",
                                            "ShowBLen",
                                            "ShowScale",
                                            "ShowTimeScale",
                                            "ShowSamplingTimeScale",
                                            "ShowCharState",
                                            "ShowCompressedClusterSize",
                                            "ShowHeightErrBar",
                                            "ShowTopologyOnly",
                                            "HorzTaxonName",
                                            "AlignCaption",
                                            "FontName",
                                            "FontSize",
                                            "FontBold",
                                            "FontItalic",
                                            "FontUnderline",
                                            "FontStrikeOut",
                                            "FreqDecimals"};

TEST(TreeBoxSettings, WrittenReadAndWrittenAgainGivesTheSameMembersInOrder) {
  const auto dir = test::MakeTempDir("settings");
  const std::string first = (dir / "first.json").string(), second = (dir / "second.json").string();
  TBox a(test::FiveTaxa());
  TTreeBox& x = a.box;
  // These settings move away from what a new box holds, for instance 3 against 1 for
  // DivTimeDecimals and 420 against 300 for Radius, so a member lost on the way would change the
  // second file.
  x.DivTimeDecimals = 3;
  x.Radius = 420;
  x.SetTreeStyle(tsCircle);
  x.BranchStyle = bsCurved;
  x.StatsPosition = bipBelowBranch;
  x.SetShowNodeIds(true);
  x.ShowScale = false;
  x.ShowCompressedClusterSize = true;
  x.Font.Name = "DejaVu Sans";
  x.Font.Size = 9;
  x.Font.Style = fsItalic | fsStrikeOut;
  x.FreqDecimals = 8;
  x.SaveDisplaySettingsToFile(first);
  const std::string text = test::ReadFileBytes(first);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  // ordered_json keeps members as they stand in the file. Plain nlohmann::json sorts them by key,
  // and the order check would then say nothing about the file.
  const auto o = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, kSettingKeys);
  EXPECT_EQ(o["TreeStyle"], "circle");
  EXPECT_EQ(o["StatsPosition"], "belowBranch");
  EXPECT_EQ(o["FontStrikeOut"], true);

  TBox b(test::FiveTaxa());
  b.box.LoadDisplaySettingsFromFile(first);
  b.box.SaveDisplaySettingsToFile(second);
  // Equal bytes cover all members at once, including their order and number formatting.
  EXPECT_EQ(test::ReadFileBytes(second), text);
}

TEST(TreeBoxSettings, ReadingRules) {
  const auto dir = test::MakeTempDir("settings");
  struct TCase {
    const char* what;
    const char* text;
    // Gets the box after the file has been read, so it sees the settings that were applied and
    // those left alone.
    std::function<void(TTreeBox&)> check;
  } cases[] = {
      {"a wrong enumeration text stops the reading there",
       R"({"DivTimeDecimals":5,"CenterMargin":40,"TreeStyle":"Circle","BranchStyle":"curved"})",
       [](TTreeBox& x) {
         // Members are applied one by one and stay applied: 5 and 40 are kept, "Circle" fails
         // because of its capital letter, and the valid BranchStyle after it is not reached.
         EXPECT_EQ(x.DivTimeDecimals, 5);
         EXPECT_EQ(x.CenterMargin(), 40);
         EXPECT_EQ(x.TreeStyle(), tsTraditional);
         EXPECT_EQ(x.BranchStyle, bsRectangular);
       }},
      {"a member of the wrong type is skipped", R"({"Radius":"300","StartAngle":45})",
       [](TTreeBox& x) {
         EXPECT_EQ(x.Radius, 300);
         EXPECT_EQ(x.StartAngle, 45);
       }},
      {"a number is applied", R"({"Radius":301})", [](TTreeBox& x) { EXPECT_EQ(x.Radius, 301); }},
      {"the last of the exclusive labels wins", R"({"ShowStats":true,"ShowNodeIds":true})",
       [](TTreeBox& x) {
         EXPECT_TRUE(x.ShowNodeIds());
         EXPECT_FALSE(x.ShowStats());
       }},
      {"a blank file changes nothing", "  \n\t ",
       [](TTreeBox& x) {
         EXPECT_EQ(x.Radius, 300);
         EXPECT_EQ(x.DivTimeDecimals, 1);
       }},
      {"text that is no object changes nothing", "[1,2]", [](TTreeBox& x) { EXPECT_EQ(x.Radius, 300); }},
      {"bold off on a bold italic font", R"({"FontBold":false})",
       [](TTreeBox& x) { EXPECT_EQ(x.Font.Style, fsItalic); }},
      {"only the tree style", R"({"TreeStyle":"circle"})",
       [](TTreeBox& x) {
         EXPECT_EQ(x.TreeStyle(), tsCircle);
         EXPECT_EQ(x.Radius, 300);
       }},
  };
  for (const TCase& c : cases) {
    TBox b(test::FiveTaxa());
    // Needed by the font case, where switching bold off must leave italic in place.
    b.box.Font.Style = fsBold | fsItalic;
    const auto file = dir / "s.json";
    test::WriteFileBytes(file, c.text);
    b.box.LoadDisplaySettingsFromFile(file.string());
    // The expectations inside check carry no case name of their own; this trace adds it to their
    // failures.
    SCOPED_TRACE(c.what);
    c.check(b.box);
  }
  TBox b(test::FiveTaxa());
  // A missing file is no error here: the call returns and the radius keeps its starting value.
  b.box.LoadDisplaySettingsFromFile((dir / "missing.json").string());
  EXPECT_EQ(b.box.Radius, 300);
  // The two directions treat bad input differently: a value outside the enumeration gives empty
  // text, an unknown text throws.
  EXPECT_EQ(TreeStyleToString(static_cast<TTreeStyle>(7)), "");
  EXPECT_THROW(StringToBranchInfoPosition("Automatic"), EKestError);
}

// ---- Subtrees ----

TEST(TreeBoxSubtree, ClusterOfThirtyTaxaKeepsGroupsMarkersAndAttributes) {
  // In a caterpillar every internal node adds one tip to the cluster below it, so t1 to t30 form a
  // cluster and t1 to t3 another inside it.
  TBox b(test::Caterpillar(40, 0.5));
  TTreeBox& x = b.box;
  std::set<std::string> cluster;
  for (int i = 1; i <= 30; ++i) cluster.insert("t" + std::to_string(i));
  // t35 lies outside the thirty tips, so neither it nor its group g2 may turn up in the target.
  x.SetGroupInfo(TStringList{"t1=g1", "t2=g1", "t5=g1", "t35=g2"});
  TNodeAttrib g;
  x.GetGroupAttrib(g, "g1");
  g.CaptionFont.Color = 0x00FF00;
  // g is an object of the test's own, so the group takes the new colour only through this call.
  x.SetGroupAttrib(g, "g1");
  const TNodeMarker m{msFilledSquare, 0xFF};
  x.SetTaxonMarker(b.Tip("t2"), m);
  x.SetSubtreeAttrib(Named("three"), b.NodeOf({"t1", "t2", "t3"}));
  // GetSubtree has no node argument and copies the cluster that has the focus, so the focus must
  // be set first.
  x.FocusOnNode(b.NodeOf(cluster));
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox target(0, &canvas);
  x.GetSubtree(target);
  ASSERT_EQ(target.NoOfOTUs(), 30);
  EXPECT_EQ(target.GetGroupInfo().ToVector(), (std::vector<std::string>{"t1=g1", "t2=g1", "t5=g1"}));
  TNodeAttrib tg;
  target.GetGroupAttrib(tg, "g1");
  EXPECT_EQ(tg.CaptionFont.Color, 0x00FF00u);
  EXPECT_EQ(target.Node(target.IndexOfOTUName("t2"))->marker, m);
  bool found = false;
  // Starts at 1 to pass over the base. The entry is identified by its name and tips, since node
  // numbers of the large tree need not hold in the smaller one.
  for (int i = 1; i < target.SubtreeAttribList().Count(); ++i) {
    const TNodeAttrib* a = target.SubtreeAttribList().Items(i);
    std::vector<std::string> names;
    target.AddTipNames(a->NodeIndex, names);
    found = found || (a->Name == "three" && std::set<std::string>(names.begin(), names.end()) ==
                                                std::set<std::string>{"t1", "t2", "t3"});
  }
  EXPECT_TRUE(found);
  // Nothing or the root focused: nothing happens.
  TTreeBox untouched(0, &canvas);
  x.FocusOnNode(x.Root->index);
  x.GetSubtree(untouched);
  EXPECT_EQ(untouched.NoOfOTUs(), 0);
}

}  // namespace
}  // namespace kest
