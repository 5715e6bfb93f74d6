#include "analysis/AnalysisSummary.h"

#include <gtest/gtest.h>

namespace kest {

TEST(AnalysisSummary, CalculatedValuesArePaddedAndReplacedByName) {
  TAnalysisSummary s;
  EXPECT_TRUE(s.CalculatedValues().empty());
  s.AddCalculatedValue("Sites with coverage gte 95%", "120");
  s.AddCalculatedValue("Kest Thread Start Time", "2024-01-02 10:00:00");
  s.AddCalculatedValue("A name that is longer than forty characters in all", "x");
  s.AddCalculatedValue("KEST THREAD START TIME", "2024-01-02 11:00:00");
  const std::vector<std::string> expected = {
      "Sites with coverage >= 95%              = 120",
      "KEST THREAD START TIME                  = 2024-01-02 11:00:00",
      "A name that is longer than forty characters in all= x",
  };
  EXPECT_EQ(s.CalculatedValues(), expected);
}

}  // namespace kest
