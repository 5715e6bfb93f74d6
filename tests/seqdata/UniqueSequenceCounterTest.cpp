/*
 * Checks a counter of distinct sequences per group, where only a given number of leading
 * characters is compared. The counter takes the sequences and that length when built, then one
 * group id per sequence in Initialize, and can be asked for counts only after that. Hand-made
 * cases cover the rules and the errors, and generated data is compared with a plain set of
 * strings.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <unordered_set>

#include "core/KestErrors.h"
#include "data/UniqueSequenceCounter.h"

namespace kest {

TEST(UniqueSequenceCounter, Fnv1a) {
  // With no bytes to mix in, the hash is the 64-bit FNV offset basis itself.
  EXPECT_EQ(Fnv1aHash64("", 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(Fnv1aHash64("abc", 3), 0xe71fa2190541574bULL);
  EXPECT_EQ(Fnv1aHash64("a", 1), 0xaf63dc4c8601ec8cULL);
}

TEST(UniqueSequenceCounter, CountsPerGroupOverTheLeadingSites) {
  const std::vector<std::string> seqs = {"ACGT", "ACGT", "ACGA"};
  TUniqueSequenceCounter four(seqs, 4);
  four.Initialize({0, 0, 0});
  EXPECT_EQ(four.DistinctCount(0), 2);
  TUniqueSequenceCounter three(seqs, 3);
  three.Initialize({0, 0, 0});
  // ACGT and ACGA differ only in the fourth character, so three compared sites make them one.
  EXPECT_EQ(three.DistinctCount(0), 1);

  TUniqueSequenceCounter grouped(seqs, 4);
  grouped.Initialize({1, 2, 2});
  EXPECT_EQ(grouped.DistinctCount(1), 1);
  EXPECT_EQ(grouped.DistinctCount(2), 2) << "the same text in two groups counts once in each";
  // A group id that no sequence carries is an error, not a count of zero.
  EXPECT_THROW(grouped.DistinctCount(3), EKestError);
}

TEST(UniqueSequenceCounter, Misuse) {
  const std::vector<std::string> seqs = {"AC", "AG"};
  TUniqueSequenceCounter c(seqs, 2);
  try {
    c.DistinctCount(0);
    ADD_FAILURE() << "no error before Initialize";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Developer error: TUniqueSequenceCounter was not properly initialized");
  }
  EXPECT_THROW(c.Initialize({0}), EKestError) << "one id per sequence";
  EXPECT_THROW(TUniqueSequenceCounter(seqs, 3), EKestError) << "shorter than the compared sites";
}

TEST(UniqueSequenceCounter, AgreesWithAHashSetOnGeneratedData) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 4; ++trial) {
    const int sites = 10 + trial * 40;
    // Few haplotypes with point changes, so that groups hold many copies and near-copies.
    std::vector<std::string> haplotypes(8 + trial, std::string(sites, 'A'));
    for (auto& h : haplotypes)
      for (char& ch : h) ch = "ACGT"[rng() % 4];
    std::vector<std::string> seqs;
    std::vector<int32_t> groups;
    for (int i = 0; i < 403; ++i) {  // not a multiple of four: the hashing tail runs too
      std::string s = haplotypes[rng() % haplotypes.size()];
      if (rng() % 5 == 0) s[rng() % sites] = "ACGT"[rng() % 4];
      // Sequences equal in the compared sites often differ here, so a counter reading too far
      // would report too many; the reference cuts the suffix off with substr.
      s += std::string(3, "XYZ"[rng() % 3]);  // bytes past the compared sites never matter
      seqs.push_back(s);
      groups.push_back(static_cast<int32_t>(rng() % 4));
    }
    TUniqueSequenceCounter c(seqs, sites);
    c.Initialize(groups);
    std::map<int32_t, std::unordered_set<std::string>> want;
    for (std::size_t i = 0; i < seqs.size(); ++i) want[groups[i]].insert(seqs[i].substr(0, sites));
    // Walks only the groups that received a sequence, since asking for another one throws.
    for (const auto& [g, set] : want) EXPECT_EQ(c.DistinctCount(g), static_cast<int32_t>(set.size())) << g;
  }
}

}  // namespace kest
