/*
 * Checks which sites and values a sequence data set hands to an analysis under different options.
 * Each test builds a small set with BuildSeqData and runs PrepareSequencesForAnalysis, mostly
 * through Prepare; the option bits choose the unit (nucleotide, codon or amino acid), how gaps are
 * dropped and which sites are let in. Sites are given from 0 in domains and labels but come back
 * numbered from 1. Stop handling, domain use and label marks live in the data set, so a test that
 * prepares twice changes them in between and relies on the later pass starting afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "SeqDataBuilder.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "distance/NucPairCounts.h"

namespace kest {

using test::BuildSeqData;
using test::TDomainSpec;
using test::TTaxonSpec;

namespace {

std::vector<TTaxonSpec> Taxa(const std::vector<std::string>& seqs) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < seqs.size(); ++i)
    taxa.push_back({"t" + std::to_string(i + 1), seqs[i], "", true});
  return taxa;
}

// The raw pointers stay owned by the data set, so the list must not outlive it. Taxa are taken
// whether or not they are marked as used.
std::vector<TOtuInfo*> AllTaxa(TD_InputSeqData& d) {
  std::vector<TOtuInfo*> taxa;
  for (auto& o : d.OtuInfos->OtuList) taxa.push_back(o.get());
  return taxa;
}

// Both counts start at -1, so a check for 0 passes only when the preparation has written it.
struct TPrepared {
  TSeqBlockList Seqs;
  int32_t Taxa = -1;
  int32_t Sites = -1;
  std::vector<int32_t> SiteNumbers;
  // Taxon t's prepared values as text.
  std::string Row(std::size_t t) const {
    // Reads Sites bytes, not the whole block, which is longer. Call it only after a preparation
    // that gave blocks: with Sites still at -1 the cast would ask for a huge length.
    return std::string(reinterpret_cast<const char*>(Seqs[t].data()), static_cast<std::size_t>(Sites));
  }
};

// Fills a fresh result on each call, so nothing carries over except what the data set itself
// keeps. Only the partial deletion test gives a coverage; the others leave it at -1.
TPrepared Prepare(TD_InputSeqData& d, TDataSubsetOptions options, int32_t coverage = -1,
                  const std::string& scheme = "", const TStringList* labels = nullptr) {
  TPrepared p;
  d.PrepareSequencesForAnalysis(options, p.Seqs, AllTaxa(d), p.Taxa, p.Sites, labels, scheme, coverage,
                                p.SiteNumbers);
  return p;
}

// A column of n taxa in which the first `lacking` have a gap and the rest an A, beside a full column.
std::unique_ptr<TD_InputSeqData> ColumnWithLacking(int32_t n, int32_t lacking) {
  std::vector<std::string> seqs;
  // Only the first site varies. The second is full in each taxon, so it must survive, which shows
  // that the preparation ran even where the first is dropped.
  for (int32_t t = 0; t < n; ++t) seqs.push_back(std::string(t < lacking ? "-" : "A") + "C");
  return BuildSeqData(Taxa(seqs), true, false);
}

}  // namespace

// Partial deletion keeps a site while at most n - ceil(coverage/100 x n) chosen taxa lack data there.
TEST(DataSubsets, PartialDeletionTable) {
  struct TCase {
    int32_t Coverage, Taxa, Lacking;
    bool Kept;
  };
  // 50 % of 3 is 1.5, rounded up to 2 taxa that must have data, so 1 may lack it. The rows with 7
  // % of 100 catch rounding in floating point: 0.07 x 100 comes out just above 7 in doubles, and
  // rounding that up to 8 would drop the site with 93 lacking.
  const TCase cases[] = {{95, 20, 1, true},   {95, 20, 2, false},   {50, 3, 1, true},   {50, 3, 2, false},
                         {100, 20, 0, true},  {100, 20, 1, false},  {1, 10, 9, true},   {1, 10, 10, false},
                         {15, 100, 84, true}, {15, 100, 85, false}, {7, 100, 93, true}, {7, 100, 94, false}};
  for (const TCase& c : cases) {
    auto d = ColumnWithLacking(c.Taxa, c.Lacking);
    const TPrepared p = Prepare(*d, dsoUseNuc | dsoPartialDeletion, c.Coverage);
    EXPECT_EQ(p.SiteNumbers, c.Kept ? std::vector<int32_t>({1, 2}) : std::vector<int32_t>({2}))
        << c.Coverage << " % of " << c.Taxa << " with " << c.Lacking << " lacking";
    EXPECT_EQ(d->MaxMissingTaxaPerSite(dsoPartialDeletion, c.Taxa, c.Coverage),
              c.Taxa - SiteCoverageMinTaxa(c.Coverage, c.Taxa));
  }
}

TEST(DataSubsets, CompleteDeletionCountEqualsAnIndependentCount) {
  std::mt19937_64 rng(20261215);
  // 22 of the 28 letters are plain bases, so a column of 12 taxa is complete with a chance of
  // about 0.055, some 22 columns of the 400. The generator's output is fixed by the C++ standard,
  // and a remainder is taken instead of a library distribution, so the letters do not depend on
  // the platform.
  const std::string alphabet = "ACGTACGTACGTACGTacgtuU-?NRYn";
  std::vector<std::string> seqs(12, std::string(400, 'A'));
  for (auto& s : seqs)
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
  // Complete columns, found without the data set's letter tests.
  std::vector<int32_t> complete;
  for (int32_t s = 0; s < 400; ++s)
    if (std::all_of(seqs.begin(), seqs.end(), [s](const std::string& q) {
          return std::string("ACGTUacgtu").find(q[static_cast<std::size_t>(s)]) != std::string::npos;
        }))
      complete.push_back(s + 1);
  // With hardly any complete column the comparisons below would hold for nearly empty lists and
  // prove little.
  ASSERT_GT(complete.size(), 3u);
  auto d = BuildSeqData(Taxa(seqs), true, false);
  const TPrepared p = Prepare(*d, dsoUseNuc | dsoCompleteDeletion);
  EXPECT_EQ(p.SiteNumbers, complete);
  EXPECT_EQ(d->IncludedSites, complete);
  ASSERT_EQ(p.Taxa, 12);
  ASSERT_EQ(p.Seqs.size(), 12u);
  for (std::size_t t = 0; t < 12; ++t) {
    ASSERT_GT(p.Seqs[t].size(), complete.size());
    // The numbers in complete count from 1, hence the - 1. Letters come back in upper case, and u
    // becomes U, not T.
    for (std::size_t k = 0; k < complete.size(); ++k)
      EXPECT_EQ(p.Seqs[t][k],
                static_cast<uint8_t>(std::toupper(seqs[t][static_cast<std::size_t>(complete[k] - 1)])));
  }
  // Pairwise deletion keeps every site, gaps and all.
  const TPrepared all = Prepare(*d, dsoUseNuc | dsoPairwiseDeletion);
  EXPECT_EQ(all.Sites, 400);
  EXPECT_EQ(all.Row(0).size(), 400u);
  EXPECT_EQ(all.SiteNumbers.front(), 1);
  EXPECT_EQ(all.SiteNumbers.back(), 400);
}

TEST(DataSubsets, CompleteDeletionDropsGapsMissingAndAmbiguity) {
  auto d = BuildSeqData(Taxa({"ACGTAC", "A-G?RC", "ACGTAC"}), true, false);
  const TPrepared p = Prepare(*d, dsoUseNuc | dsoCompleteDeletion);
  // Taxon 2 has a gap at site 2, a ? at 4 and an R at 5; one such taxon is enough to lose the
  // column.
  EXPECT_EQ(p.SiteNumbers, (std::vector<int32_t>{1, 3, 6}));
  EXPECT_EQ(p.Row(1), "AGC");
  // Index codes are the distance engine's state codes.
  const TPrepared codes = Prepare(*d, dsoUseNuc | dsoPairwiseDeletion | dsoIndexCodes);
  const std::vector<std::string> texts = BlocksAsTexts(codes.Seqs, codes.Sites);
  // A, G and C become 0, 3 and 2, while the gap, the ? and the R share 4. The length 6 is needed
  // because the text begins with a zero byte, which would otherwise end it.
  EXPECT_EQ(texts[1], std::string("\x00\x04\x03\x04\x04\x02", 6));
  TNucPairTable table;
  ASSERT_TRUE(CountNucPairsScalar(reinterpret_cast<const uint8_t*>(texts[0].data()),
                                  reinterpret_cast<const uint8_t*>(texts[1].data()), codes.Sites, nullptr,
                                  table));
  // Sites 1, 3 and 6 match as A, G and C. The other three have code 4 in one taxon and must not
  // show up on the diagonal.
  EXPECT_EQ(table.t[0][0] + table.t[2][2] + table.t[3][3] + table.t[1][1], 3);
}

TEST(DataSubsets, CodonPositionsOfCodingData) {
  // Sites 0-1 non-coding, 2-7 a coding domain (two codons), 8 non-coding.
  auto d = BuildSeqData(Taxa({"ccATGAAAg", "ccATGAAGg"}), true, true, {{"exon", "", 2, 7, true, 0}});
  const TPrepared thirdAndNonCoding =
      Prepare(*d, dsoUseNuc | dsoPairwiseDeletion | dsoThirdPos | dsoNonCoding);
  // Sites 5 and 8 end the two codons; 1, 2 and 9 lie outside the domain.
  EXPECT_EQ(thirdAndNonCoding.SiteNumbers, (std::vector<int32_t>{1, 2, 5, 8, 9}));
  EXPECT_EQ(thirdAndNonCoding.Row(1), "CCGGG");
  const TPrepared codons = Prepare(*d, dsoUseCodon | dsoPairwiseDeletion);
  // In codon mode a site number counts codons, while IncludedSites still lists the nucleotides
  // behind them: here 2 codons and 6 sites.
  EXPECT_EQ(codons.SiteNumbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d->IncludedSites, (std::vector<int32_t>{3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(codons.Seqs[0][0], TCodons::EncodeCodon('A', 'T', 'G'));
  EXPECT_EQ(codons.Seqs[1][1], TCodons::EncodeCodon('A', 'A', 'G'));
  const TPrepared amino = Prepare(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  EXPECT_EQ(amino.Row(0), "MK");
}

TEST(DataSubsets, CodonWithAPositionInAnUnusedDomainIsDropped) {
  // Codon 2 runs across two domains of one gene; the second domain is switched off.
  auto d = BuildSeqData(Taxa({"ATGAAACCC", "ATGAAACCC"}), true, true,
                        {{"d1", "g", 0, 4, true, 0}, {"d2", "g", 5, 8, true, 2}});
  // This takes away sites 5 to 8 (from 0): the last base of codon 2, which covers 3 to 5, and the
  // whole of codon 3. Only ATG is left.
  d->AllDomainInfo->GetItem(1)->IsUsed = false;
  const TPrepared p = Prepare(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  EXPECT_EQ(p.SiteNumbers, (std::vector<int32_t>{1}));
  EXPECT_EQ(p.Row(0), "M");
}

TEST(DataSubsets, StopCodonsDropTheColumnUnlessCountedAsMissing) {
  auto d = BuildSeqData(Taxa({"ATGTAACCC", "ATGAAACCC", "ATGAAACCC"}), true, true, {{"g", "", 0, 8}});
  const TPrepared dropped = Prepare(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  // TAA in the first taxon removes codon 2 for all three taxa, although pairwise deletion would
  // keep a mere gap.
  EXPECT_EQ(dropped.SiteNumbers, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(d->StopCodonSites->Count(), 0);
  d->StopCodonsAsMissing = true;
  const TPrepared kept = Prepare(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  EXPECT_EQ(kept.SiteNumbers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(kept.Row(0), "M?P");
  std::vector<int32_t> stops;
  d->GetStopCodonSites(stops);
  EXPECT_EQ(stops, (std::vector<int32_t>{2}));
  // Codon codes: the stop becomes a missing codon.
  const TPrepared codes = Prepare(*d, dsoUseCodon | dsoPairwiseDeletion);
  // There are 64 codons, so a code from 64 up cannot be mistaken for a real one.
  EXPECT_GE(codes.Seqs[0][1], 64);
  EXPECT_EQ(codes.Seqs[1][1], TCodons::EncodeCodon('A', 'A', 'A'));
  d->StopCodonsAsMissing = false;
  // The flag is read at each preparation: the same data set drops the column again once it is off.
  EXPECT_EQ(Prepare(*d, dsoUseCodon | dsoPairwiseDeletion).SiteNumbers, (std::vector<int32_t>{1, 3}));
}

TEST(DataSubsets, AminoAcidSitesWithStops) {
  auto d = BuildSeqData(Taxa({"MK*W", "MKAW", "MX-W"}), false, false);
  // The * removes site 3 even with pairwise deletion. The X at site 2 is merely ambiguous and goes
  // only with complete deletion.
  EXPECT_EQ(Prepare(*d, dsoUseAmino | dsoPairwiseDeletion).SiteNumbers, (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(Prepare(*d, dsoUseAmino | dsoCompleteDeletion).SiteNumbers, (std::vector<int32_t>{1, 4}));
  d->StopCodonsAsMissing = true;
  const TPrepared p = Prepare(*d, dsoUseAmino | dsoPairwiseDeletion | dsoIndexCodes);
  ASSERT_EQ(p.Sites, 4);
  EXPECT_EQ(p.Seqs[0][2], kAminoAny);
  EXPECT_EQ(p.Seqs[1][2], 0);   // A
  EXPECT_EQ(p.Seqs[0][0], 10);  // M
}

TEST(DataSubsets, RecodingScheme) {
  auto d = BuildSeqData(Taxa({"AGCTRN-?"}), true, false);
  const TPrepared p = Prepare(*d, dsoUseNuc | dsoPairwiseDeletion | dsoRecode, -1, "(AG|CT)");
  // Each group is written as its first letter: A and G give A, C and T give C. R becomes N though
  // both its bases are in the first group, and - and ? pass unchanged.
  EXPECT_EQ(p.Row(0), "AACCNN-?");
  EXPECT_EQ(Prepare(*d, dsoUseNuc | dsoPairwiseDeletion, -1, "(AG|CT)").Row(0), "AGCTRN-?");
}

TEST(DataSubsets, LabelledAndUnlabelledSites) {
  auto d = BuildSeqData(Taxa({"ACGTA", "ACGTT"}), true, false);
  d->DomainMarks->SetSiteLabel(1, 'a');
  d->DomainMarks->SetSiteLabel(3, 'b');
  TStringList onlyA;
  onlyA.Add("a");
  // Index 1 is site 2. Site 4 is labelled too, but b is not in the list.
  EXPECT_EQ(Prepare(*d, dsoUseNuc | dsoLabelledSites, -1, "", &onlyA).SiteNumbers, (std::vector<int32_t>{2}));
  EXPECT_EQ(Prepare(*d, dsoUseNuc | dsoUnlabelledSites).SiteNumbers, (std::vector<int32_t>{1, 3, 5}));
  // The symbols are in use only during a preparation.
  EXPECT_FALSE(d->DomainMarks->IsLabelSymbolUsed('a'));
}

TEST(DataSubsets, NothingPassesGivesNothing) {
  auto d = BuildSeqData(Taxa({"A-", "-A"}), true, false);
  // A leftover value, put in to show that the pass clears the list even when it keeps no site.
  d->IncludedSites = {7};
  const TPrepared p = Prepare(*d, dsoUseNuc | dsoCompleteDeletion);
  EXPECT_EQ(p.Sites, 0);
  EXPECT_TRUE(p.SiteNumbers.empty());
  EXPECT_TRUE(d->IncludedSites.empty());
  // Every site filtered out before any column is looked at: no blocks and no taxa.
  d->DomainMarks->UnassignedSitesUsed = false;
  const TPrepared none = Prepare(*d, dsoUseNuc | dsoPairwiseDeletion);
  EXPECT_EQ(none.Taxa, 0);
  EXPECT_TRUE(none.Seqs.empty());
}

TEST(DataSubsets, SiteNumbersAreOneBased) {
  auto d = BuildSeqData(Taxa({"ACGTA", "ACGTT"}), true, false);
  const TPrepared p = Prepare(*d, dsoUseNuc | dsoPairwiseDeletion);
  EXPECT_EQ(p.SiteNumbers, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(p.Taxa, 2);
  EXPECT_EQ(p.Seqs[1].size(), 6u);
}

TEST(DataSubsets, StopRequestEndsThePassAndLeavesNothingHalfDone) {
  std::vector<std::string> seqs(3, std::string(5000, 'A'));
  auto d = BuildSeqData(Taxa(seqs), true, false);
  TRuntimeProgress progress;
  progress.SetStopRequested(true);
  d->RuntimeProgress = &progress;
  TStringList labels;
  TPrepared p;
  // Calls the method directly, because a throw inside Prepare would lose the result that is
  // checked next.
  EXPECT_THROW(d->PrepareSequencesForAnalysis(dsoUseNuc | dsoPairwiseDeletion, p.Seqs, AllTaxa(*d), p.Taxa,
                                              p.Sites, &labels, "", -1, p.SiteNumbers),
               EAbort);
  EXPECT_TRUE(p.Seqs.empty());
  EXPECT_EQ(p.Sites, 0);
  // The pass lets go of the listener even when it throws. The listener is destroyed before the
  // data set, so a pointer kept there would dangle.
  EXPECT_EQ(d->RuntimeProgress, nullptr);
  // Without a listener the same pass runs through.
  EXPECT_EQ(Prepare(*d, dsoUseNuc | dsoPairwiseDeletion).Sites, 5000);
}

}  // namespace kest
