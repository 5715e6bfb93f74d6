// The node-time tables, Newick and NEXUS texts of a finished RizIvoz computation.
#include <algorithm>
#include <cmath>

#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozExport.h"
#include "tree/NexusWriter.h"
#include "tree/TreeList.h"

namespace kest {

namespace {
// Used both to tell an unset time from a set one and to flatten rounding noise in branch lengths
// to 0.
constexpr Extended kEps = 1e-12;

// Width of the label column, from the longest name or label in bytes. A longest entry of 9 gives
// 15, one of 20 gives 27, and one of 150 gives 100. The 7 added in the middle range leaves room
// for the 4-character outgroup mark of LeafLabel.
int LabelWidth(const TStringList& names, const TStringList* labels) {
  size_t w = 0;
  for (int i = 0; i < names.Count(); ++i) w = std::max(w, names[i].size());
  if (labels)
    for (int i = 0; i < labels->Count(); ++i) w = std::max(w, (*labels)[i].size());
  if (w > 100) return 100;
  if (w < 15) return 15;
  return static_cast<int>(w) + 7;
}

// Ends the cell with a tab, as the other cell helpers do, so rows are both padded for reading and
// separable by tabs. Widths passed here must match those of the header cell above.
std::string Cell(const char* fmt, const std::string& s) {
  return Format(fmt, s) + "\t";
}
std::string Num(Extended v) {
  return Format("%16.6f", v) + "\t";
}
std::string Dash(const char* fmt) {
  return Cell(fmt, "-");
}
std::string Id(int32_t v) {
  return Format("%6d", v) + "\t";
}
std::string Coverage(double v) {
  return Format("%13.2f%%", v * 100.0) + "\t";
}
// Trims the number's text first, so that the "%16s" alone decides the padding.
std::string Fixed7(Extended v) {
  return Cell("%16s", Trim(FloatToFixedWidthStr(v, 7, 16)));
}

// Without the coverage column the header and internal rows lose their trailing tab.
std::string Finish(const std::string& row, bool coverage) {
  return coverage ? row : Trim(row);
}

// The mark is added before fitting, so it counts towards the column width.
std::string LeafLabel(const std::string& name, const TRizIvozTreeNode& leaf, int width) {
  return FitTextToWidth(name + (leaf.outgroupMember ? " [*]" : ""), width) + "\t";
}
}  // namespace

std::string TRizIvozComputer::InternalRowStart(int32_t labelRow, const TRizIvozTreeNode& node,
                                               int width) const {
  std::string label;
  GetNodeLabel(labelRow, node, label);
  return FitTextToWidth(label, width) + "\t" + Id(node.index + 1);
}

// The callbacks supply the cells between NodeId and the coverage column, and must return as many
// as the header has there, dashes included. Leaf rows come first, up to the smaller of the name
// count and NoOfOtus, so surplus names are ignored. N does not check its index, so Nodes must
// already hold the leaves.
void TRizIvozComputer::AddNodeRows(
    TStringList& lines, const TStringList& names, int width, bool coverage, bool finish,
    const std::function<int32_t(const TRizIvozTreeNode&)>& labelRow,
    const std::function<std::string(const TRizIvozTreeNode&, int32_t)>& leafCells,
    const std::function<std::string(const TRizIvozTreeNode&, int32_t)>& internalCells) const {
  for (int i = 0; i < names.Count() && i < NoOfOtus; ++i) {
    const TRizIvozTreeNode* q = N(i);
    std::string row = LeafLabel(names[i], *q, width) + Id(q->index + 1) + leafCells(*q, i);
    if (coverage) row += Dash("%13s");
    lines.Add(row);
  }
  for (int32_t i = NoOfOtus; i < GetNodeCount(); ++i) {
    const TRizIvozTreeNode* q = N(i);
    std::string row = InternalRowStart(labelRow(*q), *q, width) + internalCells(*q, i);
    if (coverage) row += Coverage(q->DataCoverage());
    // Only internal rows can be trimmed; leaf rows keep their trailing tab whatever finish says.
    lines.Add(finish ? Finish(row, coverage) : row);
  }
}

void TRizIvozComputer::AddOutgroupNote(TStringList& lines) const {
  std::string note;
  GetOutgroupNote(note);
  lines.Add("");
  lines.Add(note);
}

void TRizIvozComputer::GenerateRelativeNodeTimesTable(TStringList& lines, const TStringList& names,
                                                      const TStringList* internalLabels) {
  lines.Clear();
  // Sets the outgroup state before the rows and the closing note are made from it.
  MarkOutgroup();
  const int w = LabelWidth(names, internalLabels);
  const bool coverage = !IsDeduRoda && !NoDataCoverage;
  std::string h = FitTextToWidth("NodeLabel", w) + "\t";
  for (const char* c : {"NodeId", "Des1", "Des2"}) h += Cell("%6s", c);
  for (const char* c : {"RizIvoz", "CI_Lower", "CI_Upper", "Rate"}) h += Cell("%16s", c);
  if (coverage) h += Cell("%13s", "Data Coverage");
  lines.Add(Finish(h, coverage));
  AddNodeRows(
      lines, names, w, coverage, true,
      [this](const TRizIvozTreeNode& q) { return GetTableRowIndex(q.index); },
      [](const TRizIvozTreeNode& q, int32_t) {
        // Six cells after NodeId: Des1, Des2, RizIvoz and the two bounds as dashes, then the
        // leaf's rate. A marked internal node below also gives six, all dashes.
        return Dash("%6s") + Dash("%6s") + Dash("%16s") + Dash("%16s") + Dash("%16s") + Num(q.rate());
      },
      [this](const TRizIvozTreeNode& q, int32_t i) {
        std::string row;
        if (q.marked) {
          row += Dash("%6s") + Dash("%6s");
          for (int k = 0; k < 4; ++k) row += Dash("%16s");
        } else {
          row += Id(q.des1->index + 1) + Id(q.des2->index + 1);
          row += Num(q.height()) + Num(GetMinDivTime(i)) + Num(GetMaxDivTime(i)) + Num(q.rate());
        }
        return row;
      });
  AddOutgroupNote(lines);
  InitExportBuilderRelative(names, internalLabels);
}

void TRizIvozComputer::GenerateCalibratedNodeTimesTable(TStringList& lines, const TStringList& names,
                                                        const TStringList* internalLabels,
                                                        const TDivTimesArray& minTimes,
                                                        const TDivTimesArray& maxTimes) {
  lines.Clear();
  MarkOutgroup();
  // Unlike the relative table, this one keeps the passed labels on the object after it returns. A
  // null pointer leaves the former labels in place.
  if (internalLabels) NodeLabels = *internalLabels;
  const int w = LabelWidth(names, internalLabels);
  const bool coverage = !IsDeduRoda && !NoDataCoverage;
  std::string h = FitTextToWidth("NodeLabel", w) + "\t";
  for (const char* c : {"NodeId", "Des1", "Des2"}) h += Cell("%6s", c);
  for (const char* c : {"RizIvoz", "StdErr(RizIvoz)", "Rate", "DivTime", "CI_Lower", "CI_Upper"})
    h += Cell("%16s", c);
  h += Cell("%23s", "CI_Lower_No_Constraint") + Cell("%23s", "CI_Upper_No_Constraint");
  h += Cell("%16s", "MinTime") + Cell("%16s", "MaxTime");
  if (coverage) h += Cell("%13s", "Data Coverage");
  lines.Add(Finish(h, coverage));
  // Nodes beyond the end of a constraint array read as 0, which the tests against kEps turn into
  // dashes.
  auto at = [](const TDivTimesArray& v, int32_t i) {
    return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0;
  };
  AddNodeRows(
      lines, names, w, coverage, true,
      [this](const TRizIvozTreeNode& q) {
        // For a rate-correlation run the label row is the node's offset among the internal nodes:
        // with 5 taxa, node 7 takes row 2. Otherwise GetTableRowIndex decides.
        return IsDeduRoda ? q.index - NoOfOtus : GetTableRowIndex(q.index);
      },
      [](const TRizIvozTreeNode& q, int32_t) {
        // Twelve cells follow NodeId in this table. The leaf, marked and ordinary branches each
        // have to produce all twelve, in the header's widths.
        std::string row = Dash("%6s") + Dash("%6s") + Dash("%16s") + Dash("%16s") + Num(q.rate());
        for (int k = 0; k < 3; ++k) row += Dash("%16s");
        return row + Dash("%23s") + Dash("%23s") + Dash("%16s") + Dash("%16s");
      },
      [&](const TRizIvozTreeNode& q, int32_t i) {
        std::string row;
        if (q.marked) {
          row += Dash("%6s") + Dash("%6s");
          for (int k = 0; k < 6; ++k) row += Dash("%16s");
          row += Dash("%23s") + Dash("%23s") + Dash("%16s") + Dash("%16s");
        } else {
          const Extended mn = at(minTimes, i), mx = at(maxTimes, i);
          row += Id(q.des1->index + 1) + Id(q.des2->index + 1);
          row += Num(q.height()) + Num(std::sqrt(q.Vh())) + Num(q.rate()) + Num(GetDivTime(i)) +
                 Num(GetMinDivTime(i)) + Num(GetMaxDivTime(i));
          // An unconstrained bound appears only beside the constraint it belongs to: the lower one
          // with a minimum time, the upper one with a maximum.
          row += mn > kEps ? Format("%23.6f", GetMinDivTimeUnconstrained(i)) + "\t" : Dash("%23s");
          row += mx > kEps ? Format("%23.6f", GetMaxDivTimeUnconstrained(i)) + "\t" : Dash("%23s");
          row += mn > kEps ? Num(mn) : Dash("%16s");
          row += mx > kEps ? Num(mx) : Dash("%16s");
        }
        return row;
      });
  AddOutgroupNote(lines);
  InitExportBuilderWithConstraints(names, internalLabels, minTimes, maxTimes);
}

void TRizIvozComputer::GenerateNodeTimesTable(TStringList& lines, const TStringList& names,
                                              const TStringList* internalLabels,
                                              const TArrayOfExt& sampleTimes) {
  lines.Clear();
  MarkOutgroup();
  if (internalLabels) NodeLabels = *internalLabels;
  // Only the names go through LabelWidth here. Labels can widen the column but get neither the
  // padding nor the limit: names up to 20 and a label of 40 give 40, not 47.
  int w = LabelWidth(names, nullptr);
  if (internalLabels)
    for (int i = 0; i < internalLabels->Count(); ++i)
      w = std::max(w, static_cast<int>((*internalLabels)[i].size()));
  const bool coverage = !IsDeduRoda && !NoDataCoverage;
  std::string h = FitTextToWidth("NodeLabel", w) + "\t";
  for (const char* c : {"NodeId", "Des1", "Des2"}) h += Cell("%6s", c);
  for (const char* c : {"RizIvoz", "StdErr(RizIvoz)", "Rate", "DivTime"}) h += Cell("%16s", c);
  h += Cell("%14s", "Elapsed (Days)");
  for (const char* c : {"CI_Lower", "CI_Upper", "Sample_Time"}) h += Cell("%16s", c);
  if (coverage) h += Cell("%13s", "Data Coverage");
  // Added untrimmed, and finish is passed as false below, so header and rows all keep their
  // trailing tab.
  lines.Add(h);
  auto elapsed = [this](int32_t i) {
    // The n format takes a floating-point value and groups thousands, hence the cast of the
    // integer day count.
    return Cell("%14s", Format("%.0n", static_cast<Extended>(GetElapsedDays(i))));
  };
  auto date = [this](Extended t) { return Cell("%16s", GetDateText(t)); };
  AddNodeRows(
      lines, names, w, coverage, false,
      [this](const TRizIvozTreeNode& q) { return GetTableRowIndex(q.index); },
      [&](const TRizIvozTreeNode& q, int32_t i) {
        std::string row = Dash("%6s") + Dash("%6s");
        // Tips of a tip-dated tree can sit at different heights, so their heights are worth a
        // cell; in other trees a dash stands there.
        row += IsTipDated ? Fixed7(q.height()) : Dash("%16s");
        row += Dash("%16s") + Fixed7(q.rate()) + Dash("%16s") + elapsed(i) + Dash("%16s") + Dash("%16s");
        return row + (q.sampleTime > kEps ? date(q.sampleTime) : Dash("%16s"));
      },
      [&](const TRizIvozTreeNode& q, int32_t i) {
        std::string row;
        if (q.marked) {
          row += Dash("%6s") + Dash("%6s");
          if (IsTipDated) {
            for (int k = 0; k < 4; ++k) row += Dash("%16s");
            row += Dash("%14s");
            for (int k = 0; k < 3; ++k) row += Dash("%16s");
          }
        } else {
          row += Id(q.des1->index + 1) + Id(q.des2->index + 1);
          if (IsTipDated) {
            row += Fixed7(q.height()) + Fixed7(std::sqrt(q.Vh())) + Fixed7(q.rate()) + date(GetDivTime(i));
            // The last dash fills Sample_Time, which this table gives for leaves only.
            row += elapsed(i) + date(GetMinDivTime(i)) + date(GetMaxDivTime(i)) + Dash("%16s");
          }
        }
        return row;
      });
  AddOutgroupNote(lines);
  InitExportBuilderWithSampleTimes(names, internalLabels, sampleTimes);
}

// Writes the subtree under Root->des1; Root itself and its other child do not appear. The text is
// empty when there is no root. Lengths are relative heights, or times when useTimes is set.
void TRizIvozComputer::GenerateNewick(const TStringList& names, bool useTimes, std::string& text) const {
  text.clear();
  if (Root == nullptr) return;
  // The absolute value keeps a negative time factor from turning the scaled lengths negative.
  const Extended factor = std::fabs(TimeFactor);
  auto fmt = [](Extended v) { return Trim(FloatToFixedWidthStr(v, 7, 16)); };
  auto span = [](const TRizIvozTreeNode* p, const TRizIvozTreeNode* c) {
    const Extended d = p->height() - c->height();
    // Differences within kEps of zero are written as exactly 0, which avoids tiny negative lengths
    // from rounding. Larger negative differences pass through unchanged.
    return std::fabs(d) <= kEps ? 0.0 : d;
  };
  auto length = [&](const TRizIvozTreeNode* p, const TRizIvozTreeNode* c) -> Extended {
    if (IsTipDated) {
      if (!c->IsLeaf()) return span(p, c) * (useTimes ? factor : 1.0);
      // For a dated tip the length in time is the tip's date minus the parent's, as dates grow
      // towards the tips: 2004 - 1990 = 14.
      return useTimes ? GetDivTime(c->index) - GetDivTime(p->index)
                      : GetNodeHeight(p->index) - GetNodeHeight(c->index);
    }
    // Without tip dates leaves lie at height 0, so a leaf's branch is the parent's full height.
    // With a factor of 40, a parent at 0.5 and an internal child at 0.2 give 0.3 * 40 = 12, and a
    // leaf child gives 20.
    const Extended v = c->IsLeaf() ? p->height() : span(p, c);
    return useTimes ? v * factor : v;
  };
  // Iterative, so that a caterpillar of many taxa does not exhaust the stack.
  struct TFrame {
    const TRizIvozTreeNode* q;
    int stage;
  };
  // Each internal node is visited three times. Stage 0 opens the bracket and descends into des1,
  // stage 1 writes the des1 length and descends into des2, and stage 2 writes the des2 length,
  // closes the bracket and adds the label. A child's text is thus complete before its length
  // follows. The starting node gets no length.
  std::vector<TFrame> stack{{Root->des1, 0}};
  std::string out;
  while (!stack.empty()) {
    TFrame& f = stack.back();
    const TRizIvozTreeNode* q = f.q;
    if (q->IsLeaf()) {
      out += QuoteNewickName(q->index < names.Count() ? names[q->index] : std::to_string(q->index + 1));
      stack.pop_back();
      continue;
    }
    if (f.stage == 0) {
      out += "(";
      // The stage must be stored before push_back, which may move the stack's storage and leave f
      // dangling.
      f.stage = 1;
      stack.push_back({q->des1, 0});
    } else if (f.stage == 1) {
      out += ":" + fmt(length(q, q->des1)) + ",";
      f.stage = 2;
      stack.push_back({q->des2, 0});
    } else {
      out += ":" + fmt(length(q, q->des2)) + ")";
      std::string label;
      GetNodeLabel(GetTableRowIndex(q->index), *q, label);
      // A label of "-" counts as no label and is left out of the text.
      if (!label.empty() && label != "-") out += "'" + label + "'";
      stack.pop_back();
    }
  }
  text = out + ";";
}

std::unique_ptr<TStringList> TRizIvozComputer::GenerateNexusExport(const TStringList& names, bool withTimes,
                                                                   bool exportRates,
                                                                   bool exportDataCoverage) const {
  std::vector<TNexusTimeNode> nodes(Nodes.size());
  for (auto& q : Nodes) {
    // Records are placed by node index, not by position in Nodes, so the indexes must be unique
    // and below Nodes.size(). Links in the records are indexes too, with -1 where a node has no
    // ancestor or descendant.
    TNexusTimeNode& r = nodes[static_cast<size_t>(q->index)];
    r.Anc = q->anc ? q->anc->index : -1;
    r.Des1 = q->des1 ? q->des1->index : -1;
    r.Des2 = q->des2 ? q->des2->index : -1;
    r.blen = q->blen();
    r.rate = q->rate();
    r.height = q->height();
    r.Vh = q->Vh();
    r.DataCoverage = q->DataCoverage();
    r.IsOutgroup = q->outgroupMember || q->marked;
  }
  std::vector<std::string> taxa;
  for (int i = 0; i < names.Count(); ++i) taxa.push_back(names[i]);
  TNexusWriter writer;
  const int32_t root = Root ? Root->index : -1;
  if (withTimes)
    writer.InitializeWithTimes(root, std::move(nodes), TimeFactor, taxa, NoOfOtus);
  else
    writer.Initialize(root, std::move(nodes), taxa, NoOfOtus);
  // These callbacks capture this, which is sound because the writer is local and builds its text
  // before the method returns. They have to be set before BuildNexusStrings, like the flags below.
  writer.DivTimeFunc = [this](int32_t i) { return static_cast<long double>(GetDivTime(i)); };
  writer.CILowerFunc = [this](int32_t i) { return static_cast<long double>(GetMinDivTime(i)); };
  writer.CIUpperFunc = [this](int32_t i) { return static_cast<long double>(GetMaxDivTime(i)); };
  writer.ExportRizIvozStdErr = false;
  writer.ExportDataCoverage = exportDataCoverage;
  writer.ExportRates = exportRates;
  writer.IsTipDated = IsTipDated;
  return writer.BuildNexusStrings();
}

}  // namespace kest
