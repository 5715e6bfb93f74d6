#include <gtest/gtest.h>

#include "core/AnalysisCodes.h"

namespace kest {

TEST(AnalysisCodes, DataTypeNames) {
  EXPECT_EQ(DataTypeToDisplayString(2), "Nucleotide (Non-coding)");
  EXPECT_EQ(DataTypeToDisplayString(24), "Nucleotide(Coding)");
  EXPECT_EQ(DataTypeToDisplayString(3), "Amino Acid");
  EXPECT_EQ(DataTypeToDisplayString(4), "Distance Matrix (Kest format)");
  EXPECT_EQ(DataTypeToDisplayString(1), "");
  struct {
    const char* text;
    int code;
  } cases[] = {{"Nucleotide (Non-coding)", 2},
               {"Nucleotide(Coding)", 2},
               {"Amino Acid", 3},
               {"Distance Matrix (Kest format)", 4},
               {"DNA", 2},
               {"Rna", 2},
               {"snNucleotide", 2},
               {"PROTEIN", 3},
               {"snProtein", 3},
               {"Distance", 4},
               {"snDistance", 4},
               {"amino acid", 0},  // display names compare exactly
               {"nucleotide (non-coding)", 0},
               {"", 0},
               {"coding", 0}};
  for (const auto& c : cases) EXPECT_EQ(StringToDataType(c.text), c.code) << c.text;
}

TEST(AnalysisCodes, ExportKindsAndFormats) {
  struct {
    int kind, format;
    const char* ext;
    bool display, saveOnly, text;
  } cases[] = {
      {0, 8, "", false, false, false},      {1, 7, "", false, false, false},
      {2, 4, ".txt", false, false, true},   {3, 4, ".txt", false, false, true},
      {4, 3, ".csv", true, false, false},   {5, 3, ".csv", false, true, false},
      {6, 1, ".xls", true, false, false},   {7, 1, ".xls", false, true, false},
      {8, 0, ".xlsx", true, false, false},  {9, 0, ".xlsx", false, true, false},
      {10, 6, ".fas", false, false, false}, {11, 7, "", false, false, false},
      {12, 2, ".ods", true, false, false},  {13, 2, ".ods", false, true, false},
      {14, 7, "", false, false, false},     {200, 7, "", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExportTypeToSpreadsheetFormat(c.kind), c.format) << c.kind;
    EXPECT_EQ(ExportTypeExtension(c.kind), c.ext) << c.kind;
    EXPECT_EQ(IsDisplayExportType(c.kind), c.display) << c.kind;
    EXPECT_EQ(IsSaveOnlyExportType(c.kind), c.saveOnly) << c.kind;
    EXPECT_EQ(IsTextExportType(c.kind), c.text) << c.kind;
  }
  const char* ext[] = {".xlsx", ".xls", ".ods", ".csv", ".txt", ".kst", ".fas", "", ""};
  for (int f = 0; f <= 8; ++f) {
    EXPECT_EQ(SpreadsheetFormatExtension(f), ext[f]) << f;
    EXPECT_EQ(IsSpreadsheetFormat(f), f <= 3) << f;
  }
  EXPECT_EQ(SpreadsheetFormatExtension(-1), "");
  EXPECT_FALSE(CanOfferXlsExport());
}

TEST(AnalysisCodes, SessionTargetsAndCalibrations) {
  EXPECT_EQ(GetSessionVersionPair().Target, 1);
  EXPECT_EQ(GetSessionVersionPair().FloatBytes, 10);
  for (int t : {1, 3, 4, 5, 6, 10}) EXPECT_TRUE(TargetUsesExtendedFloats(t)) << t;
  for (int t : {0, 2, 7, 8, 9, 11}) EXPECT_FALSE(TargetUsesExtendedFloats(t)) << t;
  const int expected[] = {0, 1, 2, 8, 9, 9};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(DensityKindToCalibrationType(k), expected[k]) << k;
  EXPECT_EQ(DensityKindToCalibrationType(-1), 9);
}

}  // namespace kest
