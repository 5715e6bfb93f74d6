/*
 * BuildSeqData turns plain taxon and domain specs into a filled TD_InputSeqData: taxa first, then
 * domains with their per-site marks, and Initialize last so that it runs on complete data.
 * ReadFastaTaxa yields the same taxon specs from a file, ready to pass on. TScopedSeqExplorerState
 * is independent of both and lends a test its own explorer view state.
 */
#pragma once
// Builds small active sequence data sets the way a reader fills them, for the data-set tests.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest::test {

struct TTaxonSpec {
  std::string Name;
  std::string Seq;
  std::string Group;
  bool Used = true;
};

// From and To are zero-based and both inclusive. CodonStart counts the sites before the first
// whole codon: 0 starts on a first position, 2 on a second, 1 on a third.
struct TDomainSpec {
  std::string Name;
  std::string Gene;
  int32_t From = 0;
  int32_t To = 0;
  bool Coding = true;
  int32_t CodonStart = 0;
};

inline std::unique_ptr<TD_InputSeqData> BuildSeqData(const std::vector<TTaxonSpec>& taxa, bool nuc,
                                                     bool coding,
                                                     const std::vector<TDomainSpec>& domains = {}) {
  auto d = TD_InputSeqData::CreateWithoutWindow();
  d->IsNuc = nuc;
  d->IsAmino = !nuc;
  d->IsCoding = coding;
  d->NoOfTaxa = static_cast<int32_t>(taxa.size());
  // The first sequence sets the length for the whole set and the others are not compared with it,
  // so give sequences of equal length.
  d->NoOfSites = taxa.empty() ? 0 : static_cast<int32_t>(taxa[0].Seq.size());
  d->OtuInfos = std::make_unique<TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(d->NoOfTaxa);
  for (int32_t i = 0; i < d->NoOfTaxa; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = taxa[static_cast<std::size_t>(i)].Name;
    o->SetSequenceData(taxa[static_cast<std::size_t>(i)].Seq);
    o->IsUsed = taxa[static_cast<std::size_t>(i)].Used;
    o->GeoInfo->Group = taxa[static_cast<std::size_t>(i)].Group;
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  d->AllDomainInfo = std::make_unique<TAllDomainInfo>();
  d->DomainMarks = std::make_unique<TAllSiteDomainMark>();
  d->DomainMarks->SetNoOfSites(d->NoOfSites);
  for (const TDomainSpec& spec : domains) {
    auto r = std::make_unique<TDomainInfo>();
    r->Name = spec.Name;
    r->GeneName = spec.Gene;
    r->FromSite = spec.From;
    r->ToSite = spec.To;
    r->IsCoding = spec.Coding;
    r->CodonStart = spec.CodonStart;
    // Taken before the move below empties r; the site marks refer to the domain through this
    // pointer.
    TDomainInfo* p = r.get();
    d->AllDomainInfo->Add(std::move(r));
    for (int32_t s = spec.From; s <= spec.To; ++s) d->DomainMarks->SetDomainMark(s, p);
  }
  d->DomainMarks->IsDirty = false;
  d->Initialize();
  return d;
}

// Installs a view state of the sequence explorer for the test's lifetime.
class TScopedSeqExplorerState {
 public:
  // State is declared before FPrevious, so it is already constructed when its address is installed
  // here. Nested scopes unwind in reverse order, each putting back the pointer it found.
  TScopedSeqExplorerState() : FPrevious(SetVS_SeqDataExplorer(&State)) {}
  ~TScopedSeqExplorerState() { SetVS_SeqDataExplorer(FPrevious); }
  TScopedSeqExplorerState(const TScopedSeqExplorerState&) = delete;
  TScopedSeqExplorerState& operator=(const TScopedSeqExplorerState&) = delete;
  TVS_SeqDataExplorer State;

 private:
  TVS_SeqDataExplorer* FPrevious;
};

// The taxa of a FASTA file, names and sequences only.
inline std::vector<TTaxonSpec> ReadFastaTaxa(const std::string& path) {
  std::ifstream in(path);
  std::vector<TTaxonSpec> taxa;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // Sequence lines are joined until the next header; text before the first header is dropped.
    if (line[0] == '>')
      taxa.push_back({line.substr(1), "", ""});
    else if (!taxa.empty())
      taxa.back().Seq += line;
  }
  return taxa;
}

}  // namespace kest::test
