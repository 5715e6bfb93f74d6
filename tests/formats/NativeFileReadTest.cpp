/*
 * Reads native-format files both directly and on a worker thread, and checks the reader, the error
 * or the stop that comes out. A threaded read is started with a request and a completion handler;
 * the test then pumps the recording UI's queue until the handler has run, and looks at the result
 * only after that. The recording UI outlives a single test, so tests that inspect its window, text
 * or queued answers clear it first.
 */
#include "formats/NativeFileRead.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::string Fixture(const std::string& name) {
  return test::DataPath("formats/native/" + name).string();
}

// The handler made by Into writes here through a reference, so an outcome must stay in scope until
// its read has finished.
struct TSeqOutcome {
  bool Done = false;
  std::unique_ptr<TLexSeq> Reader;
  std::string Error;
  bool Cancelled = false;
};

// Until the handler ran and the worker has been joined and freed.
void WaitFor(const bool& done) {
  // The flag comes in by reference because it changes while the queue is being pumped; a copy
  // would stay false until the wait gave up.
  ASSERT_TRUE(test::RecordingUI().Queue().ProcessUntil(
      [&] { return done && TKESTThread::FreeOnTerminateCount() == 0; }, 10000));
}

TNativeReadDone<TLexSeq> Into(TSeqOutcome& outcome) {
  return [&outcome](std::unique_ptr<TLexSeq> reader, const std::string& error, bool cancelled) {
    EXPECT_TRUE(UI().IsGuiThread());
    outcome.Reader = std::move(reader);
    outcome.Error = error;
    outcome.Cancelled = cancelled;
    // Set last, so that once Done is true the other three fields are already filled.
    outcome.Done = true;
  };
}

TEST(NativeFileRead, SequenceFileReadsOnAWorkerBehindTheProgressWindow) {
  test::RecordingUI().Clear();
  TSeqOutcome outcome;
  TNativeReadRequest request;
  request.FileName = Fixture("example.kst");
  ASSERT_TRUE(StartNativeSequenceRead(request, Into(outcome)));
  WaitFor(outcome.Done);
  ASSERT_NE(outcome.Reader, nullptr) << outcome.Error;
  EXPECT_EQ(outcome.Reader->NoOfTaxa, 3);
  EXPECT_EQ(outcome.Reader->GetSequence(2), "ATG-CATTA??A");
  const auto view = test::RecordingUI().LastProgressView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Called("show"));
  // A finished read must leave the window hidden again, and the worker must not have touched it
  // directly.
  EXPECT_FALSE(view->Visible());
  EXPECT_EQ(view->CallsOffGuiThread(), 0);
}

TEST(NativeFileRead, FailuresAndQuestionsComeBackToTheGuiThread) {
  test::RecordingUI().Clear();
  TSeqOutcome failed;
  TNativeReadRequest request;
  request.FileName = Fixture("errors/invalid-base.kst");
  StartNativeSequenceRead(request, Into(failed));
  WaitFor(failed.Done);
  EXPECT_EQ(failed.Reader, nullptr);
  EXPECT_EQ(failed.Error, request.FileName + ": Invalid base found: X (in line 5)");
  EXPECT_FALSE(failed.Cancelled);

  // The worker waits for the user's answer about the declared count.
  test::RecordingUI().QueueAnswer(mrYes);
  TSeqOutcome asked;
  request.FileName = Fixture("errors/declared-sites.kst");
  // The answer is already queued here, since the question comes up while WaitFor pumps the queue.
  StartNativeSequenceRead(request, Into(asked));
  WaitFor(asked.Done);
  ASSERT_NE(asked.Reader, nullptr) << asked.Error;
  EXPECT_EQ(asked.Reader->NoOfSites, 4);
  EXPECT_NE(test::RecordingUI().LastText().find("Ignore the difference"), std::string::npos);
}

TEST(NativeFileRead, DistanceFileWithTheSwapAsAParameterOfTheRead) {
  TNativeReadRequest request;
  const auto dir = test::MakeTempDir();
  request.FileName = (dir / "d.kst").string();
  test::WriteFileBytes(request.FileName, "#kest\n!Format DataType=distance;\n#a\n#b\n#c\n0.1\n0.2 0.3\n");
  EXPECT_EQ(ReadNativeDistanceFile(request)->GetOtuName(0), "a");
  request.SwapFirstAndLastTaxa = true;
  bool done = false;
  std::unique_ptr<TLexDist> reader;
  StartNativeDistanceRead(request, [&](std::unique_ptr<TLexDist> r, const std::string&, bool) {
    reader = std::move(r);
    done = true;
  });
  WaitFor(done);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetOtuName(0), "c");
  // The rows give a-b 0.1, a-c 0.2 and b-c 0.3. With a and c exchanged the order is c, b, a, so
  // the pair (0, 1) is c-b, 0.3.
  EXPECT_DOUBLE_EQ(reader->GetDistance(0, 1), 0.3);
}

TEST(NativeFileRead, DefaultsServeFilesWithoutFormatAndStopEndsTheRead) {
  const auto dir = test::MakeTempDir();
  TNativeReadRequest request;
  request.FileName = (dir / "noformat.kst").string();
  test::WriteFileBytes(request.FileName, "#kest\n!Title no format;\n#a AC~T\n#b A*~T\n");
  auto info = std::make_shared<TDataFileInfo>(request.FileName);
  info->SetDataType(snNucleotide);
  info->SetGapSym('~');
  info->SetIdenticalSym('*');
  info->SetMissingSym('?');
  request.Defaults = info;
  auto r = ReadNativeSequenceFile(request);
  // The second row is A*~T in the file: * takes the C of the first row at that site, and ~ stays
  // as the gap.
  EXPECT_EQ(r->GetSequence(1), "AC~T");

  std::string big = "#kest\n!Format DataType=DNA;\n";
  for (int i = 0; i < 2000; ++i) big += "#t" + std::to_string(i) + " ACGTACGTACGTACGTACGT\n";
  request.FileName = (dir / "big.kst").string();
  test::WriteFileBytes(request.FileName, big);
  // A progress callback that returns true stops the read, which then ends in EAbort instead of
  // returning a partly filled reader.
  EXPECT_THROW(ReadNativeSequenceFile(request, [](int percent) { return percent >= 50; }), EAbort);
}

}  // namespace
}  // namespace kest
