// The active sequence data set's statistics reports: nucleotide composition, nucleotide pair frequencies,
// codon usage with RSCU, and amino-acid composition, each as text lines and spreadsheet rows in one pass.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "data/Codons.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"
#include "shell/ActiveDataShell.h"

namespace kest {

namespace {

// Pads on the right and never cuts: a string longer than width comes back whole and pushes the
// rest of its line to the right.
std::string Pad(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Gives the column width a count needs: 1200 gives 4. Negative numbers are taken as 0 and give 1,
// so no minus sign is counted.
int DigitsOf(int64_t n) {
  return static_cast<int>(IntToStr(std::max<int64_t>(n, 0)).size());
}

// Compares v with itself after truncation. The value must fit in an int64_t, which holds for the
// counts and averages of counts passed here.
bool IsWhole(double v) {
  return v == static_cast<double>(static_cast<int64_t>(v));
}

std::string DomainTitle(const TDomainInfo* d, const char* none) {
  if (!d) return none;
  std::string t = "Domain: " + d->Name;
  if (!d->GeneName.empty()) t += " (Gene: " + d->GeneName + ")";
  return t;
}

// Raw counts go to the sheet as integers, while an average may need a fraction: totals of 5 and 6
// average to 5.5, which stays a double.
TCellValue TotalCell(double total) {
  if (IsWhole(total)) return TCellValue(static_cast<int64_t>(total));
  return TCellValue(total);
}

// Sites or codons of one gene/domain (null: none), in order of first appearance.
template <class T>
struct TBlock {
  const TDomainInfo* Domain = nullptr;
  T Data{};
};

// Finds the block of a domain by pointer identity, null included, and appends a copy of fresh if
// there is none. The returned reference points into the vector, so a later call that adds a block
// can invalidate it; callers fetch it anew for each site or codon.
template <class T>
T& BlockOf(std::vector<TBlock<T>>& blocks, const TDomainInfo* d, const T& fresh) {
  for (auto& b : blocks)
    if (b.Domain == d) return b.Data;
  blocks.push_back({d, fresh});
  return blocks.back().Data;
}

// Which sites the statistics cover: a restriction to the highlighted sites or to the others holds only
// while a highlight is current.
enum TStatsScope { ssAllSites, ssHighlighted, ssUnhighlighted };

bool SiteInScope(const TD_InputSeqData& data, int32_t s, TStatsScope scope, int32_t highlight) {
  // The comparison covers both restrictions at once: for ssHighlighted the attribute must be
  // present, for ssUnhighlighted it must be absent. For ssAllSites the highlight is not looked at.
  return scope == ssAllSites || data.SiteHasAttr(s, highlight) == (scope == ssHighlighted);
}

// The codon position (0-2; 0 outside coding domains) under which a site counts in the composition and pair
// reports, or -1 when it does not count: its domain is unused, it is outside the scope, or it is a coding
// site without a position.
int ReportedCodonPosition(const TD_InputSeqData& data, int32_t s, const TDomainInfo* d, TStatsScope scope,
                          int32_t highlight) {
  // The order of the tests matters: a site of an unused domain is dropped before its scope or
  // position is considered, and position 0 is returned for a non-coding site before any codon
  // attribute is read.
  if (d && !d->IsUsed) return -1;
  if (!SiteInScope(data, s, scope, highlight)) return -1;
  if (!d || !d->IsCoding) return 0;
  if (data.SiteHasAttr(s, saFirstPos)) return 0;
  if (data.SiteHasAttr(s, saSecondPos)) return 1;
  if (data.SiteHasAttr(s, saThirdPos)) return 2;
  return -1;
}

// The used taxa that carry a sequence, in data order.
std::vector<const TOtuInfo*> UsedTaxaWithSequences(const TAllOtuInfo* otus) {
  // The pointers are borrowed from otus, which must outlive the result. The index in this list,
  // not the one in the data set, is what the count arrays of the reports use for a taxon.
  std::vector<const TOtuInfo*> used;
  if (otus)
    for (const auto& o : otus->OtuList)
      if (o && o->IsUsed && o->Sequence()) used.push_back(o.get());
  return used;
}

// One pass over the sites that the reports count: count(block data, codon position, site) for each, blocks
// by gene/domain in order of first appearance; progress (and a stop) through cancel(percent, caption).
template <class T, class TCancel, class TCount>
std::vector<TBlock<T>> CountSiteBlocks(const TD_InputSeqData& data, TStatsScope scope, int32_t highlight,
                                       const T& fresh, const char* caption, TCancel&& cancel,
                                       TCount&& count) {
  std::vector<TBlock<T>> blocks;
  cancel(0, caption);
  // A negative site count becomes 0, so the loop does not run and the result has no blocks.
  const int32_t sites = std::max(data.NoOfSites, 0);
  for (int32_t s = 0; s < sites; ++s) {
    const TDomainInfo* d = data.GetDomainMark(s);
    const int pos = ReportedCodonPosition(data, s, d, scope, highlight);
    if (pos < 0) continue;
    // The block is created at the first site that counts, so a domain without such a site has no
    // block and does not appear in the report.
    count(BlockOf(blocks, d, fresh), pos, s);
    // Progress goes out at counted sites whose index is a multiple of 1024. The 64-bit product
    // keeps s * 100 from overflowing on long alignments: site 2048 of 8192 gives 204800 / 8192 =
    // 25 percent.
    if ((s & 0x3FF) == 0) cancel(static_cast<int>(static_cast<int64_t>(s) * 100 / sites), caption);
  }
  return blocks;
}

}  // namespace

// Measures the names of all taxa, used or not, in bytes. The reports call it first because their
// label column is built from MaxTaxonNameLen.
void TD_InputSeqData::UpdateMaxNameLength() {
  MaxTaxonNameLen = 0;
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList)
      if (o) MaxTaxonNameLen = std::max(MaxTaxonNameLen, static_cast<int32_t>(o->Name.size()));
}

// Without an explorer or a current highlight the statistics cover all sites, whatever the two
// options say. If both options are set, the highlighted sites win.
static TStatsScope StatsScope(int32_t highlight) {
  const TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  if (!vs || highlight <= 0) return ssAllSites;
  if (vs->StatsOnHighlightedSites) return ssHighlighted;
  return vs->StatsOnUnhighlightedSites ? ssUnhighlighted : ssAllSites;
}

// What the "Sites Used:" and "Codons Used:" lines name: the active highlight, or the sites without it.
static std::string SitesUsedCaption(int32_t highlight) {
  const TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  const TStatsScope scope = StatsScope(highlight);
  if (scope == ssAllSites) return "All selected";
  // StatsScope returns a restricted scope only when the explorer exists, so vs is not null here.
  // The caption is the second status text, or empty if there are fewer than two.
  const std::string shown = vs->StatusTexts.Count() > 1 ? vs->StatusTexts[1] : std::string();
  return scope == ssHighlighted ? shown : "Not highlighted (" + shown + ")";
}

// Writes each heading to both outputs. The pair and composition reports share it, so a change here
// alters both of them.
static void WriteReportHead(TStringList& lines, TExcelWrite& sheet, const std::string& title,
                            int32_t highlight) {
  const std::string file = ExtractFileName(ActiveDataShell().GetActiveDataFileName());
  const std::string dataTitle = ActiveDataShell().GetActiveDataTitle();
  lines.Add("");
  lines.Add("Data Filename: " + file);
  lines.Add("Data Title: " + dataTitle);
  lines.Add(title);
  lines.Add("Sites Used: " + SitesUsedCaption(highlight));
  sheet.WritePairLine("Data Filename:", file);
  sheet.WritePairLine("Data Title:", dataTitle);
  sheet.WriteValueLine(title);
  sheet.WritePairLine("Sites Used:", SitesUsedCaption(highlight));
}

// Nucleotide composition.

void TD_InputSeqData::WriteNucFreqsReport(TStringList& lines, TExcelWrite& sheet) {
  UpdateMaxNameLength();
  const int32_t highlight = CurrentHighlight();
  const TStatsScope scope = StatsScope(highlight);
  const std::vector<const TOtuInfo*> used = UsedTaxaWithSequences(OtuInfos.get());
  const auto m = static_cast<int32_t>(used.size());
  const auto cancel = [this](int percent, const char* text) { CheckCancel(percent, text); };
  // Per block: per used taxon 12 counts, 4 per codon position (non-coding sites count as position 1).
  using TCounts = std::vector<std::array<double, 12>>;
  // Each new block starts as a copy of this zeroed table, with one row for each used taxon.
  const TCounts fresh(static_cast<std::size_t>(m), std::array<double, 12>{});
  const auto blocks =
      CountSiteBlocks(*this, scope, highlight, fresh, "Computing Base Frequencies...", cancel,
                      [&](TCounts& c, int pos, int32_t s) {
                        for (int32_t t = 0; t < m; ++t) {
                          // A negative index means the character is none of the four bases. It is
                          // left out of the counts and therefore also out of the total that the
                          // percentages are taken from.
                          const int b = TcagIndex(used[static_cast<std::size_t>(t)]->Sequence()[s]);
                          if (b >= 0)
                            c[static_cast<std::size_t>(t)][static_cast<std::size_t>(pos * 4 + b)] += 1;
                        }
                      });
  CheckCancel(100, "Preparing Output...");
  // The minimum of 7 leaves room for the labels "Avg." and "All" when the taxon names are short.
  const std::size_t nameW = static_cast<std::size_t>(std::max(MaxTaxonNameLen, 7));
  const int digitsW = std::max(DigitsOf(NoOfSites) + 1, 5);
  const bool anyCoding =
      std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.Domain && b.Domain->IsCoding; });

  // Turns four counts into percentages of their own sum and adds that sum as the total, to the
  // text line and the sheet row together. With counts 2, 1, 1, 0 the cells are 50, 25, 25, 0 and
  // the total 4; an empty group gives zeros rather than a division by zero.
  const auto block = [&](const double* c, std::string& text) {
    const double total = c[0] + c[1] + c[2] + c[3];
    for (int k = 0; k < 4; ++k) {
      const double p = total > 0 ? c[k] / total * 100 : 0;
      text += FloatToStrWidth(p, 5, 1) + " ";
      sheet.Add(p);
    }
    text += IsWhole(total) ? IntToStrWidth(static_cast<int64_t>(total), digitsW) + " "
                           : FloatToStrWidth(total, digitsW + 2, 1);
    sheet.Add(TotalCell(total));
  };
  // Writes one line: the four bases over the whole block, then, for a coding block, once more for
  // each codon position. For a non-coding block only slots 0 to 3 are filled, so those are the
  // whole.
  const auto row = [&](const std::string& label, const std::array<double, 12>& c, bool coding) {
    std::string text = Pad(label, nameW) + "  ";
    sheet.Add(label);
    std::array<double, 4> whole{};
    for (int k = 0; k < 4; ++k) whole[k] = coding ? c[k] + c[4 + k] + c[8 + k] : c[k];
    block(whole.data(), text);
    if (coding)
      for (int p = 0; p < 3; ++p) block(c.data() + 4 * p, text);
    lines.Add(text);
    sheet.WriteLine();
  };
  // The columns must follow the order in which row writes its cells: five for the whole block,
  // then five for each codon position when coding is set.
  const auto header = [&](bool coding) {
    std::string text = std::string(nameW, ' ') + "  " + " T(U)   C     A     G    Total ";
    sheet.Add("");
    for (const char* h : {"T(U)", "C", "A", "G", "Total"}) sheet.Add(h);
    if (coding)
      for (int p = 1; p <= 3; ++p) {
        text += Format(" T-%d   C-%d   A-%d   G-%d  Pos #%d ", p, p, p, p, p);
        for (const char* b : {"T", "C", "A", "G"}) sheet.Add(std::string(b) + "-" + IntToStr(p));
        sheet.Add("Pos #" + IntToStr(p));
      }
    lines.Add(text);
    sheet.WriteLine();
  };

  WriteReportHead(lines, sheet, "Nucleotide Frequencies", highlight);
  lines.Add("All frequencies are given in percent.");
  sheet.WriteValueLine("All frequencies are given in percent.");
  // "All" sums the groups' averages: every group in its whole block, the coding ones in the position blocks.
  std::array<double, 4> allWhole{};
  std::array<double, 12> allPositions{};
  for (const auto& b : blocks) {
    const bool coding = b.Domain && b.Domain->IsCoding;
    const std::string title = DomainTitle(b.Domain, "Independent Sites");
    lines.Add(title);
    sheet.WriteValueLine(title);
    header(coding);
    std::array<double, 12> sum{};
    for (int32_t t = 0; t < m; ++t) {
      const auto& c = b.Data[static_cast<std::size_t>(t)];
      row(used[static_cast<std::size_t>(t)]->Name, c, coding);
      for (int k = 0; k < 12; ++k) sum[k] += c[k];
    }
    // Counts are averaged before they become percentages, so a taxon with more bases weighs more.
    // With 10 T of 20 bases in one taxon and 30 of 100 in another, the average is 20 of 60, or
    // 33.3 percent, not the 40 percent that the mean of 50 and 30 would give. The divisor of at
    // least 1 covers an empty taxon list.
    for (double& v : sum) v /= std::max(m, 1);
    if (m > 1) row("Avg.", sum, coding);
    for (int k = 0; k < 4; ++k) allWhole[k] += coding ? sum[k] + sum[4 + k] + sum[8 + k] : sum[k];
    if (coding)
      for (int k = 0; k < 12; ++k) allPositions[k] += sum[k];
  }
  // A single block would only be repeated by the "All" row, so the row needs at least two. It gets
  // position columns as soon as one block is coding.
  if (blocks.size() > 1) {
    header(anyCoding);
    std::string text = Pad("All", nameW) + "  ";
    sheet.Add("All");
    block(allWhole.data(), text);
    if (anyCoding)
      for (int p = 0; p < 3; ++p) block(allPositions.data() + 4 * p, text);
    lines.Add(text);
    sheet.WriteLine();
  }
  HidePleaseWait();
}

// Nucleotide pair frequencies.

void TD_InputSeqData::WritePairFreqsReport(TStringList& lines, TExcelWrite& sheet, bool directional) {
  UpdateMaxNameLength();
  const int32_t highlight = CurrentHighlight();
  const TStatsScope scope = StatsScope(highlight);
  const std::vector<const TOtuInfo*> used = UsedTaxaWithSequences(OtuInfos.get());
  const auto n = static_cast<int32_t>(used.size());
  // Raised before anything is added to lines or sheet. It also keeps n - 1 above zero for the
  // scale used further down.
  if (n < 2) throw EKestError("You need to select at least two sequences.");
  const auto cancel = [this](int percent, const char* text) { CheckCancel(percent, text); };
  using TPairs = std::array<double, 48>;  // [position][first][second]
  // Holds the base index of each taxon at the current site, so a character is looked up once per
  // site and not again for each pair it takes part in.
  std::vector<int> bases(static_cast<std::size_t>(n));
  const auto blocks = CountSiteBlocks(
      *this, scope, highlight, TPairs{}, "Computing nucleotide pair frequencies...", cancel,
      [&](TPairs& c, int pos, int32_t s) {
        for (int32_t t = 0; t < n; ++t)
          bases[static_cast<std::size_t>(t)] = TcagIndex(used[static_cast<std::size_t>(t)]->Sequence()[s]);
        // Visits each pair of taxa once, with i before j. A pair counts only if both characters
        // are bases, so a gap in one sequence removes just the pairs that involve it.
        for (int32_t j = 1; j < n; ++j) {
          const int bj = bases[static_cast<std::size_t>(j)];
          if (bj < 0) continue;
          for (int32_t i = 0; i < j; ++i) {
            const int bi = bases[static_cast<std::size_t>(i)];
            // The first letter of a pair is the base of the later taxon j and the second that of
            // the earlier taxon i. At position 1, T in taxon j and C in taxon i add to slot 1 * 16
            // + 0 * 4 + 1 = 17.
            if (bi >= 0) c[static_cast<std::size_t>(pos * 16 + bj * 4 + bi)] += 1;
          }
        }
      });
  CheckCancel(100, "Preparing to display results");
  const int digitsW = std::max(DigitsOf(NoOfSites) + 1, 5);
  // With its two-letter label this gap makes a heading exactly digitsW wide, the width of the
  // numbers below it. digitsW is at least 5, so the subtraction cannot go negative.
  const std::string gap(static_cast<std::size_t>(digitsW - 2), ' ');
  static const char kLetters[] = "TCAG";
  // The pair columns, in the order used by both the heading and the rows. Directional reports have
  // all 16 ordered pairs; otherwise y starts at x, which leaves 4 + 3 + 2 + 1 = 10 unordered ones.
  std::vector<std::pair<int, int>> kinds;
  for (int x = 0; x < 4; ++x)
    for (int y = directional ? 0 : x; y < 4; ++y) kinds.emplace_back(x, y);

  WriteReportHead(lines, sheet, "Nucleotide Pair Frequencies", highlight);
  lines.Add("No. of sequences used: " + IntToStr(n));
  sheet.WritePairLine("No. of sequences used:", n);
  lines.Add("Sequences used");
  sheet.WriteValueLine("Sequences used");
  for (const TOtuInfo* o : used) {
    lines.Add("  " + o->Name);
    sheet.WriteValueLine(o->Name);
  }
  for (const char* note : {"All frequencies are averages (rounded) over all taxa.", "ii = Identical Pairs",
                           "si = Transitionsal Pairs", "sv = Transversional Pairs", "R  = si/sv"}) {
    lines.Add(note);
    sheet.WriteValueLine(note);
  }
  std::string head = "Domain   " + gap + "ii" + gap + "si" + gap + "sv" + gap + "R ";
  for (const char* h : {"Domain", "ii", "si", "sv", "R"}) sheet.Add(h);
  for (const auto& [x, y] : kinds) {
    const std::string label{kLetters[x], kLetters[y]};
    head += gap + label;
    sheet.Add(label);
  }
  head += " Total  Domain Info";
  sheet.Add("Total");
  sheet.Add("Domain Info");
  lines.Add(head);
  sheet.WriteLine();

  // The inverse of the number of taxon pairs, n(n - 1) / 2, which turns counts into averages per
  // pair. For 3 taxa it is 2 / 3 / 2 = 1/3.
  const double scale = 2.0 / n / (n - 1);
  // Writes one row from 16 average pair counts. The label is expected to be nine characters wide,
  // like "Domain   " in the heading, or the columns no longer line up.
  const auto writeRow = [&](const std::string& label, const std::array<double, 16>& a,
                            const std::string& info) {
    const auto at = [&](int x, int y) { return a[static_cast<std::size_t>(x * 4 + y)]; };
    const double ii = at(0, 0) + at(1, 1) + at(2, 2) + at(3, 3);
    // Bases are indexed T, C, A, G, so 0 with 1 is T and C, and 2 with 3 is A and G: the two kinds
    // of transition, each taken in both orders.
    const double si = at(0, 1) + at(1, 0) + at(2, 3) + at(3, 2);
    double sv = 0;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y)
        if (x != y) sv += at(x, y);
    // The loop has summed all unequal pairs; taking the transitions away leaves the transversions.
    sv -= si;
    std::string text = label;
    sheet.Add(label);
    for (double v : {ii, si, sv}) {
      text += IntToStrWidth(Round(v), digitsW);
      sheet.Add(Round(v));
    }
    // The ratio uses the unrounded averages, so it can differ from what the rounded si and sv
    // columns suggest. With no transversions there is no ratio and "nc" is written.
    if (sv > 0) {
      text += FloatToStrWidth(si / sv, digitsW, 1);
      sheet.AddWithPrecision(si / sv, 1);
    } else {
      text += std::string(static_cast<std::size_t>(std::max(digitsW - 2, 0)), ' ') + "nc";
      sheet.Add("nc");
    }
    for (const auto& [x, y] : kinds) {
      // Without direction the two orders of an unequal pair are added, so 3 TC and 2 CT show as 5
      // under TC. An identical pair has a single slot and must not be added to itself.
      const double v = (directional || x == y) ? at(x, y) : at(x, y) + at(y, x);
      text += IntToStrWidth(Round(v), digitsW);
      sheet.Add(Round(v));
    }
    text += " " + FloatToStrWidth(ii + si + sv, digitsW + 1, 1) + info;
    sheet.AddWithPrecision(ii + si + sv, 1);
    sheet.Add(Trim(info));
    lines.Add(text);
    sheet.WriteLine();
  };
  int k = 0;
  for (const auto& b : blocks) {
    ++k;
    const bool coding = b.Domain && b.Domain->IsCoding;
    std::string info = "Sites with no domain definition";
    if (b.Domain) {
      info = b.Domain->Name;
      if (!b.Domain->GeneName.empty()) info += " (" + b.Domain->GeneName + ")";
    }
    std::array<double, 16> avg{};
    // Adding the three positions also works for non-coding blocks, whose counts all lie in
    // position 0 while the other two stay zero.
    for (int p = 0; p < 3; ++p)
      for (int e = 0; e < 16; ++e) avg[e] += b.Data[static_cast<std::size_t>(p * 16 + e)] * scale;
    writeRow(Format("%4d", k) + ". Avg", avg, "  " + info);
    if (coding) {
      const char* names[3] = {"1st", "2nd", "3rd"};
      for (int p = 0; p < 3; ++p) {
        std::array<double, 16> one{};
        for (int e = 0; e < 16; ++e) one[e] = b.Data[static_cast<std::size_t>(p * 16 + e)] * scale;
        writeRow(std::string("    . ") + names[p], one, std::string("  ") + names[p] + " Pos " + info);
      }
    }
  }
  HidePleaseWait();
}

// Codon usage.

void TD_InputSeqData::ComputeRscu(const std::array<double, 64>& averages,
                                  std::array<double, 64>& rscu) const {
  // The value -1 marks codons not yet handled. Results are never negative, so a 0 from an unused
  // family also counts as done.
  rscu.fill(-1);
  // A code table with fewer than 64 entries is replaced by one where every codon has the same
  // letter, so all 64 form a single family. WriteCodonUsageTable makes the same substitution and
  // shows "(?)".
  const std::string table = CodeTable.size() >= 64 ? CodeTable : std::string(64, '?');
  for (int i = 0; i < 64; ++i) {
    if (rscu[static_cast<std::size_t>(i)] >= 0) continue;
    double sum = 0;
    int k = 0;
    // Codons with the same letter in the table form one family. The search can start at i because
    // an earlier member would already have filled in the whole family.
    for (int j = i; j < 64; ++j)
      if (table[static_cast<std::size_t>(j)] == table[static_cast<std::size_t>(i)]) {
        sum += averages[static_cast<std::size_t>(j)];
        ++k;
      }
    for (int j = i; j < 64; ++j)
      if (table[static_cast<std::size_t>(j)] == table[static_cast<std::size_t>(i)])
        rscu[static_cast<std::size_t>(j)] = sum > 0 ? averages[static_cast<std::size_t>(j)] / sum * k : 0;
  }
}

// Prints a 4 by 4 by 4 grid: the first base selects a group of lines, the third a line in it and
// the second a column. The RSCU values are computed from the averages passed in, so a table over
// several domains gets its own values rather than sums.
void TD_InputSeqData::WriteCodonUsageTable(const std::array<double, 64>& averages, TStringList& lines,
                                           TExcelWrite& sheet, int width) const {
  std::array<double, 64> rscu{};
  ComputeRscu(averages, rscu);
  const std::string table = CodeTable.size() >= 64 ? CodeTable : std::string(64, '?');
  static const char kBases[] = "UCAG";
  for (const char* h : {"Codon", "Count", "RSCU", "Codon", "Count", "RSCU", "Codon", "Count", "RSCU", "Codon",
                        "Count", "RSCU"})
    sheet.Add(h);
  sheet.WriteLine();
  double total = 0;
  for (int first = 0; first < 4; ++first) {
    for (int third = 0; third < 4; ++third) {
      std::string text;
      for (int second = 0; second < 4; ++second) {
        // The code index weighs the bases 16, 4, 1 in the order U, C, A, G, so AUG is 2 * 16 + 0 *
        // 4 + 3 = 35. Averages, rscu and the code table all use this index.
        const int code = first * 16 + second * 4 + third;
        const std::string name = std::string{kBases[first], kBases[second], kBases[third]} + "(" +
                                 table[static_cast<std::size_t>(code)] + ")";
        const std::string avgText = FloatToStrWidth(averages[static_cast<std::size_t>(code)], width + 2, 1);
        const std::string rscuText = FloatToStrWidth(rscu[static_cast<std::size_t>(code)], 4, 2);
        text += name + avgText + "(" + rscuText + ")" + " | ";
        sheet.Add(name);
        // The sheet receives the number read back from the formatted text, so it holds the same
        // rounded value as the report: an average of 2.34 is stored as 2.3.
        sheet.Add(StrToFloat(Trim(avgText)));
        sheet.Add(StrToFloat(Trim(rscuText)));
      }
      lines.Add(text);
      sheet.WriteLine();
    }
    lines.Add("");
  }
  // The averages are per taxon, so their sum is the mean number of counted codons per sequence in
  // this table.
  for (double a : averages) total += a;
  const std::string sumText = "Average# codons=" + IntToStrWidth(Round(total), 6) + " ";
  lines.Add(sumText);
  // The row number is taken before the line is written. The merge below spans columns 0 to 11, one
  // for each of the twelve headings.
  const int row = sheet.GetNextRow(0) - 1;
  sheet.Add(sumText);
  sheet.WriteLine();
  sheet.MergeCells({0, row, 11, row}, caCenter, caDefault);
  sheet.SkipRow(0);
}

void TD_InputSeqData::WriteCodonUsageReport(TStringList& lines, std::unique_ptr<TExcelWrite>& sheetOut) {
  UpdateMaxNameLength();
  RefreshSiteAttributes(false);
  IdentifyCodons();
  const int32_t highlight = CurrentHighlight();
  const TStatsScope scope = StatsScope(highlight);
  auto sheet = std::make_unique<TExcelWrite>("Codon Usage");
  const TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  if (vs && vs->IsSpreadsheetStatsOutput()) sheet->SetIsSpreadsheet(true);
  const int info = sheet->AddWorksheet("Info");
  const std::vector<const TOtuInfo*> used = UsedTaxaWithSequences(OtuInfos.get());
  const auto n = static_cast<int32_t>(used.size());
  const int32_t codons = NoOfCodons();
  // Sized for the total codon count, which no per-taxon average can exceed; WriteCodonUsageTable
  // adds two more characters for the decimal part.
  const int width = DigitsOf(codons) + 1;
  using TCounts = std::array<double, 64>;
  std::vector<TBlock<TCounts>> blocks;
  const char* text = "Calculating codon usage...";
  CheckCancel(0, text);
  for (int32_t k = 0; k < codons; ++k) {
    const int32_t s1 = CodonSites1->GetValue(k), s2 = CodonSites2->GetValue(k), s3 = CodonSites3->GetValue(k);
    // The first site alone decides which domain a codon is counted under, and thereby whether it
    // is skipped as unused.
    const TDomainInfo* d = DomainMarks ? DomainMarks->GetDomainMark(s1) : nullptr;
    if (d && !d->IsUsed) continue;
    // A codon is highlighted when any of its sites is.
    const bool marked =
        SiteHasAttr(s1, highlight) || SiteHasAttr(s2, highlight) || SiteHasAttr(s3, highlight);
    // Follows from the rule above: a codon with one highlighted site and two others counts under
    // ssHighlighted and is left out under ssUnhighlighted.
    if (scope != ssAllSites && marked != (scope == ssHighlighted)) continue;
    TCounts& c = BlockOf(blocks, d, TCounts{});
    for (const TOtuInfo* o : used) {
      const char* seq = o->Sequence();
      // Lower-case letters are raised first, so the case of the sequence does not affect the codon
      // counts.
      const auto up = [](char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); };
      const int code = TCodons::EncodeCodon(up(seq[s1]), up(seq[s2]), up(seq[s3]));
      // The arrays have 64 slots, so a code of 64 or more is not counted for this taxon. The other
      // taxa still count the same codon.
      if (code < 64) c[static_cast<std::size_t>(code)] += 1;
    }
    if ((k & 0x3FF) == 0) CheckCancel(static_cast<int>(static_cast<int64_t>(k) * 100 / codons), text);
  }
  // From here on the blocks hold averages per taxon rather than counts, which is what
  // WriteCodonUsageTable expects. The divisor of at least 1 covers an empty taxon list.
  for (auto& b : blocks)
    for (double& v : b.Data) v /= std::max(n, 1);

  lines.Add("");
  lines.Add("Codon Usage");
  lines.Add("Code Table: " + CodeTableName);
  lines.Add("Codons Used: " + SitesUsedCaption(highlight));
  lines.Add("No. of sequences used: " + IntToStr(n));
  lines.Add("Sequences used");
  sheet->WriteValueLine("Codon Usage", info);
  sheet->WriteValueLine("Codon Table", info);
  sheet->WritePairLine("Codons Used", scope == ssAllSites ? "All Selected" : SitesUsedCaption(highlight),
                       info);
  sheet->WritePairLine("No. of sequences used", n, info);
  sheet->WriteValueLine("Sequences used", info);
  for (const TOtuInfo* o : used) {
    lines.Add("  " + o->Name);
    sheet->WriteValueLine(o->Name, info);
  }
  // The writer merges cells on its first sheet only, so the notes of the "Info" sheet stay single cells.
  const auto note = [&](const std::string& t) { sheet->WriteValueLine(t, info); };
  if (n > 1) {
    lines.Add("All frequencies are averages over all taxa.");
    note("All frequencies are averages over all taxa.");
  }
  lines.Add("Relative synonymous codon usage is given in parentheses");
  lines.Add("following the codon frequency");
  note("Relative synonymous codon usage is given in parentheses following the codon frequency");
  // Sums the per-domain averages, giving average counts over all the blocks. It is printed only
  // when there are at least two, since one block would just be repeated.
  TCounts all{};
  for (const auto& b : blocks) {
    const std::string title = DomainTitle(b.Domain, "Sites with no domain definition");
    lines.Add("");
    lines.Add(title);
    sheet->WriteValueLine(title);
    WriteCodonUsageTable(b.Data, lines, *sheet, width);
    for (int c = 0; c < 64; ++c) all[static_cast<std::size_t>(c)] += b.Data[static_cast<std::size_t>(c)];
  }
  if (blocks.size() > 1) {
    lines.Add("");
    lines.Add("Codon Usage over all Domains");
    sheet->WriteValueLine("Codon Usage over all domains");
    WriteCodonUsageTable(all, lines, *sheet, width);
  }
  lines.Add("");
  HidePleaseWait();
  // Ownership passes to the caller as the last step. If the count is cancelled by an exception or
  // fails, sheetOut keeps its previous value.
  sheetOut = std::move(sheet);
}

// Amino-acid composition.

void TD_InputSeqData::WriteAminoAcidCompositionByDomain(TStringList& lines, TExcelWrite& sheet) {
  UpdateMaxNameLength();
  RefreshSiteAttributes(false);
  const int32_t highlight = CurrentHighlight();
  const TStatsScope scope = StatsScope(highlight);
  // Selects which string of a taxon is read, the translation or the sequence itself. The same flag
  // filters the taxa and picks the characters in the count, so the pointer read there has been
  // checked for null.
  const bool translated = IsNuc && IsTranslatedDisplay();
  std::vector<const TOtuInfo*> used;
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList)
      if (o && o->IsUsed && (translated ? o->TranslatedData : o->Sequence())) used.push_back(o.get());
  const auto m = static_cast<int32_t>(used.size());
  using TCounts = std::vector<std::array<double, 26>>;
  std::vector<TBlock<TCounts>> blocks;
  const TCounts fresh(static_cast<std::size_t>(m), std::array<double, 26>{});
  const int32_t sites = std::max(NoOfSites, 0);
  const char* counting = "Computing amino acid frequencies...";
  // The number of residues between two progress calls, about a hundredth of the whole. It is 0 for
  // fewer than 100 cells; each use tests for that first, because a remainder by 0 is undefined.
  const int64_t step = static_cast<int64_t>(sites) * std::max(NoOfTaxa, 0) / 100;
  if (step > 0) CheckCancel(0, counting);
  int64_t counter = 0;
  for (int32_t s = 0; s < sites; ++s) {
    const TDomainInfo* d = GetDomainMark(s);
    if (d && !d->IsUsed) continue;
    if (!SiteInScope(*this, s, scope, highlight)) continue;
    TCounts& c = BlockOf(blocks, d, fresh);
    for (int32_t t = 0; t < m; ++t) {
      const TOtuInfo* o = used[static_cast<std::size_t>(t)];
      const char ch = static_cast<char>(
          std::toupper(static_cast<unsigned char>((translated ? o->TranslatedData : o->Sequence())[s])));
      // strchr also matches the terminating zero of kAminoOrder, so a null character has to be
      // ruled out first. Characters outside that list are counted neither as a residue nor in the
      // total.
      if (ch != '\0' && std::strchr(kAminoOrder, ch))
        c[static_cast<std::size_t>(t)][static_cast<std::size_t>(ch - 'A')] += 1;
      if (step > 0 && ++counter % step == 0) CheckCancel(static_cast<int>(counter / step), counting);
    }
  }
  const std::size_t nameW = static_cast<std::size_t>(std::max(MaxTaxonNameLen, 7));
  const int totalW = std::max(DigitsOf(NoOfSites) + 1, 5);
  // Adds up the letters of kAminoOrder, then writes each as a percentage of that sum, in the order
  // used by header. A taxon without counted residues gets zeros and a total of 0.
  const auto values = [&](const std::array<double, 26>& c, std::string& text) {
    double total = 0;
    for (const char* p = kAminoOrder; *p; ++p) total += c[static_cast<std::size_t>(*p - 'A')];
    for (const char* p = kAminoOrder; *p; ++p) {
      const double pct = total > 0 ? c[static_cast<std::size_t>(*p - 'A')] / total * 100 : 0;
      text += FloatToStrWidth(pct, 5, 2) + " ";
      sheet.Add(pct);
    }
    text += IsWhole(total) ? IntToStrWidth(static_cast<int64_t>(total), totalW)
                           : FloatToStrWidth(total, totalW + 2, 1);
    sheet.Add(TotalCell(total));
  };
  const auto row = [&](const std::string& label, const std::array<double, 26>& c) {
    std::string text = Pad(label, nameW) + "  ";
    sheet.Add(label);
    values(c, text);
    lines.Add(text);
    sheet.WriteLine();
  };
  const auto header = [&](bool withTotal) {
    std::string text = std::string(nameW, ' ') + "  ";
    for (const char* p = kAminoOrder; *p; ++p) {
      const std::string code = AminoAcidThreeLetterCode(*p);
      text += Pad(code, 5) + " ";
      sheet.Add(code);
    }
    if (withTotal) {
      text += Pad("Total", static_cast<std::size_t>(totalW));
      sheet.Add("Total");
    }
    lines.Add(text);
    sheet.WriteLine(0, "B");
  };

  const std::string file = ExtractFileName(ActiveDataShell().GetActiveDataFileName());
  const std::string title = ActiveDataShell().GetActiveDataTitle();
  lines.Add("Data Filename: " + file);
  sheet.WritePairLine("Data Filename:", file, 0, "B");
  lines.Add("Data Title: " + title);
  sheet.WritePairLine("Data Title:", title, 0, "B");
  lines.Add("Amino acid Frequencies");
  sheet.Add("Amino acid Frequencies");
  sheet.WriteLine(0, "B");
  lines.Add("Sites Used: " + SitesUsedCaption(highlight));
  sheet.WritePairLine("Sites Used:", SitesUsedCaption(highlight), 0, "B");
  lines.Add("All frequencies are given in percent.");
  sheet.Add("All frequencies are given in percent.");
  sheet.WriteLine(0, "B");
  std::array<double, 26> all{};
  for (const auto& b : blocks) {
    if (b.Domain) {
      std::string t = "Domain: " + b.Domain->Name;
      // The sheet gets domain and gene as two separate cells, whereas the text report joins them
      // in one line.
      sheet.Add("Domain: " + b.Domain->Name);
      if (!b.Domain->GeneName.empty()) {
        t += " (Gene: " + b.Domain->GeneName + ")";
        sheet.Add("(Gene: " + b.Domain->GeneName + ")");
      }
      lines.Add(t);
    } else {
      lines.Add("Independent Sites");
      sheet.Add("Independent Sites");
    }
    sheet.WriteLine(0, "B");
    header(true);
    std::array<double, 26> sum{};
    for (int32_t t = 0; t < m; ++t) {
      const auto& c = b.Data[static_cast<std::size_t>(t)];
      row(used[static_cast<std::size_t>(t)]->Name, c);
      for (int k = 0; k < 26; ++k) sum[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
    }
    if (m > 1) {
      // Dividing is needed only for several taxa: with one, the sum is already its own counts, and
      // with none it is zero. The value is added to the overall counts below in each of these
      // cases.
      for (double& v : sum) v /= m;
      row("Avg", sum);
    }
    for (int k = 0; k < 26; ++k) all[static_cast<std::size_t>(k)] += sum[static_cast<std::size_t>(k)];
  }
  // "All" takes its percentages from the summed averages, so a domain with more residues weighs
  // more. Blocks averaging 2 of 10 and 30 of 90 for one residue give 32 of 100, or 32 percent.
  if (blocks.size() > 1) {
    header(false);
    row("All", all);
  }
  lines.Add("");
  HidePleaseWait();
}

}  // namespace kest
