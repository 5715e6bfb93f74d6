#pragma once
// Small grids for the alignment-grid tests.
#include <memory>
#include <string>
#include <vector>

#include "alignment/AlignGridCore.h"

namespace kest::test {

// A grid as the editor window sets it up: name and group columns, the group column hidden unless asked.
inline void SetUpLabelColumns(TAlignGridCore& g, bool groupVisible = false) {
  g.Columns.Add("Species/Abbrv");
  g.Columns.Add("Group Name");
  if (!groupVisible) g.Columns.GetItems(1)->SetVisible(false);
  g.SetFixedCols(g.Columns.VisibleCount());
}

inline std::unique_ptr<TSequence> MakeSeq(const std::string& name, const std::string& data) {
  auto s = std::make_unique<TSequence>();
  s->SeqName = name;
  s->SetSeqData(data);
  return s;
}

// Rows named s1, s2 ... unless names are given.
inline void LoadRows(TAlignGridCore& g, const std::vector<std::string>& rows, bool dna = true,
                     const std::vector<std::string>& names = {}) {
  TSequenceList list;
  list.IsDNA = dna;
  for (std::size_t i = 0; i < rows.size(); ++i)
    list.Add(MakeSeq(i < names.size() ? names[i] : "s" + std::to_string(i + 1), rows[i]));
  g.AssignSequences(list);
}

inline std::vector<std::string> RowTexts(const TAlignGridCore& g) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) out.push_back(g.SequenceAt(i)->GetSeqData());
  return out;
}

inline std::vector<std::string> RowNames(const TAlignGridCore& g) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) out.push_back(g.SequenceAt(i)->SeqName);
  return out;
}

}  // namespace kest::test
