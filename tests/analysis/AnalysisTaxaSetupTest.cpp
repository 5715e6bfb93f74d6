#include <gtest/gtest.h>

#include <fstream>

#include "InfoTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PleaseWait.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Counts the please-wait windows shown and keeps the caption of the last.
class TWaitCountingUI : public test::TRecordingUIServices {
 public:
  struct TView : IPleaseWaitView {
    TWaitCountingUI* Owner;
    explicit TView(TWaitCountingUI* owner) : Owner(owner) {}
    void Show() override { ++Owner->Shown; }
    void Hide() override {}
    void Close() override {}
    void SetVisible(bool on) override {
      if (on) ++Owner->Shown;
    }
    bool Visible() const override { return false; }
    void SetCaption(const std::string& text) override { Owner->Caption = text; }
    void SetAction(const std::string&) override {}
    void SetBarPosition(int) override {}
    void SetShowCancel(bool) override {}
    bool CancelButtonShown() const override { return false; }
    bool CancelPressed() const override { return false; }
    void SetMarquee() override {}
    void SetTimerEnabled(bool) override {}
    void SetPosition(TPosition) override {}
    void ProcessMessages() override {}
  };
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override { return std::make_unique<TView>(this); }
  int Shown = 0;
  std::string Caption;
};

TEST(AnalysisTaxaSetup, PleaseWaitOnlyAboveAThousandTaxa) {
  for (const int n : {1000, 1001}) {
    SCOPED_TRACE(n);
    std::vector<std::unique_ptr<TOtuInfo>> records;
    std::vector<TOtuInfo*> taxa;
    for (int i = 0; i < n; ++i) {
      records.push_back(std::make_unique<TOtuInfo>());
      records.back()->Name = "t" + std::to_string(i);
      taxa.push_back(records.back().get());
    }
    TWaitCountingUI ui;
    IUIServices* previous = SetUIServices(&ui);
    TAnalysisInfo info;
    info.SetupOtuInfos(dtdoPairwiseDist, taxa);
    SetUIServices(previous);
    EXPECT_EQ(info.NoOfSeqs, n);
    EXPECT_EQ(ui.Shown > 0, n > 1000);
    EXPECT_EQ(ui.Caption, n > 1000 ? "Setting up OTU information..." : "");
  }
}

TEST(AnalysisTaxaSetup, GroupsAreNumberedInOrderIgnoringCase) {
  test::TTaxa taxa{"a", "b", "c", "d"};
  const char* groups[] = {"north", "South", "NORTH"};
  for (int i = 0; i < 3; ++i) taxa[i].SetGpName(groups[i]);
  TAnalysisInfo info;
  info.SetupOtuInfos(dtdoBetweenGroupMean, *taxa.List());
  EXPECT_EQ(info.NoOfSeqs, 3);
  EXPECT_EQ(info.NoOfGps, 2);
  EXPECT_EQ(info.MyGpIds, (std::vector<int32_t>{0, 1, 0}));
  try {
    info.SetupOtuInfos(dtdoDisparityIndexTest, *test::TTaxa{"x"}.List());
    FAIL() << "one taxon passed";
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("At least ", 0), 0u) << e.what();
  }
}

TEST(AnalysisTaxaSetup, GroupsFileLines) {
  struct TCase {
    const char* Text;
    const char* Error;  // empty: loads
    bool Outgroup;
  };
  const TCase cases[] = {{"a=north\nc= OutGroup\n", "", true},
                         {"a=north\nb=south\n", "", false},
                         {"a=north\nb=\n", "Invalid group information - b=", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto path = test::MakeTempDir("groups") / "groups.txt";
    std::ofstream(path) << c.Text;
    test::TTaxa taxa{"a", "b", "c"};
    TAnalysisInfo info;
    info.SetMyUsedOtuInfos(taxa.List());
    info.SetMyOriTreeList(test::TreesOf({"((a,b),c);"}));
    TStringList names;
    for (const char* n : {"a", "b", "c"}) names.Add(n);
    if (*c.Error) {
      try {
        info.LoadGroupsFile(path.string(), names);
        FAIL() << "loaded";
      } catch (const EKestError& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
      continue;
    }
    EXPECT_EQ(info.LoadGroupsFile(path.string(), names), c.Outgroup);
    EXPECT_EQ(info.GetOutgroupFlags(), (std::vector<bool>{false, false, c.Outgroup}));
  }
}

}  // namespace
}  // namespace kest
