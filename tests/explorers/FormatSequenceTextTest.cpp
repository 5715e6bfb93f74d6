#include "explorers/FormatSequenceText.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(FormatSequenceText, Cases) {
  struct TCase {
    const char* Text;
    int Mode;
    const char* Expected;
  };
  const TCase cases[] = {
      {"ACGTN", stmReverseComplement, "NACGT"},
      {"AUGc", stmReverseComplement, "gCAT"},
      {"AC\r\nGT", stmReverseComplement, "AC\r\nGT"},
      {"acg-\nu*", stmReverseComplement, "*a\n-cgt"},
      {"10 acgt acgt 20", stmClean, "acgtacgt"},
      {"a,c\tg 1t\r\nA", stmClean, "acgt\r\nA"},
      {"ACGTACG", stmClean | stmGroupBy3, "ACG TAC G"},
      {"ACGTAC", stmClean | stmGroupBy3, "ACG TAC "},
      // The count runs on over line breaks.
      {"ACGT\r\nAC", stmClean | stmGroupBy3, "ACG T\r\nAC "},
      {"1 ACGTACGTAC GTACG", stmClean | stmGroupBy10, "ACGTACGTAC GTACG"},
      {"AC\r\nGT", stmMerge, "ACGT"},
      {"AC\nG T\r", stmMerge, "ACG T"},
      // Merging wins over every other flag.
      {"A1\nC", stmMerge | stmClean | stmReverseComplement, "A1C"},
      // Leading and trailing blanks and control characters go before anything else.
      {" \t\r\nAC GT \r\n", stmReverseComplement, "AC GT"},
      {" \r\n ", stmClean, ""},
      {"", stmMerge, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatSequenceText(c.Text, c.Mode), c.Expected) << '"' << c.Text << "\" mode " << c.Mode;
}

}  // namespace
}  // namespace kest
