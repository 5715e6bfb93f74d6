/*
 * Checks nucleotide encoding: case is ignored, U equals T, gaps and ambiguity codes become 4.
 */
#include <gtest/gtest.h>

#include "distance/DistSequences.h"

namespace kest {
namespace {

TEST(DistSequences, LettersBecomeStateCodes) {
  EXPECT_EQ(EncodeNucleotides("ATCGUatcgu-N?RY"), std::string("\0\1\2\3\1\0\1\2\3\1\4\4\4\4\4", 15));
}

}  // namespace
}  // namespace kest
