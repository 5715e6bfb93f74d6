// The data subsets that analyses take from the active sequence data set.
#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"

namespace kest {

namespace {

char Up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Per-byte tables of one preparation: the character after upper-casing and recoding, whether it counts as
// data of the unit, and the value stored for it.
struct TColumnCoding {
  std::array<char, 256> Char{};
  std::array<bool, 256> Valid{};
  std::array<uint8_t, 256> Stored{};
};

TColumnCoding MakeColumnCoding(TDataSubsetOptions options, const std::string& scheme) {
  TColumnCoding coding;
  const bool amino = HasOption(options, dsoUseAmino) && !HasOption(options, dsoUseNuc);
  TRecodingTable recode{};
  const bool recoding = HasOption(options, dsoRecode) && !scheme.empty();
  if (recoding) ParseRecodingScheme(scheme, recode, HasOption(options, dsoUseAmino) ? 'X' : 'N');
  const bool index = HasOption(options, dsoIndexCodes);
  for (int b = 0; b < 256; ++b) {
    char c = Up(static_cast<char>(b));
    if (recoding) c = RecodeChar(c, recode);
    coding.Char[static_cast<std::size_t>(b)] = c;
    coding.Valid[static_cast<std::size_t>(b)] = amino ? IsAminoAcidChar(c) : IsNucleotideChar(c);
    uint8_t stored = static_cast<uint8_t>(c);
    if (index) stored = static_cast<uint8_t>(amino ? AminoCharToBits(c) : NucCharToBits(c));
    coding.Stored[static_cast<std::size_t>(b)] = stored;
  }
  return coding;
}

// The end of every preparation: label symbols back to unused and the progress target detached.
class TPreparationEnd {
 public:
  explicit TPreparationEnd(TD_InputSeqData& data) : FData(data) {}
  ~TPreparationEnd() {
    if (FData.DomainMarks) FData.DomainMarks->SetUsedLabelSymbols(nullptr);
    FData.RuntimeProgress = nullptr;
  }
  TPreparationEnd(const TPreparationEnd&) = delete;
  TPreparationEnd& operator=(const TPreparationEnd&) = delete;

 private:
  TD_InputSeqData& FData;
};

// Reports a pass's progress where someone listens, about a hundred times a pass; a stop request there ends
// the pass with the quiet abort.
class TPassProgress {
 public:
  TPassProgress(TD_InputSeqData& data, int64_t total, std::string text)
      : FData(data), FTotal(total), FText(std::move(text)) {
    FStep = std::max<int64_t>(1, static_cast<int64_t>(std::llround(static_cast<double>(total) / 100.0)));
    FActive = total > 1 && (data.OnProgress || data.RuntimeProgress);
  }
  void At(int64_t i) {
    if (!FActive || i % FStep != 0) return;
    const int percent = static_cast<int>(std::llround(static_cast<double>(i) / (FTotal - 1) * 100.0));
    if (FData.UpdateProgress(percent, FText)) throw EAbort();
  }

 private:
  TD_InputSeqData& FData;
  int64_t FTotal;
  std::string FText;
  int64_t FStep = 1;
  bool FActive = false;
};

const char* SequenceOf(const TOtuInfo* o) {
  if (!o || !o->Sequence()) throw EKestError("Application Error: a chosen taxon has no sequence data");
  return o->Sequence();
}

}  // namespace

int32_t TD_InputSeqData::MaxMissingTaxaPerSite(TDataSubsetOptions options, int32_t n,
                                               int32_t coverage) const {
  if (HasOption(options, dsoCompleteDeletion)) return 0;
  if (HasOption(options, dsoPartialDeletion)) return n - SiteCoverageMinTaxa(coverage, n);
  return n;
}

bool TD_InputSeqData::IsSiteIncluded(TDataSubsetOptions options, const TStringList* labels, int32_t site,
                                     int32_t second, int32_t third) const {
  if (DomainMarks) {
    bool used = false;
    if (HasOption(options, dsoLabelledSites))
      used = DomainMarks->IsSiteUsedWithSymbol(site, labels != nullptr);
    else if (HasOption(options, dsoUnlabelledSites))
      used = DomainMarks->IsSiteUsedAndUnlabelled(site);
    else
      used = DomainMarks->IsSiteUsed(site);
    if (!used) return false;
  }
  if (!(IsNuc && IsCoding)) return true;
  if (HasOption(options, dsoUseNuc)) {
    const std::pair<int32_t, TDataSubsetOption> needs[] = {{saFirstPos, dsoFirstPos},
                                                           {saSecondPos, dsoSecondPos},
                                                           {saThirdPos, dsoThirdPos},
                                                           {saNonCoding, dsoNonCoding}};
    for (const auto& [attr, member] : needs)
      if (SiteHasAttr(site, attr) && !HasOption(options, member)) return false;
    return true;
  }
  if (HasOption(options, dsoUseCodon)) {
    if (!DomainMarks) return true;
    return DomainMarks->IsSiteUsed(site) && DomainMarks->IsSiteUsed(second) && DomainMarks->IsSiteUsed(third);
  }
  return true;
}

int32_t TD_InputSeqData::CountIncludedSites(TDataSubsetOptions options, const TStringList* labels) const {
  int32_t count = 0;
  if (IsNuc && IsCoding && HasOption(options, dsoUseCodon)) {
    for (int32_t k = 0; k < NoOfCodons(); ++k)
      if (IsSiteIncluded(options, labels, CodonSites1->GetValue(k), CodonSites2->GetValue(k),
                         CodonSites3->GetValue(k)))
        ++count;
    return count;
  }
  const int32_t m = IsNuc ? NoOfNucSites : NoOfSites;
  for (int32_t s = 0; s < m; ++s)
    if (IsSiteIncluded(options, labels, s, -1, -1)) ++count;
  return count;
}

void TD_InputSeqData::PrepareSequencesForAnalysis(TDataSubsetOptions options, TSeqBlockList& seqs,
                                                  const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa,
                                                  int32_t& nSites, const TStringList* labels,
                                                  const std::string& scheme, int32_t coverage,
                                                  std::vector<int32_t>& siteNumbers) {
  TPreparationEnd end(*this);
  siteNumbers.clear();
  nSites = 0;
  nTaxa = 0;
  seqs.clear();
  IncludedSites.clear();
  try {
    const bool codonUnits = HasOption(options, dsoUseCodon);
    if (codonUnits && IsNuc && IsCoding && IsPending(puIdentifyCodons)) IdentifyCodons();
    if (IsNuc && IsPending(puSitePositionTypes)) UpdateSitePositionTypes();
    const auto n = static_cast<int32_t>(taxa.size());
    std::vector<const char*> rows;
    rows.reserve(taxa.size());
    for (const TOtuInfo* o : taxa) rows.push_back(SequenceOf(o));
    if (DomainMarks) DomainMarks->SetUsedLabelSymbols(labels);
    const int32_t total = CountIncludedSites(options, labels);
    if (total == 0) return;
    const int32_t maxMissing = MaxMissingTaxaPerSite(options, n, coverage);
    seqs.assign(taxa.size(), TSeqBlock(static_cast<std::size_t>(total) + 1, 0));
    siteNumbers.reserve(static_cast<std::size_t>(total));
    const TColumnCoding coding = MakeColumnCoding(options, scheme);
    const bool amino = HasOption(options, dsoUseAmino);

    if (codonUnits) {
      const bool index = HasOption(options, dsoIndexCodes);
      TRecodingTable recode{};
      const bool recoding = HasOption(options, dsoRecode) && !scheme.empty();
      if (recoding) ParseRecodingScheme(scheme, recode, amino ? 'X' : 'N');
      std::vector<uint8_t> column(taxa.size());
      const int32_t codons = NoOfCodons();
      TPassProgress progress(*this, codons, "Preparing codons");
      for (int32_t k = 0; k < codons; ++k) {
        progress.At(k);
        const int32_t p1 = CodonSites1->GetValue(k), p2 = CodonSites2->GetValue(k),
                      p3 = CodonSites3->GetValue(k);
        if (!IsSiteIncluded(options, labels, p1, p2, p3)) continue;
        int32_t lacking = 0;
        bool stop = false;
        for (int32_t t = 0; t < n; ++t) {
          const char* r = rows[static_cast<std::size_t>(t)];
          const char b1 = Up(r[p1]), b2 = Up(r[p2]), b3 = Up(r[p3]);
          if (amino) {
            char a = Up(CodonToAminoAcid(b1, b2, b3));
            if (recoding) a = RecodeChar(a, recode);
            column[static_cast<std::size_t>(t)] = static_cast<uint8_t>(a);
            if (!IsAminoAcidChar(a)) ++lacking;
            if (a == '*') stop = true;
          } else {
            const uint8_t code = TCodons::EncodeCodon(b1, b2, b3);
            column[static_cast<std::size_t>(t)] = code;
            if (code > 63) {
              ++lacking;
            } else if (CodeTable.size() > code && CodeTable[code] == '*') {
              stop = true;
            }
          }
        }
        if (lacking > maxMissing) continue;
        if (stop) {
          if (!StopCodonsAsMissing) continue;
          if (amino) {
            ReplaceStopChars(reinterpret_cast<char*>(column.data()), n);
            StopCodonSites->Add(k + 1);
          } else {
            ReplaceStopCodons(column.data(), n, CodeTable);
          }
        }
        for (int32_t t = 0; t < n; ++t) {
          uint8_t v = column[static_cast<std::size_t>(t)];
          if (amino && index) v = static_cast<uint8_t>(AminoCharToBits(static_cast<char>(v)));
          seqs[static_cast<std::size_t>(t)][static_cast<std::size_t>(nSites)] = v;
        }
        ++nSites;
        IncludedSites.push_back(p1 + 1);
        IncludedSites.push_back(p2 + 1);
        IncludedSites.push_back(p3 + 1);
        siteNumbers.push_back(k + 1);
      }
    } else {
      // Sites go in tiles: one pass over each taxon's run of the tile counts what is lacking, a second
      // writes the kept sites, so every read runs along a sequence.
      const int32_t m = IsNuc ? NoOfNucSites : NoOfSites;
      const bool nucUnit = HasOption(options, dsoUseNuc);
      const bool aminoUnit = !nucUnit && amino;
      constexpr int32_t kTile = 2048;
      std::vector<int32_t> tile;
      std::vector<int32_t> lacking;
      std::vector<uint8_t> stops;
      tile.reserve(kTile);
      TPassProgress progress(*this, m, "Preparing sites");
      int32_t s = 0;
      while (s < m) {
        tile.clear();
        for (; s < m && static_cast<int32_t>(tile.size()) < kTile; ++s) {
          progress.At(s);
          if (IsSiteIncluded(options, labels, s, -1, -1)) tile.push_back(s);
        }
        if (tile.empty()) continue;
        const std::size_t w = tile.size();
        if (!nucUnit && !aminoUnit) {
          for (int32_t site : tile) {
            ++nSites;
            IncludedSites.push_back(site + 1);
            siteNumbers.push_back(site + 1);
          }
          continue;
        }
        lacking.assign(w, 0);
        stops.assign(w, 0);
        for (const char* r : rows)
          for (std::size_t j = 0; j < w; ++j) {
            const auto b = static_cast<unsigned char>(r[tile[j]]);
            if (!coding.Valid[b]) ++lacking[j];
            if (aminoUnit && coding.Char[b] == '*') stops[j] = 1;
          }
        // Which tile entries are kept, and whether their stops become "?".
        std::vector<int32_t> kept;
        kept.reserve(w);
        for (std::size_t j = 0; j < w; ++j) {
          if (lacking[j] > maxMissing) continue;
          if (stops[j] != 0) {
            if (!StopCodonsAsMissing) continue;
            StopCodonSites->Add(tile[j] + 1);
          }
          kept.push_back(static_cast<int32_t>(j));
        }
        const uint8_t stopStored =
            HasOption(options, dsoIndexCodes) ? static_cast<uint8_t>(kAminoAny) : static_cast<uint8_t>('?');
        for (int32_t t = 0; t < n; ++t) {
          const char* r = rows[static_cast<std::size_t>(t)];
          uint8_t* out = seqs[static_cast<std::size_t>(t)].data() + nSites;
          for (std::size_t i = 0; i < kept.size(); ++i) {
            const auto j = static_cast<std::size_t>(kept[i]);
            const auto b = static_cast<unsigned char>(r[tile[j]]);
            out[i] = (stops[j] != 0 && coding.Char[b] == '*') ? stopStored : coding.Stored[b];
          }
        }
        for (int32_t j : kept) {
          const int32_t site = tile[static_cast<std::size_t>(j)];
          IncludedSites.push_back(site + 1);
          siteNumbers.push_back(site + 1);
        }
        nSites += static_cast<int32_t>(kept.size());
      }
    }
    nTaxa = n;
  } catch (...) {
    seqs.clear();
    siteNumbers.clear();
    IncludedSites.clear();
    nSites = 0;
    nTaxa = 0;
    throw;
  }
}

}  // namespace kest
