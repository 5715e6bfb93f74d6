#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "data/CodonTranslationSelectionMap.h"

namespace kest {

TEST(CodonTranslationSelectionMap, MapsSitesToCodonsAndBack) {
  TCodonTranslationSelectionMap m;
  m.SetDnaSelection({4, 2, 9, 5});
  EXPECT_EQ(m.AASelection, (TSelectionRect{2, 2, 3, 5}));
  m.SetDnaSelection({5, 1, 7, 1});
  EXPECT_EQ(m.AASelection, (TSelectionRect{2, 1, 3, 1})) << "partly covered codons are included";
  m.SetDnaSelection({1, 0, 1, 0});
  EXPECT_EQ(m.AASelection, (TSelectionRect{1, 0, 1, 0}));
  m.SetAASelection({2, 3, 3, 4});
  EXPECT_EQ(m.DnaSelection, (TSelectionRect{4, 3, 9, 4}));
  m.SetAASelection({1, 0, 1, 0});
  EXPECT_EQ(m.DnaSelection, (TSelectionRect{1, 0, 3, 0}));
}

TEST(CodonTranslationSelectionMap, ValidationNamesTheFirstFailedCheck) {
  const struct {
    bool dna;
    TSelectionRect r;
    const char* message;
  } cases[] = {
      {true, {0, 0, 5, 0}, "DnaSelection.Left=0 but the min value is 1"},
      {true, {6, 0, 5, 0}, "DnaSelection.Left=6 is greater than DnaSelection.Right=5"},
      {true, {1, 4, 5, 3}, "DnaSelection.Top=4 is greater than DnaSelection.Bottom=3"},
      {false, {3, 0, 2, 0}, "DnaSelection.Left=7 is greater than DnaSelection.Right=6"},
      {false, {0, 0, 2, 0}, "DnaSelection.Left=-2 but the min value is 1"},
  };
  for (const auto& c : cases) {
    TCodonTranslationSelectionMap m;
    try {
      if (c.dna)
        m.SetDnaSelection(c.r);
      else
        m.SetAASelection(c.r);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TCodonTranslationSelectionMap m;
  m.AASelection = {2, 0, 1, 0};
  m.DnaSelection = {1, 0, 3, 0};
  EXPECT_THROW(m.Validate(), EKestError);
}

}  // namespace kest
