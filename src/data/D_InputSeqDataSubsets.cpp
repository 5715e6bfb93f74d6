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

// Changes just the letters a to z, independent of locale; gaps, symbols and bytes above 127 pass
// through unchanged.
char Up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Per-byte tables of one preparation: the character after upper-casing and recoding, whether it counts as
// data of the unit, and the value stored for it.
struct TColumnCoding {
  // The tables are indexed by byte value from 0 to 255, so a char must be converted to unsigned
  // char before it is used as an index.
  std::array<char, 256> Char{};
  std::array<bool, 256> Valid{};
  std::array<uint8_t, 256> Stored{};
  // Kept as a number so the counting loops can add it directly, without a branch for each
  // character.
  std::array<int32_t, 256> Invalid{};  // 1 where Valid is false
};

TColumnCoding MakeColumnCoding(TDataSubsetOptions options, const std::string& scheme) {
  TColumnCoding coding;
  // If both units are set the nucleotide one wins, in line with the order of the tests in the site
  // loop.
  const bool amino = HasOption(options, dsoUseAmino) && !HasOption(options, dsoUseNuc);
  TRecodingTable recode{};
  const bool recoding = HasOption(options, dsoRecode) && !scheme.empty();
  if (recoding) ParseRecodingScheme(scheme, recode, HasOption(options, dsoUseAmino) ? 'X' : 'N');
  const bool index = HasOption(options, dsoIndexCodes);
  for (int b = 0; b < 256; ++b) {
    char c = Up(static_cast<char>(b));
    // Recoding comes before the validity test and the stored value, so a letter that the scheme
    // turns into a non-data character counts as missing.
    if (recoding) c = RecodeChar(c, recode);
    coding.Char[static_cast<std::size_t>(b)] = c;
    coding.Valid[static_cast<std::size_t>(b)] = amino ? IsAminoAcidChar(c) : IsNucleotideChar(c);
    coding.Invalid[static_cast<std::size_t>(b)] = coding.Valid[static_cast<std::size_t>(b)] ? 0 : 1;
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
  // Runs on return and on throw alike. Since it clears RuntimeProgress, a caller with a second
  // pass to report has to save the target first, as PrepareDataForParsimAnalysis does.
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
    // A hundredth of the total, but at least 1 so that the remainder in At is defined: 1000 items
    // give a step of 10, 50 items a step of 1.
    FStep = std::max<int64_t>(1, static_cast<int64_t>(std::llround(static_cast<double>(total) / 100.0)));
    // Decided once, so the progress target must be in place before construction. A total of 1 is
    // left out because At divides by total - 1.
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

// Each block on its own: copying one zeroed block into every place reads as much memory again.
void AllocateBlocks(TSeqBlockList& seqs, std::size_t count, int32_t total) {
  // The total is the number of included sites, an upper limit: sites dropped later leave the end
  // of a block unused, and nSites tells how much of it counts.
  seqs.clear();
  seqs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) seqs.emplace_back(static_cast<std::size_t>(total) + 1);
}

const char* SequenceOf(const TOtuInfo* o) {
  // Checked while the rows are gathered, so the inner loops can read them without testing for
  // null.
  if (!o || !o->Sequence()) throw EKestError("Application Error: a chosen taxon has no sequence data");
  return o->Sequence();
}

}  // namespace

// Gives the number of taxa that may lack data at a kept site. If partial deletion needs 8 of 10
// taxa, 2 may lack data. With neither option the limit is n, which no count can exceed, so no site
// is dropped for missing data.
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
    // The labelled option is tested first, so it decides when both label options are set.
    if (HasOption(options, dsoLabelledSites))
      used = DomainMarks->IsSiteUsedWithSymbol(site, labels != nullptr);
    else if (HasOption(options, dsoUnlabelledSites))
      used = DomainMarks->IsSiteUsedAndUnlabelled(site);
    else
      used = DomainMarks->IsSiteUsed(site);
    if (!used) return false;
  }
  // The codon position options matter only for coding nucleotide data; for other data the domain
  // test above is the whole answer.
  if (!(IsNuc && IsCoding)) return true;
  if (HasOption(options, dsoUseNuc)) {
    const std::pair<int32_t, TDataSubsetOption> needs[] = {{saFirstPos, dsoFirstPos},
                                                           {saSecondPos, dsoSecondPos},
                                                           {saThirdPos, dsoThirdPos},
                                                           {saNonCoding, dsoNonCoding}};
    // A site is rejected if it has a position type that was not asked for, so one with two types
    // needs both options. The attributes must be up to date before this is called.
    for (const auto& [attr, member] : needs)
      if (SiteHasAttr(site, attr) && !HasOption(options, member)) return false;
    return true;
  }
  if (HasOption(options, dsoUseCodon)) {
    if (!DomainMarks) return true;
    // The label options were applied above to the codon's first position; here all three positions
    // must be in use. The second and third arguments are read in this branch only, which is why
    // other callers pass -1.
    return DomainMarks->IsSiteUsed(site) && DomainMarks->IsSiteUsed(second) && DomainMarks->IsSiteUsed(third);
  }
  return true;
}

int32_t TD_InputSeqData::CountIncludedSites(TDataSubsetOptions options, const TStringList* labels) const {
  int32_t count = 0;
  // Here the count is of codons, not nucleotide sites, matching the codon loop that stores one
  // value per codon.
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
  // Declared before the early return and the try block, so the labels and progress target are
  // released on each way out.
  TPreparationEnd end(*this);
  // All outputs are reset first, so returning because no site is included leaves them empty and
  // both counts at 0.
  siteNumbers.clear();
  nSites = 0;
  nTaxa = 0;
  seqs.clear();
  IncludedSites.clear();
  try {
    const bool codonUnits = HasOption(options, dsoUseCodon);
    // Pending work is finished before sites are counted: IsSiteIncluded reads the site attributes,
    // and the codon loop reads the codon tables.
    if (codonUnits && IsNuc && IsCoding && IsPending(puIdentifyCodons)) IdentifyCodons();
    if (IsNuc && IsPending(puSitePositionTypes)) UpdateSitePositionTypes();
    const auto n = static_cast<int32_t>(taxa.size());
    std::vector<const char*> rows;
    rows.reserve(taxa.size());
    for (const TOtuInfo* o : taxa) rows.push_back(SequenceOf(o));
    // The symbols are set before counting, as the domain tests by label are made both there and in
    // the loops below.
    if (DomainMarks) DomainMarks->SetUsedLabelSymbols(labels);
    const int32_t total = CountIncludedSites(options, labels);
    if (total == 0) return;
    const int32_t maxMissing = MaxMissingTaxaPerSite(options, n, coverage);
    AllocateBlocks(seqs, taxa.size(), total);
    siteNumbers.reserve(static_cast<std::size_t>(total));
    const TColumnCoding coding = MakeColumnCoding(options, scheme);
    const bool amino = HasOption(options, dsoUseAmino);

    if (codonUnits) {
      const bool index = HasOption(options, dsoIndexCodes);
      TRecodingTable recode{};
      const bool recoding = HasOption(options, dsoRecode) && !scheme.empty();
      if (recoding) ParseRecodingScheme(scheme, recode, amino ? 'X' : 'N');
      // Holds one codon for all taxa, so the choice to keep or drop it is made before anything is
      // written to the blocks.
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
            // The scheme is applied to the translated amino acid, not to the three nucleotides.
            if (recoding) a = RecodeChar(a, recode);
            column[static_cast<std::size_t>(t)] = static_cast<uint8_t>(a);
            if (!IsAminoAcidChar(a)) ++lacking;
            if (a == '*') stop = true;
          } else {
            const uint8_t code = TCodons::EncodeCodon(b1, b2, b3);
            column[static_cast<std::size_t>(t)] = code;
            // The 64 codons have codes 0 to 63; a higher code means the triplet is not a definite
            // codon, so it counts as lacking.
            if (code > 63) {
              ++lacking;
            } else if (CodeTable.size() > code && CodeTable[code] == '*') {
              stop = true;
            }
          }
        }
        if (lacking > maxMissing) continue;
        if (stop) {
          // Without StopCodonsAsMissing, one stop in any taxon drops the codon for all of them.
          // Otherwise the stops are replaced here, after the missing-data test, so the replacement
          // itself does not add to lacking.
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
          // Turned into bits last, because the stop handling above works on letters.
          if (amino && index) v = static_cast<uint8_t>(AminoCharToBits(static_cast<char>(v)));
          seqs[static_cast<std::size_t>(t)][static_cast<std::size_t>(nSites)] = v;
        }
        ++nSites;
        // IncludedSites gets three nucleotide sites per codon and siteNumbers one codon number,
        // both from 1. The codon k = 1 at sites 3, 4, 5 adds 4, 5, 6 to the first and 2 to the
        // second.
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
      std::vector<int32_t> kept;
      tile.reserve(kTile);
      kept.reserve(kTile);
      TPassProgress progress(*this, m, "Preparing sites");
      int32_t s = 0;
      while (s < m) {
        tile.clear();
        // A tile is filled with included sites, so s may run far beyond 2048 sites to fill it. It
        // stays empty only when the end is reached, and then the outer loop ends too.
        for (; s < m && static_cast<int32_t>(tile.size()) < kTile; ++s) {
          progress.At(s);
          if (IsSiteIncluded(options, labels, s, -1, -1)) tile.push_back(s);
        }
        if (tile.empty()) continue;
        const std::size_t w = tile.size();
        // With neither unit chosen only the site numbers are recorded; no characters are written
        // to the blocks.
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
        // The sites are ascending and distinct, so a span equal to their count means no holes: 5,
        // 6, 7 span 3 and are contiguous, 5, 6, 8 span 4 and are not. A run without holes is read
        // directly instead of through the index list.
        const bool contiguous = tile.back() - tile.front() + 1 == static_cast<int32_t>(w);
        for (const char* r : rows) {
          const auto* row = reinterpret_cast<const unsigned char*>(r);
          if (contiguous) {
            const unsigned char* p = row + tile.front();
            for (std::size_t j = 0; j < w; ++j) lacking[j] += coding.Invalid[p[j]];
          } else {
            for (std::size_t j = 0; j < w; ++j) lacking[j] += coding.Invalid[row[tile[j]]];
          }
          if (aminoUnit)
            for (std::size_t j = 0; j < w; ++j)
              if (coding.Char[row[tile[j]]] == '*') stops[j] = 1;
        }
        // The sites kept from the tile, and whether any stop becomes "?".
        kept.clear();
        bool anyStop = false;
        for (std::size_t j = 0; j < w; ++j) {
          // The missing-data test comes first, so a stop site is noted in StopCodonSites only if
          // it passed that test.
          if (lacking[j] > maxMissing) continue;
          if (stops[j] != 0) {
            if (!StopCodonsAsMissing) continue;
            StopCodonSites->Add(tile[j] + 1);
            anyStop = true;
          }
          kept.push_back(tile[j]);
        }
        // The replacement must be in the same form as the other stored values: bits when indexing,
        // a letter otherwise.
        const uint8_t stopStored =
            HasOption(options, dsoIndexCodes) ? static_cast<uint8_t>(kAminoAny) : static_cast<uint8_t>('?');
        const std::size_t k = kept.size();
        // The test on k must come first, since back and front are not defined for an empty list.
        const bool keptContiguous = k > 0 && kept.back() - kept.front() + 1 == static_cast<int32_t>(k);
        for (int32_t t = 0; t < n && k > 0; ++t) {
          const auto* row = reinterpret_cast<const unsigned char*>(rows[static_cast<std::size_t>(t)]);
          // Writing starts where the previous tile ended. Each taxon writes to the same offset, so
          // nSites may move on only after the last taxon is done.
          uint8_t* out = seqs[static_cast<std::size_t>(t)].data() + nSites;
          // Only a tile with a kept stop takes this slower loop, which compares each letter; the
          // others copy straight from the Stored table.
          if (anyStop) {
            for (std::size_t i = 0; i < k; ++i) {
              const unsigned char b = row[kept[i]];
              out[i] = coding.Char[b] == '*' ? stopStored : coding.Stored[b];
            }
          } else if (keptContiguous) {
            const unsigned char* p = row + kept.front();
            for (std::size_t i = 0; i < k; ++i) out[i] = coding.Stored[p[i]];
          } else {
            for (std::size_t i = 0; i < k; ++i) out[i] = coding.Stored[row[kept[i]]];
          }
        }
        for (int32_t site : kept) {
          IncludedSites.push_back(site + 1);
          siteNumbers.push_back(site + 1);
        }
        nSites += static_cast<int32_t>(k);
      }
    }
    // Set last, so a nonzero taxon count goes with a completed preparation.
    nTaxa = n;
  } catch (...) {
    // A stop request or an error leaves no half-filled result, and the bare throw keeps the
    // exception's type so a quiet abort stays quiet.
    seqs.clear();
    siteNumbers.clear();
    IncludedSites.clear();
    nSites = 0;
    nTaxa = 0;
    throw;
  }
}

void TD_InputSeqData::PrepareDataForParsimAnalysis(TDataSubsetOptions options, TParsimRows& rows,
                                                   const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa,
                                                   int32_t& nSites, int32_t& nInfoSites,
                                                   int32_t& constContribute, const TStringList* labels,
                                                   const std::string& scheme, int32_t coverage,
                                                   std::vector<int32_t>& siteNumbers) {
  constContribute = 0;
  nInfoSites = 0;
  rows.clear();
  // The subset's own pass detaches the progress target; this pass reports to the same one.
  TRuntimeProgress* progressTarget = RuntimeProgress;
  TSeqBlockList prepared;
  PrepareSequencesForAnalysis(options, prepared, taxa, nTaxa, nSites, labels, scheme, coverage, siteNumbers);
  // Restored before the second TPassProgress is built, as it checks for a target when constructed.
  // The guard on the next line then detaches it again.
  RuntimeProgress = progressTarget;
  TPreparationEnd end(*this);
  try {
    const bool nuc = HasOption(options, dsoUseNuc);
    const bool amino = HasOption(options, dsoUseAmino);
    const bool bits = HasOption(options, dsoParsimBitCodes);
    // A set of 20 residues does not fit in the 8 bits of a byte, so amino acid bit codes use Words
    // and the other forms use Bytes.
    const bool words = amino && bits;
    const auto m = static_cast<std::size_t>(nSites);
    rows.resize(prepared.size());
    for (TParsimRow& r : rows) {
      if (words)
        r.Words.assign(m + 1, 0);
      else
        r.Bytes.assign(m + 1, 0);
    }
    std::vector<char> column(prepared.size());
    TPassProgress progress(*this, nSites, "Preparing parsimony sites");
    for (std::size_t s = 0; s < m; ++s) {
      progress.At(static_cast<int64_t>(s));
      // Gathers one site across all taxa, as the tests for informative sites work on a column.
      for (std::size_t t = 0; t < prepared.size(); ++t) column[t] = Up(static_cast<char>(prepared[t][s]));
      int32_t changes = 0;
      const auto count = static_cast<int32_t>(column.size());
      bool informative = false;
      if (nuc)
        informative = IsInformativeNucSite(column.data(), count, changes);
      else if (amino)
        informative = IsInformativeAminoSite(column.data(), count, changes);
      // A site that is not informative costs the same number of changes on any tree, as AAAG costs
      // one, so its changes go into a constant and not into the tree search.
      if (informative)
        ++nInfoSites;
      else
        constContribute += changes;
      // Each site is stored, informative or not, so column s of rows matches siteNumbers[s].
      for (std::size_t t = 0; t < prepared.size(); ++t) {
        const char c = column[t];
        if (words)
          rows[t].Words[s] = AminoCharToResidueBits(c);
        else if (bits && nuc)
          rows[t].Bytes[s] = IupacCharToNucBits(c);
        else
          rows[t].Bytes[s] = static_cast<uint8_t>(c);
      }
    }
  } catch (...) {
    // Clears what this pass added as well as the subset's outputs, so the caller does not see site
    // numbers without rows.
    rows.clear();
    siteNumbers.clear();
    nTaxa = nSites = nInfoSites = constContribute = 0;
    throw;
  }
}

void TD_InputSeqData::PrepareDataForMLAnalysisEx(TAnalysisInfo* info, bool countGaps,
                                                 std::vector<int32_t>& siteNumbers) {
  CountTaxaGaps = countGaps;
  // Sized by the whole data set to begin with; a completed preparation replaces it with one count
  // per prepared sequence.
  if (countGaps) TaxaGapCounts.assign(static_cast<std::size_t>(std::max(NoOfTaxa, 0)), 0);
  PrepareDataForMLAnalysis(info, siteNumbers);
}

void TD_InputSeqData::PrepareDataForMLAnalysis(TAnalysisInfo* info, std::vector<int32_t>& siteNumbers) {
  if (!info)
    throw EKestError("Application error: Invalid call to PrepareDataForMLAnalysis. Requires TAnalysisInfo");
  struct TEnd {
    TD_InputSeqData& D;
    // Turns the setting off on each way out, including a throw, so stops treated as missing for
    // this analysis do not carry over to the next one.
    ~TEnd() { D.StopCodonsAsMissing = false; }
  } end{*this};
  info->MyPreparedSeqStrings.Clear();
  info->MySeqStrings = &info->MyPreparedSeqStrings;
  static const std::vector<TOtuInfo*> kNoTaxa;
  const std::vector<TOtuInfo*>& taxa = info->MyUsedOtuInfos ? *info->MyUsedOtuInfos : kNoTaxa;
  // Names already present in the right number are kept; otherwise they are rebuilt from the taxa
  // in the same order, since later steps look names up by sequence index.
  if (info->MyOtuNames.Count() != static_cast<int>(taxa.size())) {
    info->MyOtuNames.Clear();
    for (const TOtuInfo* o : taxa) info->MyOtuNames.Add(o ? o->Name : std::string());
  }
  if (info->InitialUsrOperation == dtdoEpML) StopCodonsAsMissing = true;
  // A target set by the caller is kept; the analysis's own is used only when there is none.
  if (!RuntimeProgress) RuntimeProgress = info->ARP;
  TSeqBlockList prepared;
  PrepareSequencesForAnalysis(info->MySubsetOpt, prepared, taxa, info->NoOfSeqs, info->NoOfSites,
                              info->MyLabelsUsed.get(), info->RecodeScheme, info->SiteCoverage, siteNumbers);
  const auto sites = static_cast<std::size_t>(info->NoOfSites);
  for (const TSeqBlock& b : prepared)
    info->MyPreparedSeqStrings.Add(std::string(reinterpret_cast<const char*>(b.data()), sites));
  // Removal comes before the sufficiency test, so that test judges the sequences that remain, and
  // before transposing, while a row is still a taxon.
  if (!CheckFilterEmptySequences(info)) throw EAbort("User aborted the analysis");
  std::string message;
  if (!CheckMLDataSufficient(info->MyPreparedSeqStrings, message)) throw EKestError(message);
  // Swaps sequences and sites: 3 sequences of 5 sites become 5 rows named site-1 to site-5 with 3
  // letters each, and the two counts change places with them.
  if (info->TransposeData) {
    TStringList siteTexts;
    const int32_t seqs = info->MyPreparedSeqStrings.Count();
    for (std::size_t s = 0; s < sites; ++s) {
      std::string text(static_cast<std::size_t>(seqs), ' ');
      for (int32_t i = 0; i < seqs; ++i) text[static_cast<std::size_t>(i)] = info->MyPreparedSeqStrings[i][s];
      siteTexts.Add(text);
    }
    info->NoOfSites = seqs;
    info->NoOfSeqs = siteTexts.Count();
    info->MyOtuNames.Clear();
    for (int32_t s = 1; s <= siteTexts.Count(); ++s) info->MyOtuNames.Add(Format("site-%d", s));
    info->MyPreparedSeqStrings = siteTexts;
  }
  if (CountTaxaGaps) {
    // Counted in the blocks and not in the strings, which may be transposed by now. The count
    // stops at the kept sites, so the unused end of a block is left out.
    TaxaGapCounts.assign(prepared.size(), 0);
    for (std::size_t t = 0; t < prepared.size(); ++t)
      TaxaGapCounts[t] = static_cast<int32_t>(
          std::count(prepared[t].begin(), prepared[t].begin() + static_cast<std::ptrdiff_t>(sites), '-'));
  }
}

// Requires one column in which three sequences have something other than '-' or '?'. For AC-, A?G
// and ATG the first column already has three letters, so the data pass.
bool TD_InputSeqData::CheckMLDataSufficient(const TStringList& texts, std::string& message) {
  if (texts.Count() < 3) {
    message = "at least 3 sequences are needed for ML analysis";
    return false;
  }
  const char* insufficient =
      "insufficient data available for ML analysis. Please validate your sequence data";
  std::vector<std::string> trimmed;
  std::size_t length = 0;
  for (const std::string& t : texts) {
    trimmed.push_back(Trim(t));
    length = std::max(length, trimmed.back().size());
  }
  // The failure text is set in advance and cleared on success, so each false return below carries
  // a message.
  message = insufficient;
  for (std::size_t p = 0; p < length; ++p) {
    int32_t count = 0;
    for (const std::string& t : trimmed) {
      // A sequence that is blank after trimming ends the check with failure when it is reached
      // before a third letter is found.
      if (t.empty()) return false;
      if (p < t.size() && t[p] != '-' && t[p] != '?' && ++count >= 3) {
        message.clear();
        return true;
      }
    }
  }
  return false;
}

void TD_InputSeqData::BuildEmptyTaxaMessage(const std::vector<int32_t>& indexes,
                                            const std::vector<TOtuInfo*>& taxa, std::string& text) {
  text = "The following taxa have no data available for the selected analysis:\n";
  // Lists at most nine names and then a remainder: twelve taxa give nine names and "+3 more".
  for (std::size_t i = 0; i < indexes.size() && i < 9; ++i) {
    const auto index = static_cast<std::size_t>(indexes[i]);
    text += "\t\t" + (index < taxa.size() && taxa[index] ? taxa[index]->Name : std::string()) + "\n";
  }
  if (indexes.size() >= 10)
    text += Format("%s%s+%d more", "\t", "\t", static_cast<int>(indexes.size()) - 9) + "\n";
  text += "Remove these taxa to allow the analysis to continue?";
}

namespace {

// Prunes the named taxa, last first, from a tree list, noting each removal in the analysis summary.
void RemoveTaxaFromTrees(TTreeList& trees, const std::vector<std::string>& names, TAnalysisSummary* summary) {
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    std::string warning;
    // A name that could not be removed is passed over without a note in the summary.
    if (!trees.RemoveOtu(*it, true, warning)) continue;
    if (!summary) continue;
    summary->AddImportantMessage(Format(
        "Warning: \"%s\" was removed from the input tree because sequence data is missing for that taxon",
        it->c_str()));
    warning = Trim(warning);
    if (!warning.empty()) summary->AddImportantMessage("Warning: " + warning);
  }
}

std::string FirstTreeNewick(TTreeList& trees) {
  std::string text;
  // Without a tree the text stays empty, which CheckFilterEmptySequences then stores as having no
  // user tree.
  if (trees.Count() > 0) trees.OutputNewickTree(0, trees.GetIsBLen(), trees.GetIsStats(), 0.0, text);
  return text;
}

}  // namespace

// Returns false only when the user declines the removal. Having no taxa, or no empty sequence,
// counts as success and changes nothing.
bool TD_InputSeqData::CheckFilterEmptySequences(TAnalysisInfo* info) {
  if (!info) throw EKestError("Application error: CheckFilterEmptySequences requires TAnalysisInfo");
  if (!info->MyUsedOtuInfos || info->MyUsedOtuInfos->empty()) return true;
  TStringList& texts = info->MyPreparedSeqStrings;
  std::vector<int32_t> empty;
  for (int32_t i = 0; i < texts.Count(); ++i)
    if (texts[i].find_first_not_of('-') == std::string::npos) empty.push_back(i);
  if (empty.empty()) return true;
  std::string message;
  BuildEmptyTaxaMessage(empty, *info->MyUsedOtuInfos, message);
  TRuntimeProgress* progress = info->ARP;
  const bool shown = progress && progress->Visible();
  // The progress window is hidden while the question is open, and shown again only if it was
  // visible before.
  if (shown) progress->Hide();
  const int answer =
      UI().MessageDlg("Disable unusable sequences?", message, mtConfirmation, {mbYes, mbNo}, mbYes);
  if (shown) progress->Show();
  if (answer != mrYes) return false;
  info->DataWasRemoved = true;
  std::vector<std::string> names;
  // The names are collected before any deletion, while the indexes in empty still fit MyOtuNames.
  for (int32_t i : empty) names.push_back(i < info->MyOtuNames.Count() ? info->MyOtuNames[i] : std::string());
  if (info->MyOriTreeList) {
    RemoveTaxaFromTrees(*info->MyOriTreeList, names, info->AnalysisSummary.get());
    // The Newick text is written again from the pruned trees, so the list and the text name the
    // same taxa.
    info->MyUserNewickTree = FirstTreeNewick(*info->MyOriTreeList);
  } else if (!info->MyUserNewickTree.empty()) {
    TTreeList trees;
    ImportNewickAsking(trees, info->MyUserNewickTree, &info->MyOtuNames, true);
    RemoveTaxaFromTrees(trees, names, info->AnalysisSummary.get());
    info->MyUserNewickTree = FirstTreeNewick(trees);
  }
  auto& used = *info->MyUsedOtuInfos;
  // Deletes from the highest index down so the remaining ones stay valid: with 1 and 3 empty,
  // removing 3 first leaves 1 in place, while removing 1 first would shift 3 to 2.
  for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
    const int32_t i = *it;
    texts.Delete(i);
    if (static_cast<std::size_t>(i) < used.size()) {
      // Changes the taxon record itself, not just this analysis's list, so the taxon stays
      // switched off afterwards.
      if (used[static_cast<std::size_t>(i)]) used[static_cast<std::size_t>(i)]->IsUsed = false;
      used.erase(used.begin() + i);
    }
    if (i < info->MyOtuNames.Count()) info->MyOtuNames.Delete(i);
  }
  info->NoOfSeqs = texts.Count();
  return true;
}

void TD_InputSeqData::PrepareCodonSitesForExport(TDataSubsetOptions options, TSeqBlockList& seqs,
                                                 const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa,
                                                 int32_t& nSites, const TStringList* labels, int32_t coverage,
                                                 std::vector<int32_t>& siteNumbers) {
  TPreparationEnd end(*this);
  nTaxa = 0;
  nSites = 0;
  seqs.clear();
  // The codon tables must be ready before NoOfCodons and the codon positions are read below.
  if (IsPending(puIdentifyCodons)) IdentifyCodons();
  siteNumbers.clear();
  const auto n = static_cast<int32_t>(taxa.size());
  std::vector<const char*> rows;
  for (const TOtuInfo* o : taxa) rows.push_back(SequenceOf(o));
  std::array<std::vector<char>, 3> letters;
  for (auto& l : letters) l.assign(taxa.size(), '\0');
  std::vector<uint8_t> codes(taxa.size());
  if (DomainMarks) DomainMarks->SetUsedLabelSymbols(labels);
  // Applies the label options to each position it is called for, and a codon is taken only if all
  // three pass.
  const auto usable = [&](int32_t site) {
    if (!DomainMarks) return true;
    if (HasOption(options, dsoLabelledSites))
      return DomainMarks->IsSiteUsedWithSymbol(site, labels != nullptr);
    if (HasOption(options, dsoUnlabelledSites)) return DomainMarks->IsSiteUsedAndUnlabelled(site);
    return DomainMarks->IsSiteUsed(site);
  };
  const int32_t codons = NoOfCodons();
  std::vector<uint8_t> isUsable(static_cast<std::size_t>(std::max(codons, 0)));
  int32_t total = 0;
  for (int32_t k = 0; k < codons; ++k) {
    const bool ok = usable(CodonSites1->GetValue(k)) && usable(CodonSites2->GetValue(k)) &&
                    usable(CodonSites3->GetValue(k));
    isUsable[static_cast<std::size_t>(k)] = ok ? 1 : 0;
    // Counts letters, three per codon, as an upper limit for the block size; codons dropped later
    // make the result shorter.
    if (ok) total += 3;
  }
  if (total == 0) return;
  // With no deletion option the limit is above n, so no column can exceed it.
  int32_t maxMissing = n + 1;
  if (HasOption(options, dsoCompleteDeletion))
    maxMissing = 0;
  else if (HasOption(options, dsoPartialDeletion))
    maxMissing = n - SiteCoverageMinTaxa(coverage, n);
  try {
    AllocateBlocks(seqs, taxa.size(), total);
    TPassProgress progress(*this, codons, "Preparing codons");
    int32_t out = 0;
    for (int32_t k = 0; k < codons; ++k) {
      if (isUsable[static_cast<std::size_t>(k)] == 0) continue;
      progress.At(k);
      const std::array<int32_t, 3> at = {CodonSites1->GetValue(k), CodonSites2->GetValue(k),
                                         CodonSites3->GetValue(k)};
      // Stays true only if each taxon has a gap at all three positions. Such a codon is left out
      // whatever the deletion option is.
      bool allGaps = true;
      for (int32_t t = 0; t < n; ++t) {
        const char* r = rows[static_cast<std::size_t>(t)];
        for (std::size_t j = 0; j < 3; ++j) {
          const char c = Up(r[at[j]]);
          letters[j][static_cast<std::size_t>(t)] = c;
          if (c != GapSym) allGaps = false;
        }
        codes[static_cast<std::size_t>(t)] = TCodons::EncodeCodon(letters[0][static_cast<std::size_t>(t)],
                                                                  letters[1][static_cast<std::size_t>(t)],
                                                                  letters[2][static_cast<std::size_t>(t)]);
      }
      // Each position is judged by itself, so one column with too much missing data drops the
      // whole codon.
      if (std::any_of(letters.begin(), letters.end(), [&](const std::vector<char>& l) {
            return CountInvalidNucChars(l.data(), n) > maxMissing;
          }))
        continue;
      // One stop codon in any taxon drops the codon. When stops count as missing it is kept, and
      // its letters are written unchanged.
      if (!StopCodonsAsMissing && HasStopCodon(codes.data(), n, CodeTable)) continue;
      if (allGaps) continue;
      // One entry per codon, giving its first letter in codon order from 1: k = 4 gives 13. So
      // nSites is three times the number of entries.
      siteNumbers.push_back(3 * k + 1);
      for (int32_t t = 0; t < n; ++t)
        for (std::size_t j = 0; j < 3; ++j)
          seqs[static_cast<std::size_t>(t)][static_cast<std::size_t>(out) + j] =
              static_cast<uint8_t>(letters[j][static_cast<std::size_t>(t)]);
      out += 3;
    }
    // Set after the loop, so both counts are still 0 if the pass is stopped or fails.
    nSites = out;
    nTaxa = n;
  } catch (const EAbort&) {
    seqs.clear();
    siteNumbers.clear();
    throw;
  } catch (...) {
    seqs.clear();
    siteNumbers.clear();
    throw EKestError("Failed to prepare data for codon based test of selection.");
  }
}

}  // namespace kest
