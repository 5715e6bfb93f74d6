/*
 * Checks the JSON text of usage reports, for a full analysis summary and for a simple command, and
 * when such a report reaches the sender. TReportCapture swaps the shared sender, consent query and
 * machine for the length of a scope, so tests that go through the Report functions read what was
 * sent from its list. The JSON builders are called directly with fixed facts and a fixed technical
 * part, which lets whole strings be compared.
 */
#include "results/AnalysisUsageReport.h"

#include <gtest/gtest.h>

#include "SummaryClock.h"
#include "analysis/AnalysisSummary.h"
#include "core/DateTime.h"
#include "core/StringList.h"
#include "shell/UsageReporter.h"

namespace kest {
namespace {

using test::EndTime;
using test::StartTime;

// Goes unchanged into the "[Technical Info]" part, so the expected strings do not depend on the
// machine.
const char* kTechnical = R"j({"GUID":"g"})j";

// Records what would be sent; the user's consent is given or refused by the test.
class TReportCapture {
 public:
  // Each setter hands back the hook it replaces, kept here for the destructor. The new sender
  // captures this, so the object has to stay where it was built while the hook is installed.
  explicit TReportCapture(bool consent)
      : FSender(SetUsageReportSender([this](const std::string& json) { Sent.push_back(json); })),
        FConsent(SetUsageConsentQuery([consent] { return consent; })),
        FMachine(EndTime()) {}
  ~TReportCapture() {
    SetUsageReportSender(FSender);
    SetUsageConsentQuery(FConsent);
  }
  std::vector<std::string> Sent;

 private:
  TUsageReportSender FSender;
  std::function<bool()> FConsent;
  test::TFixedMachine FMachine;
};

std::unique_ptr<TAnalysisSummary> Summary() {
  auto s = std::make_unique<TAnalysisSummary>();
  s->StartTime = StartTime();
  s->DataType = snNucleotide;
  s->NumTaxa = 1234;
  s->AddAnalysisSetting("Analysis=Phylogeny Reconstruction");
  // This entry and the tree file path below are absent from the expected report.
  s->AddAnalysisSetting("Substitution Model=Divider:Background");
  // Split at "-" instead of "="; its value is the one reported, and the later "Statistical
  // Method=Parsimony" does not replace it.
  s->AddAnalysisSetting("Statistical Method-Maximum Likelihood");
  s->AddAnalysisSetting("User Tree File=/data/t.nwk");
  s->AddAnalysisSetting("Statistical Method=Parsimony");
  return s;
}

TEST(AnalysisUsageReport, JsonOfAnAnalysis) {
  TReportCapture capture(true);
  TUsageDataFacts facts;
  facts.HasSequenceData = true;
  facts.SeqGroups = 3;
  facts.SeqDomains = 2;
  facts.CodeTable = "Standard";
  auto s = Summary();
  // Building the JSON fills in the end time as a side effect: it is unset here and equals the
  // fixed clock's EndTime() afterwards.
  EXPECT_EQ(s->EndTime, kSummaryTimeNotSet);
  EXPECT_EQ(
      AnalysisUsageJson(*s, facts, kTechnical),
      R"j({"[Technical Info]":{"GUID":"g"},"[General Info]":{"Data Type":"nucleotide (non-coding)",)j"
      R"j("No. of Groups":3,"No. of Domains":2,"Code Table":"Standard","No. of Taxa":1234},)j"
      R"j("[Analysis Settings]":{"Analysis":"NOT DEFINED","Statistical Method":"Maximum Likelihood"},)j"
      R"j("[Analysis Statistics]":{"Start Time":"2026-03-04 10:00:00","End Time":"2026-03-04 10:01:30",)j"
      R"j("Execution Time (seconds)":"90.2500"}})j");
  EXPECT_EQ(s->EndTime, EndTime());

  // With an external data source the groups, domains and code table drop out although the facts
  // still hold them.
  s->DataSourceIsExternal = true;
  s->AnalysisName = "ML Tree";
  s->NumSites = 12;
  const std::string external = AnalysisUsageJson(*s, facts, kTechnical);
  EXPECT_NE(external.find(R"j("[General Info]":{"Data Type":"nucleotide (non-coding)","No. of Taxa":1234,)j"
                          R"j("No. of Sites":12})j"),
            std::string::npos);
  EXPECT_NE(external.find(R"j({"Analysis":"ML Tree",)j"), std::string::npos);
}

TEST(AnalysisUsageReport, JsonOfASimpleCommand) {
  TUsageDataFacts facts;
  facts.HasDistanceData = true;
  facts.DistTaxa = 7;
  TStringList settings{"Gaps=Pairwise deletion"};
  EXPECT_EQ(
      SimpleAnalysisUsageJson("Compute Pairwise", snDistance, settings, facts, kTechnical),
      R"j({"[Technical Info]":{"GUID":"g"},"[General Info]":{"Data Type":"distance matrix","No. of Taxa":7},)j"
      R"j("[Analysis Settings]":{"Analysis":"Compute Pairwise","Gaps":"Pairwise deletion"}})j");
  // The facts hold distance data only, so a protein or tree report has nothing to describe and
  // throws.
  EXPECT_THROW(SimpleAnalysisUsageJson("x", snProtein, settings, facts, kTechnical), std::exception);
  EXPECT_THROW(SimpleAnalysisUsageJson("x", snTree, settings, facts, kTechnical), std::exception);
}

TEST(AnalysisUsageReport, HandedOverOnlyWithConsentAndData) {
  {
    TReportCapture capture(true);
    auto s = Summary();
    ReportAnalysisUsage(s.get());
    // A null summary is ignored, so the count stays at 1.
    ReportAnalysisUsage(nullptr);
    ASSERT_EQ(capture.Sent.size(), 1u);
    EXPECT_NE(capture.Sent[0].find(R"j("GUID":)j"), std::string::npos);
    EXPECT_NE(capture.Sent[0].find(R"j("No. of Cores":)j"), std::string::npos);
    // No sequence data are active here.
    ReportSimpleAnalysisUsage("Compute Pairwise", snNucleotide, TStringList{});
    EXPECT_EQ(capture.Sent.size(), 1u);
  }
  // Built after the first capture's scope has closed, so the two sets of hooks do not overlap.
  TReportCapture refused(false);
  auto s = Summary();
  ReportAnalysisUsage(s.get());
  EXPECT_TRUE(refused.Sent.empty());
}

TEST(AnalysisUsageReport, InstallationGuidIsKept) {
  const std::string guid = InstallationGuid();
  // 36 characters and two braces; index 15 is the version digit, after "{", eight digits, "-",
  // four digits and "-".
  ASSERT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid[15], '4');
  EXPECT_EQ(InstallationGuid(), guid);
}

}  // namespace
}  // namespace kest
