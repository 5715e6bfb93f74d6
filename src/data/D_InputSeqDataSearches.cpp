// The active sequence data set's motif search, minor-allele sites and identical-sequence groups.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <unordered_set>

#include "core/AnalysisCodes.h"
#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SpecialFunctions.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"
#include "data/SeqMotif.h"

namespace kest {

namespace {

// Calls the progress hook at most about once a second; true when it asks to stop.
class TSecondlyProgress {
 public:
  // Holds the hook by reference, so the hook must outlive this object; both users build it from
  // their own progress parameter.
  explicit TSecondlyProgress(const TSeqDataProgressEvent& hook) : FHook(hook) {}
  bool Report(int percent, const std::string& text, bool force = false) {
    // A call held back by the clock returns false like one that was delivered and not stopped, so
    // a stop request is noticed at the next delivered call, not at once.
    if (!FHook) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - FLast < std::chrono::seconds(1)) return false;
    FLast = now;
    return FHook(percent, text);
  }

 private:
  const TSeqDataProgressEvent& FHook;
  std::chrono::steady_clock::time_point FLast{};
};

// Text already at or over the width comes back whole. Nothing is cut, so a column can grow but
// never lose characters.
std::string PadRight(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// SearchForMotif writes '?' for each position it accepted as a mismatch, so on a SearchedMotif
// this gives the K (ambig) value of the export.
int32_t CountQuestionMarks(const std::string& s) {
  return static_cast<int32_t>(std::count(s.begin(), s.end(), '?'));
}

}  // namespace

// Motif search.

bool TD_InputSeqData::MotifCharMatches(char motifChar, char seqChar) const {
  // A nucleotide data set in its translated display holds amino acid letters, so it is matched by
  // the amino acid rules just like protein data.
  return MotifLetterMatches(motifChar, seqChar, IsAmino || (IsNuc && IsTranslatedDisplay()));
}

// Tries the motif at one start site of one row. Gaps in the sequence are stepped over without
// using up a motif letter: with '-' as the gap symbol, motif ACG against A-CG from site 0 covers
// "A-CG", searches "ACG" and ends at site 4. The caller supplies a startSite of 0 or more, since
// only the upper end is checked here.
bool TD_InputSeqData::SearchForMotif(const std::string& motif, int32_t row, bool record,
                                     int32_t maxMismatches, int32_t startSite) {
  // The builder is emptied before the first test, so an attempt that fails early leaves no text
  // from the previous one.
  TextBuilder->Clean();
  if (!IsTaxonUsed(row)) return false;
  const char* seq = GetSequence(row);
  if (!seq) return false;
  const auto length = static_cast<int32_t>(motif.size());
  int32_t j = 0, gaps = 0, mismatches = 0;
  std::string covered;
  std::string searched;
  int32_t site = startSite;
  // The bound is tested before seq[site] is read. When j reaches length the assignment is skipped,
  // which is why site is worked out again after the loop.
  while (j < length && (site = startSite + j + gaps) < NoOfSites) {
    const TDomainInfo* d = GetDomainMark(site);
    // One site in a domain that is not used rejects the whole attempt, even if that site holds a
    // gap.
    if (d && !d->IsUsed) return false;
    const char c = seq[site];
    covered += c;
    if (c == GapSym) {
      ++gaps;
      continue;
    }
    if (MotifCharMatches(motif[static_cast<std::size_t>(j)], c)) {
      searched += motif[static_cast<std::size_t>(j)];
    } else {
      // The count goes up before the test, so maxMismatches is the number allowed: with 1, the
      // first mismatch passes and the second ends the attempt.
      if (++mismatches > maxMismatches) return false;
      searched += '?';
    }
    ++j;
  }
  // This is one past the last site read, so the stored EndSite is exclusive while StartSite is
  // inclusive.
  site = startSite + j + gaps;
  TextBuilder->Add(searched);
  // If the sequence ran out before the motif did, searched is shorter than the motif and the
  // attempt fails, though its partial text is already in TextBuilder.
  if (site > NoOfSites || static_cast<int32_t>(searched.size()) < length) return false;
  if (record) {
    auto r = std::make_unique<TSearchResult>();
    r->StartSite = startSite;
    r->TaxonIndex = row;
    r->EndSite = site;
    r->Motif = motif;
    r->SearchedMotif = searched;
    r->CoveredText = covered;
    AddSearchResult(std::move(r));
  }
  return true;
}

void TD_InputSeqData::AddSearchResult(std::unique_ptr<TSearchResult> result) {
  SearchResults.push_back(std::move(result));
}

// The returned pointer stays owned by SearchResults and must not be kept once that list is
// cleared.
TSearchResult* TD_InputSeqData::GetSearchResult(int32_t index) const {
  if (index < 0 || index >= NoOfSearchResults())
    throw EKestError("Out of Bounds error, accessing invalid index of FSearchResults");
  return SearchResults[static_cast<std::size_t>(index)].get();
}

// Keeps the results attached to their sequences after a row is moved. The rows passed in count
// from 1 while TaxonIndex counts from 0. Moving row 4 to row 2 gives a = 3 and b = 1: index 3
// becomes 1, and indexes 1 and 2 shift up to 2 and 3.
void TD_InputSeqData::MoveSearchResultRows(int32_t oldRow, int32_t newRow) {
  const int32_t a = oldRow - 1;
  const int32_t b = newRow - 1;
  if (a == b) return;
  for (auto& r : SearchResults) {
    // The old index is read once and the branches exclude each other, so a result is shifted at
    // most one time.
    const int32_t t = r->TaxonIndex;
    if (t == a)
      r->TaxonIndex = b;
    else if (a > b && t >= b && t < a)
      r->TaxonIndex = t + 1;
    else if (a < b && t > a && t <= b)
      r->TaxonIndex = t - 1;
  }
}

// Sorts borrowed pointers by taxon and then start site. SearchResults keeps its own order, and
// hits with the same taxon and start stay in the order they were added.
std::vector<TSearchResult*> TD_InputSeqData::SortedSearchResults() const {
  std::vector<TSearchResult*> list;
  for (const auto& r : SearchResults) list.push_back(r.get());
  std::stable_sort(list.begin(), list.end(), [](const TSearchResult* x, const TSearchResult* y) {
    if (x->TaxonIndex != y->TaxonIndex) return x->TaxonIndex < y->TaxonIndex;
    return x->StartSite < y->StartSite;
  });
  return list;
}

int64_t TD_InputSeqData::NoOfCells() const {
  // One factor is widened before the multiplication, so a large alignment does not overflow 32
  // bits; a negative count is taken as 0.
  return static_cast<int64_t>(std::max(NoOfSites, 0)) * std::max(NoOfTaxa, 0);
}

void TD_InputSeqData::ExportSearchResults(TStringList& lines, const std::string& fileName, TExportType kind) {
  // The sorted view is taken once, so the width pass and the writing pass see the same rows in the
  // same order.
  const std::vector<TSearchResult*> results = SortedSearchResults();
  const auto n = static_cast<int64_t>(results.size());
  const char* text = "Exporting search results...";
  const auto nameOf = [this](const TSearchResult* r) { return GetTaxonName(r->TaxonIndex); };
  if (kind == EXText) {
    // The motif and K columns start at the lengths of their headings, 10 and 9, and grow to the
    // longest value found.
    std::size_t nameW = 0, motifW = 10, kW = 9, searchedW = 16, coveredW = 8;
    for (int64_t i = 0; i < n; ++i) {
      const TSearchResult* r = results[static_cast<std::size_t>(i)];
      nameW = std::max(nameW, nameOf(r).size());
      motifW = std::max(motifW, r->Motif.size());
      kW = std::max(kW, IntToStr(CountQuestionMarks(r->SearchedMotif)).size());
      searchedW = std::max(searchedW, r->SearchedMotif.size());
      coveredW = std::max(coveredW, r->CoveredText.size());
      // Measuring takes the first half of the progress and writing the rest: with four results
      // this pass reports 12, 25, 37 and 50, the next one 61, 74, 86 and 99. A stop here leaves
      // lines untouched. With no results neither loop runs, so the division by n is never reached.
      if (OnProgress && OnProgress(static_cast<int>((i + 1) * 100 / (2 * n)), text)) return;
    }
    lines.Add("Search Results:");
    lines.Add(PadRight("Sequence Name", nameW) + "  " + PadRight("User Motif", motifW) + "  " +
              PadRight("K (ambig)", kW) + "  " + PadRight("Searched Motif", searchedW) +
              PadRight("Curr Seq", coveredW) + " Start Location");
    for (int64_t i = 0; i < n; ++i) {
      const TSearchResult* r = results[static_cast<std::size_t>(i)];
      lines.Add(PadRight(nameOf(r), nameW) + ", " + PadRight(r->Motif, motifW) + ", " +
                PadRight(IntToStr(CountQuestionMarks(r->SearchedMotif)), kW) + ", " +
                PadRight(r->SearchedMotif, searchedW) + ", " + PadRight(r->CoveredText, coveredW) + ", " +
                IntToStr(r->StartSite + 1));
      // A stop in this pass leaves the heading and the rows written so far in lines.
      if (OnProgress && OnProgress(static_cast<int>((i + 1) * 100 / (2 * n) + 49), text)) return;
    }
    return;
  }
  TExcelWrite sheet("Search Results");
  sheet.SetIsSpreadsheet(true);
  for (const char* h :
       {"Sequence Name", "User Motif", "K (ambig)", "Searched Motif", "Curr Seq", "Start Location"})
    sheet.Add(h);
  sheet.WriteLine();
  for (int64_t i = 0; i < n; ++i) {
    const TSearchResult* r = results[static_cast<std::size_t>(i)];
    sheet.Add(nameOf(r));
    sheet.Add(r->Motif);
    sheet.Add(CountQuestionMarks(r->SearchedMotif));
    sheet.Add(r->SearchedMotif);
    sheet.Add(r->CoveredText);
    // Sites are stored from 0 and shown from 1, here as in the text form.
    sheet.Add(r->StartSite + 1);
    sheet.WriteLine();
    if (OnProgress && OnProgress(static_cast<int>((i + 1) * 100 / n), text)) {
      sheet.SetIsSpreadsheet(false);
      return;
    }
  }
  // The range test relies on the spreadsheet kinds lying next to each other in TExportType. A kind
  // that is neither in this range nor a CSV kind produces no output.
  if (kind >= EXXlsDisp && kind <= EXXlsxSave) {
    sheet.SetFitColumnWidths(true);
    const int format = ExportTypeToSpreadsheetFormat(kind);
    if (!sheet.SaveFile(fileName, static_cast<TOutputFileType>(format)))
      throw EKestError("Unable to save the search results: " + sheet.LastError());
  } else if (kind == EXCsvDisp || kind == EXCsvSave) {
    // CSV replaces whatever lines held, whereas the text form appends to it.
    lines.Clear();
    lines.AddStrings(*sheet.GetCsvList());
  }
}

// Minor-allele sites.

void TD_InputSeqData::ComputeAlleleFreqs(bool useReference, bool includeReference, double minimum,
                                         double maximum, TAlleleFreqSearchResult& result,
                                         const TSeqDataProgressEvent& progress) const {
  // Works on result alone and leaves the data set as it was; ApplyAlleleFreqSearch is the step
  // that stores the outcome. Clearing first lets a result object be used again.
  result.AlleleFreqs.clear();
  result.Sites.clear();
  result.Cancelled = false;
  const bool translated = IsNuc && IsTranslatedDisplay();
  const bool amino = IsAmino || translated;
  std::vector<const char*> used;
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList)
      if (o && o->IsUsed) {
        // The translated display is read from TranslatedData, so there a site index is a codon
        // index.
        const char* seq = translated ? o->TranslatedData : o->Sequence();
        if (seq) used.push_back(seq);
      }
  // Throwing here also protects used[0], which is read below as the reference sequence.
  if (used.empty()) throw EKestError("cannot compute allele frequencies because no sequences are used");
  const int32_t sites = std::max(NoOfSites, 0);
  const auto m = static_cast<int32_t>(used.size());
  result.AlleleFreqs.reserve(static_cast<std::size_t>(sites));
  for (int32_t s = 0; s < sites; ++s)
    result.AlleleFreqs.push_back(
        std::make_unique<TAlleleFrequency>(amino, useReference, includeReference, sites, m));
  // Each site's counter is given its reference letter before any state is added to it.
  if (useReference)
    for (int32_t s = 0; s < sites; ++s)
      result.AlleleFreqs[static_cast<std::size_t>(s)]->SetReference(used[0][s]);
  TSecondlyProgress report(progress);
  const char* adding = "Computing allele frequencies...";
  if (report.Report(0, adding, true)) {
    result.Cancelled = true;
    return;
  }
  for (int32_t t = 0; t < m; ++t) {
    // The reference is the first used sequence that has data. When it is not to be included, it
    // sets the reference letters but is not counted among the states.
    if (t == 0 && useReference && !includeReference) continue;
    const char* seq = used[static_cast<std::size_t>(t)];
    for (int32_t s = 0; s < sites; ++s) result.AlleleFreqs[static_cast<std::size_t>(s)]->AddState(seq[s]);
    // The product is formed in 64 bits because 32 bits would overflow once t + 1 passes about 21
    // million.
    if (report.Report(static_cast<int>(static_cast<int64_t>(t + 1) * 100 / m), adding)) {
      result.Cancelled = true;
      return;
    }
  }
  const char* finding = "Finding used sites...";
  for (int32_t s = 0; s < sites; ++s) {
    TAlleleFrequency& f = *result.AlleleFreqs[static_cast<std::size_t>(s)];
    // A site is dropped when its most frequent state is the catch-all one, whatever its minor
    // frequency is.
    if (f.GetMajor() != f.CatchAllState() && ValueInRange(f.MinorFrequency(), minimum, maximum))
      result.Sites.push_back(s);
    // The mask lets the clock be read at sites 0, 4096, 8192 and so on, instead of once per site
    // in this short loop.
    if ((s & 0xFFF) == 0 && report.Report(static_cast<int>(static_cast<int64_t>(s) * 100 / sites), finding)) {
      // A stop empties the site list, so a partial list is not taken for a finished search.
      result.Sites.clear();
      result.Cancelled = true;
      return;
    }
  }
}

int32_t TD_InputSeqData::ComputeAlleleFreqs(bool useReference, bool includeReference, double minimum,
                                            double maximum) {
  TAlleleFreqSearchResult result;
  ComputeAlleleFreqs(useReference, includeReference, minimum, maximum, result,
                     [this](int p, const std::string& t) { return UpdateProgress(p, t); });
  HidePleaseWait();
  // After a stop, the frequencies and sites of the previous search stay in place and the caller
  // gets 0.
  if (result.Cancelled) return 0;
  ApplyAlleleFreqSearch(result);
  return NoOfAlleleFreqSites();
}

std::unique_ptr<TStringList> TD_InputSeqData::AlleleFreqReportLines(const TAlleleFreqSearchResult& result,
                                                                    bool useReference, double minimum,
                                                                    double maximum) const {
  auto lines = std::make_unique<TStringList>();
  lines->Add(
      Format("Shown below are major and minor allele frequencies for all %d sites whose minor allele is",
             static_cast<int32_t>(result.Sites.size())));
  // The limits are fractions, printed as percentages: 0.05 and 0.5 appear as 5.0000% and 50.0000%.
  lines->Add(Format("in the specified range (%.4f%% to %.4f%%)", minimum * 100, maximum * 100));
  lines->Add(
      "These are the sites that were used to compare sequence identity. All other sites were ignored.");
  if (useReference) {
    std::string reference;
    if (OtuInfos)
      for (const auto& o : OtuInfos->OtuList)
        if (o && o->IsUsed) {
          reference = o->Name;
          break;
        }
    lines->Add(Format("Major alleles are assumed to be the reference sequence (%s) alleles", reference));
  }
  lines->Add("");
  // Looks each chosen site up in AlleleFreqs, so result must still hold its frequencies when the
  // report is made.
  for (int32_t s : result.Sites)
    lines->Add(result.AlleleFreqs[static_cast<std::size_t>(s)]->ReportLine(s + 1));
  return lines;
}

std::unique_ptr<TStringList> TD_InputSeqData::WriteAlleleFreqReport(bool useReference, bool includeReference,
                                                                    double minimum, double maximum) {
  TAlleleFreqSearchResult result;
  UpdateProgress(0, "Calculating allele frequencies...");
  ComputeAlleleFreqs(useReference, includeReference, minimum, maximum, result,
                     [this](int p, const std::string& t) { return UpdateProgress(p, t); });
  HidePleaseWait();
  // The report comes before ApplyAlleleFreqSearch, which moves the frequencies out of result.
  // After a stop the report shows 0 sites and nothing is stored.
  auto lines = AlleleFreqReportLines(result, useReference, minimum, maximum);
  if (!result.Cancelled) ApplyAlleleFreqSearch(result);
  return lines;
}

void TD_InputSeqData::ApplyAlleleFreqSearch(TAlleleFreqSearchResult& result) {
  // Each part is stored only if the search filled it. Grouping fills no frequencies, so it leaves
  // the stored sites alone. Frequencies and entropies are moved out, so result cannot be reported
  // on afterwards.
  if (!result.AlleleFreqs.empty()) {
    AlleleFreqs = std::move(result.AlleleFreqs);
    AlleleFreqSites = result.Sites;
  }
  if (!result.Entropies.empty())
    SiteEntropies =
        std::make_unique<std::vector<std::unique_ptr<TShannonEntropy>>>(std::move(result.Entropies));
  // Taxa outside a group are given an empty name too, which replaces the group name of an earlier
  // search.
  if (result.Grouped && OtuInfos)
    for (std::size_t i = 0; i < OtuInfos->OtuList.size() && i < result.GroupNames.size(); ++i)
      if (OtuInfos->OtuList[i]) OtuInfos->OtuList[i]->SetGpName(result.GroupNames[i]);
}

// Identical sequences.

void TD_InputSeqData::FindIdenticalSequences(double minimum, double maximum, TAlleleFreqSearchResult& result,
                                             const TSeqDataProgressEvent& progress) const {
  // Groups used taxa whose letters agree at each site in result.Sites, which the caller fills
  // beforehand. The minimum and maximum appear in the progress text alone and do not affect the
  // comparison.
  const int32_t n = OtuInfos ? static_cast<int32_t>(OtuInfos->OtuList.size()) : 0;
  const bool translated = IsNuc && IsTranslatedDisplay();
  const bool amino = IsAmino || translated;
  TSecondlyProgress report(progress);
  const std::string start = Format("Searching for identical seqs (%.3f%% - %.3f%%, using %d sites)",
                                   minimum * 100, maximum * 100, static_cast<int32_t>(result.Sites.size()));
  if (report.Report(0, start, true)) {
    result.Cancelled = true;
    return;
  }
  std::vector<const char*> seqs(static_cast<std::size_t>(n), nullptr);
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  result.Entropies.clear();
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo* o = OtuInfos->OtuList[static_cast<std::size_t>(i)].get();
    const char* seq = o ? (translated ? o->TranslatedData : o->Sequence()) : nullptr;
    seqs[static_cast<std::size_t>(i)] = seq;
    used[static_cast<std::size_t>(i)] = o && o->IsUsed && seq;
    static const char kEmpty[] = "";
    // One entry is made per taxon, used or not, so the index into Entropies is the taxon's index.
    // A taxon without data gets an empty text and no sites, so nothing is read past its end.
    result.Entropies.push_back(std::make_unique<TShannonEntropy>(
        seq ? seq : kEmpty, amino, seq ? result.Sites : std::vector<int32_t>{}));
  }
  result.GroupNames.assign(static_cast<std::size_t>(n), std::string());
  result.GroupCount = 0;
  result.Grouped = true;
  result.Cancelled = false;
  std::vector<bool> grouped(static_cast<std::size_t>(n), false);
  std::unordered_set<std::string> names;
  int32_t nextNumber = 1;
  // This is the number of pairs, kept at 1 or more as it is a divisor. With five taxa the rows add
  // 4 + 3 + 2 + 1 = 10 = 5 * 4 / 2, so done ends exactly at pairs; skipped taxa add their share as
  // well.
  const double pairs = n > 1 ? static_cast<double>(n) * (n - 1) / 2 : 1;
  double done = 0;
  const auto identical = [&](int32_t a, int32_t b) {
    // Entropy is a cheap first filter: identical letters give equal entropy, so a clear difference
    // settles the pair. Equal entropy proves nothing, as AC and CA have the same composition, so
    // the letters are still compared.
    if (std::abs(result.Entropies[static_cast<std::size_t>(a)]->Entropy -
                 result.Entropies[static_cast<std::size_t>(b)]->Entropy) > kEntropyTolerance)
      return false;
    const char* x = seqs[static_cast<std::size_t>(a)];
    const char* y = seqs[static_cast<std::size_t>(b)];
    for (int32_t s : result.Sites)
      if (x[s] != y[s]) return false;
    return true;
  };
  for (int32_t i = 0; i + 1 < n; ++i) {
    done += n - 1 - i;
    if (!used[static_cast<std::size_t>(i)]) continue;
    for (int32_t j = i + 1; j < n; ++j) {
      // Taxa already in a group are passed over. Exact identity carries over from pair to pair, so
      // a group is complete once its first member has been compared with the rest.
      if (!used[static_cast<std::size_t>(j)] || grouped[static_cast<std::size_t>(j)] || !identical(i, j))
        continue;
      // A group is created at its first match, so a taxon without a twin keeps an empty name.
      // Numbers follow the order of the groups' first members, starting from Group-1.
      if (!grouped[static_cast<std::size_t>(i)]) {
        grouped[static_cast<std::size_t>(i)] = true;
        ++result.GroupCount;
        std::string name;
        do {
          name = Format("Group-%d", nextNumber++);
        } while (names.count(name) > 0);
        names.insert(name);
        result.GroupNames[static_cast<std::size_t>(i)] = name;
      }
      result.GroupNames[static_cast<std::size_t>(j)] = result.GroupNames[static_cast<std::size_t>(i)];
      grouped[static_cast<std::size_t>(j)] = true;
    }
    const std::string status = result.GroupCount >= 2
                                   ? Format("Completed %.0n pairwise comparisons, created %.0n groups", done,
                                            static_cast<double>(result.GroupCount))
                                   : std::string("Searching for identical seqs");
    if (report.Report(static_cast<int>(done * 100 / pairs), status)) {
      result.Cancelled = true;
      return;
    }
  }
}

int32_t TD_InputSeqData::GroupIdenticalSequences(double minimum, double maximum) {
  TAlleleFreqSearchResult result;
  // The sites compared are those stored by the last allele frequency search, which therefore has
  // to come first.
  result.Sites = AlleleFreqSites;
  FindIdenticalSequences(minimum, maximum, result,
                         [this](int p, const std::string& t) { return UpdateProgress(p, t); });
  HidePleaseWait();
  // Applied after a stop as well, so groups found up to that point are kept and counted.
  ApplyAlleleFreqSearch(result);
  return result.GroupCount;
}

void TD_InputSeqData::ComputeSequenceEntropies() {
  const bool translated = IsNuc && IsTranslatedDisplay();
  const bool amino = IsAmino || translated;
  UpdateProgress(0, "Computing Sequence Entropy...");
  // The new list is built aside and replaces SiteEntropies when complete. It has one entry per
  // taxon, in taxon order, as SequencesIdentical expects.
  auto list = std::make_unique<std::vector<std::unique_ptr<TShannonEntropy>>>();
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList) {
      const char* seq = o ? (translated ? o->TranslatedData : o->Sequence()) : nullptr;
      static const char kEmpty[] = "";
      list->push_back(std::make_unique<TShannonEntropy>(seq ? seq : kEmpty, amino,
                                                        seq ? AlleleFreqSites : std::vector<int32_t>{}));
    }
  SiteEntropies = std::move(list);
  HidePleaseWait();
}

bool TD_InputSeqData::SequencesIdentical(int32_t a, int32_t b) const {
  if (!OtuInfos || a < 0 || b < 0 || a >= NoOfTaxa || b >= NoOfTaxa) return false;
  // The stored entropies are consulted only if the list covers both taxa; otherwise the letters
  // alone decide. They must have been computed for the current AlleleFreqSites, or this shortcut
  // could reject a pair that now agrees.
  if (SiteEntropies && static_cast<int32_t>(SiteEntropies->size()) > std::max(a, b) &&
      std::abs((*SiteEntropies)[static_cast<std::size_t>(a)]->Entropy -
               (*SiteEntropies)[static_cast<std::size_t>(b)]->Entropy) > kEntropyTolerance)
    return false;
  const bool translated = IsNuc && IsTranslatedDisplay();
  const TOtuInfo* x = OtuInfos->GetInfo(a);
  const TOtuInfo* y = OtuInfos->GetInfo(b);
  const char* sx = translated ? x->TranslatedData : x->Sequence();
  const char* sy = translated ? y->TranslatedData : y->Sequence();
  if (!sx || !sy) return false;
  for (int32_t s : AlleleFreqSites)
    if (sx[s] != sy[s]) return false;
  return true;
}

void TD_InputSeqData::FreeAlleleFreqs() {
  // AlleleFreqSites is kept, so grouping and labelling can still use the chosen sites.
  AlleleFreqs.clear();
}

void TD_InputSeqData::FreeSiteEntropies() {
  SiteEntropies.reset();
}

// Site labelling.

void TD_InputSeqData::LabelAlleleFreqSites(char label) {
  if (!DomainMarks) return;
  const bool translated = IsNuc && IsTranslatedDisplay();
  for (int32_t s : AlleleFreqSites) {
    if (translated) {
      // In the translated display the stored sites are codon indexes, and one beyond the current
      // codon count is skipped before the codon tables are read.
      if (s >= NoOfCodons()) continue;
      DomainMarks->SetSiteLabel(CodonSites1->GetValue(s), label);
      DomainMarks->SetSiteLabel(CodonSites2->GetValue(s), label);
      DomainMarks->SetSiteLabel(CodonSites3->GetValue(s), label);
    } else {
      DomainMarks->SetSiteLabel(s, label);
    }
  }
}

void TD_InputSeqData::AddDomainsForAlleleFreqSites() {
  // Created before the check on DomainMarks, so AllDomainInfo exists after this call even when
  // there are no marks to set.
  if (!AllDomainInfo) AllDomainInfo = std::make_unique<TAllDomainInfo>();
  if (!DomainMarks) return;
  const bool translated = IsNuc && IsTranslatedDisplay();
  for (int32_t s : AlleleFreqSites) {
    auto d = std::make_unique<TDomainInfo>();
    // In the translated display a site is a codon: its domain spans the codon's three sites.
    d->FromSite = translated ? CodonSites1->GetValue(s) : s;
    d->ToSite = translated ? CodonSites3->GetValue(s) : s;
    d->Name = AllDomainInfo->NextDefaultDomainName();
    d->IsUsed = true;
    d->SetIsDomain(true);
    d->IsCoding = IsCoding;
    // The plain pointer is taken before the move, since d is empty afterwards. AllDomainInfo then
    // owns the domain and the marks only point to it.
    TDomainInfo* p = d.get();
    AllDomainInfo->Add(std::move(d));
    for (int32_t site = p->FromSite; site <= p->ToSite; ++site) DomainMarks->SetDomainMark(site, p);
  }
  DomainMarks->IsDirty = true;
  // The new domains carry a coding flag, so the position types must be worked out again;
  // PrepareSequencesForAnalysis does so if this is still pending.
  SetPending(puSitePositionTypes);
}

void TD_InputSeqData::SetUseUnlabeledSites(bool use) {
  if (DomainMarks) DomainMarks->UseUnlabelledSites = use;
}

void TD_InputSeqData::AutoLabelSites(int32_t attr) {
  char label = ' ';
  switch (attr) {
    case saConserved:
      label = 'c';
      break;
    case saVariable:
      label = 'v';
      break;
    case saParsimInfo:
      label = 'p';
      break;
    case saSingleton:
      label = 's';
      break;
    case saZeroFold:
      label = '0';
      break;
    case saTwoFold:
      label = '2';
      break;
    case saFourFold:
      label = '4';
      break;
    default:
      throw EKestError("unexpected site attribute");
  }
  if (!DomainMarks) return;
  if (IsNuc && IsTranslatedDisplay()) {
    // The codon fold attributes come after saSingleton and have no amino acid counterpart, so
    // nothing is labelled for them in this display.
    if (attr > saSingleton) return;
    // Carries the offset from saConserved over to the amino acid attributes, so both runs must
    // list their members in the same order.
    const int32_t aminoAttr = attr - saConserved + saAminoConstant;
    for (int32_t k = 0; k < NoOfCodons(); ++k) {
      if (!SiteHasAttr(k, aminoAttr)) continue;
      DomainMarks->SetSiteLabel(CodonSites1->GetValue(k), label);
      DomainMarks->SetSiteLabel(CodonSites2->GetValue(k), label);
      DomainMarks->SetSiteLabel(CodonSites3->GetValue(k), label);
    }
    return;
  }
  // Only sites with the attribute are written to; the others keep the label they had.
  for (int32_t s = 0; s < NoOfSites; ++s)
    if (SiteHasAttr(s, attr)) DomainMarks->SetSiteLabel(s, label);
}

void TD_InputSeqData::MarkAllTaxaUsed() {
  if (OtuInfos)
    for (auto& o : OtuInfos->OtuList)
      if (o) o->IsUsed = true;
}

}  // namespace kest
