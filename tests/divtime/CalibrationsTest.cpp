/*
 * Tests calibration records first and then the lists that hold them, without any tree. Pair
 * supplies most records, with four taxa and a node number chosen by the test. The record tests
 * cover sampling, names, node numbering, densities and copying. The list tests build on that
 * numbering for lookup by node, arrays indexed by node, duplicates and display queries, and
 * several change one list step by step, so their statements depend on those before them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/Calibrations.h"

namespace kest {
namespace {

// A node counts internal nodes from 0, so with four taxa node 0 is tree node 4 and display node 5.
// The default of -1 leaves the record without a node.
std::unique_ptr<TCalibrationTime> Pair(const std::string& a, const std::string& b, double lo, double hi,
                                       int32_t node = -1) {
  auto c = std::make_unique<TCalibrationTime>(false);
  c->TaxonA = a;
  c->TaxonB = b;
  c->SetMinTime(lo);
  c->SetMaxTime(hi);
  c->NodeId = node;
  // Needed to convert NodeId into tree and display numbers.
  c->NumTaxa = 4;
  return c;
}

// Carries a value through Clone, so a test can tell a real copy from a shared pointer or an empty
// object.
class TMapStandIn : public TCalibrationOrigin {
 public:
  explicit TMapStandIn(int v) : Value(v) {}
  int Value;
  std::unique_ptr<TCalibrationOrigin> Clone() const override { return std::make_unique<TMapStandIn>(Value); }
};

TEST(CalibrationTime, ConstructionAndSamples) {
  TCalibrationTime divergence(false), sample(true);
  // The arrays come with the first sample drawn.
  EXPECT_TRUE(divergence.SampledMinTimes.empty());
  EXPECT_TRUE(sample.SampledMaxTimes.empty());
  // Reading a sample before any draw gives 0 instead of failing on the empty array.
  EXPECT_EQ(sample.GetSampledMinTime(0), 0);
  EXPECT_EQ(sample.CalibrationType, ctSampleTimes);
  EXPECT_EQ(divergence.Category, ccNone);
  EXPECT_EQ(divergence.GetMinTime(), -1);

  // A fixed seed keeps the draws repeatable.
  TRandomEngine e(1);
  struct Case {
    double lo, hi, drawnLo, drawnHi;
  };
  // Without a density the drawn values are simply the bounds. A missing minimum becomes 0 and a
  // missing maximum 2147483647, so the -1 marker never ends up among the samples.
  for (const Case& c : {Case{5, -1, 5, 2147483647.0}, Case{-1, -1, 0, 2147483647.0}, Case{2, 9, 2, 9}}) {
    auto r = Pair("a", "b", c.lo, c.hi);
    // Sizes the arrays in full on first use but is asked for entry 3 only, the one read back
    // below.
    r->DrawSample(3, e);
    EXPECT_EQ(r->SampledMinTimes.size(), 10000u);
    EXPECT_EQ(r->SampledTimes.size(), 10000u);
    EXPECT_EQ(r->GetSampledMinTime(3), c.drawnLo);
    EXPECT_EQ(r->GetSampledMaxTime(3), c.drawnHi);
  }
  // With a density the missing bounds play no part: both drawn values come from 10 to 20, with the
  // smaller one as the minimum.
  auto dense = Pair("a", "b", -1, -1);
  dense->SetDensity(TCalibrationDensity::CreateUniform(10, 20));
  dense->DrawSample(0, e);
  EXPECT_GE(dense->GetSampledMinTime(0), 10);
  EXPECT_LE(dense->GetSampledMaxTime(0), 20);
  EXPECT_LE(dense->GetSampledMinTime(0), dense->GetSampledMaxTime(0));
}

TEST(CalibrationTime, Names) {
  // Joined with a dash these would take 121 characters. The name is cut to 81, keeping the start
  // of the first, the dash and the end of the second, and "-split" brings the calibration name to
  // 87.
  const std::string a60(60, 'a'), b60(60, 'b');
  struct Case {
    std::unique_ptr<TCalibrationTime> r;
    std::string mrca, calibration;
  };
  // With one taxon missing no name is derived at all, not even the suffix.
  Case cases[] = {{Pair("a", "b", 1, 2), "a-b", "a-b-split"}, {Pair("a", "", 1, 2), "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.r->GetMrcaName(), c.mrca);
    EXPECT_EQ(c.r->GetCalibrationName(), c.calibration);
  }
  const auto longNames = Pair(a60, b60, 1, 2);
  const std::string m = longNames->GetMrcaName();
  EXPECT_EQ(m.size(), 81u);
  EXPECT_EQ(m.substr(0, 10), std::string(10, 'a'));
  EXPECT_EQ(m.substr(m.size() - 10), std::string(10, 'b'));
  EXPECT_NE(m.find("-b"), std::string::npos);
  EXPECT_EQ(longNames->GetCalibrationName().size(), 87u);

  TCalibrationTime tip(true);
  tip.TaxonA = tip.TaxonB = "x";
  EXPECT_EQ(tip.GetCalibrationName(), "x-sample_time");
  // A name set explicitly wins over the derived one.
  tip.CalibrationName = "own";
  EXPECT_EQ(tip.GetCalibrationName(), "own");

  // The setters put "ingroup-root-" before a name unless it already contains that phrase in any
  // case, so "My-Ingroup-Root" is kept as it is. The node name is fixed and ignores what is set.
  TIngroupRootCalibration root;
  root.SetMrcaName("root");
  EXPECT_EQ(root.MrcaName, "ingroup-root-root");
  root.SetMrcaName("My-Ingroup-Root");
  EXPECT_EQ(root.MrcaName, "My-Ingroup-Root");
  root.SetNodeName("other");
  EXPECT_EQ(root.GetNodeName(), "ingroup-root");
  root.SetCalibrationName("deep");
  EXPECT_EQ(root.CalibrationName, "ingroup-root-deep");
  EXPECT_EQ(root.GetLabel(), "ingroup-root");

  // The label falls back in steps: node name, then calibration name, then the name made from the
  // two taxa. The test fills them in from the weakest to the strongest.
  auto labelled = Pair("a", "b", 1, 2);
  EXPECT_EQ(labelled->GetLabel(), "a-b");
  labelled->CalibrationName = "cal";
  EXPECT_EQ(labelled->GetLabel(), "cal");
  labelled->SetNodeName("node");
  EXPECT_EQ(labelled->GetLabel(), "node");
}

TEST(CalibrationTime, NodeNumberings) {
  struct Case {
    int32_t display, nodeId, treeNode;
  };
  // With five taxa the tree has internal nodes 5 to 8, which NodeId counts as 0 to 3, and the
  // leaves follow as 4 to 8. Display numbers are tree numbers plus one, so display node 6 is tree
  // node 5 and NodeId 0, while display node 1 is leaf 0 and NodeId 4.
  for (const Case& c : {Case{1, 4, 0}, Case{5, 8, 4}, Case{6, 0, 5}, Case{7, 1, 6}, Case{9, 3, 8}}) {
    TCalibrationTime r(false);
    r.NumTaxa = 5;
    r.SetNodeIdFromDisplay(c.display);
    EXPECT_EQ(r.NodeId, c.nodeId) << c.display;
    EXPECT_EQ(r.GetTreeNodeId(), c.treeNode) << c.display;
  }
  // A sample time uses the leaf index itself as NodeId, so display node 3 gives 2 without the
  // shift used for divergence records.
  TCalibrationTime tip(true);
  tip.NumTaxa = 5;
  tip.SetNodeIdFromDisplay(3);
  EXPECT_EQ(tip.NodeId, 2);
  EXPECT_EQ(tip.TaxonAIndex, 2);
  EXPECT_EQ(tip.GetTreeNodeId(), 2);
  TCalibrationTime unset(false);
  EXPECT_EQ(unset.GetDisplayNodeId(), -1);
  unset.NumTaxa = 5;
  unset.NodeId = 1;
  // Internal node 1 plus five taxa is tree node 6, shown as 7.
  EXPECT_EQ(unset.GetDisplayNodeId(), 7);
}

TEST(CalibrationTime, DensityAndCategory) {
  auto r = Pair("a", "b", 3, 4);
  r->SetDensity(TCalibrationDensity::CreateNormal(100, 10));
  EXPECT_EQ(r->Category, ccNormalDist);
  // The bounds are the central 95% of the distribution: 100 - 1.95996 * 10 = 80.4004.
  EXPECT_NEAR(r->GetMinTime(), 80.4004, 5e-5);
  // While a density is present it determines the bounds, so setting them by hand is refused. The
  // stored MinTime of 3 survives underneath and shows again once the category changes to
  // ccMinMaxTime.
  EXPECT_THROW(r->SetMinTime(1), EKestError);
  EXPECT_THROW(r->SetMaxTime(1), EKestError);
  EXPECT_EQ(r->MinTime, 3);
  EXPECT_EQ(r->GetTimesDisplayText(), "[80.4 - 119.6]");
  // Choosing the category that matches the density keeps it, whereas a category without a
  // distribution drops it.
  r->SetCategory(ccNormalDist);
  EXPECT_TRUE(r->HasDensity());
  r->SetCategory(ccMinMaxTime);
  EXPECT_FALSE(r->HasDensity());
  EXPECT_EQ(r->GetMinTime(), 3);

  struct Case {
    TCalibrationCategory category;
    std::string text;
  };
  // The category alone decides which bounds are shown, even though both are set. A fixed time
  // shows the maximum, here 4.0.
  for (const Case& c : {Case{ccMinTime, "[\u2265 3.0]"}, Case{ccMaxTime, "[\u2264 4.0]"},
                        Case{ccMinMaxTime, "[3.0 - 4.0]"}, Case{ccFixedTime, "[= 4.0]"}, Case{ccNone, ""}}) {
    auto t = Pair("a", "b", 3, 4);
    t->Category = c.category;
    EXPECT_EQ(t->GetTimesDisplayText(), c.text);
  }
  // There is no text for this category, so asking for one is an error rather than an empty string.
  r->Category = ccFixedRate;
  EXPECT_THROW(r->GetTimesDisplayText(), EKestError);
  TCalibrationTime tip(false);
  // Changing the type moves the category along with it, since a sample time is a fixed time.
  tip.SetCalibrationType(ctSampleTimes);
  EXPECT_EQ(tip.Category, ccFixedTime);
}

TEST(CalibrationTime, DensityBoundsFromSamples) {
  auto r = Pair("a", "b", -1, -1);
  r->SetDensity(TCalibrationDensity::CreateNormal(100, 10));
  // Ten samples are too few to cut 2.5% from either end, so the bounds are the smallest and
  // largest value.
  r->SampledTimes = {9, 3, 7, 1, 5, 10, 2, 8, 4, 6};
  r->UpdateDensityBoundsFromSamples();
  EXPECT_EQ(r->GetMinTime(), 1);
  EXPECT_EQ(r->GetMaxTime(), 10);
  // The bounds in force before the update are kept as the prior ones: first those of the density,
  // then on the second update the 1 from the first.
  EXPECT_NEAR(r->PriorMinTime, 80.4004, 5e-5);
  r->SampledTimes.resize(10000);
  // Descending order shows that the values get sorted: unsorted, index 249 would hold 9751 instead
  // of 250.
  for (int i = 0; i < 10000; ++i) r->SampledTimes[i] = 10000 - i;
  r->UpdateDensityBoundsFromSamples();
  EXPECT_EQ(r->GetMinTime(), 250);  // sorted index 249
  EXPECT_EQ(r->GetMaxTime(), 9750);
  EXPECT_EQ(r->PriorMinTime, 1);
}

TEST(CalibrationTime, AssignAndClone) {
  auto src = Pair("a", "b", 2, 6, 1);
  src->CalibrationName = "n";
  src->CalibrationId = 7;
  src->IsSelected = false;
  src->SetDensity(TCalibrationDensity::CreateExponential(10, 0.5));
  src->QuarvestMap = std::make_unique<TMapStandIn>(42);
  const auto copy = src->Clone();
  EXPECT_EQ(copy->CalibrationId, 7);
  EXPECT_EQ(copy->GetMrcaName(), "a-b");
  EXPECT_EQ(copy->CalibrationName, "n");
  EXPECT_FALSE(copy->IsSelected);
  ASSERT_TRUE(copy->HasDensity());
  // The density and the map must be separate objects, so that changing or destroying one record
  // leaves the other intact.
  EXPECT_NE(copy->GetDensity(), src->GetDensity());
  EXPECT_EQ(copy->GetDensity()->Lambda, 0.5);
  ASSERT_TRUE(copy->QuarvestMap);
  EXPECT_NE(copy->QuarvestMap.get(), src->QuarvestMap.get());
  EXPECT_EQ(dynamic_cast<TMapStandIn&>(*copy->QuarvestMap).Value, 42);
  // Taking a plain record's values drops the density.
  copy->Assign(*Pair("c", "d", 3, 5));
  EXPECT_FALSE(copy->HasDensity());
  EXPECT_EQ(copy->GetMaxTime(), 5);
  EXPECT_EQ(copy->GetMrcaName(), "c-d");
}

TEST(Calibrations, AddLookupAndCounts) {
  TCalibrations list;
  list.SetInfo([] { return 4; }, nullptr);
  // A rooted binary tree with 4 leaves has 2 * 4 - 1 = 7 nodes.
  EXPECT_EQ(list.GetNumNodes(), 7);
  list.Add(Pair("a", "b", 1, 2, 0));
  list.Add(Pair("a", "c", 3, 4, 1));
  // Replacing by node needs the lookup, which has not been built yet. The refused record is not
  // added.
  EXPECT_THROW(list.Add(Pair("a", "c", 5, 6, 1), true), EKestError);
  list.BuildNodeLookup(list.GetNumNodes());
  EXPECT_TRUE(list.HasCalibrationAtNode(1));
  // Node 1 is taken, so the new record replaces the old one at the same index and -1 says that
  // nothing was appended. A free node, as below, returns the new index and enters the lookup at
  // once.
  EXPECT_EQ(list.Add(Pair("x", "y", 5, 6, 1), true), -1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCalibration(1)->TaxonA, "x");
  EXPECT_EQ(list.Add(Pair("x", "z", 5, 6, 2), true), 2);
  EXPECT_EQ(list.GetCalibrationAtNode(2), list.GetCalibration(2));
  // Takes the record out of the list as well as the lookup, which is why the counts below cover
  // two records.
  list.RemoveAtNode(2);
  EXPECT_FALSE(list.HasCalibrationAtNode(2));
  list.FreeNodeLookup();
  EXPECT_THROW(list.HasCalibrationAtNode(0), EKestError);

  list.GetCalibration(0)->IsValid = false;
  list.GetCalibration(0)->IsSelected = false;
  int selected, valid, invalid;
  list.GetCounts(selected, valid, invalid);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(invalid, 1);
  // The only invalid record is also unselected, so it is not counted here.
  EXPECT_EQ(list.CountInvalidSelected(), 0);
  EXPECT_EQ(list.GetActiveCopies().size(), 1u);
  list.RemoveInvalid();
  EXPECT_EQ(list.Count(), 1);
  // Clearing must reset this mark, or an emptied list would still pass for a validated one.
  list.IsValidated = true;
  list.Clear();
  EXPECT_FALSE(list.IsValidated);
  EXPECT_EQ(list.Count(), 0);
}

TEST(Calibrations, NodeOutsideTheTreeIsRefused) {
  TCalibrations list;
  list.SetInfo([] { return 4; }, nullptr);
  list.Add(Pair("a", "b", 1, 2, 9));
  // With four taxa the node numbers end at 6, so 9 is out of range.
  EXPECT_THROW(list.BuildNodeLookup(list.GetNumNodes()), EKestError);
  TArrayOfExt lo, hi;
  // The exception is caught by hand because its text must name the offending calibration.
  try {
    list.GetMinMaxTimesArrays(lo, hi, 4, false, nullptr, true);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("a-b-split"), std::string::npos) << e.what();
  }
  // Adding the four taxa to -1 would give 3, the index of the last leaf, so the value has to be
  // refused before the shift.
  list.GetCalibration(0)->NodeId = -1;  // unresolved: not a leaf either
  EXPECT_THROW(list.GetMinMaxTimesArrays(lo, hi, 4, false, nullptr, true), EKestError);
}

// A tip date whose taxon is not in the tree is disabled without a node; the lookup passes over it and keeps
// the bound ones, while an enabled calibration without a node still stops it.
TEST(Calibrations, LookupPassesOverDisabledCalibrationsWithoutANode) {
  TCalibrations list;
  list.SetInfo([] { return 4; }, nullptr);
  list.Add(Pair("a", "b", 1, 2, 5));
  list.Add(Pair("c", "d", 1, 2, -1));
  list.GetCalibration(1)->IsValid = list.GetCalibration(1)->IsSelected = false;
  ASSERT_NO_THROW(list.BuildNodeLookup(list.GetNumNodes()));
  EXPECT_EQ(list.GetCalibrationAtNode(5), list.GetCalibration(0));
  // Runs one step past the last node, 6, so the disabled record cannot sit at the end of the
  // lookup either.
  for (int node = 0; node <= list.GetNumNodes(); ++node)
    EXPECT_NE(list.GetCalibrationAtNode(node), list.GetCalibration(1)) << node;
  list.GetCalibration(1)->IsValid = true;  // still unchecked: disabled
  EXPECT_NO_THROW(list.BuildNodeLookup(list.GetNumNodes()));
  // Only a record both valid and selected counts as enabled, and then a missing node is an error.
  list.GetCalibration(1)->IsSelected = true;
  EXPECT_THROW(list.BuildNodeLookup(list.GetNumNodes()), EKestError);
}

// The arrays have one entry for each of the seven nodes, with 0 where no calibration applies. The
// last argument shifts the index past the four leaves: NodeId 2 lands at 6 with it and at 2
// without. The fourth argument uses RizIvozNodeId instead, which moves the minimum of 3 to index
// 5.
TEST(Calibrations, PerNodeArrays) {
  TCalibrations list;
  list.Add(Pair("a", "b", 0, 8, 0));  // tree node 4
  list.Add(Pair("a", "c", 3, 9, 2));  // tree node 6
  list.Add(Pair("a", "d", 5, 7, 1));  // unselected
  list.GetCalibration(2)->IsSelected = false;
  auto root = std::make_unique<TIngroupRootCalibration>();
  root->SetMinTime(11);
  list.Add(std::move(root));
  list.GetCalibration(1)->RizIvozNodeId = 5;
  TArrayOfExt lo, hi;
  // The ingroup root has no node of its own here, so it stays unselected until the call that
  // supplies one.
  list.GetCalibration(3)->IsSelected = false;
  list.GetMinMaxTimesArrays(lo, hi, 4, false, nullptr, true);
  EXPECT_EQ(lo, (TArrayOfExt{0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(hi, (TArrayOfExt{0, 0, 0, 0, 8, 0, 9}));
  list.GetMinMaxTimesArrays(lo, hi, 4, true, nullptr, true);
  EXPECT_EQ(lo, (TArrayOfExt{0, 0, 0, 0, 0, 3, 0}));
  list.GetMinMaxTimesArrays(lo, hi, 4, false, nullptr, false);
  EXPECT_EQ(hi, (TArrayOfExt{8, 0, 9, 0, 0, 0, 0}));
  list.GetCalibration(3)->IsSelected = true;
  // The 5 is the tree node for the ingroup root, where its minimum of 11 appears.
  list.GetMinMaxTimesArraysWithRoot(lo, hi, 4, false, 5, true);
  EXPECT_EQ(lo, (TArrayOfExt{0, 0, 0, 0, 0, 11, 3}));
  TStringList labels;
  list.GetCalibration(3)->IsSelected = false;
  list.GetMinMaxTimesArrays(lo, hi, 4, false, &labels, true);
  ASSERT_GE(labels.Count(), 3);
  EXPECT_EQ(labels[0], "a-b");
  // Labels are placed by internal node number, so "a-c" on node 2 is third although it was added
  // second.
  EXPECT_EQ(labels[2], "a-c");
  // The sample arrays start empty and must be sized before an entry is written directly.
  list.GetCalibration(0)->PrepareSamples();
  list.GetCalibration(0)->SampledMinTimes[2] = 1.5;
  // The last argument picks the sample, so node 4 shows the drawn 1.5 and not the record's own
  // minimum of 0.
  list.GetSampledMinMaxTimesArrays(lo, hi, 4, false, 2);
  EXPECT_EQ(lo[4], 1.5);
}

TEST(Calibrations, SampleTimes) {
  TCalibrations tips;
  tips.SetCalibrationType(ctSampleTimes);
  TStringList names;
  for (const char* n : {"t1", "t2", "t3"}) names.Add(n);
  // The records are out of order and "zz" is not among the names. It still counts for the latest
  // time, but the arrays follow the names and leave it out.
  for (auto [name, time] : {std::pair{"t3", 2001.5}, std::pair{"t1", 1999.0}, std::pair{"zz", 2010.0}}) {
    auto c = std::make_unique<TCalibrationTime>(true);
    c->SetNodeName(name);
    c->TaxonA = c->TaxonB = name;
    c->SetMinTime(time);
    c->SetMaxTime(time);
    tips.Add(std::move(c));
  }
  EXPECT_EQ(tips.GetLatestSamplingTime(), 2010.0);
  TArrayOfExt times;
  tips.GetSampleTimesArray(times, names);
  EXPECT_EQ(times, (TArrayOfExt{1999.0, 0, 2001.5}));
  TCalibrationArray records;
  tips.GetSampleTimesAndCalibrations(times, records, names);
  ASSERT_EQ(records.size(), 3u);
  // The taxon t2 has no record, so its entry is null and its time 0. Users of the array must check
  // for this.
  EXPECT_FALSE(records[1]);
  ASSERT_TRUE(records[2]);
  EXPECT_EQ(records[2]->TaxonA, "t3");
  TCalibrations divergence;
  EXPECT_THROW(divergence.GetLatestSamplingTime(), EKestError);
  bool hasDiv, hasTips;
  tips.GetKinds(hasDiv, hasTips);
  EXPECT_TRUE(hasTips);
  EXPECT_FALSE(hasDiv);
}

TEST(Calibrations, Duplicates) {
  TCalibrations list, other;
  for (TCalibrations* l : {&list, &other}) l->SetInfo([] { return 4; }, nullptr);
  list.Add(Pair("a", "b", 1, 2, 0));
  list.Add(Pair("a", "c", 1, 2, 0));
  list.Add(Pair("a", "d", 1, 2, 1));
  std::string msg;
  // Counts only the later records on an occupied node, so the pair on node 0 gives 1 and names
  // "a-c-split".
  EXPECT_EQ(list.FindDuplicateNodes(msg), 1);
  EXPECT_EQ(msg, "a-c-split\r\n");
  other.Add(Pair("x", "y", 1, 2, 1));
  other.Add(Pair("x", "z", 1, 2, 2));
  // Text already in the message is kept, and the report goes in front of it.
  msg = "tail";
  EXPECT_TRUE(list.FindDuplicatesIn(msg, other));
  EXPECT_EQ(msg, "1 duplicates found. Duplicate calibration: x-y-split\r\n\r\ntail");
  // Removes from the list passed in, not from the one it is called on: "x-y" shares node 1 with
  // "a-d" and goes.
  EXPECT_EQ(list.RemoveDuplicatesFrom(other), 1);
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.GetCalibration(0)->TaxonB, "z");
  // The first record on a node stays valid and later ones are disabled but remain in the list.
  EXPECT_EQ(list.DisableDuplicates(), 1);
  EXPECT_FALSE(list.GetCalibration(1)->IsValid);
  EXPECT_TRUE(list.GetCalibration(0)->IsValid);
}

TEST(Calibrations, DisplayQueriesAndMaps) {
  TCalibrations list;
  list.Add(Pair("a", "b", 1, 2, 0));
  list.Add(Pair("a", "c", 3, 4, 1));
  list.GetCalibration(1)->IsSelected = false;
  // NodeId 1 plus four taxa plus one gives display node 6. Unselected records are found too.
  EXPECT_EQ(list.FindByDisplayNodeId(6), list.GetCalibration(1));
  double lo = 0, hi = 0;
  bool selected = true;
  EXPECT_TRUE(list.GetTimesAtDisplayNode(6, lo, selected, hi));
  EXPECT_EQ(lo, 3);
  EXPECT_FALSE(selected);
  EXPECT_FALSE(list.GetTimesAtDisplayNode(2, lo, selected, hi));
  std::vector<int32_t> ids;
  list.GetCalibratedDisplayNodeIds(false, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{5}));
  // The ids are appended without clearing the vector, so the 5 from the first call stays in front
  // of the 5 and 6 from this one.
  list.GetCalibratedDisplayNodeIds(true, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 5, 6}));

  list.GetCalibration(0)->QuarvestMap = std::make_unique<TMapStandIn>(1);
  EXPECT_EQ(list.CountWithQuarvestMap(), 1);
  // The records let go of their maps, and the caller gets them back in the result.
  const auto maps = list.ClearQuarvestMaps();
  EXPECT_EQ(maps.size(), 1u);
  EXPECT_EQ(list.CountWithQuarvestMap(), 0);
}

TEST(Calibrations, AssignMakesPlainRecords) {
  TCalibrations src;
  auto group = std::make_unique<TGroupCalibrationTime>();
  group->TaxaNames = {"a", "b", "c"};
  group->SetMrcaName("grp");
  group->SetMinTime(5);
  src.Add(std::move(group));
  src.UseRizIvozNodeIds = true;
  TCalibrations copy;
  copy.Assign(src);
  ASSERT_EQ(copy.Count(), 1);
  // Assign creates base records whatever the source type, so the group's own list of taxa is not
  // carried over, while its name and times are.
  EXPECT_FALSE(dynamic_cast<TGroupCalibrationTime*>(copy.GetCalibration(0)));
  EXPECT_EQ(copy.GetCalibration(0)->GetMrcaName(), "grp");
  EXPECT_EQ(copy.GetCalibration(0)->GetMinTime(), 5);
  EXPECT_TRUE(copy.UseRizIvozNodeIds);
}

}  // namespace
}  // namespace kest
