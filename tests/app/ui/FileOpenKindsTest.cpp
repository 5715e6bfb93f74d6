// File > Open with the common extensions of alignments and trees: each file opens as the data or the tree it
// holds, also where its extension names another kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/KestMainForm.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace file_open_kinds_test {

namespace fs = std::filesystem;
using test::RecordingUI;

constexpr int kAnalyze = 22;  // the Analyze button of the FASTA question

TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

std::vector<std::string> Texts() {
  std::vector<std::string> t;
  for (const auto& s : RecordingUI().Log()) t.push_back(s.Kind + ": " + s.Text);
  return t;
}

class FileOpenKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    CloseExplorers();
    fs::current_path(Cwd);
  }
  static void CloseExplorers() {
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Chooses the file in the open dialog of File > Open.
  void OpenFromMenu(const fs::path& file) {
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    test::ClickThrough(Form.menuBar(), "File", {"Open A File/Session ..."});
  }
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  const fs::path Cwd = fs::current_path();
};

enum TOutcome { oData, oTree };

TEST_F(FileOpenKinds, EachExtensionOpensAsTheKindItHolds) {
  const struct {
    const char* Source;  // below tests/data
    const char* Name;    // the name it is opened under
    TOutcome Outcome;
    int Count;                 // taxa of the data, leaves of the tree
    std::vector<int> Answers;  // the questions on the way, in order
  } rows[] = {
      // Alignments: the data type and the coding question where the file does not tell.
      {"tree/corpus/aln.phy", "c60.phy", oData, 12, {mrYes, mrNo}},
      {"tree/corpus/aln.phy", "c60.phylip", oData, 12, {mrYes, mrNo}},
      {"tree/corpus/aln.phy", "c60.txt", oData, 12, {mrYes, mrNo}},
      {"foreign/clustalw.aln", "x.aln", oData, 8, {mrYes, mrNo}},
      {"opening/aligned.fas", "x.fasta", oData, 3, {kAnalyze, mrYes, mrNo}},
      {"opening/aligned.fas", "x.fa", oData, 3, {kAnalyze, mrYes, mrNo}},
      {"opening/aligned.fas", "x.fas", oData, 3, {kAnalyze, mrYes, mrNo}},
      {"opening/dna.nex", "x.nex", oData, 3, {mrNo}},
      {"opening/dna.nex", "x.nxs", oData, 3, {mrNo}},
      {"formats/native/biopython-sequential.kst", "x.kst", oData, 7, {}},
      {"formats/native/biopython-sequential.kst", "x.dat", oData, 7, {}},
      // Trees, among them a tree under the extension that PHYLIP alignments also use.
      {"tree/corpus/iqtree_plain.nwk", "x.nwk", oTree, 12, {}},
      {"tree/corpus/iqtree_plain.nwk", "x.tre", oTree, 12, {}},
      {"tree/corpus/iqtree_plain.nwk", "x.tree", oTree, 12, {}},
      {"tree/corpus/iqtree_plain.nwk", "x.phy", oTree, 12, {}},
      {"treeexplorer/iqtree_results/aln.phy.treefile", "aln.phy.treefile", oTree, 12, {}},
      {"treeexplorer/iqtree_results/aln.phy.contree", "aln.phy.contree", oTree, 12, {}},
  };
  const fs::path dir = test::MakeTempDir("open_kinds");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const fs::path file = dir / r.Name;
    fs::copy_file(test::DataPath(r.Source), file, fs::copy_options::overwrite_existing);
    RecordingUI().Clear();
    for (int answer : r.Answers) RecordingUI().QueueAnswer(answer);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    TTreeViewForm* explorer = nullptr;
    OpenFromMenu(file);
    const bool done = test::ProcessEventsUntil(
        [&] {
          RecordingUI().ProcessQueuedCalls();
          if (r.Outcome == oData) return ActiveData().HasActiveSequenceData();
          explorer = NewExplorer(before);
          return explorer && explorer->OriTreeBox().NoOfOTUs() > 0;
        },
        10000);
    ASSERT_TRUE(done) << ::testing::PrintToString(Texts());
    if (r.Outcome == oData) {
      EXPECT_EQ(ActiveData().DataFileName(), file.string());
      ASSERT_NE(D_InputSeqData(), nullptr);
      EXPECT_EQ(D_InputSeqData()->NoOfTaxa, r.Count);
      EXPECT_TRUE(NewExplorer(before) == nullptr);
      ActiveData().CloseActiveData();
    } else {
      EXPECT_EQ(explorer->OriTreeBox().NoOfOTUs(), r.Count);
      EXPECT_FALSE(ActiveData().HasActiveData());
      CloseExplorers();
    }
    // Every question was the one expected: none left over, none asked beyond them.
    int asked = 0;
    for (const auto& s : RecordingUI().Log()) asked += s.Kind == "question" || s.Kind == "dialog";
    EXPECT_EQ(asked, static_cast<int>(r.Answers.size())) << ::testing::PrintToString(Texts());
  }
}

// The readers ask nothing while they read: the opening road asks their question in their words and reads
// on with the answer, Yes to the file's data or tree, No to the reader's failure.
TEST_F(FileOpenKinds, AReadersQuestionIsAskedOnTheWayAndEachAnswerReadThrough) {
  const fs::path dir = test::MakeTempDir("open_questions");
  const fs::path tree = dir / "cut.nwk";
  {
    std::ifstream in(test::DataPath("tree/corpus/iqtree_plain.nwk"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
    test::WriteFileBytes(tree, text);
  }
  const fs::path data = dir / "declared.kst";
  fs::copy_file(test::DataPath("formats/native/errors/declared-taxa.kst"), data);
  const struct {
    fs::path File;
    TOutcome Outcome;
    int Answer;
    const char* Caption;
    const char* Asks;  // the start of the question
    TMsgDlgBtn Default;
    int Count;            // taxa of the data, leaves of the tree on Yes
    const char* Failure;  // the start of the error on No
  } rows[] = {
      {tree, oTree, mrYes, "Semicolon Missing", "While reading in your newick tree file", mbNo, 12, ""},
      {tree, oTree, mrNo, "Semicolon Missing", "While reading in your newick tree file", mbNo, 0,
       "Oh no! Failed to import the newick tree"},
      {data, oData, mrYes, "Warning", "The specified number of sequences in the format statement (4)", mbYes,
       3, ""},
      {data, oData, mrNo, "Warning", "The specified number of sequences in the format statement (4)", mbYes,
       0, "The specified number of sequences"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.File.filename().string() + (r.Answer == mrYes ? " Yes" : " No"));
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(r.Answer);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    TTreeViewForm* explorer = nullptr;
    const auto failure = [&] {
      for (const auto& shown : RecordingUI().Log())
        if (shown.Kind == "error" && shown.Text.find(r.Failure) != std::string::npos) return true;
      return false;
    };
    OpenFromMenu(r.File);
    const bool done = test::ProcessEventsUntil(
        [&] {
          RecordingUI().ProcessQueuedCalls();
          if (r.Count == 0) return failure();
          if (r.Outcome == oData) return ActiveData().HasActiveSequenceData();
          explorer = NewExplorer(before);
          return explorer && explorer->OriTreeBox().NoOfOTUs() > 0;
        },
        10000);
    ASSERT_TRUE(done) << ::testing::PrintToString(Texts());
    const auto log = RecordingUI().Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].Kind, "dialog");
    EXPECT_EQ(log[0].Caption, r.Caption);
    EXPECT_EQ(log[0].Text.rfind(r.Asks, 0), 0u) << log[0].Text;
    EXPECT_EQ(log[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(log[0].DefaultResult, ModalResultOfButton(r.Default));
    int asked = 0;
    for (const auto& shown : log) asked += shown.Kind == "question" || shown.Kind == "dialog";
    EXPECT_EQ(asked, 1) << ::testing::PrintToString(Texts());
    if (r.Count > 0 && r.Outcome == oData) EXPECT_EQ(D_InputSeqData()->NoOfTaxa, r.Count);
    if (r.Count > 0 && r.Outcome == oTree) EXPECT_EQ(explorer->OriTreeBox().NoOfOTUs(), r.Count);
    if (r.Count == 0) {
      EXPECT_FALSE(ActiveData().HasActiveData());
      const TTreeViewForm* empty = NewExplorer(before);
      EXPECT_TRUE(empty == nullptr || empty->OriTreeBox().NoOfOTUs() == 0);
    }
    ActiveData().CloseActiveData();
    CloseExplorers();
  }
}

}  // namespace file_open_kinds_test
}  // namespace kest
