/*
 * Opens NEXUS files through DoOpenDataFile and checks where their content goes: sequences become
 * the active data, and trees are handed to the factory registered for tree windows. Active data,
 * the recorded UI and the factory table are shared state, so the fixture resets the first two
 * around each test and the tree test restores the third itself. Answers are taken from a queue, so
 * they are queued before the open and in the order of the questions.
 */
#include "formats/NexusDataFile.h"

#include <gtest/gtest.h>

#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

class NexusDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataFileOpener();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
};

TEST_F(NexusDataFile, DataBlockBecomesActiveWithMatchCharactersResolved) {
  RecordingUI().QueueAnswer(mrNo);  // not coding
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("opening/dna.nex").string(), true));
  EXPECT_EQ(ActiveData().DataTitle(), "NEXUS file");
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  TD_InputSeqData* d = D_InputSeqData();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->NoOfTaxa, 3);
  EXPECT_EQ(d->NoOfSites, 8);
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->Name, "Taxon_one");  // unquoted, as written
  // No match character may be left in a stored row, while the gap in the next row stays a gap.
  EXPECT_EQ(std::string(d->OtuInfos->GetInfo(1)->Sequence()), "ACGAACCT");
  EXPECT_EQ(std::string(d->OtuInfos->GetInfo(2)->Sequence()), "ACG-ACGA");
  EXPECT_NE(d->NexusFile, nullptr);
}

// A file of trees alone goes to the tree explorer; one of sequences and trees opens the sequences and
// offers the trees; one of neither says so.
TEST_F(NexusDataFile, TreesGoToTheTreeExplorerAndBothBlocksAreOffered) {
  std::vector<std::string> trees;
  // Records the file name in place of opening a window and reports success. The factory it
  // displaces is kept so that it can be put back.
  const TFileWindowFactory before = RegisterFileWindowFactory(fwNewickTree, [&trees](const std::string& f) {
    trees.push_back(f);
    return true;
  });
  const std::string treesOnly = test::DataPath("opening/trees_only.nex").string();
  EXPECT_TRUE(DoOpenDataFile(treesOnly, true));
  EXPECT_FALSE(ActiveData().HasActiveData());
  EXPECT_EQ(trees, std::vector<std::string>{treesOnly});

  const auto dir = test::MakeTempDir("nexusboth");
  const std::string both = (dir / "both.nex").string();
  test::WriteFileBytes(both, test::ReadFileBytes(test::DataPath("opening/dna.nex")) +
                                 "\nBEGIN TREES;\n  TREE one = ((Taxon_one,b),c);\nEND;\n");
  // The first queued answer goes to the coding question, the second to the offer of the trees.
  // With mrNo the sequences still open and trees stays empty; with mrYes it holds the file name
  // once.
  for (const int answer : {mrNo, mrYes}) {
    trees.clear();
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrNo);  // not coding
    RecordingUI().QueueAnswer(answer);
    ASSERT_TRUE(DoOpenDataFile(both, true));
    EXPECT_EQ(ActiveData().DataTitle(), "NEXUS file");
    EXPECT_EQ(RecordingUI().LastText(),
              "The file " + both +
                  " holds trees as well as sequences. Do you want to display its trees in a Tree Explorer?");
    EXPECT_EQ(trees, answer == mrYes ? std::vector<std::string>{both} : std::vector<std::string>{});
    ActiveData().CloseActiveData();
  }
  // The registered lambda refers to the local trees, so it must be replaced before this test
  // returns.
  RegisterFileWindowFactory(fwNewickTree, before);

  const std::string neither = (dir / "neither.nex").string();
  test::WriteFileBytes(neither, "#NEXUS\nBEGIN TAXA;\n  DIMENSIONS NTAX=2;\n  TAXLABELS a b;\nEND;\n");
  RecordingUI().Clear();
  EXPECT_FALSE(DoOpenDataFile(neither, true));
  EXPECT_FALSE(ActiveData().HasActiveData());
  bool shown = false;
  // Searches the whole log, since the error need not be its last entry; once found, shown stays
  // true.
  for (const auto& s : RecordingUI().Log())
    shown = shown ||
            (s.Kind == "error" && s.Text == neither + ": No CHARACTERS block was found in the NEXUS file");
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kest
