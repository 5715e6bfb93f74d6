/*
 * Checks how codons are derived from domains and how the data switches between nucleotide and
 * amino-acid display. Each test builds a small set whose domain bounds and codon starts fix every
 * site's codon position, then compares the resulting site triples, translated text or error.
 * Translation works on the identified codons and changes what the site-based getters count, so the
 * later tests also check the way back and a cancelled run.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "SeqDataBuilder.h"
#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"

namespace kest {

using test::BuildSeqData;
using test::TDomainSpec;
using test::TScopedSeqExplorerState;
using test::TTaxonSpec;

namespace {

using TCodon = std::tuple<int32_t, int32_t, int32_t>;

// Reads the three parallel site arrays after identification; entry k of each holds one position of
// codon k, as zero-based nucleotide sites.
std::vector<TCodon> Codons(TD_InputSeqData& d) {
  d.IdentifyCodons();
  std::vector<TCodon> out;
  for (int32_t k = 0; k < d.NoOfCodons(); ++k)
    out.emplace_back(d.CodonSites1->GetValue(k), d.CodonSites2->GetValue(k), d.CodonSites3->GetValue(k));
  return out;
}

// Gives an empty string when nothing is thrown; exceptions other than EKestError pass through to
// the test.
std::string RaisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKestError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(SeqDataCodons, CodingDomainFromSiteZeroGivesConsecutiveCodons) {
  auto d = BuildSeqData({{"a", "ATGAAACCC"}, {"b", "ATGAAACCC"}}, true, true, {{"g", "", 0, 8}});
  EXPECT_EQ(Codons(*d), (std::vector<TCodon>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
  EXPECT_FALSE(d->IsPending(puIdentifyCodons));
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->TranslatedData[3], '\0');  // 3 codons + 1, zero-filled
}

// Exon 1 holds sites 0-3 (site 3 starts a codon), sites 4-6 are an intron, exon 2 holds sites 7-11 and begins
// with the codon's second position.
TEST(SeqDataCodons, CodonAcrossAnIntronNeedsEqualGeneNames) {
  const std::vector<TTaxonSpec> taxa = {{"a", "ATGAgtaTGCCC"}, {"b", "ATGAgtaTGCCC"}};
  auto same =
      BuildSeqData(taxa, true, true, {{"exon1", "gene1", 0, 3, true, 0}, {"exon2", "gene1", 7, 11, true, 2}});
  // Codon 1 joins site 3 with sites 7 and 8, skipping the intron: A + TG reads ATG, hence the
  // second M below.
  EXPECT_EQ(Codons(*same), (std::vector<TCodon>{{0, 1, 2}, {3, 7, 8}, {9, 10, 11}}));
  ASSERT_TRUE(same->Translate());
  EXPECT_STREQ(same->GetSequence(0), "MMP");

  auto different =
      BuildSeqData(taxa, true, true, {{"exon1", "gene1", 0, 3, true, 0}, {"exon2", "gene2", 7, 11, true, 2}});
  // The gene changes between sites 3 and 7, so the split codon is dropped. Sites 7 and 8 still
  // keep their second and third positions, which is why the next codon starts at 9 and not at 7.
  EXPECT_EQ(Codons(*different), (std::vector<TCodon>{{0, 1, 2}, {9, 10, 11}}));
}

TEST(SeqDataCodons, FirstPositionFollowedByAThirdPositionGivesNoCodon) {
  // Site 3 is a first position; the next coding site (a domain starting at its third position) is site 4.
  auto d = BuildSeqData({{"a", "ATGAATG"}, {"b", "ATGAATG"}}, true, true,
                        {{"d1", "g", 0, 3, true, 0}, {"d2", "g", 4, 6, true, 1}});
  // With a codon start of 1, site 4 is a third position and sites 5 and 6 are a first and a second
  // with no third after them, so neither domain adds a codon past site 2.
  EXPECT_TRUE(d->SiteHasAttr(4, saThirdPos));
  EXPECT_EQ(Codons(*d), (std::vector<TCodon>{{0, 1, 2}}));
}

// Letter case does not matter and U counts as T. A gap within the codon gives a gap, an ambiguous
// base gives "?", and a stop codon gives "*".
TEST(SeqDataCodons, CodonToAminoAcid) {
  auto d = BuildSeqData({{"a", "ATG"}, {"b", "ATG"}}, true, true, {{"g", "", 0, 2}});
  EXPECT_EQ(d->CodonToAminoAcid('A', 'T', 'G'), 'M');
  EXPECT_EQ(d->CodonToAminoAcid('a', 'u', 'g'), 'M');
  EXPECT_EQ(d->CodonToAminoAcid('A', '-', 'G'), '-');
  EXPECT_EQ(d->CodonToAminoAcid('A', 'N', 'G'), '?');
  EXPECT_EQ(d->CodonToAminoAcid('T', 'A', 'A'), '*');
}

TEST(SeqDataCodons, CodonTextOfASitesCodon) {
  auto d = BuildSeqData({{"a", "ATGC"}, {"b", "ATGC"}}, true, true, {{"g", "", 0, 2}});
  // Any site of a codon leads to the same text, so positions two and three must agree.
  EXPECT_EQ(d->GetCodonText(0, 1), "M (MET)");
  EXPECT_EQ(d->GetCodonText(0, 2), "M (MET)");
  EXPECT_EQ(d->GetCodonText(0, 3), "? (***)");  // outside every codon
}

TEST(SeqDataCodons, TranslationWithoutCodingSitesIsRefused) {
  auto d = BuildSeqData({{"a", "ATGAAA"}, {"b", "ATGAAA"}}, true, true, {{"nc", "", 0, 5, false}});
  EXPECT_EQ(RaisedBy([&] { d->Translate(); }),
            "There are 0 full codons in the data, so no translation is possible.");
  // The refusal comes before the display is switched, so the nucleotide site count still stands.
  EXPECT_EQ(d->NoOfSites, 6);
}

TEST(SeqDataCodons, AminoAcidSitesAreAllNonCoding) {
  auto d = BuildSeqData({{"a", "MKV"}, {"b", "MRV"}}, false, false);
  for (int32_t s = 0; s < 3; ++s)
    EXPECT_EQ(d->SiteAttrs[static_cast<std::size_t>(s)], SiteAttrBit(saNonCoding));
}

TEST(SeqDataCodons, TranslatedDisplayAndBack) {
  TScopedSeqExplorerState vs;
  auto d = BuildSeqData({{"a", "ATGAAATTT"}, {"b", "ATGAAGTTC"}}, true, true,
                        {{"d1", "g", 0, 5, true, 0}, {"d2", "g", 6, 8, true, 0}});
  // Codon 2 gets the mixed labels a, a, b and codon 1 the uniform x, x, x, to tell apart codons
  // that keep a label from those that lose it.
  d->DomainMarks->SetSiteLabel(6, 'a');
  d->DomainMarks->SetSiteLabel(7, 'a');
  d->DomainMarks->SetSiteLabel(8, 'b');
  d->DomainMarks->SetSiteLabel(3, 'x');
  d->DomainMarks->SetSiteLabel(4, 'x');
  d->DomainMarks->SetSiteLabel(5, 'x');
  ASSERT_TRUE(d->Translate());
  EXPECT_TRUE(vs.State.IsTranslated);
  EXPECT_EQ(d->NoOfSites, 3);
  EXPECT_STREQ(d->GetSequence(1), "MKF");
  // Compares addresses: the display points straight at the translation buffer rather than at a
  // copy.
  EXPECT_EQ(d->FirstDispSeq, d->OtuInfos->GetInfo(0)->TranslatedData);
  // Site arguments now count codons: index 2 stands for nucleotide sites 6-8, which lie in d2, and
  // index 3 is one past the end.
  EXPECT_EQ(d->GetDomainMark(2)->Name, "d2");
  EXPECT_EQ(d->GetDomainMark(1)->Name, "d1");
  EXPECT_EQ(d->GetDomainMark(3), nullptr);
  EXPECT_EQ(d->GetSiteLabel(2), '_');  // labels a, a, b
  EXPECT_EQ(d->GetSiteLabel(1), 'x');
  // Labelled codons are those whose three positions share a label.
  vs.State.CurAttrIndex = saLabelled;
  d->RefreshSiteAttributes(false);
  // Codon 1 alone qualifies, since codon 2 has mixed labels.
  EXPECT_EQ(d->NoOfSitesOfAttr[saLabelled], 1);
  EXPECT_TRUE(d->SiteHasAttr(1, saAminoLabelled));
  d->ShowNucleotides();
  EXPECT_FALSE(vs.State.IsTranslated);
  EXPECT_EQ(d->NoOfSites, 9);
  EXPECT_STREQ(d->GetSequence(1), "ATGAAGTTC");
  // Site arguments count nucleotides again, and the separate label of site 8 has survived the
  // round trip.
  EXPECT_EQ(d->GetDomainMark(8)->Name, "d2");
  EXPECT_EQ(d->GetSiteLabel(8), 'b');
  // Translating again reuses the translation.
  EXPECT_FALSE(d->IsPending(puTranslate));
  ASSERT_TRUE(d->Translate());
  EXPECT_STREQ(d->GetSequence(0), "MKF");
}

TEST(SeqDataCodons, CancelDuringTranslationLeavesItPending) {
  auto d = BuildSeqData({{"a", "ATGAAATTT"}, {"b", "ATGAAGTTC"}}, true, true, {{"g", "", 0, 8}});
  // Returning true cancels. Matching on the text lets earlier progress reports pass, so the abort
  // strikes within the translation itself.
  d->OnProgress = [](int, const std::string& text) { return text == "Translating..."; };
  EXPECT_THROW(d->Translate(), EAbort);
  // The step must stay pending and the site count unchanged, or the second Translate would take a
  // half-made result as finished.
  EXPECT_TRUE(d->IsPending(puTranslate));
  EXPECT_EQ(d->NoOfSites, 9);
  d->OnProgress = nullptr;
  EXPECT_TRUE(d->Translate());
}

}  // namespace kest
