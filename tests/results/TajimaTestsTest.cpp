// Tajima's tests: the statistics against DendroPy, a direct count and R (fixtures in
// tests/data/results/tajima with the script that made them), the worker threads' ends, and what a finished
// run gives: caption, workbook and summary rows; and the other tables of test results.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "WorkbookReadback.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "core/AnalysisCodes.h"
#include "core/ExcelWrite.h"
#include "core/StringList.h"
#include "distance/DistSequences.h"
#include "results/MatrixExport.h"
#include "results/TajimaTestThreads.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using nlohmann::json;

// A line starting with '>' opens a new sequence and later lines are encoded and appended to it, so
// a wrapped sequence comes out whole. The file must begin with such a line, because the text is
// added to the last sequence opened. Names are collected without the '>' when the caller passes a
// vector.
std::vector<std::string> ReadFastaCoded(const std::string& relative,
                                        std::vector<std::string>* names = nullptr) {
  std::ifstream in(test::DataPath(relative));
  std::vector<std::string> seqs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (names) names->push_back(line.substr(1));
      seqs.emplace_back();
    } else {
      seqs.back() += EncodeNucleotides(line);
    }
  }
  return seqs;
}

// The first line names the columns and each later one becomes a map from column name to text, so
// the tests do not depend on column order. Empty lines are skipped. A row with more fields than
// the heading throws from head.at, and a missing trailing field throws when a test asks for it by
// at().
std::vector<std::map<std::string, std::string>> ReadTsv(const std::string& relative) {
  std::ifstream in(test::DataPath(relative));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> head;
  std::stringstream hs(line);
  for (std::string f; std::getline(hs, f, '\t');) head.push_back(f);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream ls(line);
    std::map<std::string, std::string> row;
    std::size_t i = 0;
    for (std::string f; std::getline(ls, f, '\t'); ++i) row[head.at(i)] = f;
    rows.push_back(row);
  }
  return rows;
}

std::string Codes(const std::string& letters) {
  return EncodeNucleotides(letters);
}

// An analysis of the coded sequences with the change type (and amino acids when asked).
struct TTestAnalysis {
  // The analysis points to this list through MySeqStrings and does not own it, so this object must
  // outlive the analysis and the thread that runs it.
  TStringList Seqs;
  std::unique_ptr<TAnalysisInfo> Make(const std::vector<std::string>& coded, TDistType component = gdAll,
                                      bool amino = false) {
    // The list is refilled by each call, which changes the sequences under an analysis made
    // before. One object therefore serves one live analysis at a time.
    Seqs.Clear();
    Seqs.AddStrings(coded);
    auto info = std::make_unique<TAnalysisInfo>();
    info->MyDistPack = std::make_unique<TDistPack>();
    // The pack gets three entries: the kind of data, the number of differences as the measure, and
    // the kinds of change to count.
    info->MyDistPack->AddType(amino ? gdAmino : gdOneNuc);
    info->MyDistPack->AddType(gdNoOfDiff);
    info->MyDistPack->AddType(component);
    info->MySeqStrings = &Seqs;
    info->NoOfSeqs = static_cast<int32_t>(coded.size());
    // The first sequence sets the site count, so the sequences have to be equally long; with no
    // sequences it is 0.
    info->NoOfSites = coded.empty() ? 0 : static_cast<int32_t>(coded[0].size());
    return info;
  }
};

template <class T>
void RunToEnd(T& thread) {
  // If the thread does not start, the ASSERT returns from this helper before WaitFor; the caller
  // goes on and checks Success itself.
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
}

TEST(TajimaNeutrality, MatchesDendroPyAndTheDirectPairwiseCount) {
  const auto rows = ReadTsv("results/tajima/neutrality.tsv");
  // The row count is asserted because an unreadable or shortened table would otherwise let the
  // loop pass with fewer checks, or with none.
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at("file"));
    const std::vector<std::string> seqs = ReadFastaCoded("results/tajima/" + row.at("file"));
    const int sites = std::stoi(row.at("sites"));
    ASSERT_EQ(static_cast<int>(seqs.size()), std::stoi(row.at("m")));
    TTajimaNeutralityStats s;
    ASSERT_TRUE(ComputeTajimaNeutrality(seqs, sites, false, nullptr, s));
    // S, Pi and D are held against the table; PS and Theta are recomputed from the struct's own
    // fields: S over all sites, then that over A1.
    EXPECT_EQ(s.S, std::stoll(row.at("S")));
    EXPECT_NEAR(s.Pi, std::stod(row.at("pi")), 1e-9);
    EXPECT_NEAR(s.D, std::stod(row.at("D")), 1e-9);
    EXPECT_TRUE(s.DComputed());
    EXPECT_DOUBLE_EQ(s.PS, static_cast<double>(s.S) / sites);
    EXPECT_NEAR(s.Theta, s.PS / s.A1, 1e-15);
  }
}

TEST(TajimaNeutrality, UnresolvedCodesAndSitesWithoutVariation) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Seqs;
    bool Amino;
    int64_t S, SumOfDifferences;
    double Pi;  // the mean over pairs sharing a site of differences per shared site
  };
  // In "N in one" the two pairs with the N share 3 sites and do not differ, and the third differs
  // at 1 of 4, so Pi = 0.25 / 3, about 0.0833. An unresolved code shortens its own pairs and does
  // not remove the site for the others.
  const std::vector<TCase> cases = {
      {"identical", {Codes("ACGTAC"), Codes("ACGTAC"), Codes("ACGTAC")}, false, 0, 0, 0},
      // N against A adds nothing for that pair; the other two pairs still differ at site 0
      {"N in one", {Codes("NCGT"), Codes("ACGT"), Codes("GCGT")}, false, 1, 1, (0.0 + 0.0 + 1.0 / 4) / 3},
      {"N everywhere but one", {Codes("NNNN"), Codes("ACGT"), Codes("ACGT")}, false, 0, 0, 0},
      {"gap is unresolved", {Codes("-CGT"), Codes("ACGT"), Codes("TCGT")}, false, 1, 1, (1.0 / 4) / 3},
      // the first two share no site and stay out of the mean: 1 of 2 sites, then 0 of 2
      {"pair without a common site",
       {Codes("NNGT"), Codes("ACNN"), Codes("ACGA")},
       false,
       1,
       1,
       (0.5 + 0.0) / 2},
      // amino acids: 4 is a residue there, 20 the unresolved one; 1 of 2 sites, 1 of 1, 1 of 1
      {"amino",
       {std::string("\x04\x01", 2), std::string("\x03\x01", 2), std::string("\x14\x02", 2)},
       true,
       2,
       1 + 2,
       (0.5 + 1.0 + 1.0) / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTajimaNeutralityStats s;
    // The third argument decides how the codes are read: with amino acids 4 is a residue, with
    // nucleotides the tests use the codes from EncodeNucleotides.
    ASSERT_TRUE(ComputeTajimaNeutrality(c.Seqs, static_cast<int32_t>(c.Seqs[0].size()), c.Amino, nullptr, s));
    EXPECT_EQ(s.S, c.S);
    EXPECT_EQ(s.SumOfDifferences, c.SumOfDifferences);
    // Three sequences make three pairs, and this count stays 3 even where one pair shares no site
    // and Pi is a mean over two.
    EXPECT_EQ(s.NoOfPairs, 3);
    EXPECT_NEAR(s.Pi, c.Pi, 1e-15);
    // Without variation the standard deviation is 0 and D would be a division by it, so D must be
    // marked as not computed. The zeros are compared exactly, as no rounding is involved.
    if (c.S == 0) {
      EXPECT_EQ(s.Pi, 0);
      EXPECT_EQ(s.PS, 0);
      EXPECT_EQ(s.SdD, 0);
      EXPECT_FALSE(s.DComputed());
    }
  }
}

TEST(TajimaRelativeRate, MatchesADirectCountAndRsChiSquareTail) {
  std::vector<std::string> names;
  const std::vector<std::string> seqs = ReadFastaCoded("results/tajima/relative_rate.fasta", &names);
  // The table names the kinds of change by these texts; a name not listed here throws from at().
  const std::map<std::string, TDistType> types = {{"gdAll", gdAll},
                                                  {"gdNucTsOnly", gdNucTsOnly},
                                                  {"gdNucTvOnly", gdNucTvOnly},
                                                  {"gdNucSeparateTsTv", gdNucSeparateTsTv}};
  const auto rows = ReadTsv("results/tajima/relative_rate.tsv");
  ASSERT_EQ(rows.size(), 12u);
  for (const auto& row : rows) {
    const int k = std::stoi(row.at("case"));
    SCOPED_TRACE(row.at("case") + " " + row.at("type"));
    const TDistType type = types.at(row.at("type"));
    TTajimaRateStats s;
    // Each case uses three sequences in a row from the FASTA file: case 1 takes numbers 3, 4 and
    // 5, counted from 0, with the third as outgroup.
    ASSERT_TRUE(ComputeTajimaRelativeRate(seqs[3 * k], seqs[3 * k + 1], seqs[3 * k + 2],
                                          static_cast<int32_t>(seqs[3 * k].size()), false, type, nullptr, s));
    const auto n = [&](const char* col) { return std::stoll(row.at(col)); };
    EXPECT_EQ(s.m_iii, n("iii"));
    EXPECT_EQ(s.m_ijk, n("ijk"));
    // The counts are kept in one of two groups. With gdAll the m_ fields hold the unique
    // differences and the ts_ and tv_ fields stay 0; with the other types it is the reverse. The
    // sums of 0 check that the unused group is untouched.
    if (type == gdAll) {
      EXPECT_EQ(s.m_ijj, n("A"));
      EXPECT_EQ(s.m_iji, n("B"));
      EXPECT_EQ(s.m_iij, n("C"));
      EXPECT_EQ(s.ts_ijj + s.tv_ijj + s.ts_iji + s.tv_iji + s.ts_iij + s.tv_iij, 0);
    } else {
      EXPECT_EQ(s.ts_ijj, n("tsA"));
      EXPECT_EQ(s.ts_iji, n("tsB"));
      EXPECT_EQ(s.ts_iij, n("tsC"));
      EXPECT_EQ(s.tv_ijj, n("tvA"));
      EXPECT_EQ(s.tv_iji, n("tvB"));
      EXPECT_EQ(s.tv_iij, n("tvC"));
      EXPECT_EQ(s.m_ijj + s.m_iji + s.m_iij, 0);
    }
    EXPECT_EQ(s.DegFreedom, std::stoi(row.at("df")));
    EXPECT_NEAR(s.ChiSquare, std::stod(row.at("chisq")), 1e-12);
    EXPECT_NEAR(s.ChiSquareP, std::stod(row.at("p")), 1e-9);
  }
}

TEST(TajimaRelativeRate, EdgeCases) {
  struct TCase {
    const char* Name;
    std::string A, B, C;
    TDistType Type;
    double Chi, P;
    int64_t Identical;
  };
  // In "equal counts" site 0 reads A, C, A and is unique to B, site 1 is identical, and site 2
  // reads G, T, T and is unique to A: (1 - 1)^2 / 2 = 0. When both counts are 0 the statistic is 0
  // as well, in place of a division 0 / 0.
  const std::vector<TCase> cases = {
      // one unique difference each for A and B
      {"equal counts", "AAG", "CAT", "AAT", gdAll, 0, 0.999999, 1},
      {"two zero counts", "ACGT", "ACGT", "ACGT", gdAll, 0, 0.999999, 4},
      // A = N, B = C: left out, where a comparison of codes would count a difference of A
      {"N left out", "NC", "AC", "AC", gdAll, 0, 0.999999, 1},
      {"N in the outgroup", "AAAN", "AAAA", "AAAA", gdNucTvOnly, 0, 0.999999, 3},
      // three unique differences of B: (0-3)^2 / 3
      {"only B differs", "AAAA", "GCTA", "AAAA", gdAll, 3, 0.083264516663550, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTajimaRateStats s;
    ASSERT_TRUE(ComputeTajimaRelativeRate(Codes(c.A), Codes(c.B), Codes(c.C),
                                          static_cast<int32_t>(c.A.size()), false, c.Type, nullptr, s));
    EXPECT_NEAR(s.ChiSquare, c.Chi, 1e-12);
    EXPECT_NEAR(s.ChiSquareP, c.P, 1e-12);
    EXPECT_EQ(s.m_iii, c.Identical);
  }
  // 0.999999 is the fixed answer for a statistic next to zero, not an upper limit: at 1e-6 with
  // two degrees of freedom the tail itself is returned, exp(-x / 2) = 0.9999995, which is larger.
  EXPECT_EQ(TajimaChiSquareP(1e-9, 1), 0.999999);
  EXPECT_NEAR(TajimaChiSquareP(1e-6, 2), std::exp(-5e-7), 1e-15);
}

// The distance layouts' "d: Transitions + Transversions" in a replayed option set counts every difference,
// as "All" does: one degree of freedom, not a statistic of nothing.
TEST(TajimaRelativeRate, ReplayedDistanceChoiceOfAllSubstitutionsCountsEveryDifference) {
  TTestAnalysis a;
  // The second sequence alone differs, at three sites, so the statistic is (0 - 3)^2 / 3 = 3 once
  // transitions and transversions are counted together.
  const std::vector<std::string> three = {Codes("AAAA"), Codes("GCTA"), Codes("AAAA")};
  for (const char* label : {"d: Transitions + Transversions", "All"}) {
    SCOPED_TRACE(label);
    auto info = a.Make(three);
    // The settings are loaded over the pack that Make filled, in the way a stored option set would
    // be, and the component is checked before the run uses it.
    info->MyDistPack->LoadFromSettings(
        dtdoTajimaClockTest,
        TStringList{"Substitutions Type=Nucleotide", std::string("Substitutions to Include=") + label},
        false);
    EXPECT_EQ(info->MyDistPack->DistComponent(), gdAll);
    TTajimaClockTestThread t(std::move(info), {"a", "b", "c"});
    RunToEnd(t);
    ASSERT_TRUE(t.Success()) << t.GetMessagesText();
    EXPECT_EQ(t.Stats().DegFreedom, 1);
    EXPECT_EQ(t.Stats().m_iji, 3);
    EXPECT_NEAR(t.Stats().ChiSquare, 3, 1e-12);
    // The lines themselves are not needed here; the caption is built first and ChangesText is read
    // after it.
    t.GetCaptionLines();
    EXPECT_EQ(t.ChangesText(), "All differences");
  }
}

TEST(TajimaThreads, EndSucceededFailedOrCancelled) {
  TTestAnalysis a;
  const std::vector<std::string> three = {Codes("ACGTACGTAA"), Codes("ACGTACGTAC"), Codes("ACGAACGTAA")};
  struct TCase {
    const char* Name;
    bool Clock;
    std::vector<std::string> Seqs;
    bool Cancel;
    bool Success, Cancelled;
    std::string Message;
  };
  // Each thread kind is run to success and refused for too few sequences; the cancelled run uses
  // the neutrality test. Success and Cancelled are separate flags, and both are false for a
  // refusal.
  const std::vector<TCase> cases = {
      {"neutrality", false, three, false, true, false, ""},
      {"neutrality cancelled", false, three, true, false, true, "user cancelled"},
      {"neutrality of one sequence",
       false,
       {three[0]},
       false,
       false,
       false,
       "Tajima's test of neutrality needs at least two sequences"},
      {"clock", true, three, false, true, false, ""},
      {"clock of two",
       true,
       {three[0], three[1]},
       false,
       false,
       false,
       "Tajima's relative rate test needs three sequences"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The base class pointer lets one loop body drive both kinds of thread.
    std::unique_ptr<TTajimaTestThread> t;
    if (c.Clock)
      t = std::make_unique<TTajimaClockTestThread>(a.Make(c.Seqs), std::vector<std::string>{"a", "b", "c"});
    else
      t = std::make_unique<TTajimaNeutralityTestThread>(a.Make(c.Seqs));
    int calls = 0;
    // The callback runs during the test and refers to calls and c, which are still in scope
    // because RunToEnd waits for the thread to end.
    t->SetCheckCancelFunc([&](int) {
      ++calls;
      return c.Cancel;
    });
    RunToEnd(*t);
    // A refused run is left out, since it may end before it asks whether to go on.
    if (c.Success || c.Cancelled) EXPECT_GT(calls, 0);
    EXPECT_EQ(t->Success(), c.Success);
    EXPECT_EQ(t->Cancelled(), c.Cancelled);
    EXPECT_EQ(t->GetMessagesText(), c.Message);
    // run statistics only for a run that ended with results
    TStringList stats;
    // The info is still reachable through the thread after the run, so its summary can be searched
    // for the timing line.
    const std::vector<std::string> lines = t->Info()->AnalysisSummary->CalculatedValues();
    bool timed = false;
    for (const auto& l : lines)
      timed = timed || l.find(t->GetThreadName() + " Start Time") != std::string::npos;
    EXPECT_EQ(timed, c.Success);
  }
}

// The three results of a neutrality run on a fixed alignment, and of a relative-rate run.
struct TFinishedRuns {
  // Each thread has its own sequence list, because Make refills the one it is called on. The lists
  // are declared before the threads and so are destroyed after them, as the threads' analyses
  // point into them.
  TTestAnalysis A, B;
  std::unique_ptr<TTajimaNeutralityTestThread> Neutral;
  std::unique_ptr<TTajimaClockTestThread> Clock;
  // The type applies to the relative-rate run; the neutrality run uses the default of all
  // differences.
  TFinishedRuns(const std::vector<std::string>& neutral, TDistType type) {
    Neutral = std::make_unique<TTajimaNeutralityTestThread>(A.Make(neutral));
    RunToEnd(*Neutral);
    // Of 14 sites 9 are identical. B alone differs at sites 0 and 12 (transversions) and 8 (a
    // transition), C alone at 6 (a transition) and 13 (a transversion), and A nowhere. The
    // expected workbook and CSV values follow from these counts.
    const std::vector<std::string> rr = {Codes("AAGTACGTAACCGT"), Codes("CAGTACGTGACCTT"),
                                         Codes("AAGTACATAACCGA")};
    Clock = std::make_unique<TTajimaClockTestThread>(
        B.Make(rr, type), std::vector<std::string>{"Hum<an>", "Chimp & co", "Gorilla"});
    RunToEnd(*Clock);
  }
};

std::string Golden(const std::string& name) {
  return test::ReadFileBytes(test::DataPath("results/tajima/" + name));
}

// Each line gets a line break, the last one too, so a golden file has to end with one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(TajimaResults, CaptionsMatchTheirGoldenTexts) {
  const std::vector<std::string> varied = {Codes("ACGTACGTAC"), Codes("ACGTACGTAA"), Codes("ACTTACGTAC"),
                                           Codes("ACGTACGAAC")};
  // Equal sequences have no segregating site, which leads to the caption for a D that could not be
  // computed.
  const std::vector<std::string> same = {Codes("ACGTACGTAC"), Codes("ACGTACGTAC"), Codes("ACGTACGTAC")};
  struct TCase {
    const char* Name;
    std::vector<std::string> Seqs;
    TDistType Type;
    const char* NeutralGolden;
    const char* ClockGolden;
  };
  const std::vector<TCase> cases = {
      {"varied, all differences", varied, gdAll, "neutrality_caption.txt", "clock_caption_all.txt"},
      {"no segregating site, separate ts and tv", same, gdNucSeparateTsTv, "neutrality_caption_nc.txt",
       "clock_caption_tstv.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFinishedRuns runs(c.Seqs, c.Type);
    ASSERT_TRUE(runs.Neutral->Success());
    ASSERT_TRUE(runs.Clock->Success());
    EXPECT_EQ(Joined(runs.Neutral->GetCaptionLines()), Golden(c.NeutralGolden));
    EXPECT_EQ(Joined(runs.Clock->GetCaptionLines()), Golden(c.ClockGolden));
    const std::string html = runs.Neutral->GetCaptionHtml();
    EXPECT_NE(html.find("<th>Θ</th>"), std::string::npos);
    // A second call must give the same page, without parts added twice.
    EXPECT_EQ(html, runs.Neutral->GetCaptionHtml()) << "the generator is made once";
    const std::string clock = runs.Clock->GetCaptionHtml();
    EXPECT_NE(clock.find("Hum&lt;an&gt;"), std::string::npos);
    EXPECT_NE(clock.find("Chimp &amp; co"), std::string::npos);
    EXPECT_EQ(clock.find("Hum<an>"), std::string::npos);
  }
}

TEST(TajimaResults, SummaryRows) {
  TFinishedRuns runs({Codes("ACGTACGTAC"), Codes("ACGTACGTAA"), Codes("ACTTACGTAC"), Codes("ACGTACGAAC")},
                     gdNucSeparateTsTv);
  // Two equal sequences give a neutrality result without D, while the relative-rate run of the
  // same object supplies the case of all differences.
  TFinishedRuns nc({Codes("ACGT"), Codes("ACGT")}, gdAll);
  struct TCase {
    const char* Name;
    TTajimaTestThread* Thread;
    const char* Golden;
  };
  const std::vector<TCase> cases = {{"neutrality", runs.Neutral.get(), "neutrality_summary.txt"},
                                    {"neutrality n/c", nc.Neutral.get(), "neutrality_summary_nc.txt"},
                                    {"clock separate", runs.Clock.get(), "clock_summary_tstv.txt"},
                                    {"clock all", nc.Clock.get(), "clock_summary_all.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new summary for each case keeps the rows of one thread out of the next one's text.
    TAnalysisSummary summary;
    c.Thread->AddToSummary(summary);
    EXPECT_EQ(Joined(summary.CalculatedValues()), Golden(c.Golden));
  }
}

// Turns the reader's list of cells into a map keyed "row,column", counted from 0, so "2,5" is the
// sixth cell of the third row. Formats and colours are dropped; a test that needs them goes back
// to the list.
json CellsOf(const json& sheet) {
  json byPlace = json::object();
  for (const auto& cell : sheet["cells"])
    byPlace[std::to_string(cell["r"].get<int>()) + "," + std::to_string(cell["c"].get<int>())] = cell["v"];
  return byPlace;
}

TEST(TajimaResults, WorkbooksReadBackInEveryFormat) {
  TFinishedRuns runs({Codes("ACGTACGTAC"), Codes("ACGTACGTAA"), Codes("ACTTACGTAC"), Codes("ACGTACGAAC")},
                     gdNucTsOnly);
  TFinishedRuns nc({Codes("ACGT"), Codes("ACGT")}, gdAll);
  const auto dir = test::MakeTempDir("tajima");
  struct TCase {
    const char* Name;
    TTajimaTestThread* Thread;
    std::string Sheet, Note, Title, Default;
    // Cells are listed by the keys of CellsOf. Merge is row first, so {0, 0, 0, 5} is a title
    // across six columns.
    std::vector<std::pair<std::string, json>> Cells;
    std::vector<int> Merge;
  };
  // The expected numbers are taken from the finished run, so this test checks the way into the
  // file and back; the values themselves are checked in the neutrality tests above.
  const TTajimaNeutralityStats& s = runs.Neutral->Stats();
  // The four sequences differ at sites 2, 7 and 9, hence 4 sequences and 3 segregating sites. The
  // neutrality sheet holds numbers, whereas the counts of the relative-rate sheet are text, so "9"
  // is compared as a string.
  const std::vector<TCase> cases = {
      {"neutrality",
       runs.Neutral.get(),
       "Tajima Neutrality Test",
       "Caption",
       "Results From Tajima's Neutrality Test",
       "tajima_neutrality_test",
       {{"1,0", "m"},
        {"1,3", "Θ"},
        {"1,4", "π"},
        {"2,0", 4},
        {"2,1", 3},
        {"2,2", s.PS},
        {"2,4", s.Pi},
        {"2,5", s.D}},
       {0, 0, 0, 5}},
      {"neutrality not computed",
       nc.Neutral.get(),
       "Tajima Neutrality Test",
       "Caption",
       "Results From Tajima's Neutrality Test",
       "tajima_neutrality_test",
       {{"2,1", 0}, {"2,5", "n/c"}},
       {0, 0, 0, 5}},
      {"clock transitions",
       runs.Clock.get(),
       "Tajima Relative Rate Test",
       "Note",
       "Results from the Tajima's Test for 3 Sequences",
       "tajima_clock_test",
       {{"1,0", "Configuration"},
        {"2,1", "9"},
        {"4,0", "Unique transitions in Sequence A"},
        {"4,1", "0"},
        {"5,0", "Unique transitions in Sequence B"},
        {"5,1", "1"},
        {"6,1", "1"}},
       {0, 0, 0, 1}},
  };
  for (const auto& [kind, reader] : std::vector<std::pair<TExportType, std::string>>{
           {EXXlsxSave, "xlsx"}, {EXOdsSave, "ods"}, {EXXlsSave, "xls"}}) {
    // The files of one format are written first and then read by a single call; the results come
    // back in the order of the files, which ties all[k] to cases[k].
    std::vector<std::string> files;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " " + reader);
      std::unique_ptr<TMatrixExport> e = c.Thread->GetExport();
      EXPECT_EQ(e->GetDefaultName(), c.Default);
      std::string name = (dir / (std::string(c.Name) + "." + reader)).string();
      std::vector<std::string> opened;
      // DoExport hands the saved file to the default application; the hook records the path
      // instead of starting a program. It refers to a local vector and is removed before that
      // vector goes out of scope.
      SetOpenFileWithDefaultAppHook([&](const std::string& f, std::string&) {
        opened.push_back(f);
        return true;
      });
      e->DoExport(kind, name);
      SetOpenFileWithDefaultAppHook(nullptr);
      EXPECT_EQ(opened, std::vector<std::string>{name});
      files.push_back(name);
    }
    const json all = test::ReadBackMany(reader, files);
    ASSERT_EQ(all.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const TCase& c = cases[k];
      SCOPED_TRACE(std::string(c.Name) + " " + reader);
      const json& got = all[k];
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0]["name"], c.Sheet);
      EXPECT_EQ(got[1]["name"], c.Note);
      EXPECT_FALSE(got[1]["cells"].empty());
      const json cells = CellsOf(got[0]);
      EXPECT_EQ(cells["0,0"], c.Title);
      for (const auto& [at, v] : c.Cells) {
        // Fractions may lose their last digits on the way through a file, so they get a tolerance;
        // whole numbers and texts must match exactly.
        if (v.is_number_float())
          EXPECT_NEAR(cells[at].get<double>(), v.get<double>(), 1e-12) << at;
        else
          EXPECT_EQ(cells[at], v) << at;
      }
      // Merged ranges are compared for XLSX and ODS; the XLS result is checked by its cells alone.
      if (reader != "xls") {
        ASSERT_FALSE(got[0]["merges"].empty());
        EXPECT_EQ(got[0]["merges"][0], json(c.Merge));
      }
    }
  }
  // CSV: the first sheet as lines
  std::unique_ptr<TMatrixExport> e = runs.Clock->GetExport();
  std::string name = (dir / "clock.csv").string();
  // SaveFile is called directly, so nothing is opened and no hook is needed. Just the first sheet
  // goes into the CSV file.
  e->SaveFile(EXCsvSave, name);
  const std::string csv = test::ReadFileBytes(name);
  EXPECT_NE(csv.find("Identical sites in all three sequences,9"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Unique transitions in Sequence C,1"), std::string::npos) << csv;
}

// Other tables of test results.

// A table that is opened is saved where the user says, each export asked anew.
TEST(MatrixExports, SaveWithoutANameAsksWhereAndOpensTheChosenFile) {
  // Both exports must end in this list, since a Disp kind is opened after it has been saved.
  std::vector<std::string> opened;
  SetOpenFileWithDefaultAppHook([&](const std::string& f, std::string&) {
    opened.push_back(f);
    return true;
  });
  test::RecordingUI().Clear();
  const std::filesystem::path dir = test::MakeTempDir("asked");
  TTajimaClockTestExport e;
  // One cell is enough to give the export something to write.
  e.Writer->Add("x");
  e.Writer->WriteLine();
  std::string name;
  // The answer is queued before the export because the recording interface replies to the question
  // at once. It has no extension, and the export must add the one that fits the kind.
  test::RecordingUI().QueueSaveFile((dir / "first").string());
  e.DoExport(EXXlsxDisp, name);
  EXPECT_EQ(name, (dir / "first.xlsx").string());
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(opened, std::vector<std::string>{name});
  // A new empty name makes the export ask again; had the first name been passed on, there would be
  // no question. This answer already ends in .xlsx and must not get a second extension.
  std::string second;
  test::RecordingUI().QueueSaveFile((dir / "second.xlsx").string());
  e.DoExport(EXXlsxDisp, second);
  SetOpenFileWithDefaultAppHook(nullptr);
  EXPECT_EQ(second, (dir / "second.xlsx").string());
  EXPECT_EQ(opened.size(), 2u);
}

TEST(MatrixExports, PatternTablesShowPercentRoundedToEvenWithADashedDiagonal) {
  struct TCase {
    const char* Name;
    std::string Type;
    // Size includes the row and column of headings: 4 bases make 5, and 20 amino acids make 21.
    int Size;
  };
  const std::vector<TCase> cases = {{"DNA", "DNA", 5}, {"protein", "Protein", 21}};
  const auto dir = test::MakeTempDir("pattern");
  std::vector<std::string> files;
  for (const TCase& c : cases) {
    TPatternTestMatrixExport e;
    for (int i = 0; i < c.Size - 1; ++i) {
      // A row has 20 values for DNA too; the type tells SetRow how many to use, and the cell count
      // of 25 below shows that the rest are left out.
      std::vector<double> row(20);
      // Row and column can be told from the value: row 2, column 0 is 0.03, shown as 3.0 at "3,1"
      // after the shift by the headings. The diagonal gets a number as well, which the export must
      // replace by a dash.
      for (int j = 0; j < 20; ++j) row[j] = 0.01 * (i + 1) + 0.0001 * j;
      // percent to four decimals: 1.234567 -> 1.2346, 1.234432 -> 1.2344
      if (i == 0) row[1] = 0.01234567;
      if (i == 1) row[0] = 0.01234432;
      e.SetRow(row, i, c.Type);
    }
    e.SetCaption({"caption line"});
    files.push_back((dir / (std::string(c.Name) + ".xlsx")).string());
    // The export would open the finished file; this hook claims to have done so and starts
    // nothing.
    SetOpenFileWithDefaultAppHook([](const std::string&, std::string&) { return true; });
    e.DoExport(EXXlsxSave, files.back());
    SetOpenFileWithDefaultAppHook(nullptr);
  }
  const json all = test::ReadBackMany("xlsx", files);
  ASSERT_EQ(all.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(c.Name);
    const json& got = all[k];
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["name"], "Data Matrix");
    EXPECT_EQ(got[1]["name"], "Caption");
    const json cells = CellsOf(got[0]);
    // A full square is expected, headings and dashes included, so a missing or an extra cell
    // changes the count.
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(c.Size * c.Size));
    EXPECT_EQ(cells["0,0"], "From\\To");
    EXPECT_EQ(cells["0,1"], "A");
    EXPECT_EQ(cells["0," + std::to_string(c.Size - 1)], c.Size == 5 ? "G" : "V");
    for (int i = 1; i < c.Size; ++i) EXPECT_EQ(cells[std::to_string(i) + "," + std::to_string(i)], "-");
    EXPECT_DOUBLE_EQ(cells["1,2"].get<double>(), 1.2346);
    EXPECT_DOUBLE_EQ(cells["2,1"].get<double>(), 1.2344);
    EXPECT_DOUBLE_EQ(cells["3,1"].get<double>(), 3.0);
    // Headings and the dashes of the diagonal are text and have no number format, so the check is
    // limited to numbers.
    for (const auto& cell : got[0]["cells"])
      if (cell["r"] > 0 && cell["c"] > 0 && cell["v"].is_number()) EXPECT_EQ(cell["fmt"], "0.0000");
  }
}

// A table that cannot be written says so, whichever export holds it.
TEST(MatrixExports, AFileThatCannotBeWrittenIsReported) {
  // The folder in the middle of the path does not exist, so the file cannot be created.
  const std::string missing = (test::MakeTempDir("unwritable") / "no such folder" / "t.xlsx").string();
  // Each entry builds its own export type and runs it on the given name, so the loop can hold both
  // to the same report.
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
      {"Tajima",
       [](std::string& name) {
         TTajimaNeutralityTestExport e;
         e.DoExport(EXXlsxSave, name);
       }},
      {"model selection", [](std::string& name) {
         TModelTestMatrixExport e;
         e.DataLines = std::make_unique<TStringList>(TStringList{"Model,BIC", "GTR,1.5"});
         e.DoExport(EXXlsxSave, name);
       }}};
  for (const auto& [what, run] : cases) {
    SCOPED_TRACE(what);
    test::RecordingUI().Clear();
    // DoExport takes the name by reference and may change it, so each case starts from a copy.
    std::string name = missing;
    run(name);
    const auto log = test::RecordingUI().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Kind, "error");
    // rfind with position 0 tries the start of the text alone, so 0 means that the message begins
    // with these words; the reason that follows is left open.
    EXPECT_EQ(log[0].Text.rfind("Unable to write Excel file.  The following error occured: ", 0), 0u);
  }
}

TEST(MatrixExports, ModelSelectionLinesKeepNumbersAndText) {
  TModelTestMatrixExport e;
  e.DataLines = std::make_unique<TStringList>();
  e.DataLines->Add("Model,Parameters,BIC,lnL");
  e.DataLines->Add("GTR+G,12,1234.5,-600.25");
  // A field that reads as a number is stored as one: 1e3 becomes 1000, in the CSV text as well.
  // "x1" and "n/a" stay text.
  e.DataLines->Add("HKY,x1,1e3,n/a");
  std::string name = (test::MakeTempDir("models") / "m.csv").string();
  e.DoExport(EXCsvSave, name);
  // The same export is saved a second time, as XLSX, after the CSV file, so the first save must
  // leave its contents usable. The CSV file is read at the end, after a further MakeTempDir call
  // with the same label.
  const json got = [&] {
    std::string xlsx = (test::MakeTempDir("models") / "m.xlsx").string();
    e.SaveFile(EXXlsxSave, xlsx);
    return test::ReadBack("xlsx", xlsx);
  }();
  const json cells = CellsOf(got[0]);
  EXPECT_EQ(got[0]["name"], "Tab1");
  EXPECT_EQ(cells["0,0"], "Model");
  EXPECT_EQ(cells["1,1"], 12);
  EXPECT_DOUBLE_EQ(cells["1,2"].get<double>(), 1234.5);
  EXPECT_DOUBLE_EQ(cells["1,3"].get<double>(), -600.25);
  EXPECT_EQ(cells["2,1"], "x1");
  EXPECT_DOUBLE_EQ(cells["2,2"].get<double>(), 1000);
  EXPECT_EQ(cells["2,3"], "n/a");
  EXPECT_EQ(test::ReadFileBytes(name),
            "Model,Parameters,BIC,lnL\nGTR+G,12,1234.5,-600.25\nHKY,x1,1000,n/a\n");
}

TEST(MatrixExports, ClockTableShowsNotApplicableForParametersNotEstimated) {
  struct TCase {
    const char* Name;
    bool Gamma, Invar;
    json G, I;
  };
  const std::vector<TCase> cases = {{"neither", false, false, "n/a", "n/a"},
                                    {"gamma only", true, false, "0.52", "n/a"}};
  const auto dir = test::MakeTempDir("clock");
  std::vector<std::string> files;
  for (const TCase& c : cases) {
    TClockTestExport e;
    TClockTestValues v;
    v.LogLikelihoodWithClock = -1234.56789;
    v.LogLikelihoodWithoutClock = -1200.1;
    v.ParametersWithClock = 9;
    v.ParametersWithoutClock = 15;
    v.HasGamma = c.Gamma;
    v.HasInvar = c.Invar;
    // The gamma texts are filled in for both cases; the flag, not the text, decides whether they
    // are shown or replaced by "n/a".
    v.GammaWithClock = "0.52";
    v.GammaWithoutClock = "0.61";
    e.WriteResults(v, {"note"});
    files.push_back((dir / (std::string(c.Name) + ".xlsx")).string());
    e.SaveFile(EXXlsxSave, files.back());
  }
  const json all = test::ReadBackMany("xlsx", files);
  ASSERT_EQ(all.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(c.Name);
    const json& got = all[k];
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["name"], "Molecular Clock Test");
    EXPECT_EQ(got[1]["name"], "Note");
    const json cells = CellsOf(got[0]);
    EXPECT_EQ(cells["0,0"], "Results from a test of molecular clocks using the Maximum Likelihood method");
    EXPECT_EQ(cells["1,1"], "lnL");
    EXPECT_EQ(cells["2,0"], "With Clock");
    EXPECT_NEAR(cells["2,1"].get<double>(), -1234.56789, 1e-9);
    EXPECT_EQ(cells["2,2"], 9);
    // The gamma value is handed over as text and is expected back as the string "0.52", not as a
    // number.
    EXPECT_EQ(cells["2,3"], c.G);
    EXPECT_EQ(cells["2,4"], c.I);
    EXPECT_EQ(cells["3,4"], "n/a");
    // The title runs across all five columns of the table, 0 to 4.
    EXPECT_EQ(got[0]["merges"][0], json({0, 0, 0, 4}));
    for (const auto& cell : got[0]["cells"])
      if (cell["c"] == 1 && cell["r"] > 1) EXPECT_EQ(cell["fmt"], "0.000");
  }
}

// The table shows the lnL with 3 decimals; its CSV file holds the value itself.
TEST(MatrixExports, ClockTableCsvKeepsTheLikelihoodsWhole) {
  // None of these fits into three decimals: -1/3 never ends, 0.1 + 0.2 differs from 0.3 in its
  // last digits, and -2e-7 / 3 would be shown as zero.
  const std::pair<double, double> cases[] = {{-1.0 / 3.0, -(0.1 + 0.2)}, {-1234.56789, -2e-7 / 3.0}};
  const auto dir = test::MakeTempDir("clock-csv");
  int k = 0;
  for (const auto& [withClock, withoutClock] : cases) {
    SCOPED_TRACE(withClock);
    TClockTestExport e;
    TClockTestValues v;
    v.LogLikelihoodWithClock = withClock;
    v.LogLikelihoodWithoutClock = withoutClock;
    e.WriteResults(v, {"note"});
    // The counter gives each case its own file.
    std::string name = (dir / ("clock" + std::to_string(k++) + ".csv")).string();
    e.SaveFile(EXCsvSave, name);
    std::istringstream in(test::ReadFileBytes(name));
    std::string line;
    std::vector<double> lnL;
    while (std::getline(in, line)) {
      const auto comma = line.find(',');
      // Both likelihood rows begin with "With", as "Without" does too. stod starts after the first
      // comma and stops at the next one, so the other columns do not disturb it.
      if (line.rfind("With", 0) == 0) lnL.push_back(std::stod(line.substr(comma + 1)));
    }
    ASSERT_EQ(lnL.size(), 2u);
    // Equality without tolerance: the CSV text needs enough digits, up to 17, to give back the
    // same double.
    EXPECT_EQ(lnL[0], withClock);
    EXPECT_EQ(lnL[1], withoutClock);
  }
}

}  // namespace
}  // namespace kest
