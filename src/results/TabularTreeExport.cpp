/*
 * Turns one tree of the copied list into tab-separated lines: a header, then the leaves, then the
 * internal nodes. Export first has LoadTree check the index and build linked nodes, then takes
 * lengths, descendants and supports from those nodes, and names and labels from the list. The
 * column flags are settled once and used for header and rows alike, which keeps the cells lined
 * up.
 */
#include "results/TabularTreeExport.h"

#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/SimpleTreeNode.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

TTabularTreeExport::TTabularTreeExport(const TTreeList& list) : FTreeList(std::make_unique<TTreeList>()) {
  FTreeList->Assign(list);
}

TTabularTreeExport::~TTabularTreeExport() = default;

void TTabularTreeExport::LoadTree(int treeIndex) {
  if (treeIndex < 0 || treeIndex >= FTreeList->Count())
    throw EKestError("tree index out of range: " + std::to_string(treeIndex));
  // FNodes holds plain pointers obtained from this adapter, so both are replaced together on each
  // load.
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeDataAndNames(*FTreeList->GetItems(treeIndex), FTreeList->isRooted, true,
                                FTreeList->OTUNames);
  FNodes = FAdapter->GetSimpleTreeNodes();
}

std::unique_ptr<TStringList> TTabularTreeExport::Export(int treeIndex, bool withBranchLengths) {
  LoadTree(treeIndex);
  const TTreeData& tree = *FTreeList->GetItems(treeIndex);
  const int n = tree.NoOfOTUs();
  const std::vector<std::string>* labels = FTreeList->GetInternalNodeLbls(treeIndex);
  size_t longest = 0;
  for (int i = 0; i < FTreeList->OTUNames.Count(); ++i)
    longest = std::max(longest, FTreeList->OTUNames[i].size());
  if (labels)
    for (const auto& l : *labels) longest = std::max(longest, l.size());
  // Fits the longest name or label: 14 characters give a width of 15, 20 give 23, and more than
  // 100 give 100.
  const int width = longest > 100 ? 100 : longest >= 15 ? static_cast<int>(longest) + 3 : 15;
  const bool stats = tree.isStats() && FTreeList->MaxStats > 0;
  // Both hang on stats, so a tree without supports shows none of the three columns.
  const bool se = stats && tree.isSE();
  const bool mean = stats && tree.HasMeanBcl();
  const auto cell = [](std::string& row, const std::string& text) { row += text + "\t"; };

  auto out = std::make_unique<TStringList>();
  std::string header;
  cell(header, FitTextToWidth("NodeLabel", width));
  for (const char* c : {"NodeId", "Des1", "Des2"}) cell(header, Format("%6s", c));
  if (withBranchLengths) cell(header, Format("%16s", "BLen"));
  if (stats) cell(header, Format("%16s", "Med BCL"));
  if (se) cell(header, Format("%16s", "SE(Med BCL)"));
  if (mean) cell(header, Format("%16s", "Avg BCL"));
  out->Add(header);

  for (int i = 0; i < n; ++i) {
    std::string row;
    cell(row, FitTextToWidth(i < FTreeList->OTUNames.Count() ? FTreeList->OTUNames[i] : "", width));
    cell(row, Format("%6d", i + 1));
    cell(row, Format("%6s", "-"));
    cell(row, Format("%6s", "-"));
    if (withBranchLengths) cell(row, Format("%16.6f", FNodes[i]->BLen));
    for (bool present : {stats, se, mean})
      if (present) cell(row, Format("%16s", "-"));
    out->Add(row);
  }
  // Internal nodes follow the n leaves: with 4 OTUs they are indexes 4 to 6, shown as 5 to 7, and
  // use labels 0 to 2.
  for (int i = n; i <= 2 * n - 2; ++i) {
    const TSimpleTreeNode& v = *FNodes[i];
    const size_t k = static_cast<size_t>(i - n);
    const std::string label = labels && k < labels->size() && !(*labels)[k].empty() ? (*labels)[k] : "-";
    std::string row;
    cell(row, FitTextToWidth(label, width));
    cell(row, Format("%6d", i + 1));
    // Node numbers are one-based, which leaves 0 free to mark a missing descendant.
    cell(row, Format("%6d", v.Des1 ? v.Des1->NodeIndex + 1 : 0));
    cell(row, Format("%6d", v.Des2 ? v.Des2->NodeIndex + 1 : 0));
    if (withBranchLengths) cell(row, Format("%16.6f", v.BLen));
    // Percent of MaxStats: 450 with a MaxStats of 500 prints 90. The stats flag has already ruled
    // out a zero divisor.
    if (stats) cell(row, Format("%16.6f", v.Stats / FTreeList->MaxStats * 100));
    if (se) cell(row, Format("%16.6f", v.SE));
    if (mean) cell(row, Format("%16.6f", v.MeanBcl));
    out->Add(row);
  }
  return out;
}

}  // namespace kest
