/*
 * Checks two lookups that don't mirror each other: codes give keyword texts, while the way back
 * takes the code's own name.
 */
#include <gtest/gtest.h>

#include "core/SnTokenCode.h"

namespace kest {

TEST(SnTokenCode, KeywordTexts) {
  EXPECT_EQ(TokenCodeToString(snNoToken), "none");
  EXPECT_EQ(TokenCodeToString(snNOtus), "num_otus");
  EXPECT_EQ(TokenCodeToString(snRFLP), "RFLP");
  EXPECT_EQ(TokenCodeToString(snBLenName), "branch_length_name");
  EXPECT_EQ(TokenCodeToString(snCodingDna), "coding_dna");
  // Codes without a keyword give an empty text, unlike snNoToken, which gives "none".
  EXPECT_EQ(TokenCodeToString(snVariable), "");
  EXPECT_EQ(TokenCodeToString(snBoolean), "");
  // The numeric values are pinned, so inserting a code earlier in the enumeration fails here.
  EXPECT_EQ(snBoolean, 61);
  EXPECT_EQ(snCodingDna, 46);
}

TEST(SnTokenCode, NamesBackToCodes) {
  EXPECT_EQ(StringToTokenCode("SNPROTEIN"), snProtein);
  EXPECT_EQ(StringToTokenCode("snDataType"), snDataType);
  EXPECT_EQ(StringToTokenCode("snnotus"), snNOtus);
  EXPECT_EQ(StringToTokenCode("snBoolean"), snBoolean);
  EXPECT_EQ(StringToTokenCode("snUnrooted"), snUnrooted);
  EXPECT_EQ(StringToTokenCode("protein"), snNoToken);  // a keyword text, not a name
  EXPECT_EQ(StringToTokenCode(""), snNoToken);
  // The whole name has to match, in any letter case; one letter more or less gives snNoToken.
  EXPECT_EQ(StringToTokenCode("snProteins"), snNoToken);
  EXPECT_EQ(StringToTokenCode("snProtei"), snNoToken);
}

}  // namespace kest
