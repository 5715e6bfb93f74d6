/*
 * Follows a folder of alignment files until its joined alignment is the active data set, with one
 * domain per file. One case calls the steps itself: settings from the folder, joining, activation.
 * Another launches the worker and pumps the window thread's queued calls until the result is
 * handed over. Dialog answers are queued beforehand, in the order the questions come.
 */
#include "formats/ConcatenatedAlignment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "formats/AlignConcatThread.h"
#include "formats/AlignmentConcatenator.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// The active data and the recorded dialogs are reached through global functions and outlast a
// test, so both are reset before and after each one.
class ConcatenatedAlignment : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataFileOpener();
    // Closing comes before clearing, so anything shown while closing is wiped as well.
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
};

TEST_F(ConcatenatedAlignment, JoinedFilesBecomeActiveWithOneDomainPerFile) {
  const auto dir = test::MakeTempDir("concat");
  test::WriteFileBytes(dir / "b.fas", ">X\nACGTA\n>Y\nACGTT\n");
  test::WriteFileBytes(dir / "a.fasta", ">X\nACGTACGTAC\n>Y\nTTGTACGTAC\n");
  test::WriteFileBytes(dir / "notes.txt", "not an alignment");
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  auto info = GetFolderDataFileInfo(dir.string());
  ASSERT_EQ(info->GetDataType(), snNucleotide);
  // The settings name the first file in name order, a.fasta, although b.fas was written before it.
  EXPECT_EQ(info->GetFileName(), (dir / "a.fasta").string());

  TAlignmentConcatenator c(dir.string(), *info);
  ASSERT_TRUE(c.FindFiles());
  for (const std::string& f : c.Files) ASSERT_TRUE(c.AddFile(f)) << c.Messages.Text();
  c.Finalize(nullptr);
  RecordingUI().QueueAnswer(mrYes);  // coding: every file's domain
  RecordingUI().QueueAnswer(mrOk);   // the standard code
  // The domains are taken out of the joiner, while the alignment is still reached through it, so
  // the joiner has to be alive during this call.
  ASSERT_TRUE(ActivateConcatenatedAlignment(*c.Alignment, c.TakeDomains(), *info, nullptr, true));

  EXPECT_EQ(ActiveData().DataTitle(), "Concatenated alignments");
  EXPECT_EQ(ActiveData().DataDescription(), "Concatenated DNA alignments");
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  EXPECT_TRUE(ActiveData().IsCodingNucleotideData());
  TD_InputSeqData* d = D_InputSeqData();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DataFileName, "Concatenated Sequences");
  ASSERT_EQ(d->NoOfTaxa, 2);
  ASSERT_EQ(d->NoOfSites, 15);
  // Index 1 is Y: its 10 residues from a.fasta followed by its 5 from b.fas.
  EXPECT_EQ(std::string(d->OtuInfos->GetInfo(1)->Sequence()), "TTGTACGTACACGTT");
  ASSERT_EQ(d->AllDomainInfo->NoOfDomains(), 2);
  // Sites 9 and 10 lie on either side of the join, so they must point to different domains. The
  // pointers are compared, not the contents.
  EXPECT_EQ(d->GetDomainMark(9), d->AllDomainInfo->GetItem(0));
  EXPECT_EQ(d->GetDomainMark(10), d->AllDomainInfo->GetItem(1));
  // The single yes to the coding question marks both domains.
  EXPECT_TRUE(d->AllDomainInfo->GetItem(0)->IsCoding);
  EXPECT_TRUE(d->AllDomainInfo->GetItem(1)->IsCoding);
}

TEST_F(ConcatenatedAlignment, FolderWithoutAlignmentsIsRefused) {
  const auto dir = test::MakeTempDir("empty");
  // The extension .nex is not among those listed in the message, so this folder counts as having
  // no alignments.
  test::WriteFileBytes(dir / "x.nex", "#NEXUS\n");
  try {
    GetFolderDataFileInfo(dir.string());
    // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the message is checked too.
    ADD_FAILURE() << "found";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(),
                 "no sequence alignment files found. Valid file extensions are .fas, .fst, .fta, .fsa, "
                 ".fasta, .fsta, .faa, .fa, .kst, or .kest");
  }
  // A file with an accepted extension is still refused when its content is distance data.
  test::WriteFileBytes(dir / "d.kst", "#kest\n!Format DataType=Distance;\n#a\n#b\n#c\n1\n2 3\n");
  EXPECT_THROW(GetFolderDataFileInfo(dir.string()), EKestError);
  // With a real alignment beside the distance file the search succeeds and the data type question
  // is asked. Cancelling it raises EAbort, which tells a user's choice apart from the error above.
  test::WriteFileBytes(dir / "a.fas", ">a\nACGT\n");
  RecordingUI().QueueAnswer(mrCancel);
  try {
    GetFolderDataFileInfo(dir.string());
    ADD_FAILURE() << "not cancelled";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "user cancelled operation");
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

using test::RecordingUI;

// Runs the window thread's queued calls until the launched worker's end has been handled.
void PumpUntil(const std::function<bool()>& done) {
  // Waits about 10 seconds at most, 2000 rounds of 5 ms, and then returns without a failure, so
  // callers have to check the outcome themselves.
  for (int i = 0; i < 2000 && !done(); ++i) {
    // The worker's end is handled by a call queued for this thread, so merely sleeping here would
    // never let it run.
    UI().ProcessQueuedCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(ConcatenatedAlignment, LaunchedJoiningBecomesTheActiveDataOnTheWindowThread) {
  const auto dir = test::MakeTempDir("concat-launch");
  test::WriteFileBytes(dir / "a.fasta", ">X\nACGTACGTAC\n>Y\nTTGTACGTAC\n");
  test::WriteFileBytes(dir / "b.fas", ">X\nACGTA\n>Y\nACGTT\n");
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrYes);  // coding
  RecordingUI().QueueAnswer(mrOk);   // the standard code
  // The callback captures these by reference and runs after the launch has returned, so they must
  // stay in scope while the calls are pumped.
  bool handled = false, onGui = false;
  ASSERT_TRUE(LaunchAlignmentConcatenation(dir.string(), nullptr,
                                           [&](TAlignConcatThread& t, const TDataFileInfo& info) {
                                             onGui = UI().IsGuiThread();
                                             ConcatenationDone(t, info, nullptr);
                                             // Set last, so the wait cannot end before the joined
                                             // data has been made active.
                                             handled = true;
                                           }));
  // The worker is joined and freed too, so that nothing of it outlives the test.
  PumpUntil([&] { return handled && TKESTThread::FreeOnTerminateCount() == 0; });
  // If the wait ran out of time the test ends here, before it looks at active data that may not
  // exist.
  ASSERT_TRUE(handled);
  EXPECT_TRUE(onGui);
  EXPECT_EQ(ActiveData().DataTitle(), "Concatenated alignments");
  ASSERT_NE(D_InputSeqData(), nullptr);
  EXPECT_EQ(D_InputSeqData()->NoOfSites, 15);

  // A folder without alignments raises before any worker starts.
  const auto empty = test::MakeTempDir("concat-empty");
  EXPECT_THROW(LaunchAlignmentConcatenation(empty.string(), nullptr), EKestError);
}

}  // namespace
}  // namespace kest
