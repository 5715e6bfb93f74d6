// The outgroup prompt on the real taxa-groups dialog: the taxa moved to the outgroup list become the
// analysis's outgroup.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <fstream>

#include "analysis/AnalysisInfo.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ui/OutgroupDialog.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Goes from opening a file to the flag on the taxon. The queued answers are used up in order, so
// they must match the sequence of questions.
TEST(OutgroupDialog, TaxaMovedToTheOutgroupListBecomeTheOutgroup) {
  test::TAnsweringQtUI ui;
  test::RecordingUI().Clear();
  InstallAnalysisInfoParts();
  InstallDataFileOpener();
  const auto file = test::MakeTempDir("outgroup_dialog") / "four.fas";
  std::ofstream(file) << ">t0\nACGTA\n>t1\nACGTT\n>t2\nACCTA\n>t3\nAGGTA\n";
  test::RecordingUI().QueueAnswer(mrYes);  // nucleotide
  test::RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  const TAllOtuInfo& taxa = *D_InputSeqData()->OtuInfos;
  std::vector<TOtuInfo*> used;
  for (int i = 0; i < taxa.Count(); ++i) used.push_back(taxa.GetInfo(i));
  ASSERT_EQ(used.size(), 4u);
  const TOtuInfo* chosen = used[2];
  InstallOutgroupDialog();
  // Registered before the prompt, which blocks until the dialog closes. Selecting by text sets
  // every row, so nothing but t2 is moved.
  test::WhenModal<TTaxaGpsDlg>([](TTaxaGpsDlg* d) {
    ASSERT_TRUE(d->OutgroupMode());
    QListWidget* available = d->AvailableOutgroupTaxaLb;
    ASSERT_EQ(available->count(), 4);
    for (int row = 0; row < available->count(); ++row)
      available->item(row)->setSelected(available->item(row)->text() == "t2");
    d->AddTaxaToOutgroupBtnClick();
    d->close();
  });
  TAnalysisInfo info;
  info.InitialUsrOperation = dtdoMLClockTest;
  // The analysis gets its own list, but the pointers lead to the same taxa, which is why the flag
  // can be read through chosen afterwards.
  info.SetMyUsedOtuInfos(std::make_unique<std::vector<TOtuInfo*>>(used));
  test::RecordingUI().QueueAnswer(mrOk);
  SetNumSingleThreadedMLAnalyses(1);
  EXPECT_EQ(PromptForOutgroup(info, nullptr), 1);
  // The count of running analyses must be the same after the prompt as before it.
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 1);
  EXPECT_TRUE(chosen->IsOutgroup);
  int in = 0, out = 0;
  info.CountOutgroupTaxa(in, out);
  // One taxon out and three in account for the four that were read.
  EXPECT_EQ(out, 1);
  EXPECT_EQ(in, 3);
  // The dialog hook, the active data and the count are process-wide, so they are reset for later
  // tests. The data is closed after the last use of the taxon pointers.
  SetOutgroupDialog(nullptr);
  ActiveData().CloseActiveData();
  SetNumSingleThreadedMLAnalyses(0);
}

}  // namespace
}  // namespace kest
