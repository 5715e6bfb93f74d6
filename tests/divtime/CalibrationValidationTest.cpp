/*
 * Checks how a list of calibrations is validated against a tree, mostly through one table of
 * cases. Each row's records are bound by Make to nodes of the tree from Tree, added to a fresh
 * TCalibrations and passed to Validate. The return value, message, disabled ids, flags and
 * progress reports are then compared with the row. The last test skips the list and feeds time
 * arrays straight to TCalibrationsValidator.
 */
#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/PascalRtl.h"
#include "tree/Calibrations.h"
#include "tree/CalibrationsValidator.h"
#include "tree/TreeData.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

// Two ingroup cherries beside a two-taxon outgroup: (((A,B),(C,D)),(E,F)).
std::unique_ptr<TTreeList> Tree() {
  // The leaf order matters: the validator test addresses A to F by the indexes 0 to 5.
  auto list = test::ReadNewick("(((A:1,B:1):1,(C:1,D:1):1):1,(E:2,F:2):1);");
  TStringList outgroup;
  outgroup.Add("E");
  outgroup.Add("F");
  list->MarkOutgroupOtus(outgroup);
  return list;
}

// Rows may leave out the trailing fields, which then default to a valid, selected record of no
// special kind.
struct TRec {
  int id;
  std::string a, b;
  // A bound of -1 means the record has none on that side.
  double lo, hi;
  bool valid = true, selected = true;
  // "root": an ingroup-root record; "tip": a sample time of a.
  std::string kind;
};

// Builds a record already tied to its node, since these tests do no lookup by taxon name. NodeId
// has two meanings here: the leaf index for a tip, and the result of FindMrca, which counts
// internal nodes from 0, for the rest.
std::unique_ptr<TCalibrationTime> Make(const TTreeList& trees, const TRec& r) {
  const TTreeData& tree = trees[0];
  std::unique_ptr<TCalibrationTime> c;
  if (r.kind == "root")
    c = std::make_unique<TIngroupRootCalibration>();
  else
    c = std::make_unique<TCalibrationTime>(r.kind == "tip");
  c->NumTaxa = tree.NoOfOTUs();
  c->CalibrationId = r.id;
  c->TaxonA = r.a;
  c->TaxonB = r.b;
  if (r.kind == "tip") {
    c->SetNodeName(r.a);
    c->NodeId = trees.FindOtuIndex(r.a);
  } else if (r.kind == "root") {
    // The root rows carry empty taxon names, so the node comes from A and C, whose common ancestor
    // is the ingroup root.
    c->NodeId = tree.FindMrca(trees.FindOtuIndex("A"), trees.FindOtuIndex("C"));
  } else {
    // A record naming one taxon twice still needs an internal node, so B stands in for the second
    // name. For C and C this gives the ancestor of C and B, which is the ingroup root, and only
    // the taxa check has something to object to.
    c->NodeId = tree.FindMrca(trees.FindOtuIndex(r.a), trees.FindOtuIndex(r.b == r.a ? "B" : r.b));
  }
  c->SetMinTime(r.lo);
  c->SetMaxTime(r.hi);
  c->IsValid = r.valid;
  c->IsSelected = r.selected;
  return c;
}

// Starts with a space because it follows directly on the sentence giving the reason. The
// disregarded records come after it, each on a new line.
const std::string kDisregarded =
    " The following divergence time constraints were disregarded because they are invalid:";
const std::string kAbortOutgroup =
    "Aborting analysis because all constraints are invalid. See Calibration_File_Format.htm for a "
    "description of "
    "the calibration file format";

TEST(CalibrationValidation, Cases) {
  // The limit for sample times moves with the clock, so the expectations are computed from today's
  // year. If that were 2030, 2031.0 would pass and 2031.5 would be refused.
  const int year = YearOf(Date());
  struct Case {
    std::string name;
    bool sample;
    std::vector<TRec> records;
    // Passed on to Validate. With it set, a record that is invalid but unselected does not make
    // the run fail.
    bool onlySelected;
    bool ok;
    std::string message;
    std::vector<int> disabled;  // ids that end invalid
    // These are separate from the result: the row with two ingroup roots fails although both flags
    // stay clear.
    bool invalidFlag, violationFlag;
  };
  // Messages are compared whole, including the \r\n breaks and the eight decimals of the times.
  // Bounds conflict only along a line of descent: a maximum of 50 on the ancestor of A and C fails
  // against a minimum of 60 on the A-B node below it, while A-B and C-D do not limit each other.
  const Case cases[] = {
      {"all pass", false, {{1, "A", "B", 2, 4}, {2, "A", "C", 6, 10}}, false, true, "", {}, false, false},
      {"no records", false, {}, false, false, "No calibrations provided", {}, true, false},
      {"only minimum times",
       false,
       {{1, "A", "B", 2, -1}, {2, "C", "D", 3, -1}},
       false,
       false,
       "When calibrations are used, at least one minimum time and one maximum time are required",
       {},
       true,
       false},
      {"two ingroup roots",
       false,
       {{1, "", "", 20, -1, true, true, "root"}, {2, "", "", -1, 30, true, true, "root"}},
       false,
       false,
       "only 1 calibration can be specified for the ingroup-root but more than 1 was found",
       {},
       false,
       false},
      // Bounds on two unrelated nodes do not contradict each other.
      {"max on one node, larger min on another",
       false,
       {{1, "A", "B", -1, 20}, {2, "C", "D", 30, -1}},
       false,
       true,
       "",
       {},
       false,
       false},
      {"record above its own maximum",
       false,
       {{1, "A", "B", 30, 20}, {2, "C", "D", 5, -1}},
       false,
       false,
       // Checked records are copies, which carry their derived names; the tree check fails too.
       "Invalid calibration:  TaxonA='A' TaxonB='B' MinTime=30.00000000 MaxTime=20.00000000 "
       "calibrationName='A-B-split';\r\nCalibration(s) are invalid. At least one max time calibration is "
       "less than "
       "the min time calibration of a descendent node",
       {},
       true,
       false},
      {"descendant minimum above ancestor maximum",
       false,
       {{1, "A", "C", -1, 50}, {2, "A", "B", 60, -1}},
       false,
       false,
       "Calibration(s) are invalid. At least one max time calibration is less than the min time calibration "
       "of a "
       "descendent node",
       {},
       true,
       false},
      {"root constraint alone",
       false,
       {{1, "A", "E", 20, 30}},
       false,
       false,
       "A calibration refers to the root node and this is not allowed." + kDisregarded +
           "\r\nTaxonA='A' TaxonB='E' MinTime=20.00000000 MaxTime=30.00000000;\r\n" + kAbortOutgroup,
       {1},
       true,
       true},
      // Only the failing record goes, whatever its id and node.
      {"root constraint beside a good one",
       false,
       {{5, "A", "B", 2, 4}, {1, "A", "E", 20, 30}},
       false,
       false,
       "A calibration refers to the root node and this is not allowed." + kDisregarded +
           "\r\nTaxonA='A' TaxonB='E' MinTime=20.00000000 MaxTime=30.00000000;",
       {1},
       false,
       true},
      {"outgroup cluster",
       false,
       {{2, "A", "B", 2, 4}, {9, "E", "F", 1, 3}},
       false,
       false,
       "At least one calibration refers to a node in the outgroup cluster and this is not allowed." +
           kDisregarded + "\r\nTaxonA='E' TaxonB='F' MinTime=1.00000000 MaxTime=3.00000000;",
       {9},
       false,
       true},
      {"same taxa twice",
       false,
       {{3, "A", "B", 2, 4}, {4, "C", "C", 5, 9}},
       false,
       false,
       "Invalid calibration:  TaxonA='C' TaxonB='C' MinTime=5.00000000 MaxTime=9.00000000 "
       "calibrationName='C-C-split';" +
           kDisregarded + "\r\nTaxonA='C' TaxonB='C' MinTime=5.00000000 MaxTime=9.00000000;",
       {4},
       true,
       false},
      {"an earlier invalid record counts",
       false,
       {{1, "A", "B", 2, 4}, {2, "A", "C", 6, 10}, {3, "C", "D", 1, 2, false, true}},
       false,
       false,
       " 1 Invalid calibration(s) encountered.",
       {3},
       false,
       false},
      {"an earlier invalid unselected record does not",
       false,
       {{1, "A", "B", 2, 4}, {2, "A", "C", 6, 10}, {3, "C", "D", 1, 2, false, false}},
       true,
       true,
       "",
       {3},
       false,
       false},
      {"all tips dated",
       true,
       {{1, "A", "A", 2001, 2001, true, true, "tip"},
        {2, "B", "B", 2002, 2002, true, true, "tip"},
        {3, "C", "C", 2003, 2003, true, true, "tip"},
        {4, "D", "D", 2004, 2004, true, true, "tip"}},
       false,
       true,
       "",
       {},
       false,
       false},
      {"an ingroup tip without a date",
       true,
       {{1, "A", "A", 2001, 2001, true, true, "tip"},
        {2, "B", "B", 2002, 2002, true, true, "tip"},
        {3, "C", "C", 2003, 2003, true, true, "tip"}},
       false,
       false,
       "Invalid sample time\r\nSample times are required for all ingroup taxa. Please fix this to continue",
       {},
       true,
       false},
      {"a date next year passes, one after it does not",
       true,
       {{1, "A", "A", 2001, 2001, true, true, "tip"},
        {2, "B", "B", year + 1.0, year + 1.0, true, true, "tip"},
        {3, "C", "C", year + 1.5, year + 1.5, true, true, "tip"},
        {4, "D", "D", 2004, 2004, true, true, "tip"}},
       false,
       false,
       Format("Sample times must be dates that do not extend into the future but at least one calibration "
              "violates "
              "this (time is %.2f)",
              year + 1.5) +
           kDisregarded + "\r\n!Taxon='C' Time=" + Format("%.8n", year + 1.5),
       {3},
       false,
       true},
  };
  // Validate changes IsValid on the records it rejects, so each row gets its own tree and list.
  for (const Case& c : cases) {
    const auto trees = Tree();
    TCalibrations list;
    list.SetTreeList(*trees);
    if (c.sample) list.SetCalibrationType(ctSampleTimes);
    for (const TRec& r : c.records) list.Add(Make(*trees, r));
    std::vector<std::string> reports;
    // Percent and status are joined into one string, so a report with 0 and an empty status reads
    // "0 ".
    list.OnProgress = [&](int percent, const std::string& status) {
      reports.push_back(std::to_string(percent) + " " + status);
    };
    std::string msg;
    const bool ok = list.Validate(msg, c.onlySelected, nullptr);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(msg, c.message) << c.name;
    // Ids are collected in list order, which is the order the rows must use. A failing run need
    // not disable anything: the record with minimum 30 and maximum 20 is reported but stays valid.
    std::vector<int> disabled;
    for (int i = 0; i < list.Count(); ++i)
      if (!list.GetCalibration(i)->IsValid) disabled.push_back(list.GetCalibration(i)->CalibrationId);
    EXPECT_EQ(disabled, c.disabled) << c.name;
    EXPECT_EQ(list.ValidationFlags.test(vrInvalidCalibration), c.invalidFlag) << c.name;
    EXPECT_EQ(list.ValidationFlags.test(vrConstraintViolation), c.violationFlag) << c.name;
    // This is set after failing runs too, so it says that validation has run, not that it passed.
    EXPECT_TRUE(list.IsValidated) << c.name;
    // Calling front and back needs at least one report, and that holds for the row without records
    // as well.
    EXPECT_EQ(reports.front(), "15 validating calibrations...") << c.name;
    // The last report resets the progress display, whatever the result.
    EXPECT_EQ(reports.back(), "0 ") << c.name;
  }
}

TEST(CalibrationValidation, RepeatedLinesStandOnce) {
  // The same record fails the taxa check and is named again after the list of disregarded ones.
  const auto trees = Tree();
  TCalibrations list;
  list.SetTreeList(*trees);
  // Both records must be bad. With a good one left, as in the row "same taxa twice", the closing
  // text about aborting does not appear.
  list.Add(Make(*trees, {1, "C", "C", 5, 9}));
  list.Add(Make(*trees, {2, "D", "D", 6, 9}));
  std::string msg;
  EXPECT_FALSE(list.Validate(msg, false, nullptr));
  TStringList lines;
  // Splits the message into lines so that each can be compared with those after it.
  lines.SetText(msg);
  for (int i = 0; i < lines.Count(); ++i)
    for (int j = i + 1; j < lines.Count(); ++j) EXPECT_NE(lines[i], lines[j]) << msg;
  EXPECT_NE(msg.find("Aborting analysis because all constraints are invalid."), std::string::npos) << msg;
}

// The missing tree comes back as a false result with the reason in the message, so callers of
// Validate need not catch an exception for it.
TEST(CalibrationValidation, WithoutATreeTheRunFailsWithItsReason) {
  TCalibrations list;
  auto c = std::make_unique<TCalibrationTime>(false);
  c->SetMinTime(3);
  list.Add(std::move(c));
  std::string msg;
  EXPECT_FALSE(list.Validate(msg, false, nullptr));
  EXPECT_EQ(
      msg,
      "Oh no! An error occurred when validating calibrations: There is no tree to validate the calibrations "
      "against");
}

TEST(CalibrationsValidator, MaximaTightenDownwardsAndMinimaGrowUpwards) {
  const auto trees = Tree();
  const TTreeData& tree = (*trees)[0];
  const int n = tree.NoOfOTUs();
  // FindMrca counts internal nodes from 0, while the validator's arrays hold the leaves first.
  // With n = 6 the leaves take 0 to 5 and the internal nodes 6 to 10, hence the added n and the
  // size 2n - 1.
  const int ab = n + tree.FindMrca(0, 1), abcd = n + tree.FindMrca(0, 2), cd = n + tree.FindMrca(2, 3);
  TCalibrationsValidator v;
  v.SetTreeData(tree, {});
  // Zero stands for no bound in these arrays, unlike the -1 used in the records.
  v.MinTimes.assign(2 * n - 1, 0.0);
  v.MaxTimes.assign(2 * n - 1, 0.0);
  // The A-B node lies below this one, so its own maximum of 55 is cut to 40. In the other
  // direction, the minimum of 12 on C-D lifts the ancestor's from 0 to 12.
  v.MaxTimes[abcd] = 40;
  v.MaxTimes[ab] = 55;
  v.MinTimes[cd] = 12;
  std::string msg;
  // The check also rewrites MinTimes and MaxTimes in place, and the lines below read the tightened
  // values.
  EXPECT_TRUE(v.CheckMinMaxTimes(msg));
  EXPECT_EQ(v.MaxTimes[ab], 40);
  EXPECT_EQ(v.MaxTimes[cd], 0);  // a node without a maximum keeps none
  EXPECT_EQ(v.MinTimes[abcd], 12);
  EXPECT_TRUE(v.IsInOutgroupCluster(n + tree.FindMrca(4, 5)));
  EXPECT_FALSE(v.IsInOutgroupCluster(abcd));
  // Index 4 is the leaf E, so the question can be asked of leaves as well as internal nodes.
  EXPECT_TRUE(v.IsInOutgroupCluster(4));
  EXPECT_EQ(v.FindTaxon("A"), -1);  // no names loaded
}

}  // namespace
}  // namespace kest
