/*
 * Runs the segment and the domain export to FASTA on small built alignments and checks the file
 * names, bytes, progress texts and log lines they produce. Snap is taken before an export and
 * compared afterwards, since the exports must hand back used flags and site marks as they got
 * them. FileNames lists the folder in a fixed order, so whole lists can be compared. One test runs
 * the export thread itself and plays the window thread, serving the worker's calls until the
 * thread reports its end.
 */
#include "formats/SeqExportThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "data/DomainInfo.h"
#include "seqdata/SeqDataBuilder.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::TDomainSpec;
using test::TTaxonSpec;

// Five taxa over 1,000 sites, drawn with a fixed seed.
std::vector<TTaxonSpec> SimulatedTaxa() {
  // The stored segment files depend on this stream, so seed, loop order and alphabet must stay as
  // they are. The standard fixes the output of mt19937_64, while the library's distributions may
  // differ between implementations, hence the plain modulo.
  std::mt19937_64 rng(36);
  std::vector<TTaxonSpec> taxa;
  for (int t = 0; t < 5; ++t) {
    std::string seq;
    for (int s = 0; s < 1000; ++s) seq += "ACGT-"[rng() % 5];
    taxa.push_back({"taxon" + std::to_string(t + 1), seq, "", true});
  }
  return taxa;
}

// What the export must not change: every record's used flag, each site's record and the flag of the sites
// outside any record.
struct TSnapshot {
  std::vector<bool> Used;
  std::vector<TDomainInfo*> Marks;
  bool Outside = true;
  bool operator==(const TSnapshot&) const = default;
};
// Marks holds raw record pointers and equality compares addresses, so snapshots are comparable
// only for the same data object while its records live.
TSnapshot Snap(const TD_InputSeqData& d) {
  TSnapshot s;
  for (int32_t i = 0; i < d.NoOfDomains(); ++i) s.Used.push_back(d.AllDomainInfo->GetItem(i)->IsUsed);
  s.Marks = d.DomainMarks->Marks;
  s.Outside = d.DomainMarks->UnassignedSitesUsed;
  return s;
}

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order. The sort goes by byte value, so upper case comes
  // before '_' and '_' before lower case: _c.fas, then a_b.fas.
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kSegments[] = {"sites_1_to_400.fas", "sites_401_to_800.fas", "sites_801_to_1000.fas"};

// Notes, for each warning that a worker hands to the window thread, whether the worker waited for it.
class TWarningWaitUI : public test::TRecordingUIServices {
 public:
  // Calls from the window thread pass straight through. A worker's call is wrapped: the wrapper
  // looks at the log entries the call added and stores the wait flag for each new one of kind
  // warning. A call that shows no warning leaves no trace.
  void RunOnGuiThread(std::function<void()> call, bool wait) override {
    if (IsGuiThread()) return test::TRecordingUIServices::RunOnGuiThread(std::move(call), wait);
    test::TRecordingUIServices::RunOnGuiThread(
        [this, call = std::move(call), wait] {
          // Read when the call runs, not when it is queued, so entries logged in between are not
          // put down to this call.
          const std::size_t before = Log().size();
          call();
          const auto log = Log();
          for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].Kind == "warning") WarningWaited.push_back(wait);
        },
        wait);
  }
  std::vector<bool> WarningWaited;  // touched on the window thread only
};

// A worker's warning that names were written otherwise holds the worker until it is read: queued, it would
// open under the completion's question ("view the result?") and stack two boxes.
TEST(SeqExportThreadsTest, TheRenamedNamesWarningOfAWorkerIsReadBeforeTheWorkerEnds) {
  test::TScopedSeqExplorerState vs;
  TWarningWaitUI ui;
  IUIServices* previous = SetUIServices(&ui);
  // The blanks in the names bring up the warning; they are written as underscores.
  auto d = test::BuildSeqData(
      {{"D melanogaster", "ACGTACGT", "", true}, {"D simulans", "ACGTACGA", "", true}}, true, false);
  const auto file = test::MakeTempDir("fasnames") / "out.fas";
  auto options = std::make_unique<TSeqExportOptions>();
  options->SetExportFormat(sefFasta);
  TStringList lines;
  bool ended = false;
  {
    // The block ends the thread object while ui, lines and ended still exist and ui is still
    // registered.
    TExportSeqDataThread thread(d.get(), &lines, file.string(), std::move(options));
    thread.OnTerminate = [&](TKESTThread&) { ended = true; };
    ASSERT_TRUE(thread.Start());
    // This thread stands in for the window thread. A worker that waits for its warning goes on
    // once the call has run here, so the queue has to be served while the thread lives.
    ui.Queue().ProcessUntil([&] { return ended; }, 10000);
  }
  SetUIServices(previous);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ui.WarningWaited, std::vector<bool>{true});
  EXPECT_NE(test::ReadFileBytes(file).find(">D_melanogaster"), std::string::npos);
}

// The files match those stored beside make_segments_readback.sh, whose Biopython SeqIO reading joined per
// taxon is the alignment. Set KEST_SEGMENT_FIXTURE_DIR to write the files afresh.
TEST(SeqExportThreadsTest, SegmentsOf400SitesJoinToTheAlignment) {
  test::TScopedSeqExplorerState vs;
  const auto taxa = SimulatedTaxa();
  auto d = test::BuildSeqData(taxa, true, false);
  const TSnapshot before = Snap(*d);
  const auto dir = test::MakeTempDir("seg");
  std::vector<std::string> progress, log;
  ASSERT_TRUE(StartExportDataSegmentsToFasta(
      d.get(), dir, 400,
      [&](const std::string& text) {
        progress.push_back(text);
        return false;
      },
      &log));
  EXPECT_EQ(FileNames(dir), std::vector<std::string>(std::begin(kSegments), std::end(kSegments)));
  // The share counts finished segments: 1 of 3 gives 33%, 2 of 3 gives 67% after rounding, and the
  // first text shows 1% rather than 0%.
  EXPECT_EQ(progress, (std::vector<std::string>{"1% generating segment data sites_1_to_400",
                                                "33% generating segment data sites_401_to_800",
                                                "67% generating segment data sites_801_to_1000"}));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find(" preparing to data into segments of 400 sites"), std::string::npos) << log[0];
  // The time stamp changes from run to run, so the length is compared: 19 characters of date and
  // time before the text.
  EXPECT_EQ(log[0].size(),
            std::string("2000-01-01 00:00:00 preparing to data into segments of 400 sites").size());
  EXPECT_EQ(Snap(*d), before);

  const char* out = std::getenv("KEST_SEGMENT_FIXTURE_DIR");
  for (const char* f : kSegments) {
    const std::string bytes = test::ReadFileBytes(dir / f);
    if (out)
      test::WriteFileBytes(std::filesystem::path(out) / f, bytes);
    else
      EXPECT_EQ(bytes, test::ReadFileBytes(test::DataPath(std::string("formats/segments/") + f))) << f;
  }
  // Holds pairs of name and joined sequence parted by white space, which works because neither
  // contains a blank. The join is stored, not made here: the byte comparison above ties it to the
  // files just written.
  std::ifstream joined(test::DataPath("formats/segments/joined_by_biopython.txt"));
  std::map<std::string, std::string> read;
  std::string name, seq;
  while (joined >> name >> seq) read[name] = seq;
  ASSERT_EQ(read.size(), taxa.size());
  for (const auto& t : taxa) EXPECT_EQ(read[t.Name], t.Seq) << t.Name;
}

TEST(SeqExportThreadsTest, SegmentSizesOutsideTheSitesAreRefused) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData({{"a", "ACGTAC", "", true}, {"b", "ACGTTC", "", true}}, true, false);
  const auto dir = test::MakeTempDir("seg");
  // A segment needs at least one site and fewer than the alignment's six, so 6 itself is refused
  // as well.
  for (int32_t n : {6, 7, 0, -3}) EXPECT_FALSE(StartExportDataSegmentsToFasta(d.get(), dir, n, {})) << n;
  EXPECT_TRUE(FileNames(dir).empty());
  // N = 5 leaves one site for the last segment.
  ASSERT_TRUE(StartExportDataSegmentsToFasta(d.get(), dir, 5, {}));
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"sites_1_to_5.fas", "sites_6_to_6.fas"}));
  EXPECT_EQ(test::ReadFileBytes(dir / "sites_6_to_6.fas"), ">a\nC\n>b\nC\n");
}

TEST(SeqExportThreadsTest, DomainFilesStayInTheFolderAndLeaveTheFlags) {
  test::TScopedSeqExplorerState vs;
  auto d =
      test::BuildSeqData({{"a", "AACCGGTTAC", "", true}, {"b", "ATCCGATTAA", "", true}}, true, false,
                         {{"a/b", "", 0, 2, false}, {"../c", "", 3, 5, false}, {"a/b", "", 6, 7, false}});
  // Left used, sites 8 and 9, which lie outside the records, would get a file of their own, like
  // independent.fas in the next test.
  d->DomainMarks->UnassignedSitesUsed = false;
  const TSnapshot before = Snap(*d);
  const auto dir = test::MakeTempDir("dom");
  std::vector<std::string> log;
  ASSERT_TRUE(StartExportActiveDomainsToFasta(d.get(), dir, {}, &log));
  const auto names = FileNames(dir);
  ASSERT_EQ(names.size(), 3u);
  for (const auto& n : names) {
    EXPECT_EQ(std::filesystem::path(n).extension(), ".fas");
    EXPECT_EQ(n.find('/'), std::string::npos);
    EXPECT_EQ(n.find(".."), std::string::npos);
  }
  // The '/' turns into '_' and the leading dots go, so "../c" becomes _c. The second "a/b" gets
  // the suffix _2 instead of overwriting the first.
  EXPECT_EQ(names, (std::vector<std::string>{"_c.fas", "a_b.fas", "a_b_2.fas"}));
  EXPECT_EQ(test::ReadFileBytes(dir / "a_b.fas"), ">a\nAAC\n>b\nATC\n");
  EXPECT_EQ(test::ReadFileBytes(dir / "a_b_2.fas"), ">a\nTT\n>b\nTT\n");
  EXPECT_EQ(Snap(*d), before);
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.find(" Processing file - ") != std::string::npos; }),
      3);
}

TEST(SeqExportThreadsTest, UnusedNamelessAndOutsideRecords) {
  test::TScopedSeqExplorerState vs;
  // The gene name G1 wins over the domain name "one" as file name, and a name of blanks gives
  // nameless_domain.
  auto d =
      test::BuildSeqData({{"a", "AACCGGTTAC", "", true}, {"b", "ATCCGATTAA", "", true}}, true, false,
                         {{"one", "G1", 0, 1, false}, {"two", "", 2, 3, false}, {"  ", "", 4, 5, false}});
  // Item 1 is "two", which the log calls number 2 because it counts from 1.
  d->AllDomainInfo->GetItem(1)->IsUsed = false;
  const TSnapshot before = Snap(*d);
  const auto dir = test::MakeTempDir("dom");
  std::vector<std::string> log;
  ASSERT_TRUE(StartExportActiveDomainsToFasta(d.get(), dir, {}, &log));
  // Sites 6 to 9 lie outside every record and are used.
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"G1.fas", "independent.fas", "nameless_domain.fas"}));
  EXPECT_EQ(test::ReadFileBytes(dir / "independent.fas"), ">a\nTTAC\n>b\nTTAA\n");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find(" skipping unused domain info 2  two") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(Snap(*d), before);

  auto bare = test::BuildSeqData({{"a", "AC", "", true}}, true, false);
  EXPECT_FALSE(StartExportActiveDomainsToFasta(bare.get(), dir, {}));
}

TEST(SeqExportThreadsTest, AStopEndsAfterTheCurrentFileAndLeavesTheFlags) {
  test::TScopedSeqExplorerState vs;
  const auto taxa = SimulatedTaxa();
  auto d = test::BuildSeqData(taxa, true, false, {{"x", "", 0, 99, false}, {"y", "", 100, 199, false}});
  // Taken once for both runs, so the second also shows that the first left nothing behind.
  const TSnapshot before = Snap(*d);
  struct TRun {
    const char* What;
    bool Segments;
  };
  for (const TRun& r : {TRun{"segments", true}, TRun{"domains", false}}) {
    SCOPED_TRACE(r.What);
    const auto dir = test::MakeTempDir("stop");
    int calls = 0;
    // The export asks before it writes a file: the first call returns false and one file is
    // written, the second returns true and ends the run. Of the four segments (300, 300, 300 and
    // 100 sites) one is left on disk.
    const TExportTextEvent stopSecond = [&](const std::string&) { return ++calls == 2; };
    // A stop is not a failure, so the result is still true.
    ASSERT_TRUE(r.Segments ? StartExportDataSegmentsToFasta(d.get(), dir, 300, stopSecond)
                           : StartExportActiveDomainsToFasta(d.get(), dir, stopSecond));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(FileNames(dir).size(), 1u);
    EXPECT_EQ(Snap(*d), before);
  }
}

}  // namespace
}  // namespace kest
