// The Vorel client against the loopback stand-in: requests as sent, the two workers and the records read
// from the service's replies.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "support/TestSupport.h"
#include "tumour/VorelRecords.h"
#include "tumour/VorelStandIn.h"
#include "tumour/VorelThreads.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::TVorelStandIn;

// The bytes come back unaltered, so the same fixture can be served as a reply and later compared
// with what was downloaded.
std::string Fixture(const std::string& name) {
  return test::ReadFileBytes(test::DataPath("vorel/" + name));
}

// Gives one string per line without its newline. A file that can't be opened yields an empty
// vector instead of an error, which the row count check in the prediction test would catch.
std::vector<std::string> FixtureRows() {
  std::vector<std::string> rows;
  std::ifstream in(test::DataPath("vorel/predictions.txt"));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The parse is checked with EXPECT because ASSERT can only be used in functions returning void. A
// failed parse is therefore recorded and the record is still built from whatever the values hold.
TMutationDiagnosis RecordOf(const std::string& line) {
  TVorelRow values;
  EXPECT_TRUE(ParseRowValues(SplitVorelCommaText(line), values));
  return TMutationDiagnosis(values);
}

TEST(VorelRecords, GeneSearchRepliesAreWalkedByElementNamesInAnyCase) {
  TEzidSearchResult brca;
  brca.LoadFromFile(test::DataPath("vorel/brca1.xml").string());
  // ASSERT stops the test here on a wrong count, since the lines below dereference entries that
  // would then be null.
  ASSERT_EQ(brca.numResults(), 2);  // the result inside an unknown element is not walked
  EXPECT_EQ(brca.GetEntry(0)->NmId, "NM_007294");
  EXPECT_EQ(brca.GetEntry(0)->NpId, "NP_009225");
  EXPECT_EQ(brca.GetEntry(1)->GeneName, "BRCA1");
  EXPECT_EQ(brca.GetEntry(1)->Product, "BRCA1 alternative isoform (simulated)");
  // An index on either side of the range 0 to numResults() - 1 gives a null pointer, not an
  // exception.
  EXPECT_EQ(brca.GetEntry(-1), nullptr);
  EXPECT_EQ(brca.GetEntry(2), nullptr);

  // An error reply is still well-formed XML, so it loads without throwing and simply holds no
  // results.
  TEzidSearchResult error;
  error.LoadFromFile(test::DataPath("vorel/error.xml").string());
  EXPECT_EQ(error.numResults(), 0);

  TEzidSearchResult nmOnly;
  nmOnly.LoadFromFile(test::DataPath("vorel/nmid_only.xml").string());
  ASSERT_EQ(nmOnly.numResults(), 1);
  EXPECT_EQ(nmOnly.GetEntry(0)->NmId, "NM_007294");
  // The joined text is empty only if all three fields are, so one check covers every field the
  // reply leaves out.
  EXPECT_EQ(nmOnly.GetEntry(0)->GeneName + nmOnly.GetEntry(0)->NpId + nmOnly.GetEntry(0)->Product, "");

  // An empty field element is one collected failure; the walk goes on with the next sibling.
  TEzidSearchResult empty;
  empty.LoadFromFile(test::DataPath("vorel/empty_field.xml").string());
  ASSERT_EQ(empty.numResults(), 2);
  EXPECT_EQ(empty.GetEntry(0)->NmId, "NM_1");
  EXPECT_EQ(empty.GetEntry(1)->GeneName, "TP53");
  ASSERT_EQ(empty.ParseMessages().size(), 1u);
  EXPECT_NE(empty.ParseMessages()[0].find("gene_name"), std::string::npos);

  // Unclosed elements make the whole document unreadable, and that throws. An empty field, by
  // contrast, is only noted in ParseMessages() and keeps the other results.
  const fs::path bad = test::MakeTempDir() / "bad.xml";
  test::WriteFileBytes(bad, "<response><result>");
  TEzidSearchResult broken;
  EXPECT_THROW(broken.LoadFromFile(bad.string()), EKestError);
}

TEST(VorelRecords, CommaTextSplitsQuotedAndEmptyFields) {
  // In the second case the leading spaces are dropped, the comma inside quotes stays in its field,
  // and each doubled quote becomes one. The two adjacent commas and the trailing comma each add an
  // empty field, making five. In the third case an unquoted space separates fields just as a comma
  // does.
  const struct {
    std::string Line;
    std::vector<std::string> Fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"  a, \"x, \"\"y\"\"\",,c,", {"a", "x, \"y\"", "", "c", ""}},
      {"one two,three", {"one", "two", "three"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitVorelCommaText(c.Line), c.Fields) << c.Line;
}

TEST(VorelRecords, PredictionRowsFillTheirColumnsAndMissingNumbers) {
  const auto rows = FixtureRows();
  ASSERT_EQ(rows.size(), 3u);
  const TMutationDiagnosis first = RecordOf(rows[0]);
  EXPECT_EQ(first.ChromosomePosition, 512);
  EXPECT_EQ(first.AAPosition, 512);
  EXPECT_EQ(first.Chromosome, "chr17");
  EXPECT_EQ(first.RsId, "rs80357064");
  EXPECT_EQ(first.PeptideId, "NP_009225");
  EXPECT_EQ(first.MrnaAccession, "NM_007294");
  EXPECT_EQ(first.ReferenceAA, "C");
  EXPECT_EQ(first.MutantAA, "Y");
  // The parsed numbers are compared with DOUBLE_EQ, which allows a few units of rounding in the
  // last place.
  EXPECT_DOUBLE_EQ(first.EzidPValue, 0.000123);
  EXPECT_DOUBLE_EQ(first.EzidImpact, 0.5);
  EXPECT_EQ(first.PolyPhen2Balanced, "Probably Damaging");
  EXPECT_EQ(first.SiftBalanced, "Tolerated, low confidence");
  EXPECT_EQ(first.PolyPhen2Prediction, "probably damaging");
  EXPECT_DOUBLE_EQ(first.Blosum62, -2);

  const TMutationDiagnosis second = RecordOf(rows[1]);
  // Exact equality works here because the missing marker is an ordinary number. A NaN would never
  // compare equal to itself, so changing the marker to one would break this check.
  EXPECT_EQ(second.EzidPValue, MissingValue);  // column 22 "NA"
  EXPECT_EQ(second.EzidImpact, MissingValue);

  TVorelRow shortRow(43);
  // The braces matter: with parentheses the statement would declare a new variable called
  // shortRow, and the constructor under test would not receive the row.
  EXPECT_THROW(TMutationDiagnosis{shortRow}, EKestError);
  TVorelRow values;
  // Too few fields are reported by a false return while parsing, whereas the record's constructor
  // throws on a row of the wrong size.
  EXPECT_FALSE(ParseRowValues(SplitVorelCommaText("chr1,2,3"), values));
}

TEST(VorelRecords, FindTextSearchesColumnsOneToSeventeen) {
  const TMutationDiagnosis first = RecordOf(FixtureRows()[0]);
  // Start is the first column searched and is itself included: starting at 10 finds the text in
  // column 10, while starting at 18 is past the last searchable column and gives -1. Part of a
  // field is enough for a match, as "tolerated, low" shows, and numbers are looked up as text.
  const struct {
    std::string Text;
    int Start;
    int Column;
  } cases[] = {
      {"probably DAMAGING", 1, 9},  // the PolyPhen-2 prediction comes before the balanced one
      {"Probably Damaging", 10, 10},
      {"rs80357064", 1, -1},  // only the search text is upper-cased: the
                              // stored rsID is lower case
      {"np_009225", 1, 2},
      {"0.000123", 1, 8},
      {"tolerated, low", 1, 12},
      {"-2", 1, 17},
      {"NM_007294", 18, -1},
      {"nowhere", 1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(first.FindText(c.Text, c.Start), c.Column) << c.Text;
}

TEST(VorelRequests, SearchKindsAndAddressesAreBuiltFromTheTerm) {
  setenv("KEST_VOREL_URL", "http://vorel.test/", 1);
  // RS followed by digits counts only at the start of the term, and the prefix is then cut off:
  // RS123 searches for 123, but MARS1 stays a gene name. NP_ is recognised later in the term too,
  // and there the whole term is sent. Escaping keeps & and # from ending the query value early.
  // The base address ends in a slash, which must not be doubled in the result.
  const struct {
    std::string Term;
    TGeneSearchKind Kind;
    std::string Url;
  } cases[] = {
      {"BRCA1", gskGeneOrFunc, "http://vorel.test/Kest-MD/searchForSeq.php?geneorfunc=BRCA1"},
      {"RS123", gskRsId, "http://vorel.test/Kest-MD/searchForSeq.php?rsid=123"},
      {"MARS1", gskGeneOrFunc, "http://vorel.test/Kest-MD/searchForSeq.php?geneorfunc=MARS1"},
      {"NM_007294", gskNmId, "http://vorel.test/Kest-MD/searchForSeq.php?nmid=NM_007294"},
      {"X NP_000537", gskNpId, "http://vorel.test/Kest-MD/searchForSeq.php?npid=X%20NP_000537"},
      {"A&B #C", gskGeneOrFunc, "http://vorel.test/Kest-MD/searchForSeq.php?geneorfunc=A%26B%20%23C"},
      {"KIT", gskGeneOrFunc, "http://vorel.test/Kest-MD/searchForSeq.php?geneorfunc=KIT"},
      {"A", gskNone, ""},
  };
  for (const auto& c : cases) {
    std::string value;
    const TGeneSearchKind kind = GeneSearchKindOf(c.Term, value);
    EXPECT_EQ(kind, c.Kind) << c.Term;
    // A term of no known kind has no address to build, so only its kind is checked.
    if (kind != gskNone) {
      EXPECT_EQ(VorelGeneSearchUrl(kind, value), c.Url);
    }
  }
  // An accession is NM_ or NR_ in capitals, then digits, optionally a dot and more digits. The
  // whole text must match, so a trailing newline or path part is refused.
  for (const char* good : {"NM_007294", "NR_1.2", "NM_12.10"}) EXPECT_TRUE(IsVorelTranscriptAccession(good));
  for (const char* bad : {"../x", "NM_1/../y", "NM_", "NP_1", "nm_1", "NM_1.", "NM_1\n"})
    EXPECT_FALSE(IsVorelTranscriptAccession(bad)) << bad;
  // The accession becomes part of the address path, so it is checked before any address is built.
  EXPECT_THROW(VorelAlignmentUrl("../x"), EKestError);

  setenv("KEST_VOREL_URL", "", 1);
  EXPECT_THROW(VorelBaseUrl(), EKestError);
  // Only the scheme is wrong here, and that is enough to be refused. setenv changes the whole
  // process, so the value outlasts this test and later ones need their own address.
  setenv("KEST_VOREL_URL", "file:///etc", 1);
  EXPECT_THROW(VorelBaseUrl(), EKestError);
}

// Runs the search on the calling thread, so it has finished when Execute returns. Null means
// nothing was delivered, which happens both for a failed search and for a discarded one; callers
// tell them apart by IsSuccess.
std::unique_ptr<TEzidSearchResult> SearchOnce(const std::shared_ptr<TVorelRequestState>& state,
                                              const std::string& url, TGeneSearchThread& thread) {
  thread.Url = url;
  thread.Execute();
  std::lock_guard<std::mutex> lock(state->VorelGeneSearchLock);
  if (state->VorelGeneSearchResults.empty()) return nullptr;
  // The result is moved out before the list is cleared, so it survives and the next search starts
  // with an empty list.
  auto r = std::move(state->VorelGeneSearchResults.front());
  state->VorelGeneSearchResults.clear();
  return r;
}

TEST(VorelGeneSearch, RepliesFailuresAndDiscardedSearches) {
  TVorelStandIn& server = TVorelStandIn::Shared();
  server.SearchReply("geneorfunc=BRCA1", Fixture("brca1.xml"));
  server.SearchStatus("geneorfunc=DOWN", 500);
  // The failing search has a body as well as a status, which shows that the status decides and the
  // body is not taken as a result.
  server.SearchReply("geneorfunc=DOWN", "broken");
  auto state = std::make_shared<TVorelRequestState>();

  TGeneSearchThread ok(state);
  auto result = SearchOnce(state, VorelGeneSearchUrl(gskGeneOrFunc, "BRCA1"), ok);
  EXPECT_TRUE(ok.IsSuccess);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->numResults(), 2);
  EXPECT_TRUE(state->VorelGeneSearchFailures.empty());

  TGeneSearchThread failing(state);
  EXPECT_FALSE(SearchOnce(state, VorelGeneSearchUrl(gskGeneOrFunc, "DOWN"), failing));
  EXPECT_FALSE(failing.IsSuccess);
  ASSERT_EQ(state->VorelGeneSearchFailures.size(), 1u);
  EXPECT_EQ(state->VorelGeneSearchFailures[0], "HTTP status 500");

  // After the explorer gave up, a late result is dropped and a late failure stays silent.
  state->VorelGeneSearchFailures.clear();
  state->VorelGeneSearchDiscarded = true;
  TGeneSearchThread late(state);
  EXPECT_FALSE(SearchOnce(state, VorelGeneSearchUrl(gskGeneOrFunc, "BRCA1"), late));
  // IsSuccess tells how the request went, not whether its result was kept, so it is true although
  // nothing was delivered.
  EXPECT_TRUE(late.IsSuccess);
  TVorelStandIn::Unreachable();
  TGeneSearchThread unreachable(state);
  unreachable.Url = VorelGeneSearchUrl(gskGeneOrFunc, "BRCA1");
  unreachable.Execute();
  EXPECT_FALSE(unreachable.IsSuccess);
  // The failure is still logged on the thread object; the discarded flag only keeps it out of the
  // shared failure list.
  EXPECT_FALSE(unreachable.LogText.empty());
  EXPECT_TRUE(state->VorelGeneSearchFailures.empty());
  state->VorelGeneSearchDiscarded = false;
  TGeneSearchThread reported(state);
  // The same address is used again, so the discarded flag is the only difference between the
  // silent failure and the reported one.
  reported.Url = unreachable.Url;
  reported.Execute();
  EXPECT_EQ(state->VorelGeneSearchFailures.size(), 1u);
  // No reply file stays in the private temporary folder.
  for (const auto& e : fs::directory_iterator(GetTempDirectory()))
    EXPECT_EQ(e.path().filename().string().find("query.xml"), std::string::npos) << e.path();
}

TEST(VorelUpload, QueuedFilesArePostedOneByOneAndRemoved) {
  TVorelStandIn& server = TVorelStandIn::Shared();
  // The two line endings differ on purpose: both must be stripped, and the final one must not add
  // an empty line to the reply.
  server.Serve("Kest-MD/uploader.php", "chr1,reply\nchr2,reply\r\n");
  const fs::path dir = test::MakeTempDir("cache");
  // q_2.txt is queued but never written. It sits between two existing files to show that a missing
  // file is reported and the queue carries on.
  const std::string a = (dir / "q_1.txt").string(), missing = (dir / "q_2.txt").string(),
                    c = (dir / "q_3.txt").string();
  test::WriteFileBytes(a, "NP_000252 76 K\n");
  test::WriteFileBytes(c, "");
  auto state = std::make_shared<TVorelRequestState>();
  state->VorelUploadQueue = {a, missing, c};
  TVorelThread thread(state);
  std::vector<std::string> errors;
  thread.OnUploadError = [&](const std::string& m, TVorelThread&) { errors.push_back(m); };
  thread.Execute();

  ASSERT_EQ(state->VorelReplies.size(), 2u);
  EXPECT_EQ(state->VorelReplies[0], (std::vector<std::string>{"chr1,reply", "chr2,reply"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cache file missing: " + missing);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(c));
  const auto requests = server.Requests();
  // Three files were queued, but the missing one was never sent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "/Kest-MD/uploader.php");
  EXPECT_EQ(requests[0]["content_type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(TVorelStandIn::Body(requests[0]), "NP_000252 76 K\n");
  EXPECT_EQ(TVorelStandIn::Body(requests[1]), "");  // an empty cache file is posted with an empty body

  // A status other than 200 is an upload failure with no reply.
  server.Serve("Kest-MD/uploader.php.status", "500");
  test::WriteFileBytes(a, "x");
  state->VorelReplies.clear();
  state->VorelUploadQueue = {a};
  errors.clear();
  TVorelThread refused(state);
  // The copied handler still refers to the same errors vector, which is why clearing that vector
  // is enough to reuse it.
  refused.OnUploadError = thread.OnUploadError;
  refused.Execute();
  EXPECT_TRUE(state->VorelReplies.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "HTTP status 500");
}

TEST(VorelUpload, TheStopFlagLeavesTheNextFileQueued) {
  TVorelStandIn& server = TVorelStandIn::Shared();
  server.Serve("Kest-MD/uploader.php", "chr1,late\n");
  // The delay holds the first reply back, leaving time to set the stop flag while that file is
  // still being posted.
  server.Serve("Kest-MD/uploader.php.delay", "1.5");
  const fs::path dir = test::MakeTempDir("cache");
  const std::string a = (dir / "q_1.txt").string(), b = (dir / "q_2.txt").string();
  test::WriteFileBytes(a, "1");
  test::WriteFileBytes(b, "2");
  auto state = std::make_shared<TVorelRequestState>();
  state->VorelUploadQueue = {a, b};
  TVorelThread thread(state);
  std::thread worker([&] { thread.Execute(); });
  // Waits for the first request to arrive, giving up after 500 rounds of 5 ms, about 2.5 seconds.
  // Setting the flag earlier could stop the worker before it posted anything. The request log has
  // to be empty at the start for this to work.
  for (int i = 0; i < 500 && server.Requests().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    // The lock's scope ends before the join. Holding it longer could deadlock, with the worker
    // waiting for the lock and this thread waiting for the worker.
    std::lock_guard<std::mutex> lock(state->VorelUploadLock);
    state->VorelUploadStopped = true;
  }
  // After the join no other thread touches the state, so it is read below without the lock.
  worker.join();
  EXPECT_EQ(state->VorelReplies.size(), 1u);  // the file being posted still gives its reply
  EXPECT_EQ(state->VorelUploadQueue, std::deque<std::string>{b});
  EXPECT_TRUE(fs::exists(b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(VorelAlignments, DownloadsStayInsideThePrivateFolder) {
  TVorelStandIn& server = TVorelStandIn::Shared();
  server.Alignment("NM_007294", Fixture("NM_007294.kst"));
  const std::string file = DownloadVorelAlignment("NM_007294");
  EXPECT_EQ(fs::path(file).filename(), "NM_007294.kst");
  // rfind with position 0 can only match at the very start, so this checks that the path begins
  // with the private folder.
  EXPECT_EQ(file.rfind(GetTempDirectory(), 0), 0u);
  EXPECT_EQ(test::ReadFileBytes(file), Fixture("NM_007294.kst"));

  EXPECT_THROW(DownloadVorelAlignment("../x"), EKestError);
  EXPECT_THROW(DownloadVorelAlignment("NM_1"), EKestError);  // 404
  // Only two paths were requested: "../x" was refused before anything was sent, while NM_1 is well
  // formed and failed only at the server.
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/Kest-MD/46SpeciesAlignments/NM_007294.kst",
                                                      "/Kest-MD/46SpeciesAlignments/NM_1.kst"}));

  server.SearchReply("nmid=NM_007294", Fixture("nmid_only.xml"));
  auto lookup = LookupTranscript("NM_007294");
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->GetEntry(0)->NmId, "NM_007294");
  // A transcript the service has no reply for gives null, unlike a failed alignment download,
  // which throws.
  EXPECT_EQ(LookupTranscript("NM_404"), nullptr);
}

}  // namespace
}  // namespace kest
