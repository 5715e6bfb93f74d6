/*
 * Checks that allele lookup ignores case while names keep their spelling, and that genotype tables
 * are sized by the allele count.
 */
#include "data/LocusInfo.h"

#include <gtest/gtest.h>

namespace kest {

TEST(LocusInfo, AllelesByNameIgnoringCase) {
  TLocusInfo locus;
  EXPECT_EQ(locus.NoOfAlleles(), 0);
  EXPECT_FALSE(locus.HasAllele("A1"));
  locus.AddAllele("A1");
  locus.AddAllele("a2");
  EXPECT_TRUE(locus.HasAllele("a1"));
  std::string name = "old";
  locus.GetAlleleName(1, name);
  EXPECT_EQ(name, "a2");
  // Index 2 is past the two alleles, so the earlier "a2" must be cleared to an empty text.
  locus.GetAlleleName(2, name);
  EXPECT_EQ(name, "");
}

TEST(LocusInfo, FrequencyTablesMatchTheAlleleCount) {
  TLocusPopFreqInfo r;
  EXPECT_TRUE(r.Freqs.empty());
  r.AllocGenotypeFreqs(3, -1.0);
  EXPECT_EQ(r.NoOfAlleles, 3);
  ASSERT_EQ(r.GenotypeFreqs.size(), 3u);
  EXPECT_EQ(r.GenotypeFreqs[2], (std::vector<double>{-1, -1, -1}));
}

}  // namespace kest
