// The mutation detail window's ancestral inference as a user runs it: the species alignment comes from the
// loopback Vorel stand-in, the main window's command runs the likelihood or parsimony analysis on the
// built-in species tree, and the tree explorer opens at the mutation's site, rooted on the service's
// outgroup, with the species pictures beside their taxa.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "analysis/AnalysisOptionsSource.h"
#include "analysis/VorelRun.h"
#include "app/KestMainForm.h"
#include "app/MutationDiagnosisHost.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTreeCmds.h"
#include "results/TreeDisplaySetup.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"
#include "tumour/VorelRecords.h"
#include "tumour/VorelStandIn.h"
#include "tumour/ui/MutationDetailViewForm.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {
namespace {

using test::RecordingUI;

TTreeViewForm* NewExplorer(const QList<QWidget*>& before, bool shown = true) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w) && (t->isVisible() || !shown))
      return t;
  return nullptr;
}

// The taxa at the root's sides: the top-level clades of the Newick text, tips by name.
std::vector<std::string> RootSides(const std::string& newick) {
  std::vector<std::string> out;
  int depth = 0;
  std::string part;
  for (char ch : newick) {
    if (ch == '(' && depth++ == 0) continue;
    if (ch == ')' && --depth == 0) break;
    if (ch == ',' && depth == 1) {
      out.push_back(part);
      part.clear();
      continue;
    }
    part += ch;
  }
  out.push_back(part);
  for (std::string& s : out) s = s.substr(0, s.find(':'));
  return out;
}

class VorelAncestors : public ::testing::Test {
 protected:
  // Before any of the suite's forms starts its threads (see TVorelStandIn::BeforeForms).
  static void SetUpTestSuite() {
    setenv("KEST_VOREL_POLL_MS", "20", 1);
    test::TVorelStandIn::BeforeForms();
  }
  void SetUp() override {
    setenv("KEST_VOREL_POLL_MS", "20", 1);
    // Tree windows of earlier tests in this program remember their display here; these start from none.
    ForgetTreeDisplays();
    Server = &test::TVorelStandIn::Shared();
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    RegisterMutationExplorer(MutationDiagnosisHost(Form));
    FPrevious = SetSharedAnalysisOptions(&Options);
    Form.show();
  }
  void TearDown() override {
    SetSharedAnalysisOptions(FPrevious);
    CloseTreeWindows();
    delete MutationExplorerForm();
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }

  static void ForgetTreeDisplays() {
    for (int kind : {0, 1, 2, 4}) std::filesystem::remove(BoxSettingsFile(kind));
  }

  // Closed without the prompt to save their session.
  static void CloseTreeWindows() {
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TTreeViewForm*>(w)) w->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  test::TVorelStandIn* Server = nullptr;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(VorelAncestors, TheDetailWindowsAncestorsOpenTheSpeciesTreeAtTheMutationsSite) {
  // The second prediction is about site 61 of transcript NM_007294.
  std::vector<std::unique_ptr<TMutationDiagnosis>> records;
  {
    std::ifstream in(test::DataPath("vorel/predictions.txt"));
    for (std::string line; std::getline(in, line);) {
      TVorelRow values;
      if (ParseRowValues(SplitVorelCommaText(line), values))
        records.push_back(std::make_unique<TMutationDiagnosis>(values));
    }
  }
  ASSERT_GE(records.size(), 2u);
  const struct {
    const char* Item;
    bool Likelihood;
    bool RememberedTopology;  // the user's last tree window showed topology only
  } cases[] = {{"Infer Ancestral Seqs (ML)", true, false},
               {"Infer Ancestral Seqs (MP)", false, false},
               {"Infer Ancestral Seqs (ML)", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + (c.RememberedTopology ? ", topology remembered" : ""));
    ForgetTreeDisplays();
    if (c.RememberedTopology) std::ofstream(BoxSettingsFile(0)) << "{\"ShowTopologyOnly\": true}\n";
    Server->Reset();
    Server->SearchReply("nmid=NM_007294",
                        "<?xml version=\"1.0\"?>\n<Results><Result><nmid>NM_007294</nmid>"
                        "</Result></Results>");
    Server->Alignment("NM_007294", test::ReadFileBytes(test::DataPath("vorel/NM_SPECIES46.kst")));
    TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
    explorer->ShowDetailViewActionExecute();
    TMutationDetailViewForm* detail = MutationDetailViewForm();
    ASSERT_NE(detail, nullptr);
    detail->SetMutation(records[1].get());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    // Each change of the ML item, and whether the tree window was there when it came back on.
    std::vector<std::pair<bool, bool>> changes;
    const QMetaObject::Connection watch =
        QObject::connect(detail->AncMLAction, &QAction::enabledChanged,
                         [&](bool on) { changes.emplace_back(on, NewExplorer(before, false) != nullptr); });
    RecordingUI().Clear();
    test::ClickDropDown(detail->AncestorsButton, QString::fromUtf8(c.Item));
    TTreeViewForm* w = nullptr;
    EXPECT_TRUE(test::ProcessEventsUntil(
        [&] { return (w = NewExplorer(before)) != nullptr && detail->AncMLAction->isEnabled(); }, 60000));
    QObject::disconnect(watch);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(VorelRunsPending(), 0);
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
    EXPECT_TRUE(detail->AncParsimonyAction->isEnabled());

    TTreeBox* box = w->CurrentTreeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->NoOfOTUs(), 46);
    EXPECT_TRUE(box->GetShowCharState());
    // The focal site: the boxes and the ancestors panel are at site 61.
    EXPECT_EQ(box->SiteIndex(), 60);
    if (w->SideToolbar().Built()) {
      EXPECT_EQ(w->SideToolbar().AncestorsFrame->AncSiteNumSpinEdit->value(), 61);
    }
    std::string newick;
    box->GetNewickTree(false, newick);
    const std::vector<std::string> sides = RootSides(newick);
    EXPECT_EQ(sides.size(), 2u) << newick;
    EXPECT_NE(std::find(sides.begin(), sides.end(), "Lamprey"), sides.end()) << newick;
    // The likelihood tree has branch lengths and is shown as topology (a parsimony tree has none).
    if (c.Likelihood) {
      EXPECT_TRUE(box->ShowTopologyOnly());
    }
    // The ten pictures, each beside the taxon it shows.
    int pictures = 0;
    for (int i = 1; i <= box->NoOfOTUs(); ++i) {
      TNodeAttrib a;
      if (!box->GetSubtreeAttrib(a, i) || !a.ShowImage || a.Bitmap.Empty()) continue;
      ++pictures;
      EXPECT_EQ(std::string(a.Bitmap.Bytes.begin(), a.Bitmap.Bytes.begin() + 2), "BM");
      EXPECT_GT(a.Bitmap.Width * a.Bitmap.Height, 0) << box->GetOTUName(i);
      bool known = false;
      for (const TSpeciesPicture& p : kSpeciesPictures) {
        std::string taxon = p.Taxon;
        std::replace(taxon.begin(), taxon.end(), '_', ' ');
        known = known || taxon == box->GetOTUName(i);
      }
      EXPECT_TRUE(known) << box->GetOTUName(i);
    }
    EXPECT_EQ(pictures, 10);
    w->resize(1000, 900);
    if (!c.RememberedTopology) test::SaveScreenshot(w, c.Likelihood ? "vorel_ml_tree" : "vorel_mp_tree");
    CloseTreeWindows();
    ActiveData().CloseActiveData();
  }
}

}  // namespace
}  // namespace kest
