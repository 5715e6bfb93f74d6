// The data windows as the main window reaches them: the genetic-code question of File > Open and the
// taxa-and-groups window created beside new data.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "formats/InputDataPrompts.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

// Biopython's NCBI table of that id, in the codon order of the code tables (tests/data/core/genetic_codes).
std::string NcbiTable(int id) {
  std::ifstream in(test::DataPath("core/genetic_codes/ncbi_translation_tables.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int n = 0;
    std::string letters;
    ls >> n >> letters;
    // A line that does not start with a number leaves n at 0, so it cannot match a positive id.
    // The first matching row wins.
    if (n == id) return letters;
  }
  // An unreadable file or an unlisted id ends here as an empty string, which shows up as a
  // mismatch in the caller's comparison.
  return {};
}

TEST(DataDialogsWiring, FileOpenOfCodingDataAsksForTheCodeAndBuildsTheTaxaWindow) {
  test::TScriptedQtUI ui;
  test::RecordingUI().Clear();
  InstallDataFileOpener();
  InstallGeneticCodePrompt();
  RegisterTaxaGpsDlg();
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  const std::string file = test::DataPath("formats/native/example.kst").string();
  bool asked = false;
  // Both handlers have to be in place before the action is triggered, since a modal dialog holds
  // up its caller until it closes. The inner one is armed while the file dialog is still open,
  // ahead of the code question.
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    test::WhenModal<TSelectGeneticCodeDlg>([&](TSelectGeneticCodeDlg* dlg) {
      asked = true;
      QListWidget* names = dlg->NamesLBx;
      QListWidgetItem* item = names->findItems("Vertebrate Mitochondrial", Qt::MatchExactly).value(0);
      ASSERT_NE(item, nullptr);
      // visualItemRect is in viewport coordinates, so a row scrolled out of view would put the
      // click outside the visible list.
      names->scrollToItem(item);
      const QRect r = names->visualItemRect(item);
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
      QTest::mouseClick(dlg->OkBtn, Qt::LeftButton);
    });
    d->selectFile(QString::fromStdString(file));
    // Queued, so the dialog is accepted from the event loop after this handler has returned, not
    // from inside it.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  form.Action("OpenFileAction")->trigger();
  test::ProcessEventsUntil([] { return ActiveData().HasActiveSequenceData(); }, 10000);
  ASSERT_TRUE(ActiveData().HasActiveSequenceData());
  EXPECT_TRUE(asked);
  auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
  EXPECT_EQ(data->CodeTableName, "Vertebrate Mitochondrial");
  // Checks the letters as well as the name. NCBI numbers the vertebrate mitochondrial code 2.
  EXPECT_EQ(data->CodeTable, NcbiTable(2));
  auto* taxa = ActiveData().ObjectAs<TTaxaGpsDlg>(adoTaxaGpsDlg);
  ASSERT_NE(taxa, nullptr);
  EXPECT_EQ(taxa->Root()->text(0), "All");
  int taxonNodes = 0;
  // A taxon directly under the root counts as 1, any other child as its number of children: two
  // groups of three plus one ungrouped taxon give 7.
  for (int i = 0; i < taxa->Root()->childCount(); ++i)
    taxonNodes += TTaxaGpsDlg::IsTaxonNode(taxa->Root()->child(i)) ? 1 : taxa->Root()->child(i)->childCount();
  EXPECT_EQ(taxonNodes, data->NoOfTaxa);
  ActiveData().CloseActiveData();
  EXPECT_EQ(ActiveData().Object(adoTaxaGpsDlg), nullptr);
  // The factory and the prompt outlive the form, so both are cleared for the tests that run next.
  RegisterDataWindowFactory(adoTaxaGpsDlg, nullptr);
  SetGeneticCodePrompt(nullptr);
}

}  // namespace
}  // namespace kest
