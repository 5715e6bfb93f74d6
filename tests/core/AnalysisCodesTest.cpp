#include <gtest/gtest.h>

#include "analysis/ProcessPack.h"
#include "core/ActiveDataType.h"
#include "core/AnalysisCodes.h"
#include "core/VersionInfo.h"
#include "support/TestSupport.h"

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

TEST(AnalysisCodes, DivergenceTimeFamilies) {
  struct {
    TDistTreeDlgOption op;
    bool mlTiming, blensOrLs, blens, deduRoda;
  } cases[] = {
      {dtdoRizIvozML, true, false, false, false},
      {dtdoDeduRodaML, true, false, false, true},
      {dtdoRidtML, true, false, false, false},
      {dtdoLbsTiming, true, false, false, false},
      {dtdoRizIvozBLens, false, true, true, false},
      {dtdoRizIvozLS, false, true, false, false},
      {dtdoDeduRodaBlens, false, true, true, true},
      {dtdoRidtLS, false, true, false, false},
      {dtdoRidtBlens, false, true, true, false},
      {dtdoMLTree, false, false, false, false},
      {dtdoRizIvozCalibrations, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMLTimingOperation(c.op), c.mlTiming) << c.op;
    EXPECT_EQ(IsBlensOrLsOperation(c.op), c.blensOrLs) << c.op;
    EXPECT_EQ(IsBlensOperation(c.op), c.blens) << c.op;
    EXPECT_EQ(IsDeduRodaOperation(c.op), c.deduRoda) << c.op;
    EXPECT_EQ(IsRizIvozFamilyOperation(c.op), c.mlTiming || c.blensOrLs) << c.op;
  }
  for (TProcessType t : {ppRizIvozML, ppRizIvozBLens, ppRizIvozLS, ppRidtMl, ppRidtBlens, ppRidtLs,
                         ppLbsTiming, ppDeduRodaML, ppDeduRodaBlens}) {
    TProcessPack pack{ppML, t};
    EXPECT_TRUE(IsRizIvozFamilyPack(pack)) << t;
  }
  TProcessPack other{ppML, ppInfer};
  EXPECT_FALSE(IsRizIvozFamilyPack(other));
}

TEST(AnalysisCodes, MaxThreadsByCoresAndOperation) {
  struct Restore {
    ~Restore() {
      SetNumberOfCoresQuery({});
      SetActiveSeqDataKindQuery({});
    }
  } restore;
  TActiveSeqDataKind kind;
  SetActiveSeqDataKindQuery([&] { return kind; });
  const TDistTreeDlgOption all[] = {dtdoPairwiseDist, dtdoMLTree, dtdoNJTree,    dtdoMLModelTest,
                                    dtdoMLDorirOzodu, dtdoZEZI,   dtdoUPGMATree, dtdoRizIvozBLens};
  SetNumberOfCoresQuery([] { return 2; });
  for (TDistTreeDlgOption op : all) EXPECT_EQ(MaxThreadsForOperation(op), 1) << op;

  SetNumberOfCoresQuery([] { return 16; });
  EXPECT_EQ(GetNumberOfCores(), 16);
  struct {
    TDistTreeDlgOption op;
    int threads;
  } cases[] = {{dtdoMLTree, 4},        {dtdoNJTree, 8},      {dtdoPairwiseDist, 15},
               {dtdoZEZI, 4},          {dtdoEpML, 4},        {dtdoMLInferAncSeqVorel, 4},
               {dtdoMPTree, 8},        {dtdoUPGMATree, 8},   {dtdoMETree, 8},
               {dtdoRizIvozBLens, 15}, {dtdoMLModelTest, 6}, {dtdoMLDorirOzodu, 6}};
  for (const auto& c : cases) EXPECT_EQ(MaxThreadsForOperation(c.op), c.threads) << c.op;
  // Model tests may use more threads on amino-acid and coding data.
  kind = {true, true, false};
  EXPECT_EQ(MaxThreadsForOperation(dtdoMLModelTest), 8);
  kind = {true, false, true};
  EXPECT_EQ(MaxThreadsForOperation(dtdoMLDorirOzodu), 8);
  kind = {true, false, false};
  EXPECT_EQ(MaxThreadsForOperation(dtdoMLModelTest), 6);

  // One processor or a failed query still leaves one thread.
  SetNumberOfCoresQuery([] { return 1; });
  EXPECT_EQ(MaxThreadsForOperation(dtdoPairwiseDist), 1);
  SetNumberOfCoresQuery([] { return -1; });
  EXPECT_EQ(MaxThreadsForOperation(dtdoMLTree), 1);
  SetNumberOfCoresQuery({});
  EXPECT_GE(GetNumberOfCores(), 1);
}

TEST(AnalysisCodes, KaoHeaderGoesOnTop) {
  TStringList list{"[ DataSettings ]", "datatype = snNucleotide"};
  WriteKaoHeader(list, [](const std::string& k, const std::string& v) {
    std::string key = k;
    key.resize(20, ' ');
    return key + "= " + v;
  });
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list[0], "; Please do not edit this file! If this file is modified, results are unpredictable.");
  EXPECT_EQ(
      list[1],
      "; Instead of modifying this file, simply create a new Kest Analysis Options file by using Kest.");
  EXPECT_EQ(list[2], "[ Kestinfo ]");
  EXPECT_EQ(list[3], "ver                 = 12261022-x86_64 linux");
  EXPECT_EQ(list[4], "[ DataSettings ]");
  EXPECT_EQ(list[5], "datatype = snNucleotide");
  TStringList empty;
  WriteKaoHeader(empty, [](const std::string& k, const std::string& v) { return k + "=" + v; });
  ASSERT_EQ(empty.Count(), 4);
  EXPECT_EQ(empty[3], "ver=" + GetBuildString() + " linux");
}

namespace {
// Captures the request of the custom dialog and answers as the user would.
class TCustomDlgProbe : public test::TRecordingUIServices {
 public:
  int CustomMessageDlg(TCustomMsgRequest& request) override {
    Seen = request;
    request.Checked = !request.Checked;
    return request.OptionSwitch ? mrNo : mrAbort;
  }
  TCustomMsgRequest Seen;
};
}  // namespace

TEST(AnalysisCodes, CustomMessageDlgPassesTheRequestThrough) {
  TCustomDlgProbe probe;
  IUIServices* previous = SetUIServices(&probe);
  bool checked = true;
  const std::string closeQuestion = "Are you sure you want to close Kest?                ";
  int r = ShowCustomMessageDlg(closeQuestion, "Closing Kest", "Do not ask me when closing Kest again.",
                               checked, kCustomMsgOptionSwitch | 2, 17);
  EXPECT_EQ(r, mrNo);
  EXPECT_FALSE(checked);
  EXPECT_TRUE(probe.Seen.OptionSwitch);
  EXPECT_TRUE(probe.Seen.CloseQuestion);
  EXPECT_EQ(probe.Seen.Caption, "Closing Kest");
  EXPECT_EQ(probe.Seen.Message, closeQuestion);
  EXPECT_EQ(probe.Seen.CheckBoxCaption, "Do not ask me when closing Kest again.");
  EXPECT_EQ(probe.Seen.HelpContext, 17);

  r = ShowCustomMessageDlg("Are you sure you want to close Kest?", "c", "b", checked, 2, 0);
  EXPECT_EQ(r, mrAbort);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(probe.Seen.OptionSwitch);
  EXPECT_FALSE(probe.Seen.CloseQuestion);  // only the text with its sixteen blanks is the close question
  SetUIServices(previous);
}

}  // namespace kest
