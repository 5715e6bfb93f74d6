// Query files checked line by line and split into upper-cased cache files of at most 1000 lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "tumour/MutationDataCache.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Blanks and commas both separate fields, and surrounding blanks are ignored. The accession may be
// in lower case and may have a letter before NP_, but only digits may follow the underscore. The
// position takes digits without a sign, and the residue must be one upper-case amino acid letter,
// so k and B both fail.
TEST(MutationQueryLines, ThreeFieldsOfAccessionPositionAndResidue) {
  const struct {
    std::string Line;
    bool Valid;
  } cases[] = {
      {"NP_000252   76   K", true},
      {"np_000252,76,K", true},
      {"  XNP_1 , 5 , W ", true},
      {"NP_000252 76 k", false},
      {"NP_000252 +76 K", false},
      {"NP_000252 76 KR", false},
      {"NP_000252 76", false},
      {"NP_000252 76 K X", false},
      {"NP_000252A 76 K", false},
      {"NM_000252 76 K", false},
      {"NP_000252 7a K", false},
      {"NP_000252 76 B", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidQueryLine(c.Line), c.Valid) << c.Line;
}

// Done tells a run that reported its end from one that never called OnDone, since Files and
// Invalid are empty in both cases.
struct TRun {
  std::vector<std::string> Files;
  TDataCacheThread::TInvalidLines Invalid;
  bool Errors = false;
  bool Done = false;
  std::vector<int> Progress;
};

// Execute is called directly, so the work runs on the caller's thread and is finished when it
// returns. That is why the callbacks can write into the local run by reference. Without a state
// the run gets a fresh one of its own.
TRun Cache(const fs::path& query, const fs::path& folder,
           std::shared_ptr<TVorelRequestState> state = nullptr) {
  TRun run;
  TDataCacheThread t(state ? state : std::make_shared<TVorelRequestState>());
  t.FileName = query.string();
  t.Folder = folder.string();
  t.OnProgress = [&](int p) {
    run.Progress.push_back(p);
    return true;
  };
  t.OnDone = [&](const std::vector<std::string>& files, const TDataCacheThread::TInvalidLines& invalid,
                 bool e) {
    run.Files = files;
    run.Invalid = invalid;
    run.Errors = e;
    run.Done = true;
  };
  t.Execute();
  return run;
}

// A last line without a line end still counts, and a file that cannot be opened counts as 0.
int LineCount(const std::string& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TEST(MutationDataCache, LargeFilesSplitIntoThousandLineCacheFilesUpperCased) {
  const fs::path dir = test::MakeTempDir("query"), out = test::MakeTempDir("cache");
  std::ostringstream text;
  // Row 7 alone has a lower-case prefix, so the eighth line shows whether the cache is
  // upper-cased.
  for (int i = 0; i < 2500; ++i) text << (i == 7 ? "np_" : "NP_") << 1000 + i << "\t" << i + 1 << " K\n";
  test::WriteFileBytes(dir / "variants.txt", text.str());
  const TRun run = Cache(dir / "variants.txt", out);
  ASSERT_TRUE(run.Done);
  EXPECT_FALSE(run.Errors);
  ASSERT_EQ(run.Files.size(), 3u);
  EXPECT_EQ(run.Files[0], (out / "variants_0.txt").string());
  EXPECT_EQ(LineCount(run.Files[0]), 1000);
  EXPECT_EQ(LineCount(run.Files[1]), 1000);
  EXPECT_EQ(LineCount(run.Files[2]), 500);
  std::ifstream first(run.Files[0]);
  std::string line;
  // Eight reads leave the eighth line in the variable: accession 1000 + 7, position 7 + 1, with
  // its tab and blank kept.
  for (int i = 0; i < 8; ++i) std::getline(first, line);
  EXPECT_EQ(line, "NP_1007\t8 K");
  EXPECT_EQ(run.Progress.back(), 100);

  // An empty query file yields one empty cache file.
  test::WriteFileBytes(dir / "empty.txt", "");
  const TRun empty = Cache(dir / "empty.txt", out);
  ASSERT_EQ(empty.Files.size(), 1u);
  EXPECT_FALSE(empty.Errors);
  EXPECT_TRUE(fs::exists(empty.Files[0]));
  EXPECT_EQ(fs::file_size(empty.Files[0]), 0u);
}

TEST(MutationDataCache, BadLinesAreReportedAfterTheChunkOfTheFiftiethAndNothingStays) {
  const fs::path dir = test::MakeTempDir("query"), out = test::MakeTempDir("cache");
  std::ostringstream text;
  // 60 bad lines: the 50th sits in the second chunk, so the third chunk is never read.
  for (int i = 0; i < 2500; ++i) {
    // Rows 0 to 39 give 40 bad lines in the first chunk, and rows 1200 to 1219 give 20 in the
    // second. The 50th is row 1209, but its chunk is checked to the end, so all 60 are reported.
    const bool bad = (i < 40) || (i >= 1200 && i < 1220);
    text << "NP_1 " << i + 1 << (bad ? " k" : " K") << "\n";
  }
  test::WriteFileBytes(dir / "bad.txt", text.str());
  const TRun run = Cache(dir / "bad.txt", out);
  ASSERT_TRUE(run.Done);
  EXPECT_TRUE(run.Errors);
  EXPECT_EQ(run.Invalid.size(), 60u);
  // An entry pairs the line number, counted from 1, with the text as it stood in the query file.
  EXPECT_EQ(run.Invalid[0], (std::pair<std::string, std::string>{"1", "NP_1 1 k"}));
  // The two names are still handed over although the files themselves have been removed.
  EXPECT_EQ(run.Files.size(), 2u);
  EXPECT_TRUE(fs::is_empty(out));

  // A file that cannot be read arrives through the same list, with the word "Error" in place of a
  // line number.
  const TRun missing = Cache(dir / "none.txt", out);
  ASSERT_TRUE(missing.Errors);
  ASSERT_EQ(missing.Invalid.size(), 1u);
  EXPECT_EQ(missing.Invalid[0].first, "Error");
}

TEST(MutationDataCache, TheStopFlagCancelsAndHandsOverTheFilesWritten) {
  const fs::path dir = test::MakeTempDir("query"), out = test::MakeTempDir("cache");
  std::ostringstream text;
  for (int i = 0; i < 1500; ++i) text << "NP_1 " << i + 1 << " K\n";
  test::WriteFileBytes(dir / "q.txt", text.str());
  auto state = std::make_shared<TVorelRequestState>();
  // The flag is set before the start, yet one cache file is written: it takes effect after the
  // first chunk, so the remaining 500 lines are not cached. OnCancelled then replaces OnDone.
  state->VorelUploadStopped = true;
  TDataCacheThread t(state);
  t.FileName = (dir / "q.txt").string();
  t.Folder = out.string();
  bool done = false;
  std::vector<std::string> cancelled;
  t.OnDone = [&](const auto&, const auto&, bool) { done = true; };
  t.OnCancelled = [&](const std::vector<std::string>& files) { cancelled = files; };
  t.Execute();
  EXPECT_FALSE(done);
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_TRUE(fs::exists(cancelled[0]));  // the window deletes them
}

}  // namespace
}  // namespace kest
