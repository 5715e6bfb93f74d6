/*
 * Checks the counting of distinct alignment columns and the sampling percentage derived from such
 * a count. The counts are held against a stored reference result, small alignments worked out by
 * hand, and a plain set of column strings over random data. The counting functions also add, for
 * each sequence, the number of patterns in which it has a character of the given set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "core/KestErrors.h"
#include "core/SitePatterns.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// Reads the two header numbers and then one name and one row for each sequence, so a row has to be
// unbroken and free of blanks.
std::vector<std::string> ReadPhylip(const std::string& relative) {
  std::ifstream in(test::DataPath(relative));
  int taxa = 0, sites = 0;
  in >> taxa >> sites;
  std::vector<std::string> rows;
  std::string name, row;
  for (int i = 0; i < taxa && in >> name >> row; ++i) rows.push_back(row);
  return rows;
}

// Distinct columns counted the plain way.
int32_t ReferenceCount(const std::vector<std::string>& rows, std::size_t keyLength = std::string::npos) {
  // A set keeps each column string once, so its size is the pattern count. There must be at least
  // one row.
  std::set<std::string> cols;
  for (std::size_t s = 0; s < rows[0].size(); ++s) {
    std::string c;
    for (const auto& r : rows) c += r[s];
    cols.insert(c.substr(0, keyLength));
  }
  return static_cast<int32_t>(cols.size());
}

}  // namespace

TEST(SitePatterns, AgreesWithIqTree) {
  const auto rows = ReadPhylip("core/sitepatterns/aln.phy");
  ASSERT_EQ(rows.size(), 16u);
  std::ifstream in(test::DataPath("core/sitepatterns/iqtree_patterns.txt"));
  std::string line;
  // It stays -1 if the file has no "patterns " line, and the check after the loop then stops the
  // test.
  int32_t want = -1;
  while (std::getline(in, line))
    if (line.rfind("patterns ", 0) == 0) want = std::stoi(line.substr(9));
  ASSERT_GT(want, 0);
  TArrayOfInteger counts(rows.size(), 0);
  EXPECT_EQ(CountSitePatterns(rows, "ACGT", counts), want);
  // Every sequence has a valid base in every pattern.
  for (int32_t c : counts) EXPECT_EQ(c, want);
  TArrayOfInteger counts2(rows.size(), 0);
  EXPECT_EQ(CountSitePatternsShortKeys(rows, "ACGT", counts2), want);
}

TEST(SitePatterns, CountsPerSequenceAndAcrossBlocks) {
  // Lower-case letters count as their upper-case forms; '-' and '?' are outside the set.
  const std::vector<std::string> rows = {"AAAAa-", "AAAAc?", "AAAAgt"};
  TArrayOfInteger counts = {10, 20, 30};
  EXPECT_EQ(CountSitePatterns(rows, "ACGT", counts), 3);  // AAA, acg, -?t
  // The first row is valid in AAA and acg and gives 10 + 2; the third is valid in all three
  // patterns and gives 30 + 3. The column "-?t" counts as a pattern even though two of its
  // characters are outside the set.
  EXPECT_EQ(counts, (TArrayOfInteger{12, 22, 33})) << "added to, not cleared";

  TArrayOfInteger none;
  EXPECT_EQ(CountSitePatterns({"AAAAAAAA", "CCCCCCCC"}, "ACGT", none), 1);
  // The vector was passed in empty and comes back with one entry per row.
  EXPECT_EQ(none, (TArrayOfInteger{1, 1})) << "one pattern counts once";
  EXPECT_EQ(CountSitePatterns({}, "ACGT", none), 0);

  // Random alignments longer than one gathering block, against a plain column set.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 5; ++trial) {
    // The sizes run from 3 rows of 50 sites to 31 rows of 438. The first trial draws from two
    // letters, so 50 sites share at most 2*2*2 = 8 patterns and repeats are certain.
    const int m = 3 + trial * 7, n = 50 + trial * 97;
    std::vector<std::string> aln(m, std::string(n, 'A'));
    for (auto& r : aln)
      for (char& ch : r) ch = "ACGT"[rng() % (trial == 0 ? 2 : 4)];
    TArrayOfInteger c;
    EXPECT_EQ(CountSitePatterns(aln, "ACGT", c), ReferenceCount(aln)) << trial;
  }
}

TEST(SitePatterns, ShortKeysSeeOnlyTheFirst255Sequences) {
  std::vector<std::string> rows(300, "AA");
  rows[299] = "AC";
  TArrayOfInteger counts;
  EXPECT_EQ(CountSitePatterns(rows, "A", counts), 2);
  counts.assign(300, 0);
  // The two columns differ in row 299 alone, which is past the 255 rows the short key covers, so
  // they merge into one. Rows beyond the key still get their count.
  EXPECT_EQ(CountSitePatternsShortKeys(rows, "A", counts), 1);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[299], 1);
}

TEST(SitePatterns, ShortRowsAreRefused) {
  TArrayOfInteger counts;
  EXPECT_THROW(CountSitePatterns({"ACGT", "ACG"}, "ACGT", counts), EKestError);
}

TEST(SitePatterns, CharsInSetByPosition) {
  TArrayOfInteger counts(4, 0);
  CountCharsInSetByPosition("aN-t", "ACGT", counts);
  EXPECT_EQ(counts, (TArrayOfInteger{1, 0, 0, 1}));
  // Sequence letters are raised to capitals but the set is not, so "acgt" matches nothing. The
  // counts are added to and therefore stay as they were.
  CountCharsInSetByPosition("aN-t", "acgt", counts);
  EXPECT_EQ(counts, (TArrayOfInteger{1, 0, 0, 1})) << "the set is compared as given";
}

TEST(SitePatterns, AdaptiveSamplePercent) {
  // The old text has to be cleared when sampling is used, and replaced by the reason when the
  // result is 100.
  std::string msg = "stale";
  EXPECT_NEAR(AdaptiveSamplePercent(100000, false, msg), 2.8, 0.01);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(AdaptiveSamplePercent(1000, false, msg), 100);
  EXPECT_EQ(
      msg,
      "adaptive sampling found only 1,000 site patterns which is insufficient for the sub-sampling approach. "
      "The full alignment data will be used.");
  // The threshold of 30 % lies near 10,300 nucleotide and 5,300 amino-acid patterns.
  EXPECT_EQ(AdaptiveSamplePercent(10200, false, msg), 100);
  EXPECT_LT(AdaptiveSamplePercent(10400, false, msg), 30);
  EXPECT_EQ(AdaptiveSamplePercent(5200, true, msg), 100);
  EXPECT_LT(AdaptiveSamplePercent(5400, true, msg), 30);
  EXPECT_EQ(AdaptiveSamplePercent(0, true, msg), 100);
  // A count of zero is reported like any other count that is too low.
  EXPECT_NE(msg.find(" 0 site patterns"), std::string::npos);
}

}  // namespace kest
