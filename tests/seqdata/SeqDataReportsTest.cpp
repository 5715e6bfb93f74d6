/*
 * Compares the text reports on nucleotide composition, pair frequencies, codon usage and amino
 * acid composition with expected values from data files or worked out by hand. A report is written
 * into a string list, a heading is located in it, and rows are read at fixed offsets from that
 * heading, so an added or removed line shifts what the tests read. The rows are split on
 * whitespace and their numbers compared with a tolerance that fits the printed decimals, or with
 * values rounded or formatted like the report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "SeqDataBuilder.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

namespace {

// The composition fixture: sites 1-30 the coding gene "cds" of "g1", sites 31-45 outside any domain.
std::unique_ptr<TD_InputSeqData> CompositionData() {
  // Domain bounds are zero-based and inclusive: 0 to 29 are the first 30 sites, ten whole codons.
  auto d = BuildSeqData(test::ReadFastaTaxa(test::DataPath("reports/composition.fasta").string()), true, true,
                        {{"cds", "g1", 0, 29, true, 0}});
  d->CodeTableName = "Standard";
  return d;
}

// Splits on runs of whitespace, so an empty column vanishes and two columns printed without a
// space between them become one word. The word counts asserted by the tests catch both cases.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The whole line has to equal the text, padding included. The first hit at or after "from" is
// returned, or -1.
int IndexOfLine(const TStringList& lines, const std::string& text, int from = 0) {
  for (int i = from; i < lines.Count(); ++i)
    if (lines[i] == text) return i;
  return -1;
}

// Stops when the words run out, so the result can be shorter than "count"; compare the sizes
// before indexing into it.
std::vector<double> Numbers(const std::vector<std::string>& words, std::size_t from, std::size_t count) {
  std::vector<double> v;
  for (std::size_t i = from; i < from + count && i < words.size(); ++i) v.push_back(StrToFloat(words[i]));
  return v;
}

}  // namespace

TEST(SeqDataReports, NucleotideCompositionEqualsApeBaseFreq) {
  auto d = CompositionData();
  TStringList lines;
  TExcelWrite sheet("Nucleotide Composition");
  sheet.SetIsSpreadsheet(true);
  d->WriteNucFreqsReport(lines, sheet);
  const auto csv = sheet.GetCsvList();
  ASSERT_EQ(csv->Count(), 25);
  // The sheet text separates cells by commas; turning them into spaces lets Words split the row.
  EXPECT_EQ(Words(StringReplace((*csv)[7], ",", " ", rfReplaceAll))[0], "Taxon_1");
  // ape: per taxon and part, the T, C, A, G percentages.
  std::map<std::string, std::vector<double>> ape;
  std::ifstream in(test::DataPath("reports/base_freq_expected.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto w = Words(line);
    // The key is taxon and part, such as "Taxon_1/pos2". Six taxa with five parts (whole, pos1,
    // pos2, pos3, free) make the 30 entries asserted below.
    ape[w[0] + "/" + w[1]] = Numbers(w, 2, 4);
  }
  ASSERT_EQ(ape.size(), 30u);
  const int cds = IndexOfLine(lines, "Domain: cds (Gene: g1)");
  const int free = IndexOfLine(lines, "Independent Sites");
  ASSERT_GE(cds, 0);
  ASSERT_GT(free, cds);
  EXPECT_EQ(lines[cds + 1], std::string(9, ' ') + " T(U)   C     A     G    Total " +
                                " T-1   C-1   A-1   G-1  Pos #1 " + " T-2   C-2   A-2   G-2  Pos #2 " +
                                " T-3   C-3   A-3   G-3  Pos #3 ");
  // A failed size check leaves this lambda but not the test, and it keeps the loop from reading
  // past the shorter vector. A key absent from the expected map yields an empty vector and is
  // reported here as 4 against 0.
  const auto near = [](const std::vector<double>& mine, const std::vector<double>& peer,
                       const std::string& what) {
    ASSERT_EQ(mine.size(), peer.size()) << what;
    // Percentages are printed with one decimal, so rounding alone can move a value by 0.05; the
    // 1e-9 absorbs floating-point error at that limit.
    for (std::size_t k = 0; k < mine.size(); ++k)
      EXPECT_NEAR(mine[k], peer[k], 0.05 + 1e-9) << what << " " << k;
  };
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "Taxon_" + std::to_string(t);
    // The column header is at cds + 1, so taxon t is at cds + 1 + t and the averages follow the
    // sixth taxon at cds + 8.
    const auto coding = Words(lines[cds + 1 + t]);
    // A coding row is the name plus four blocks of T, C, A, G and a count: 1 + 4 * 5 = 21 words.
    // The blocks therefore start at words 1, 6, 11 and 16. Sites outside a domain have one block,
    // hence 6 words.
    ASSERT_EQ(coding.size(), 21u);
    EXPECT_EQ(coding[0], name);
    near(Numbers(coding, 1, 4), ape[name + "/whole"], name);
    near(Numbers(coding, 6, 4), ape[name + "/pos1"], name);
    near(Numbers(coding, 11, 4), ape[name + "/pos2"], name);
    near(Numbers(coding, 16, 4), ape[name + "/pos3"], name);
    const auto outside = Words(lines[free + 1 + t]);
    ASSERT_EQ(outside.size(), 6u);
    near(Numbers(outside, 1, 4), ape[name + "/free"], name);
  }
  EXPECT_EQ(Words(lines[cds + 8])[0], "Avg.");
  EXPECT_EQ(Words(lines[free + 8])[0], "Avg.");
  EXPECT_EQ(Words(lines[free + 10])[0], "All");
  EXPECT_EQ(Words(lines[free + 10]).size(), 21u);
  EXPECT_EQ(lines[1], "Data Filename: ");
  EXPECT_EQ(lines[4], "Sites Used: All selected");
  EXPECT_EQ(lines[5], "All frequencies are given in percent.");
}

TEST(SeqDataReports, PairFrequenciesEqualAnIndependentCount) {
  auto d = CompositionData();
  TStringList lines;
  TExcelWrite sheet("Nuc Pair Frequencies");
  sheet.SetIsSpreadsheet(true);
  d->WritePairFreqsReport(lines, sheet, true);
  const auto csv = sheet.GetCsvList();
  EXPECT_EQ((*csv)[csv->Count() - 1].substr(0, 9), "   2. Avg");
  std::ifstream in(test::DataPath("reports/pair_freqs_expected.txt"));
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    // The label is matched without its indentation, and the loop below keeps the last line that
    // starts with it.
    const std::string label = TrimLeft(line.substr(0, tab));
    const auto peer = Numbers(Words(line.substr(tab + 1)), 0, 19);
    int at = -1;
    for (int i = 0; i < lines.Count(); ++i)
      if (TrimLeft(lines[i]).rfind(label, 0) == 0) at = i;
    ASSERT_GE(at, 0) << label;
    const auto w = Words(TrimLeft(lines[at]).substr(label.size()));
    ASSERT_GE(w.size(), 21u) << lines[at];
    // After the label come ii, si, sv, then R, the 16 directed pairs and the total. Counts are
    // printed as whole numbers, so the expected averages are rounded first.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(StrToFloat(w[k]), Round(peer[k])) << label << " " << k;
    EXPECT_EQ(w[3], FloatToStrF(peer[1] / peer[2], ffFixed, 15, 1)) << label;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(StrToFloat(w[4 + k]), Round(peer[3 + k])) << label << " " << k;
    // The total is built from the unrounded averages: 10.4 + 2.4 + 1.4 prints as 14.2, although
    // the three printed counts add up to 13.
    EXPECT_EQ(w[20], FloatToStrF(peer[0] + peer[1] + peer[2], ffFixed, 15, 1)) << label;
    ++rows;
  }
  EXPECT_EQ(rows, 5);
  EXPECT_NE(lines[IndexOfLine(lines, "No. of sequences used: 6") + 1], "");
  const int head = IndexOfLine(lines, "R  = si/sv") + 1;
  EXPECT_EQ(lines[head].substr(0, 31), "Domain      ii   si   sv   R   ");
  EXPECT_NE(lines[head].find("   GG Total  Domain Info"), std::string::npos);

  TStringList undirected;
  TExcelWrite sheet2("Nuc Pair Frequencies");
  d->WritePairFreqsReport(undirected, sheet2, false);
  const int uhead = IndexOfLine(undirected, "R  = si/sv") + 1;
  // Without direction TC and CT share a column, so the 16 pairs shrink to 4 equal and 6 mixed
  // ones. The 5 words before them are Domain, ii, si, sv and R; the 3 after are Total, Domain and
  // Info.
  EXPECT_EQ(Words(undirected[uhead]).size(), 5u + 10u + 3u);
  EXPECT_NE(undirected[uhead].find("   TT   TC   TA   TG   CC   CA   CG   AA   AG   GG Total"),
            std::string::npos);

  // Leaves taxon 0 as the sole one in use, one short of the two needed for a pair. FAIL is reached
  // if the call does not throw.
  for (int t = 1; t < 6; ++t) d->OtuInfos->GetInfo(t)->IsUsed = false;
  TStringList none;
  try {
    d->WritePairFreqsReport(none, sheet, true);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "You need to select at least two sequences.");
  }
}

TEST(SeqDataReports, CodonUsageAndRscuEqualAnIndependentCount) {
  auto d = CompositionData();
  test::TScopedSeqExplorerState explorer;  // its statistics output is a spreadsheet
  TStringList lines;
  // Starts empty: the report creates the sheet through this reference.
  std::unique_ptr<TExcelWrite> sheet;
  d->WriteCodonUsageReport(lines, sheet);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->SheetCount(), 2);
  EXPECT_EQ(lines[1], "Codon Usage");
  EXPECT_EQ(lines[2], "Code Table: Standard");
  EXPECT_EQ(IndexOfLine(lines, "All frequencies are averages over all taxa."), 12);
  const int table = IndexOfLine(lines, "Domain: cds (Gene: g1)");
  ASSERT_GT(table, 0);
  EXPECT_EQ(IndexOfLine(lines, "Codon Usage over all Domains"), -1);  // the sites outside have no codons
  std::map<std::string, std::pair<double, double>> mine;
  // Captures codon, amino acid letter, average count and RSCU from a cell. The codons are spelled
  // with U, and the dot also accepts a stop sign in place of a letter.
  const std::regex cell(R"(([UCAG]{3})\((.)\)\s*([0-9.]+)\(\s*([0-9.]+)\) \| )");
  // Scans the 20 lines between the heading and the line with the average codon total at table +
  // 21. Lines without a cell add nothing.
  for (int i = table + 1; i < table + 21; ++i)
    for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), cell), end; it != end; ++it)
      mine[(*it)[1]] = {StrToFloat((*it)[3].str()), StrToFloat((*it)[4].str())};
  ASSERT_EQ(mine.size(), 64u);
  std::ifstream in(test::DataPath("reports/codon_usage_expected.txt"));
  double total = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto w = Words(line);
    const double avg = StrToFloat(w[1]), rscu = StrToFloat(w[2]);
    total += avg;
    // Counts are printed with one decimal and RSCU values with two, hence the different
    // tolerances.
    EXPECT_NEAR(mine[w[0]].first, avg, 0.05 + 1e-9) << w[0];
    EXPECT_NEAR(mine[w[0]].second, rscu, 0.005 + 1e-9) << w[0];
  }
  EXPECT_EQ(lines[table + 21], "Average# codons=" + IntToStrWidth(Round(total), 6) + " ");
  EXPECT_NE(lines[table + 1].find("UUU(F)"), std::string::npos);
  EXPECT_NE(lines[table + 1].find("UCU(S)"), std::string::npos);
}

TEST(SeqDataReports, RscuFamilies) {
  auto d = CompositionData();
  std::array<double, 64> avg{}, rscu{};
  // RSCU is a codon's count times the size of its family, divided by the family's total. Met gives
  // 3 * 1 / 3 = 1, TTT gives 1 * 2 / 1 = 2. A family with a total of 0 has to give 0 instead of a
  // division by zero.
  avg[TCodons::EncodeCodon('A', 'T', 'G')] = 3;  // Met stands alone
  avg[TCodons::EncodeCodon('T', 'T', 'T')] = 1;  // Phe: TTT and TTC
  d->ComputeRscu(avg, rscu);
  EXPECT_DOUBLE_EQ(rscu[TCodons::EncodeCodon('A', 'T', 'G')], 1.0);
  EXPECT_DOUBLE_EQ(rscu[TCodons::EncodeCodon('T', 'T', 'T')], 2.0);
  EXPECT_DOUBLE_EQ(rscu[TCodons::EncodeCodon('T', 'T', 'C')], 0.0);
  EXPECT_DOUBLE_EQ(rscu[TCodons::EncodeCodon('G', 'G', 'G')], 0.0);  // an absent family
}

TEST(SeqDataReports, AminoAcidCompositionByDomain) {
  // The domain covers sites 0 and 1, so its block sees "AA" and "AC", and the independent block
  // sees "CDE" and "-XX".
  auto d = BuildSeqData({{"first", "AACDE", ""}, {"second", "AC-XX", ""}}, false, false,
                        {{"d1", "", 0, 1, false, 0}});
  TStringList lines;
  TExcelWrite sheet("Amino Acid Composition");
  d->WriteAminoAcidCompositionByDomain(lines, sheet);
  EXPECT_EQ(lines[2], "Amino acid Frequencies");
  EXPECT_EQ(lines[3], "Sites Used: All selected");
  const int d1 = IndexOfLine(lines, "Domain: d1");
  const int free = IndexOfLine(lines, "Independent Sites");
  ASSERT_GE(d1, 0);
  ASSERT_GT(free, d1);
  EXPECT_EQ(lines[d1 + 1].substr(0, 21), "         Ala   Cys   ");
  const auto first = Words(lines[d1 + 2]);
  // Name, 20 amino acids and the total make 22 words, which puts the total at index 21.
  ASSERT_EQ(first.size(), 22u);
  EXPECT_EQ(first[1], "100.00");
  EXPECT_EQ(first[21], "2");
  const auto second = Words(lines[d1 + 3]);
  EXPECT_EQ(second[1], "50.00");
  EXPECT_EQ(second[2], "50.00");
  const auto avg = Words(lines[d1 + 4]);
  EXPECT_EQ(avg[0], "Avg");
  // The mean of the taxon percentages, (100 + 50) / 2.
  EXPECT_EQ(avg[1], "75.00");
  // A taxon with only a gap and an unknown residue in a block: zeros and a total of 0.
  const auto empty = Words(lines[free + 3]);
  EXPECT_EQ(empty[1], "0.00");
  EXPECT_EQ(empty[21], "0");
  const auto freeAvg = Words(lines[free + 4]);
  // Totals of 3 and 0 average to 1.5. Over all sites they are 5 and 2, hence 3.5 below.
  EXPECT_EQ(freeAvg[21], "1.5");  // the average total is fractional
  const auto all = Words(lines[free + 6]);
  EXPECT_EQ(all[0], "All");
  EXPECT_EQ(all[21], "3.5");
  EXPECT_EQ(lines.Count(), free + 8);
  EXPECT_EQ(lines[lines.Count() - 1], "");
}

}  // namespace kest
