#include "formats/NexusDataFile.h"

#include <gtest/gtest.h>

#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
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
  EXPECT_EQ(std::string(d->OtuInfos->GetInfo(1)->Sequence()), "ACGAACCT");
  EXPECT_EQ(std::string(d->OtuInfos->GetInfo(2)->Sequence()), "ACG-ACGA");
  EXPECT_NE(d->NexusFile, nullptr);
}

TEST_F(NexusDataFile, FileWithoutCharactersShowsTheMessageAndOpensNothing) {
  const std::string file = test::DataPath("opening/trees_only.nex").string();
  EXPECT_FALSE(DoOpenDataFile(file, true));
  EXPECT_FALSE(ActiveData().HasActiveData());
  bool shown = false;
  for (const auto& s : RecordingUI().Log())
    shown =
        shown || (s.Kind == "error" && s.Text == file + ": No CHARACTERS block was found in the NEXUS file");
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kest
