/*
 * Feeds the states of one alignment column to the counter and checks the major and minor allele,
 * their frequencies and the report line. The states are added one by one, and a reference, where
 * used, is set after them.
 */
#include "data/AlleleFrequency.h"

#include <gtest/gtest.h>

#include <string>

namespace kest {

namespace {

TAlleleFrequency Site(const std::string& chars, bool amino = false, bool useRef = false,
                      bool includeRef = true, int32_t sites = 10) {
  TAlleleFrequency f(amino, useRef, includeRef, sites, static_cast<int32_t>(chars.size()));
  for (char c : chars) f.AddState(c);
  return f;
}

}  // namespace

TEST(AlleleFrequency, MajorAndMinorAlleles) {
  TAlleleFrequency f = Site("AAAAATTTCCC");
  EXPECT_EQ(f.CharOf(f.GetMajor()), 'A');
  EXPECT_EQ(f.CharOf(f.GetMinor()), 'T');  // the first of the tied states
  EXPECT_DOUBLE_EQ(f.MajorFrequency(), 5.0 / 11);
  EXPECT_DOUBLE_EQ(f.MinorFrequency(), 3.0 / 11);

  // With one state only there is no minor allele: N is returned with frequency 0. Lower case
  // counts as upper case.
  TAlleleFrequency same = Site("aaaa");
  EXPECT_EQ(same.CharOf(same.GetMinor()), 'N');
  EXPECT_EQ(same.MinorFrequency(), 0);

  // The reference state is the major allele even when it is rarer: T with 3 beats A with 5.
  TAlleleFrequency ref = Site("AAAAATTT");
  ref.SetReference('t');
  EXPECT_EQ(ref.CharOf(ref.GetMajor()), 'T');
  EXPECT_EQ(ref.CharOf(ref.GetMinor()), 'A');

  // The reference left out of the counts: frequencies over the other sequences.
  TAlleleFrequency without(false, true, false, 10, 5);
  for (char c : std::string("AATU")) without.AddState(c);
  without.SetReference('A');
  EXPECT_DOUBLE_EQ(without.MajorFrequency(), 0.5);
  EXPECT_DOUBLE_EQ(without.MinorFrequency(), 0.5);  // U counts as T; a tie with the major is the minor

  // Amino acids: X is never the minor allele; N can be that of nucleotides.
  TAlleleFrequency amino = Site("LLLXX", true);
  EXPECT_EQ(amino.CharOf(amino.GetMinor()), 'X');
  // Two of five states are X, yet the frequency is 0 and not 0.4: X only says that there is no
  // minor allele.
  EXPECT_EQ(amino.MinorFrequency(), 0);
  // Gaps are counted as N, so N can be the minor allele with 2 of 5, or the major one with 4 of 5
  // as below.
  TAlleleFrequency gappy = Site("AAA--");
  EXPECT_EQ(gappy.CharOf(gappy.GetMinor()), 'N');
  TAlleleFrequency mostlyGaps = Site("A----");
  EXPECT_EQ(mostlyGaps.CharOf(mostlyGaps.GetMajor()), 'N');
  EXPECT_EQ(mostlyGaps.CharOf(mostlyGaps.GetMinor()), 'A');
}

TEST(AlleleFrequency, ReportLines) {
  TAlleleFrequency f = Site("AAAAATTTCCC", false, false, true, 250000);
  EXPECT_EQ(
      f.ReportLine(1),
      "site=       1  Major=A(45.45%)  Minor=T(27.27%)     A=5          T=3          C=3          G=0     "
      "     N=0         ");
  // The width of the site number follows the total number of sites: five characters for 12 sites,
  // nine for 2,000,000, with commas between thousands.
  TAlleleFrequency small = Site("AC", false, false, true, 12);
  EXPECT_EQ(small.ReportLine(12).substr(0, 10), "site=   12");
  TAlleleFrequency big = Site("AC", false, false, true, 2000000);
  EXPECT_EQ(big.ReportLine(1234567).substr(0, 14), "site=1,234,567");
  // L has 2 of 3 and K 1 of 3. The counts are listed by letter and not by size, with X last.
  const std::string amino = Site("LLK", true).ReportLine(3);
  EXPECT_NE(amino.find("Major=L(66.67%)  Minor=K(33.33%)"), std::string::npos);
  EXPECT_NE(amino.find("K=1          L=2"), std::string::npos);
  EXPECT_EQ(amino.substr(amino.size() - 12), "X=0         ");
}

}  // namespace kest
