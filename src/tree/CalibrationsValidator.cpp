/*
 * Checks a set of calibration records against a tree and its outgroup, reporting problems through
 * a message, result flags, the ids of rejected records and a false return. Loading a tree comes
 * first, since it sizes and resets the per-tip state that the node checks index into. The basic
 * and taxa checks read the records themselves, while the future-date, outgroup and min/max checks
 * read MinTimes and MaxTimes, indexed by node. The min/max check rewrites those two arrays, so the
 * outgroup check needs them as they were before it ran.
 */
#include "tree/CalibrationsValidator.h"

#include <cmath>

#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Times at or below this count as not set, which covers both 0 and the -1 a new record starts
// with.
constexpr double kTiny = 1e-12;

// Trim drops the leading line break when msg was empty, so the first line added stands alone.
void AddLine(std::string& msg, const std::string& line) {
  msg = Trim(msg + "\r\n" + line);
}

}  // namespace

TCalibrationsValidator::TCalibrationsValidator() = default;
TCalibrationsValidator::~TCalibrationsValidator() = default;

void TCalibrationsValidator::SetTreeData(const TTreeData& tree,
                                         const std::vector<TCalibrationTime*>& records) {
  SetTreeDataAndNames(tree, records, nullptr);
}

// RecordNodes and InvalidIds are emptied here, so node numbers for the new records can only be
// filled in afterwards. MinTimes and MaxTimes are left as they are and have to match the new tree
// before a check reads them. The records are held by plain pointer and must outlive the checks.
void TCalibrationsValidator::SetTreeDataAndNames(const TTreeData& tree,
                                                 const std::vector<TCalibrationTime*>& records,
                                                 const TStringList* names) {
  NumTaxa = tree.NoOfOTUs();
  // A rooted binary tree of n tips has n - 1 internal nodes. With 5 taxa there are 9 nodes: tips
  // at 0 to 4, internal nodes at 5 to 8.
  NumNodes = 2 * NumTaxa - 1;
  NumInternal = NumTaxa - 1;
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeData(tree, true, true);
  Nodes.clear();
  Root = nullptr;
  for (const auto& node : FAdapter->Nodes) {
    // Plain pointers into nodes the adapter owns; they last until the next load replaces the
    // adapter.
    Nodes.push_back(node.get());
    if (!node->Ancestor) Root = node.get();
  }
  FTipNames.assign(static_cast<size_t>(NumTaxa), "");
  // A list shorter than the tree leaves the remaining tips unnamed, and surplus names are ignored.
  if (names)
    for (int i = 0; i < names->Count() && i < NumTaxa; ++i) FTipNames[static_cast<size_t>(i)] = (*names)[i];
  FTipSampleTimes.assign(static_cast<size_t>(NumTaxa), 0.0);
  CalibrationArray = records;
  RecordNodes.clear();
  InvalidIds.clear();
}

// Disables the record as well as reporting it, so it is out of the valid and selected sets even if
// the caller only reads the message.
void TCalibrationsValidator::Reject(TCalibrationTime& c, std::string& msg) {
  AddLine(msg, "Invalid calibration: " + c.GetConstraintText());
  AddResult(vrInvalidCalibration);
  c.IsValid = false;
  c.IsSelected = false;
  InvalidIds.push_back(c.CalibrationId);
}

bool TCalibrationsValidator::CheckBasics(std::string& msg) {
  msg.clear();
  if (CalibrationArray.empty()) {
    msg = "No calibrations provided";
    AddResult(vrInvalidCalibration);
    return false;
  }
  bool hasMin = false, hasMax = false, seenIngroupRoot = false;
  for (TCalibrationTime* c : CalibrationArray) {
    if (dynamic_cast<TIngroupRootCalibration*>(c)) {
      if (seenIngroupRoot) {
        msg = "only 1 calibration can be specified for the ingroup-root but more than 1 was found";
        return false;
      }
      seenIngroupRoot = true;
    }
    const double lo = c->GetMinTime(), hi = c->GetMaxTime();
    const bool recordMin = lo > kTiny, recordMax = hi > kTiny;
    // The two bounds may come from different records: one with only a minimum of 5 and another
    // with only a maximum of 20 satisfy the requirement below.
    hasMin = hasMin || recordMin;
    hasMax = hasMax || recordMax;
    // Only a record that has both bounds can contradict itself; bounds on different nodes are the
    // min/max check's business.
    if (recordMin && recordMax) {
      // Equal bounds pass, as for a fixed time. A minimum of 30 with a maximum of 20 ends the
      // check at once, so later records are not looked at.
      if (lo > hi + kTiny) {
        Reject(*c, msg);
        return false;
      }
      AddResult(vrMinMaxChecked);
    }
  }
  if (!(hasMin && hasMax)) {
    msg = "When calibrations are used, at least one minimum time and one maximum time are required";
    AddResult(vrInvalidCalibration);
    return false;
  }
  return true;
}

// A sample time belongs to a single tip, so both taxon fields must hold the same name. The scan
// continues after a failure so that all offenders are rejected in one pass.
bool TCalibrationsValidator::CheckSampleTimeTaxa(std::string& msg) {
  bool ok = true;
  for (TCalibrationTime* c : CalibrationArray)
    if (c->TaxonA != c->TaxonB) {
      Reject(*c, msg);
      ok = false;
    }
  return ok;
}

bool TCalibrationsValidator::CheckTaxaPairs(std::string& msg) {
  bool ok = true;
  for (TCalibrationTime* c : CalibrationArray) {
    // Group and ingroup-root records name their node otherwise.
    if (dynamic_cast<TGroupCalibrationTime*>(c) || dynamic_cast<TIngroupRootCalibration*>(c)) continue;
    // Two different, non-blank names are needed to define a common ancestor.
    if (c->TaxonA == c->TaxonB || Trim(c->TaxonA).empty() || Trim(c->TaxonB).empty()) {
      Reject(*c, msg);
      ok = false;
    }
  }
  return ok;
}

int32_t TCalibrationsValidator::FindTaxon(const std::string& name) const {
  for (size_t i = 0; i < FTipNames.size(); ++i)
    if (FTipNames[i] == name) return static_cast<int32_t>(i);
  return -1;
}

// Works in two passes: records are first matched to tips by name, then each tip outside the
// outgroup must have ended up with a positive time. It therefore depends on tip names having been
// supplied at load. When two records name the same tip, the later one's time counts.
bool TCalibrationsValidator::CheckAllIngroupSampled(std::string& msg) {
  bool ok = true;
  std::vector<TCalibrationTime*> recordOfTip(static_cast<size_t>(NumTaxa), nullptr);
  for (TCalibrationTime* c : CalibrationArray) {
    const int32_t tip = FindTaxon(c->TaxonA);
    if (tip < 0) {
      AddLine(msg, "Taxa name not found - " + c->TaxonA);
      ok = false;
      continue;
    }
    FTipSampleTimes[static_cast<size_t>(tip)] = c->GetMinTime();
    recordOfTip[static_cast<size_t>(tip)] = c;
  }
  for (int32_t i = 0; i < NumTaxa; ++i) {
    if (Nodes[static_cast<size_t>(i)]->IsOutgroup || FTipSampleTimes[static_cast<size_t>(i)] > 0) continue;
    AddLine(msg, "Invalid sample time");
    AddResult(vrInvalidCalibration);
    ok = false;
    // A tip without a record still fails the check, but there is then no record to disable.
    if (TCalibrationTime* c = recordOfTip[static_cast<size_t>(i)]) {
      c->IsValid = false;
      c->IsSelected = false;
      InvalidIds.push_back(c->CalibrationId);
    }
  }
  return ok;
}

bool TCalibrationsValidator::CheckSampleTimesNotInFuture(std::string& msg) {
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Validating outgroup constraint");
  LastProgressTime = Now();
  msg.clear();
  bool ok = true;
  try {
    // Times are compared as decimal years against the start of next year: during 2024 the limit is
    // 2025, so 2024.7 passes and 2025.3 fails.
    const int32_t latest = YearOf(Date()) + 1;
    for (int32_t i = 0; i < NumTaxa; ++i) {
      const double t = i < static_cast<int32_t>(MinTimes.size()) ? MinTimes[static_cast<size_t>(i)] : 0;
      if (t > 0 && t > latest) {
        ok = false;
        if (i < static_cast<int32_t>(CalibrationArray.size()) && CalibrationArray[static_cast<size_t>(i)])
          InvalidIds.push_back(CalibrationArray[static_cast<size_t>(i)]->CalibrationId);
        AddResult(vrConstraintViolation);
        AddLine(msg, Format("Sample times must be dates that do not extend into the future but at least one "
                            "calibration violates this (time is %.2f)",
                            t));
      }
      UpdateProgress(i);
    }
  } catch (const std::exception& e) {
    msg = std::string("An exception was encountered when validating constraints: ") + e.what();
    ok = false;
  }
  return ok;
}

int32_t TCalibrationsValidator::RecordNode(size_t k) const {
  // Entries in RecordNodes pair with CalibrationArray by position and take precedence; records
  // beyond its end fall back to their own node number.
  if (k < RecordNodes.size()) return RecordNodes[k];
  return CalibrationArray[k]->GetTreeNodeId();
}

bool TCalibrationsValidator::CheckOutgroupConstraints(std::string& msg) {
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Validating outgroup constraint");
  LastProgressTime = Now();
  msg.clear();
  bool ok = true;
  try {
    for (int32_t i = NumTaxa; i < NumNodes; ++i) {
      const bool root = IsRoot(i);
      // Either bound is enough to make a node calibrated.
      const bool timed =
          (i < static_cast<int32_t>(MinTimes.size()) && MinTimes[static_cast<size_t>(i)] > 0) ||
          (i < static_cast<int32_t>(MaxTimes.size()) && MaxTimes[static_cast<size_t>(i)] > 0);
      if ((root || IsInOutgroupCluster(i)) && timed) {
        ok = false;
        // The list disables by record id: every record on the node is named.
        for (size_t k = 0; k < CalibrationArray.size(); ++k)
          if (RecordNode(k) == i) InvalidIds.push_back(CalibrationArray[k]->CalibrationId);
        AddResult(vrConstraintViolation);
        // Assigned rather than appended, so with several offending nodes the text describes the
        // last one, while InvalidIds gathers records from all of them.
        msg = root ? "A calibration refers to the root node and this is not allowed."
                   : "At least one calibration refers to a node in the outgroup cluster and this is not "
                     "allowed.";
      }
      UpdateProgress(i);
    }
  } catch (const std::exception& e) {
    msg = std::string("An exception was encountered when validating constraints: ") + e.what();
    ok = false;
  }
  return ok;
}

// Maximum times are tightened on the way down, before the recursion, and minimum times are raised
// on the way up, after it, because a parent can't be younger than its descendants. Reversing
// either order would pass on values not yet settled.
void TCalibrationsValidator::Propagate(TSimpleTreeNode* node) {
  if (!node || node->IsOTU) return;
  UpdateProgress(NumTaxa + ++FVisited);
  const auto idx = [](const TSimpleTreeNode* v) { return static_cast<size_t>(v->NodeIndex); };
  if (node->Ancestor) {
    // A node without a maximum keeps 0 and passes nothing down. Conflicts across such a gap still
    // surface, because minimums climb through every internal node up to the root.
    const double up = MaxTimes[idx(node->Ancestor)];
    if (up > kTiny && up < MaxTimes[idx(node)]) MaxTimes[idx(node)] = up;
  }
  Propagate(node->Des1);
  Propagate(node->Des2);
  for (const TSimpleTreeNode* d : {node->Des1, node->Des2})
    if (d && MinTimes[idx(d)] > MinTimes[idx(node)]) MinTimes[idx(node)] = MinTimes[idx(d)];
}

bool TCalibrationsValidator::CheckMinMaxTimes(std::string& msg) {
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Validating min/max times");
  MinTimes.resize(static_cast<size_t>(NumNodes), 0.0);
  MaxTimes.resize(static_cast<size_t>(NumNodes), 0.0);
  FVisited = 0;
  Propagate(Root);
  for (int32_t i = NumTaxa; i < NumNodes; ++i) {
    const double hi = MaxTimes[static_cast<size_t>(i)];
    // For example, a node with maximum 50 above a descendant with minimum 60 has its own minimum
    // raised to 60, and 60 > 50 fails.
    if (hi > kTiny && MinTimes[static_cast<size_t>(i)] > hi) {
      msg =
          "Calibration(s) are invalid. At least one max time calibration is less than the min time "
          "calibration of a descendent node";
      AddResult(vrInvalidCalibration);
      return false;
    }
  }
  return true;
}

bool TCalibrationsValidator::IsRoot(int32_t index) const {
  return Nodes.at(static_cast<size_t>(index))->Ancestor == nullptr;
}

bool TCalibrationsValidator::IsInOutgroupCluster(int32_t index) const {
  const TSimpleTreeNode* node = Nodes.at(static_cast<size_t>(index));
  if (node->IsOTU) return node->IsOutgroup;
  // One outgroup tip anywhere below is enough, so a node joining ingroup and outgroup tips counts
  // too.
  std::vector<const TSimpleTreeNode*> stack{node};
  while (!stack.empty()) {
    const TSimpleTreeNode* v = stack.back();
    stack.pop_back();
    if (v->IsOTU) {
      if (v->IsOutgroup) return true;
      continue;
    }
    if (v->Des1) stack.push_back(v->Des1);
    if (v->Des2) stack.push_back(v->Des2);
  }
  return false;
}

void TCalibrationsValidator::UpdateProgress(int32_t index) {
  const TDateTime now = Now();
  // TDateTime counts days, so the factor gives milliseconds; updates closer than half a second
  // apart are dropped.
  if ((now - LastProgressTime) * 86400000.0 < 500) return;
  LastProgressTime = now;
  if (Progress && NumInternal > 0)
    Progress->UpdatePercentProgress(static_cast<int>(Round((index - NumTaxa) * 100.0 / NumInternal)));
}

}  // namespace kest
