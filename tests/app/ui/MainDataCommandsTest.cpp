// The main window's Select Taxa and Groups on sequence data: the taxa window opens on the explorer's group
// tag, and what it changes reaches the open sequence data explorer.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/KestMainForm.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Opens a seven-sequence file through the main window, takes one taxon out in the modal taxa
// dialog, then compares what the dialog showed, the data object and the explorer. All of them work
// on the one global active data set, so the explorer has to be visible before the data are read,
// and the data are closed while the main window still exists.
TEST(MainDataCommands, SelectTaxaAndGroupsRefreshesTheOpenSequenceExplorer) {
  test::TAnsweringQtUI ui;
  test::RecordingUI().Clear();
  InstallDataFileOpener();
  RegisterTaxaGpsDlg();
  RegisterSeqDataExplorer();
  {
    // The inner block destroys the form before the window factories are cleared below.
    TKestForm form(QStringList{"kest"});
    form.show();
    form.AnalyzeBtnClick();
    const std::string file = test::DataPath("formats/native/biopython-sequential.kst").string();
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      // Queued, so accept runs only after this handler has returned.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    form.Action("OpenFileAction")->trigger();
    ASSERT_TRUE(
        test::ProcessEventsUntil([] { return SeqDataExplorer() && SeqDataExplorer()->isVisible(); }, 10000));
    TV_SeqDataExplorer* e = SeqDataExplorer();
    auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
    ASSERT_NE(data, nullptr);
    const int before = data->OtuInfos->NoOfSelOtus();
    ASSERT_EQ(before, 7);

    int shownTag = -1;
    // Set up before the trigger, because the test gets no control back while the modal dialog
    // runs.
    test::WhenModal<TTaxaGpsDlg>([&shownTag](TTaxaGpsDlg* dlg) {
      shownTag = dlg->GroupTagSourceComboBox->currentIndex();
      const auto found =
          dlg->GroupTreeView->findItems(QStringLiteral("Pan"), Qt::MatchContains | Qt::MatchRecursive);
      ASSERT_FALSE(found.isEmpty());
      // The item must be in view for its rectangle to be clickable; that rectangle is in viewport
      // coordinates, so the click goes to the viewport.
      dlg->GroupTreeView->scrollToItem(found[0]);
      const QRect r = dlg->GroupTreeView->visualItemRect(found[0]);
      QTest::mouseClick(dlg->GroupTreeView->viewport(), Qt::LeftButton, {},
                        QPoint(r.left() + 8, r.center().y()));
      // Closes on the next pass of the event loop, after the click has been handled.
      QTimer::singleShot(0, dlg, [dlg] { dlg->CloseFormActionExecute(); });
    });
    form.Action("SelectTaxaGroupAction")->trigger();
    EXPECT_EQ(shownTag, e->GetGroupTagIndex());
    // One click takes out one taxon: 7 before, 6 now.
    EXPECT_EQ(data->OtuInfos->NoOfSelOtus(), before - 1);
    EXPECT_FALSE(data->OtuInfos->IsDirty) << "the explorer took the change";
    EXPECT_EQ(VS_SeqDataExplorer()->NoOfSelTaxa, before - 1);
    EXPECT_TRUE(e->Changes().SubsetChanged);
    ActiveData().CloseActiveData();
  }
  RegisterDataWindowFactory(adoSeqDataExplorer, nullptr);
  RegisterDataWindowFactory(adoTaxaGpsDlg, nullptr);
}

}  // namespace
}  // namespace kest
