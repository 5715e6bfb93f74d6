/*
 * Checks which attribute numbers the site passes set on each column of small or random alignments,
 * and how many sites the refresh counts for them. A test lays out taxa, has BuildSeqData turn them
 * into a data object, runs one Update pass or RefreshSiteAttributes, then reads marks through
 * SiteHasAttr and totals from NoOfSitesOfAttr. RefreshSiteAttributes works from the highlight and
 * the percentage in the explorer state, so tests that call it hold a TScopedSeqExplorerState and
 * set its fields before refreshing. The last two tests recompute the rules site by site over
 * random alignments and compare the results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "SeqDataBuilder.h"
#include "core/SequenceCharCodes.h"
#include "data/D_InputSeqData.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TDomainSpec;
using test::TScopedSeqExplorerState;
using test::TTaxonSpec;

namespace {

// Taxa whose sequences are the columns given, one string per site.
std::vector<TTaxonSpec> FromColumns(const std::vector<std::string>& columns,
                                    const std::vector<bool>& used = {}) {
  // The first column fixes the number of taxa, so the list must not be empty and the other columns
  // must be at least as long. Columns "AAAG" and "AAGG" give the taxa AA, AA, AG and GG.
  std::vector<TTaxonSpec> taxa(columns.at(0).size());
  for (std::size_t t = 0; t < taxa.size(); ++t) {
    taxa[t].Name = "t" + std::to_string(t);
    // An empty list puts every taxon in use; otherwise it needs one flag per taxon, as the index
    // is not checked.
    taxa[t].Used = used.empty() || used[t];
    for (const std::string& col : columns) taxa[t].Seq += col[t];
  }
  return taxa;
}

// Both ends of the range count, and the numbers come out in ascending order, so the expected lists
// must be ascending too.
std::vector<int32_t> AttrsOf(const TD_InputSeqData& d, int32_t site, int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t a = from; a <= to; ++a)
    if (d.SiteHasAttr(site, a)) out.push_back(a);
  return out;
}

using V = std::vector<int32_t>;

}  // namespace

// Read off the expectations: 25 is constant, 26 gap, 27 missing, 28 variable, 29
// parsimony-informative and 30 singleton. Informative needs two letters that each occur twice, so
// AAGG gets 29, while AAGC, where A alone repeats, gets 30. Gap and missing are added beside the
// other classes and do not replace them.
TEST(SeqDataSiteAttrs, NucleotideSiteClasses) {
  auto d = BuildSeqData(FromColumns({"AAAG", "AAGG", "AAAA", "ACGT", "AA-G", "ANAG", "AAGC"}), true, false);
  d->UpdateSiteAttributes();
  EXPECT_EQ(AttrsOf(*d, 0, 25, 30), (V{28, 30}));
  EXPECT_EQ(AttrsOf(*d, 1, 25, 30), (V{28, 29}));
  EXPECT_EQ(AttrsOf(*d, 2, 25, 30), (V{25}));
  EXPECT_EQ(AttrsOf(*d, 3, 25, 30), (V{28, 30}));  // four letters once each
  EXPECT_EQ(AttrsOf(*d, 4, 25, 30), (V{26, 28, 30}));
  EXPECT_EQ(AttrsOf(*d, 5, 25, 30), (V{27, 28, 30}));
  EXPECT_EQ(AttrsOf(*d, 6, 25, 30), (V{28, 30}));
  // The pass clears its own pending flag.
  EXPECT_FALSE(d->IsPending(puNucSiteAttrs));
}

TEST(SeqDataSiteAttrs, OnlyUsedTaxaCount) {
  // One used taxon; the gap of an unused taxon is ignored.
  auto single = BuildSeqData(FromColumns({"AG-", "A-G"}, {true, false, false}), true, false);
  // With one taxon in use a site has a single letter to compare, which is too few for constant or
  // variable, so both sites stay without a class.
  single->UpdateSiteAttributes();
  EXPECT_EQ(AttrsOf(*single, 0, 25, 30), V{});
  EXPECT_EQ(AttrsOf(*single, 1, 25, 30), V{});
  // Site 0 reads A, A and a gap over the used taxa, hence constant plus gap. At site 1 the gap
  // belongs to the unused fourth taxon and leaves no mark.
  auto gapped = BuildSeqData(FromColumns({"AA-A", "AAA-"}, {true, true, true, false}), true, false);
  gapped->UpdateSiteAttributes();
  EXPECT_EQ(AttrsOf(*gapped, 0, 25, 30), (V{25, 26}));
  EXPECT_EQ(AttrsOf(*gapped, 1, 25, 30), (V{25}));
}

TEST(SeqDataSiteAttrs, HighlightCountsOverSitesInUse) {
  TScopedSeqExplorerState vs;
  auto d = BuildSeqData(FromColumns({"AAGG", "AAGG", "AAAG", "AAAA", "AA-A"}), true, false,
                        {{"on", "", 0, 2, false}, {"off", "", 3, 4, false}});
  // Switching off the second domain takes sites 3 and 4 out of the counts. That leaves AAGG, AAGG
  // and AAAG: two informative sites, one singleton, three variable.
  d->AllDomainInfo->GetItem(1)->IsUsed = false;
  d->RefreshSiteAttributes(true);
  EXPECT_EQ(d->NoOfUsedSites, 3);
  EXPECT_EQ(d->NoOfSitesOfAttr[saParsimInfo], 2);
  EXPECT_EQ(d->NoOfSitesOfAttr[saSingleton], 1);
  EXPECT_EQ(d->NoOfSitesOfAttr[saVariable], 3);
  EXPECT_EQ(d->NoOfSitesOfAttr[saConserved], 0);
  EXPECT_EQ(d->NoOfSitesOfAttr[saGap], 0);
  // Site 3 is AAAA in the switched-off domain. Its nucleotide class is set all the same, but the
  // general saConserved, which the counts go by, is not.
  EXPECT_TRUE(d->SiteHasAttr(3, saNucConstant));
  EXPECT_FALSE(d->SiteHasAttr(3, saConserved));
  EXPECT_TRUE(d->CountedAttrs.test(saParsimInfo));
}

// The counts of a simulated alignment without gaps or ambiguity letters against IQ-TREE 2's summary of the
// same file (tests/data/dataset/make_fixture.sh).
TEST(SeqDataSiteAttrs, ConservedInformativeAndSingletonCountsMatchIqTree) {
  std::ifstream fas(test::DataPath("dataset/site_counts.fas"));
  std::vector<TTaxonSpec> taxa;
  for (std::string line; std::getline(fas, line);) {
    // A header starts a taxon and the lines below it are joined, so the first non-empty line has
    // to be a header: back() needs a taxon to append to.
    if (line.empty()) continue;
    if (line[0] == '>')
      taxa.push_back({line.substr(1), ""});
    else
      taxa.back().Seq += line;
  }
  // A file that did not open yields no lines, so this also stops the test before an empty
  // alignment is built.
  ASSERT_EQ(taxa.size(), 12u);
  std::ifstream summary(test::DataPath("dataset/site_counts_iqtree.txt"));
  // The match results hold iterators into this string, so it must outlive m.
  const std::string text((std::istreambuf_iterator<char>(summary)), std::istreambuf_iterator<char>());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      text, m, std::regex(R"((\d+) parsimony-informative, (\d+) singleton sites, (\d+) constant sites)")));
  TScopedSeqExplorerState vs;
  auto d = BuildSeqData(taxa, true, false);
  d->RefreshSiteAttributes(true);
  EXPECT_EQ(d->NoOfSitesOfAttr[saParsimInfo], std::stoi(m[1]));
  EXPECT_EQ(d->NoOfSitesOfAttr[saSingleton], std::stoi(m[2]));
  EXPECT_EQ(d->NoOfSitesOfAttr[saConserved], std::stoi(m[3]));
  // With no gaps and twelve taxa, a site that varies is either informative or a singleton, so the
  // two counts add up to the variable ones.
  EXPECT_EQ(d->NoOfSitesOfAttr[saVariable], std::stoi(m[1]) + std::stoi(m[2]));
}

// Here 18 is constant, 19 variable, 20 informative and 21 singleton. In M-MX the gap and the X are
// not residues, so the two M left make the site constant and it counts as conserved together with
// LLLL.
TEST(SeqDataSiteAttrs, AminoAcidSiteClasses) {
  TScopedSeqExplorerState vs;
  auto d = BuildSeqData(FromColumns({"MMMK", "MMKK", "LLLL", "M-MX"}), false, false);
  d->RefreshSiteAttributes(true);
  EXPECT_EQ(AttrsOf(*d, 0, 18, 24), (V{19, 21}));
  EXPECT_EQ(AttrsOf(*d, 1, 18, 24), (V{19, 20}));
  EXPECT_EQ(AttrsOf(*d, 2, 18, 24), (V{18}));
  EXPECT_EQ(AttrsOf(*d, 3, 18, 24), (V{18, 23, 24}));
  EXPECT_EQ(d->NoOfSitesOfAttr[saConserved], 2);
  EXPECT_EQ(d->NoOfSitesOfAttr[saSingleton], 1);
  EXPECT_EQ(d->NoOfSitesOfAttr[saParsimInfo], 1);
  EXPECT_TRUE(d->SiteHasAttr(3, saGap));
  EXPECT_TRUE(d->SiteHasAttr(3, saMissing));
}

TEST(SeqDataSiteAttrs, CodonDegeneracyTakesOnlyClassesAllTaxaAgreeOn) {
  TScopedSeqExplorerState vs;
  // Codon 0: TTT and TTC (third position two-fold in both). Codon 1: ATG and GTG (first position zero-fold in
  // both, third zero-fold for ATG but four-fold for GTG). A taxon with a gap or N contributes nothing.
  auto d = BuildSeqData({{"a", "TTTATG"}, {"b", "TTCGTG"}, {"c", "T-TANG"}}, true, true, {{"g", "", 0, 5}});
  d->UpdateCodonDegeneracy();
  // 32 stands for zero-fold, 33 for two-fold and 34 for four-fold. Site 5 gets none of them, since
  // ATG and GTG disagree there.
  EXPECT_EQ(AttrsOf(*d, 2, 32, 34), (V{33}));
  EXPECT_EQ(AttrsOf(*d, 3, 32, 34), (V{32}));
  EXPECT_EQ(AttrsOf(*d, 5, 32, 34), V{});
  // The degeneracy pass sets marks but leaves the totals due, so the counts below are read after a
  // refresh.
  EXPECT_TRUE(d->IsPending(puRecount));
  d->RefreshSiteAttributes(true);
  EXPECT_TRUE(d->SiteHasAttr(2, saTwoFold));
  EXPECT_TRUE(d->SiteHasAttr(3, saZeroFold));
  EXPECT_EQ(d->NoOfSitesOfAttr[saTwoFold], 1);
  EXPECT_EQ(d->NoOfSitesOfAttr[saFourFold], 0);
  // Two codons of three positions each; the gap and the N of taxon c do not lower the number.
  EXPECT_EQ(d->NoOfUsedCodingSites, 6);
}

TEST(SeqDataSiteAttrs, SiteCoverageCutoffWithTenTaxa) {
  TScopedSeqExplorerState vs;
  vs.State.CurAttrIndex = saSiteCoverage;
  // At 80 percent of ten taxa a site may lack data in two of them at most. A gap, a question mark
  // and an N each count as lacking.
  vs.State.CoveragePercent = 80;
  auto d = BuildSeqData(FromColumns({"AAAAAAAA??", "AAAAAAA---", "AAAAAAAAAA", "AAAAAAAANN"}), true, false);
  d->RefreshSiteAttributes(false);
  EXPECT_EQ(AttrsOf(*d, 0, 16, 16), V{16});  // 2 of 10 taxa lack data
  EXPECT_EQ(AttrsOf(*d, 1, 16, 16), V{});    // 3 of 10
  EXPECT_EQ(AttrsOf(*d, 3, 16, 16), V{16});
  EXPECT_EQ(d->NoOfSitesOfAttr[saSiteCoverage], 3);
  // At 100 percent one lacking taxon is too many, so site 2 alone, with its ten A, stays marked.
  // The refresh also writes the corrected value back to the state.
  vs.State.CoveragePercent = 0;  // read as 100
  // The marks and the stored count belong to the old percentage, so the pass is made due again and
  // the counts are dropped before the second refresh.
  d->SetPending(puCoverageAttrs);
  d->ClearCountedAttrs();
  d->RefreshSiteAttributes(false);
  EXPECT_EQ(vs.State.CoveragePercent, 100);
  EXPECT_EQ(d->NoOfSitesOfAttr[saSiteCoverage], 1);
}

TEST(SeqDataSiteAttrs, CpGMarksBothBasesAndSkipsTheSecondAsAFirst) {
  TScopedSeqExplorerState vs;
  vs.State.CurAttrIndex = saCpG;
  // Half of four taxa is two, so either pair has just enough taxa behind it.
  vs.State.CoveragePercent = 50;
  // Taxa 1 and 2 hold C at 5 and G at 6; taxa 3 and 4 hold C at 6 and A at 7, a pair that site 6 would make
  // as a first base.
  auto d = BuildSeqData({{"t1", "TTTTTCGTT"}, {"t2", "TTTTTCGTT"}, {"t3", "TTTTTACAT"}, {"t4", "TTTTTACAT"}},
                        true, false);
  d->RefreshSiteAttributes(false);
  std::vector<int32_t> marked;
  for (int32_t s = 0; s < d->NoOfSites; ++s)
    if (d->SiteHasAttr(s, saCpG)) marked.push_back(s);
  // Site 7 would be listed as well if site 6, already the second base of a pair, could open the CA
  // pair of taxa 3 and 4.
  EXPECT_EQ(marked, (V{5, 6}));
  EXPECT_EQ(d->NoOfSitesOfAttr[saCpG], 2);
}

TEST(SeqDataSiteAttrs, FirstSiteIsNeverTheSecondBaseOfAPair) {
  TScopedSeqExplorerState vs;
  vs.State.CurAttrIndex = saCpG;
  vs.State.CoveragePercent = 50;
  // CG sits at sites 2 and 3 in both taxa. Site 0 is a G too, but has no site before it to supply
  // the C.
  auto d = BuildSeqData({{"t1", "GACG"}, {"t2", "GACG"}}, true, false);
  d->RefreshSiteAttributes(false);
  EXPECT_FALSE(d->SiteHasAttr(0, saCpG));
  EXPECT_TRUE(d->SiteHasAttr(2, saCpG));
  EXPECT_TRUE(d->SiteHasAttr(3, saCpG));
}

TEST(SeqDataSiteAttrs, LabelledHighlightRecountsLabelsOnly) {
  TScopedSeqExplorerState vs;
  vs.State.CurAttrIndex = saLabelled;
  auto d = BuildSeqData(FromColumns({"AAGG", "AAAA", "ACAC"}), true, false);
  d->DomainMarks->SetSiteLabel(1, 'x');
  std::string errors;
  // Site labels are set by index from 0, but the text counts from 1: "3" is the last of the three
  // sites, which makes two labelled sites with index 1.
  ASSERT_TRUE(d->DomainMarks->ParseSiteLabels('y', "3", errors));
  const auto pending = d->PendingUpdates;
  d->RefreshSiteAttributes(false);
  EXPECT_EQ(d->NoOfSitesOfAttr[saLabelled], 2);
  // Site 1 is AAAA, yet 25 is missing from its list: the refresh for this highlight did not work
  // out the site classes. The unchanged pending set below shows the same.
  EXPECT_EQ(AttrsOf(*d, 1, 6, 34), (V{12, 31}));
  EXPECT_EQ(AttrsOf(*d, 0, 6, 34), V{});
  EXPECT_EQ(d->PendingUpdates, pending);
  EXPECT_TRUE(d->CountedAttrs.none());
}

TEST(SeqDataSiteAttrs, APickedHighlightGetsItsCountAfterTheRecount) {
  TScopedSeqExplorerState vs;
  vs.State.CurAttrIndex = saConserved;
  auto d = BuildSeqData(FromColumns({"AAGG", "AAAA", "ACAA"}), true, false);
  d->RefreshSiteAttributes(false);
  EXPECT_EQ(d->NoOfSitesOfAttr[saConserved], 1);
  // Nothing is set pending and no count is dropped here; the changed highlight is enough to get
  // the new count, and the earlier one stays valid. ACAA is the one singleton site.
  vs.State.CurAttrIndex = saSingleton;
  d->RefreshSiteAttributes(false);
  EXPECT_EQ(d->NoOfSitesOfAttr[saSingleton], 1);
  EXPECT_TRUE(d->CountedAttrs.test(saConserved));
  EXPECT_TRUE(d->CountedAttrs.test(saSingleton));
}

TEST(SeqDataSiteAttrs, AttributeSetsHoldNumbersPastThirtyTwo) {
  auto d = BuildSeqData({{"a", "ATG"}, {"b", "ATG"}}, true, true, {{"g", "", 0, 2}});
  d->UpdateCodonDegeneracy();
  // ATG is the sole codon for methionine, so a change at any of its positions alters the residue
  // and all three sites are zero-fold.
  EXPECT_TRUE(d->SiteHasAttr(0, saZeroFoldPos));
  EXPECT_EQ(d->CountSitesWithAttr(saZeroFoldPos), 3);
  // Indexes just outside the three sites answer false.
  EXPECT_FALSE(d->SiteHasAttr(-1, saZeroFoldPos));
  EXPECT_FALSE(d->SiteHasAttr(3, saZeroFoldPos));
}

namespace {

// The classes of one site counted letter by letter over the used rows, as the rule states them:
// {constant, gap, missing, variable, informative, singleton}.
std::vector<int32_t> ReferenceClasses(const std::vector<std::string>& rows, std::size_t site,
                                      bool nucleotides, char gap, const std::array<int32_t, 6>& attrs) {
  std::map<char, int> counts;
  int total = 0;
  bool gapped = false, other = false;
  for (const std::string& row : rows) {
    // The cast matters because toupper is undefined for negative char values.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(row[site])));
    // strchr also finds the terminating zero of its string, so a zero character has to be ruled
    // out first.
    const bool letter = c != '\0' && std::strchr(nucleotides ? "ACGTU" : kAminoOrder, c) != nullptr;
    if (!letter) {
      (row[site] == gap ? gapped : other) = true;
      continue;
    }
    // U and T are one base; counted apart, a site of T and U would look variable.
    ++counts[c == 'U' ? 'T' : c];
    ++total;
  }
  std::vector<int32_t> out;
  if (total >= 2 && counts.size() < 2) out.push_back(attrs[0]);
  if (gapped) out.push_back(attrs[1]);
  if (other) out.push_back(attrs[2]);
  if (total >= 2 && counts.size() >= 2) {
    out.push_back(attrs[3]);
    // Counts the letters that occur at least twice. AAGG gives 2 and is informative; AAAG gives 1
    // over four letters and is a singleton; a site with just one A and one G stays variable with
    // neither class.
    int twice = 0;
    for (const auto& [c, n] : counts) twice += n >= 2;
    if (twice >= 2)
      out.push_back(attrs[4]);
    else if (total >= 3)
      out.push_back(attrs[5]);
  }
  // The attribute numbers need not ascend in the order of the classes, so both this list and that
  // of AttrsIn are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int32_t> AttrsIn(const TD_InputSeqData& d, int32_t site, const std::array<int32_t, 6>& attrs) {
  std::vector<int32_t> out;
  for (int32_t a : attrs)
    if (d.SiteHasAttr(site, a)) out.push_back(a);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Random alignments wider than the blocks the pass counts in, with gaps, missing data, lower case, an
// unused taxon and (translated) stop codons, against a count of each site on its own.
TEST(SeqDataSiteAttrs, SiteClassesEqualASiteBySiteCount) {
  // The order must follow the class list of ReferenceClasses, which picks the numbers by index.
  const std::array<int32_t, 6> nuc = {saNucConstant, saNucGap,        saNucMissing,
                                      saNucVariable, saNucParsimInfo, saNucSingleton};
  const std::array<int32_t, 6> amino = {saAminoConstant, saAminoGap,        saAminoMissing,
                                        saAminoVariable, saAminoParsimInfo, saAminoSingleton};
  struct TCase {
    const char* What;
    bool Nucleotides;
    bool Translated;
    const char* Letters;  // drawn for changed cells
    int32_t Sites;
  };
  const TCase cases[] = {{"nucleotides", true, false, "ACGTUacgtN?-RY", 9001},
                         {"amino acids", false, false, "ACDEFGHIKLMNPQRSTVWYX?-*bjz", 8300},
                         {"translated codons", true, true, "ACGTacgN-", 3 * 4500}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The fixed seed makes a failing site show up again on the next run.
    std::mt19937 rng(4711);
    const std::string letters = c.Letters;
    std::string root(static_cast<std::size_t>(c.Sites), 'A');
    // Letters has to begin with the four bases or the twenty residues, since the common root is
    // drawn from that part alone.
    for (char& x : root) x = letters[rng() % (c.Nucleotides ? 4 : 20)];
    std::vector<TTaxonSpec> taxa(9);
    for (std::size_t t = 0; t < taxa.size(); ++t) {
      taxa[t].Name = "t" + std::to_string(t);
      taxa[t].Seq = root;
      taxa[t].Used = t != 4;
      // About one cell in six is redrawn. Over the eight used taxa roughly 23 percent of the sites
      // keep the root letter throughout, so constant sites occur beside variable ones.
      for (char& x : taxa[t].Seq)
        if (rng() % 6 == 0) x = letters[rng() % letters.size()];
    }
    TScopedSeqExplorerState vs;
    auto d = BuildSeqData(taxa, c.Nucleotides, c.Translated,
                          c.Translated ? std::vector<TDomainSpec>{{"g", "", 0, c.Sites - 1, true, 0}}
                                       : std::vector<TDomainSpec>{});
    const std::array<int32_t, 6>& attrs = c.Nucleotides && !c.Translated ? nuc : amino;
    if (c.Translated) {
      ASSERT_TRUE(d->Translate());
      // The residues exist only after Translate, so the amino acid pass is made due at this point.
      d->SetPending(puAminoSiteAttrs);
    }
    if (attrs == nuc)
      d->UpdateSiteAttributes();
    else
      d->UpdateAminoAcidVariability();
    std::vector<std::string> used;
    // Rows are read back from the data object because translation has replaced the codons; the
    // Used flags still come from taxa, by the same index.
    for (int32_t t = 0; t < d->NoOfTaxa; ++t)
      if (taxa[static_cast<std::size_t>(t)].Used) used.emplace_back(d->GetSequence(t));
    ASSERT_EQ(static_cast<int32_t>(used[0].size()), d->NoOfSites);
    std::map<int32_t, int> seen;
    for (int32_t s = 0; s < d->NoOfSites; ++s) {
      const auto expected =
          ReferenceClasses(used, static_cast<std::size_t>(s), attrs == nuc, d->GapSym, attrs);
      ASSERT_EQ(AttrsIn(*d, s, attrs), expected) << "site " << s;
      for (int32_t a : expected) ++seen[a];
    }
    // Each class must have turned up somewhere, or the comparison above would say nothing about
    // it.
    for (int32_t a : attrs) EXPECT_GT(seen[a], 0) << "no site of class " << a;
  }
}

// Coverage and CpG marks on random alignments wider than the blocks the pass counts in (a CpG pair straddles
// the first block's end), against the rule applied site by site.
TEST(SeqDataSiteAttrs, CoverageAndCpGMarksEqualASiteBySiteCount) {
  struct TCase {
    int32_t Highlight;
    int32_t Percent;
    bool Nucleotides;
  };
  for (const TCase& c : {TCase{saSiteCoverage, 80, true}, TCase{saSiteCoverage, 95, false},
                         TCase{saCpG, 50, true}, TCase{saCpG, 30, true}}) {
    SCOPED_TRACE(testing::Message() << c.Highlight << " at " << c.Percent << "%");
    std::mt19937 rng(99 + c.Percent);
    const std::string letters = c.Nucleotides ? "ACGTUacgtN?-" : "ACDEFGHIKLMNPQRSTVWYX?-";
    const int32_t sites = 9001;
    std::vector<TTaxonSpec> taxa(12);
    for (std::size_t t = 0; t < taxa.size(); ++t) {
      taxa[t].Name = "t" + std::to_string(t);
      taxa[t].Used = t != 3;
      for (int32_t s = 0; s < sites; ++s)
        taxa[t].Seq += letters[rng() % (rng() % 3 == 0 ? letters.size() : std::size_t{4})];
      // Taxa 1, 2, 3, 5, 6, 7, 9, 10 and 11 get CG here, eight of them in use. The limits are 6
      // taxa at 50 percent and 3.6 at 30 percent, so the pair is sure to be marked.
      if (t % 4 != 0) taxa[t].Seq.replace(4095, 2, "CG");
    }
    TScopedSeqExplorerState vs;
    vs.State.CurAttrIndex = c.Highlight;
    vs.State.CoveragePercent = c.Percent;
    auto d = BuildSeqData(taxa, c.Nucleotides, false);
    d->SetPending(puCoverageAttrs);  // as choosing the highlight does
    d->RefreshSiteAttributes(false);
    std::vector<std::string> used;
    for (const TTaxonSpec& t : taxa)
      if (t.Used) used.push_back(t.Seq);
    const auto up = [](char x) { return static_cast<char>(std::toupper(static_cast<unsigned char>(x))); };
    bool pending = false;
    int marked = 0;
    for (int32_t s = 0; s < sites; ++s) {
      // A site that closes the pair opened at the previous site is marked at once and is not tried
      // as a first base.
      bool expected = pending;
      pending = false;
      if (c.Highlight == saSiteCoverage) {
        int lacking = 0;
        for (const std::string& r : used)
          lacking += c.Nucleotides ? std::strchr("ACGTU", up(r[s])) == nullptr
                                   : std::strchr(kAminoOrder, up(r[s])) == nullptr;
        // The share is taken of all twelve taxa although only used rows are searched: 80 percent
        // allows 2.4, so two lacking rows pass, and 95 percent allows 0.6, so none may lack data.
        expected = lacking <= (100.0 - c.Percent) * d->NoOfTaxa / 100.0;
      } else if (!expected) {
        int cg = 0, tg = 0, ca = 0;
        for (const std::string& r : used) {
          const char x = up(r[s]);
          // The last site has no neighbour; the zero character matches neither G nor A.
          const char y = s + 1 < sites ? up(r[s + 1]) : '\0';
          cg += x == 'C' && y == 'G';
          tg += (x == 'T' || x == 'U') && y == 'G';
          ca += x == 'C' && y == 'A';
        }
        const double t = d->NoOfTaxa * c.Percent / 100.0;
        // Each of the three pairs has to reach the limit by itself; their counts are not added up.
        expected = pending = cg >= t || tg >= t || ca >= t;
      }
      ASSERT_EQ(d->SiteHasAttr(s, c.Highlight), expected) << "site " << s;
      marked += expected;
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, sites);
    EXPECT_EQ(d->NoOfSitesOfAttr[c.Highlight], marked);
    // Site 4094 cannot claim 4095 as its second base: only taxa 0, 4 and 8 can hold something
    // other than C there, fewer than the 3.6 needed.
    if (c.Highlight == saCpG) EXPECT_TRUE(d->SiteHasAttr(4095, saCpG) && d->SiteHasAttr(4096, saCpG));
  }
}

}  // namespace kest
