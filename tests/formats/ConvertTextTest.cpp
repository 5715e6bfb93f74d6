#include "formats/convert/ConvertText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kest::convert {
namespace {

// The blank scan finds what a look at each byte finds, from every place of texts of every length, with
// blanks, control bytes and bytes of 0x80 and above anywhere; the rows without blanks are what is left.
TEST(ConvertText, BlankScanFindsWhatALookAtEachByteFinds) {
  std::mt19937 rng(146);
  const std::string residues = "ACGT-?acgt~\x7F\x80\xFF!";
  const std::string blanks(" \t\r\x01\0", 5);
  for (int round = 0; round < 3000; ++round) {
    std::string s(static_cast<size_t>(rng() % 70), 'A');
    // Most texts have few blanks, as rows do; some many.
    const unsigned odds = round % 3 == 0 ? 3 : 40;
    for (char& c : s) c = rng() % odds ? residues[rng() % residues.size()] : blanks[rng() % blanks.size()];
    std::string kept;
    for (const char c : s)
      if (static_cast<unsigned char>(c) > ' ') kept += c;
    for (size_t from = 0; from <= s.size(); ++from) {
      size_t expected = from;
      while (expected < s.size() && static_cast<unsigned char>(s[expected]) > ' ') ++expected;
      ASSERT_EQ(NextBlank(s, from), expected) << round << " from " << from;
    }
    EXPECT_EQ(WithoutBlanks(s), kept) << round;
  }
}

}  // namespace
}  // namespace kest::convert
