#include <gtest/gtest.h>

#include "SeqDataBuilder.h"
#include "core/ActiveDataType.h"
#include "core/AppFlags.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PleaseWait.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "shell/ActiveDataShell.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TDomainSpec;
using test::TScopedSeqExplorerState;
using test::TTaxonSpec;

namespace {

class TStubShell : public IActiveDataShell {
 public:
  std::string GetActiveDataFileName() const override { return "/data/x.kst"; }
  std::string GetActiveDataTitle() const override { return "My title"; }
  std::string GetActiveDataDescription() const override { return ""; }
  void SetCompositionStatsRunning(bool running) override {
    Running = running;
    ++Calls;
  }
  bool CompositionStatsRunning() const override { return Running; }
  bool Running = false;
  int Calls = 0;
};

class TScopedShell {
 public:
  TScopedShell() : FPrevious(SetActiveDataShell(&Shell)) {}
  ~TScopedShell() { SetActiveDataShell(FPrevious); }
  TStubShell Shell;

 private:
  IActiveDataShell* FPrevious;
};

// A reader's data set of the given size without taxon records (the size checks need no sequences).
bool StatsRunningAfterInitialize(int32_t taxa, int32_t sites, bool developer) {
  TScopedShell shell;
  SetIsDeveloper(developer);
  auto d = TD_InputSeqData::CreateWithoutWindow();
  d->IsAmino = true;
  d->NoOfTaxa = taxa;
  d->NoOfSites = sites;
  d->Initialize();
  SetIsDeveloper(false);
  return shell.Shell.Running;
}

class TFakePleaseWaitView : public IPleaseWaitView {
 public:
  void Show() override { FVisible = true; }
  void Hide() override { FVisible = false; }
  void Close() override { FVisible = false; }
  void SetVisible(bool on) override { FVisible = on; }
  bool Visible() const override { return FVisible; }
  void SetCaption(const std::string&) override {}
  void SetAction(const std::string&) override {}
  void SetBarPosition(int) override {}
  void SetShowCancel(bool) override {}
  bool CancelButtonShown() const override { return false; }
  bool CancelPressed() const override { return false; }
  void SetMarquee() override {}
  void SetTimerEnabled(bool) override {}
  void SetPosition(TPosition) override {}
  void ProcessMessages() override {}

 private:
  bool FVisible = false;
};

// Recording services whose please-wait objects get a window.
class TUIWithPleaseWaitWindows : public test::TRecordingUIServices {
 public:
  TUIWithPleaseWaitWindows() : FPrevious(SetUIServices(this)) {}
  ~TUIWithPleaseWaitWindows() override { SetUIServices(FPrevious); }
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override {
    return std::make_unique<TFakePleaseWaitView>();
  }

 private:
  IUIServices* FPrevious;
};

}  // namespace

TEST(SeqDataLifecycle, CreatedAndDestroyedWithoutInitializeKeepsDefaults) {
  TUIWithPleaseWaitWindows ui;
  auto d = std::make_unique<TD_InputSeqData>();
  EXPECT_EQ(d->NoOfTaxa, -1);
  EXPECT_EQ(d->NoOfSites, -1);
  EXPECT_EQ(d->GapSym, '-');
  EXPECT_EQ(d->MissSym, '?');
  EXPECT_EQ(d->IdenSym, '.');
  EXPECT_TRUE(d->CodeTable.empty());
  EXPECT_TRUE(d->PendingUpdates.none());
  EXPECT_EQ(d->OtuInfos, nullptr);
  EXPECT_EQ(d->DispTaxaList, nullptr);
  ASSERT_NE(d->PleaseWait, nullptr);
  EXPECT_TRUE(d->PleaseWait->HasWindow());
  EXPECT_FALSE(TD_InputSeqData::CreateWithoutWindow()->PleaseWait->HasWindow());
  d.reset();
  EXPECT_TRUE(ui.Log().empty());
}

TEST(SeqDataLifecycle, CompositionStatisticsOffAboveTwoBillionCellsOutsideDeveloperMode) {
  EXPECT_TRUE(StatsRunningAfterInitialize(50000, 50000, false));
  EXPECT_FALSE(StatsRunningAfterInitialize(50000, 50000, true));
  EXPECT_FALSE(StatsRunningAfterInitialize(40000, 50000, false));  // exactly 2,000,000,000
}

TEST(SeqDataLifecycle, DestructionMarksCompositionStatisticsNotRunning) {
  TScopedShell shell;
  shell.Shell.Running = true;
  { auto d = TD_InputSeqData::CreateWithoutWindow(); }
  EXPECT_FALSE(shell.Shell.Running);
}

TEST(SeqDataLifecycle, CodingDataWithoutCodeTableGetsTheStandardCode) {
  auto d = BuildSeqData({{"a", "ATGAAA"}, {"b", "ATGAAG"}}, true, true, {{"g", "g", 0, 5}});
  EXPECT_EQ(d->GetCodeTable(), StandardCodeTable());
  ASSERT_NE(d->CodonInfo, nullptr);
  EXPECT_EQ(d->CodonInfo->CodeTable(), StandardCodeTable());
  for (auto flag : {puNucSiteAttrs, puAminoSiteAttrs, puRecount, puCodonDegeneracy, puIdentifyCodons,
                    puTranslate, puCoverageAttrs})
    EXPECT_TRUE(d->IsPending(flag)) << flag;
  EXPECT_FALSE(d->IsPending(puSitePositionTypes));
}

TEST(SeqDataLifecycle, DisplayedTaxaFollowTheShowOnlySelectedSwitches) {
  TScopedSeqExplorerState vs;
  auto d = BuildSeqData({{"a", "AC"}, {"b", "AC", "", false}, {"c", "AC"}, {"d", "AC"}}, true, false);
  d->OtuInfos->GetInfo(3)->IsHidden = true;
  d->UpdateDispTaxaList();
  EXPECT_EQ(d->DispTaxaList->Count(), 4);
  for (bool* flag : {&vs.State.ShowOnlySelected, &vs.State.RestrictToUsedTaxa}) {
    *flag = true;
    d->UpdateDispTaxaList();
    ASSERT_EQ(d->DispTaxaList->Count(), 2);
    EXPECT_EQ(d->GetTaxonName(0), "a");
    EXPECT_EQ(d->GetTaxonName(1), "c");
    EXPECT_EQ(vs.State.DispTaxaCount, 2);
    *flag = false;
  }
}

TEST(SeqDataLifecycle, AccessorsOfDisplayRows) {
  auto d = BuildSeqData({{"a", "ACGT", "G1"}, {"b", "AGGT"}}, true, false);
  EXPECT_STREQ(d->GetSequence(1), "AGGT");
  EXPECT_EQ(d->FirstDispSeq, d->GetSequence(0));
  EXPECT_EQ(d->GetGroupName(0), "G1");
  EXPECT_TRUE(d->IsTaxonUsed(1));
  EXPECT_TRUE(d->HasGroupNames());
  EXPECT_EQ(d->GetTaxaNames()->Text(), "a\r\nb\r\n");
  d->DispTaxaList->SetValue(1, -1);
  EXPECT_EQ(d->GetTaxonName(1), "");
  EXPECT_FALSE(d->IsTaxonUsed(1));
  EXPECT_EQ(d->GetGeographicalInfo(1), nullptr);
  try {
    d->GetSequence(7);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Error in GetSequence: ", 0), 0u) << e.what();
  }
}

TEST(SeqDataLifecycle, SequenceListCopiesTheDataWithTheActiveTitle) {
  TScopedShell shell;
  auto d = BuildSeqData({{"a", "ACGT", "G1"}, {"b", "AGGT"}}, true, true, {{"g", "g", 0, 2}});
  auto list = d->GetSequenceList();
  EXPECT_EQ(list->Title, "My title");
  EXPECT_TRUE(list->IsDNA);
  EXPECT_TRUE(list->IsProteinCoding);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetItems(0)->SeqName, "a");
  EXPECT_EQ(list->GetItems(0)->GroupName, "G1");
  EXPECT_EQ(list->GetItems(1)->GetSeqData(), "AGGT");
}

TEST(SeqDataLifecycle, ProgressWithoutHooksShowsThePleaseWaitWindowAndNeverCancels) {
  TUIWithPleaseWaitWindows ui;
  auto d = std::make_unique<TD_InputSeqData>();
  EXPECT_FALSE(d->UpdateProgress(40, "Working"));
  EXPECT_TRUE(d->PleaseWait->Visible());
  EXPECT_EQ(d->PleaseWait->Action(), "Working");
  EXPECT_EQ(d->PleaseWait->PercentDone(), 40);
  d->ProgressFromThread = true;
  d->HidePleaseWait();
  EXPECT_TRUE(d->PleaseWait->Visible());
  d->ProgressFromThread = false;
  d->HidePleaseWait();
  EXPECT_FALSE(d->PleaseWait->Visible());
}

TEST(SeqDataLifecycle, ProgressGoesToTheThreadHookFirstThenTheRuntimeProgress) {
  auto d = TD_InputSeqData::CreateWithoutWindow();
  TRuntimeProgress progress;
  d->RuntimeProgress = &progress;
  progress.SetStopRequested(true);
  EXPECT_TRUE(d->UpdateProgress(10, "x"));
  EXPECT_EQ(progress.RunStatus().Values("Status"), "x");
  std::string seen;
  d->OnProgress = [&](int, const std::string& text) {
    seen = text;
    return false;
  };
  EXPECT_FALSE(d->UpdateProgress(20, "y"));
  EXPECT_EQ(seen, "y");
  EXPECT_FALSE(d->PleaseWait->Visible());
}

TEST(SeqDataLifecycle, ActiveDataSetAnswersTheDataKindQuery) {
  auto d = BuildSeqData({{"a", "ATG"}, {"b", "ATG"}}, true, true, {{"g", "g", 0, 2}});
  SetD_InputSeqData(d.get());
  EXPECT_TRUE(ActiveSeqDataKind().HasSeqData);
  EXPECT_TRUE(ActiveSeqDataKind().IsCoding);
  EXPECT_EQ(CurrentAllOtuInfo(), d->OtuInfos.get());
  d.reset();
  EXPECT_EQ(D_InputSeqData(), nullptr);
  EXPECT_FALSE(ActiveSeqDataKind().HasSeqData);
  EXPECT_EQ(CurrentAllOtuInfo(), nullptr);
}

}  // namespace kest
