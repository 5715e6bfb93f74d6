// The options dialog's rules without its window: OK refusals, saving settings to options files, the
// remembered settings file and the queries of the analysis info.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "GoldenFile.h"
#include "LayoutTestSupport.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreeType.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;
using test::TLayoutMachine;

using test::Choose;

// A core with its own settings file in a fresh folder.
struct TCoreFixture {
  explicit TCoreFixture(const std::string& hint = "pref") : Dir(test::MakeTempDir(hint)) {
    Core.SetSettingsFilePath((Dir / "AnalysisSettings.json").string());
    RecordingUI().Clear();
  }
  void Open(const TLayoutMachine& machine, TDistTreeDlgOption op) {
    machine.Prepare(Core.Layout(), op);
    Core.FormActivate();
  }
  std::filesystem::path Dir;
  TAnalysisPrefDlgCore Core;
};

// ---- OK

TEST(AnalysisPrefOk, RefusalsKeepTheDialogOpen) {
  TLayoutMachine machine;
  const std::string existing = (test::MakeTempDir("tree") / "t.nwk").string();
  test::WriteFileBytes(existing, "((a,b),(c,d));\n");
  struct TCase {
    const char* Label;
    TDistTreeDlgOption Op;
    std::vector<std::pair<const char*, const char*>> Choices;
    std::vector<std::pair<const char*, std::string>> Texts;
    TDistTreeDlgOption OkAs;  // the operation the OK handler sees
    const char* Message;      // nullptr: accepted
  };
  const TCase cases[] = {
      {"tree from file without a file",
       dtdoOLSComputeUserTreeBLens,
       {},
       {},
       dtdoOLSComputeUserTreeBLens,
       "You must specify a tree file in order to continue."},
      {"tree from file that exists",
       dtdoOLSComputeUserTreeBLens,
       {},
       {{"User Tree File", existing}},
       dtdoOLSComputeUserTreeBLens,
       nullptr},
      {"initial tree file missing",
       dtdoMLTree,
       {{"Initial Tree for ML", "Use tree from file"}},
       {{"Initial Tree File", "/no/such/tree.nwk"}},
       dtdoMLTree,
       "The tree file you specified does not exist."},
      {"a missing file passes for the external ML tree",
       dtdoMLTree,
       {{"Initial Tree for ML", "Use tree from file"}},
       {{"Initial Tree File", "/no/such/tree.nwk"}},
       dtdoMLIQTree,
       nullptr},
      {"multiple MP trees with bootstrapping",
       dtdoMLTree,
       {{"Initial Tree for ML", "Make multiple initial trees automatically (Maximum Parsimony)"},
        {"Test of Phylogeny", "Standard Bootstrap (slow)"}},
       {},
       dtdoMLTree,
       "Using multiple inital trees in tandem with bootstrapping is not yet supported. Please modify the "
       "selected settings to continue the anlaysis"},
      {"multiple MP trees without a test",
       dtdoMLTree,
       {{"Initial Tree for ML", "Make multiple initial trees automatically (Maximum Parsimony)"}},
       {},
       dtdoMLTree,
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCoreFixture f;
    f.Open(machine, c.Op);
    for (const auto& [name, item] : c.Choices) Choose(f.Core.Layout(), name, item);
    for (const auto& [name, text] : c.Texts) f.Core.Layout().SetRowValue(name, text);
    f.Core.SetOperation(c.OkAs);
    RecordingUI().Clear();
    const bool accepted = f.Core.OkBtnClick();
    EXPECT_EQ(accepted, c.Message == nullptr);
    if (c.Message)
      EXPECT_EQ(RecordingUI().LastText(), c.Message);
    else
      EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
  }
}

TEST(AnalysisPrefOk, AcceptedChoicesReachThePacksAndTheStore) {
  TLayoutMachine machine;
  TCoreFixture f;
  f.Open(machine, dtdoNJTree);
  Choose(f.Core.Layout(), "Test of Phylogeny", "Bootstrap method");
  EXPECT_EQ(f.Core.GetRowText("Bootstrap Replicates"), "500");
  f.Core.Layout().OnIntegerEdited("Bootstrap Replicates", 1000);
  ASSERT_TRUE(f.Core.OkBtnClick());
  EXPECT_TRUE(f.Core.TreePack().DoesContain(ttBootstrap));
  EXPECT_EQ(f.Core.TreePack().BootReps, 1000);
  f.Core.FormClose();

  // A new dialog reads the file; the same operation shows the remembered count.
  TCoreFixture g;
  g.Core.SetSettingsFilePath(f.Core.SettingsFilePath());
  g.Core.FormCreate();
  g.Open(machine, dtdoNJTree);
  EXPECT_EQ(g.Core.GetRowText("Test of Phylogeny"), "Bootstrap method");
  EXPECT_EQ(g.Core.GetRowText("Bootstrap Replicates"), "1000");

  // Cancel forgets an edit: the file's value comes back.
  g.Core.Layout().OnIntegerEdited("Bootstrap Replicates", 2000);
  g.Core.CancelBtnClick();
  g.Core.FormClose();
  g.Core.FormActivate();
  EXPECT_EQ(g.Core.GetRowText("Bootstrap Replicates"), "1000");
}

TEST(AnalysisPrefOk, HeadlessDialogAcceptsAtOnce) {
  TLayoutMachine machine;
  TCoreFixture f;
  machine.Prepare(f.Core.Layout(), dtdoNJTree);
  IAnalysisOptionsSource& source = f.Core;
  EXPECT_EQ(source.ShowModalOptions(), pmrOk);
  EXPECT_TRUE(source.HasRow("Model/Method"));
  EXPECT_TRUE(std::filesystem::exists(f.Core.SettingsFilePath()));
  const TStringList summary = source.GetOptionsSummary();
  ASSERT_GT(summary.Count(), 2);
  EXPECT_EQ(summary[0], "Analysis ====================");
  EXPECT_NE(summary.Text().find("Maximum Composite Likelihood"), std::string::npos);
  const TNamedSettings settings = source.TransferSettings();
  ASSERT_FALSE(settings.empty());
  EXPECT_EQ(settings.front().first, "Analysis");
  EXPECT_FALSE(source.HasRow("Model/Method"));
}

// ---- save settings and options files

// What readers of options files do: sections by their names, keys and values trimmed.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ReadKao(const std::string& text) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  std::string section;
  TStringList lines;
  lines.SetText(text);
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    sections[section].emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 3)));
  }
  return sections;
}

TEST(AnalysisOptionsFile, LittleBootstrapTreeOnCodingData) {
  TLayoutMachine machine(16, test::ldCoding);
  SetIsSubsamplingEnabled(true);
  test::TFakeRunningAnalyses running;
  running.Multithreaded = true;
  TCoreFixture f;
  TProcessPack request{ppInfer, ppML};
  f.Core.SetRequest(&request);
  f.Core.DataKind = snNucleotide;
  f.Core.ContainsCodingNuc = true;
  f.Core.Layout().SetRunningAnalyses(&running);
  f.Open(machine, dtdoMLTree);
  Choose(f.Core.Layout(), "Test of Phylogeny", "Little Bootstraps (fast)");
  ASSERT_TRUE(f.Core.Layout().OnCodonPositionClicked(2, false));
  ASSERT_TRUE(f.Core.Layout().OnCodonPositionClicked(3, false));
  f.Core.Layout().OnSubsampleChoiceChanged(rpNumReplicates, 1);
  f.Core.Layout().NumReplicates.Value = 25;
  f.Core.Layout().PanelValuesIntoRows();

  int longest = 0;
  for (const auto& s : f.Core.Layout().FAllSettings)
    longest = std::max(longest, static_cast<int>(s->Name().size()));
  EXPECT_EQ(f.Core.AnalysisOptionsKeyWidth(), longest + 5);

  const std::string text = f.Core.GetAnalysisOptionsLines().Text();
  test::ExpectMatchesGolden(text, "analysis/kao/ml_tree_little_bootstraps_coding.kao");
  EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  auto kao = ReadKao(text);
  const std::vector<std::pair<std::string, std::string>> types = {{"ppInfer", "true"}, {"ppML", "true"}};
  EXPECT_EQ(kao["ProcessTypes"], types);
  std::map<std::string, std::string> values(kao["AnalysisSettings"].begin(), kao["AnalysisSettings"].end());
  EXPECT_EQ(values["Select Codon Positions"], "1st, 2nd,");
  EXPECT_EQ(values["Number of Threads"], "1");
  EXPECT_EQ(values["Subsamples"], "Adaptive");
  EXPECT_EQ(values["Replicates/subsample"], "25");
  EXPECT_EQ(values["Analysis"], "Likelihood Phylogeny Reconstruction");
  std::vector<std::string> written;
  for (const auto& [key, value] : kao["AnalysisSettings"]) written.push_back(key);
  for (const TAnalysisSetting* row : f.Core.Layout().FShownSettings)
    if (row->Name() != "Genetic Code Table")
      EXPECT_NE(std::find(written.begin(), written.end(), row->Name()), written.end()) << row->Name();
}

TEST(AnalysisOptionsFile, WidthHasAFloor) {
  TLayoutMachine machine(16, test::ldDistance);
  TCoreFixture f;
  f.Core.DataKind = snTree;
  f.Core.Layout().FAllSettings.push_back(std::make_unique<TStringAnalysisSetting>(0));
  static_cast<TStringAnalysisSetting&>(*f.Core.Layout().FAllSettings.back()).InitStringSetting("Abc", "x");
  EXPECT_EQ(f.Core.AnalysisOptionsKeyWidth(), 10);
  const std::string text = f.Core.GetAnalysisOptionsLines().Text();
  EXPECT_EQ(text.find("GapSymbol"), std::string::npos) << "tree data leave out the symbols";
  EXPECT_EQ(text.find("containsCodingNuc"), std::string::npos);
  EXPECT_NE(text.find("datatype   = snTree    \r\n"), std::string::npos) << text;
}

TEST(AnalysisOptionsFile, FileNamesAndTheOverwriteQuestion) {
  TLayoutMachine machine;
  const std::filesystem::path dir = test::MakeTempDir("kao");
  test::WriteFileBytes(dir / "old.kao", "x");
  struct TCase {
    const char* Typed;
    const char* Written;  // nullptr: nothing written
    int Answer;           // answer to the overwrite question, 0 when none is asked
  };
  const TCase cases[] = {{"run1", "run1.kao", 0},
                         {"run1.KAO", "run1.KAO.kao", 0},
                         {"old", "old.kao", mrYes},
                         {"old.kao", nullptr, mrNo}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    test::WriteFileBytes(dir / "old.kao", "x");
    TCoreFixture f;
    TProcessPack request{ppInfer, ppNJ};
    f.Core.SetRequest(&request);
    f.Open(machine, dtdoNJTree);
    std::string proposed;
    f.Core.ChooseKaoFileName = [&](const std::string& p, std::string& chosen) {
      proposed = p;
      chosen = (dir / c.Typed).string();
      return true;
    };
    if (c.Answer) RecordingUI().QueueAnswer(c.Answer);
    ASSERT_EQ(f.Core.SaveSettingsBtnClick(), ssaQueueSave);
    EXPECT_TRUE(f.Core.SaveAnalysisOptionsFile());
    EXPECT_EQ(std::filesystem::path(proposed).extension(), ".kao");
    const bool asked = !RecordingUI().Log().empty() &&
                       RecordingUI().Log().back().Text ==
                           "A file by this name already exists.\r\nWould you like to overwrite it?";
    EXPECT_EQ(asked, c.Answer != 0);
    if (c.Written) {
      const std::string text = test::ReadFileBytes(dir / c.Written);
      EXPECT_EQ(text.rfind("; Please do not edit this file!", 0), 0u);
    } else {
      EXPECT_EQ(test::ReadFileBytes(dir / "old.kao"), "x");
    }
    std::filesystem::remove(dir / "run1.kao");
  }
}

TEST(AnalysisOptionsFile, SettingsOnlyRequestTakesTheLines) {
  TLayoutMachine machine;
  TCoreFixture f;
  TProcessPack request{ppDistEst, ppPairTaxa};
  request.SettingsOnly = true;
  f.Core.SetRequest(&request);
  f.Open(machine, dtdoPairwiseDist);
  EXPECT_EQ(f.Core.SaveSettingsBtnClick(), ssaCancel);
  const auto kao = ReadKao(request.Settings.Text());
  const std::vector<std::pair<std::string, std::string>> types = {{"ppDistEst", "true"},
                                                                  {"ppPairTaxa", "true"}};
  EXPECT_EQ(kao.at("ProcessTypes"), types);
  f.Core.SaveSettingsMode = true;
  request.SettingsOnly = false;
  EXPECT_EQ(f.Core.SaveSettingsBtnClick(), ssaIgnore);
}

TEST(AnalysisOptionsFile, SpecialSymbolChecks) {
  struct TCase {
    TSnTokenCode Kind;
    char Gap, Missing, Identical;
    const char* Message;
  };
  const TCase cases[] = {
      {snProtein, '-', 'X', '.', ""},
      {snProtein, '-', 'A', '.', "Invalid Missing data symbol: A\r\n"},
      {snProtein, '-', 'a', '.', "Invalid Missing data symbol: a\r\n"},
      {snNucleotide, 'T', '?', '.', "Invalid alignment gap symbol: T\r\n"},
      {snDistance, '-', 'J', '.', "Invalid Missing data symbol: J\r\n"},
      {snDistance, '-', 'A', '.', ""},
      {snDistance, '-', '?', 'u', "Invalid identical symbol: u\r\n"},
      {snNucleotide, '?', '?', '.',
       "Three symbols must be different. Found: Missing(?),Identical(.),Gap(?)\r\n"},
      {snNucleotide, '#', '?', '#',
       "Invalid identical symbol: #\r\nInvalid alignment gap symbol: #\r\nThree symbols must be different. "
       "Found: Missing(?),Identical(#),Gap(#)\r\n"},
  };
  for (const TCase& c : cases) {
    TAnalysisPrefDlgCore core;
    core.DataKind = c.Kind;
    EXPECT_EQ(core.ValidateSpecialSymbols(c.Gap, c.Missing, c.Identical), c.Message)
        << TokenCodeName(c.Kind) << " " << c.Gap << c.Missing << c.Identical;
  }
}

TEST(AnalysisOptionsFile, SaveChecksSymbolsAndLabelsFirst) {
  TLayoutMachine machine;
  struct TCase {
    const char* Missing;
    const char* Sites;
    const char* Labels;
    const char* Message;  // nullptr: the save goes on
  };
  const TCase cases[] = {
      {"?", "All Sites", "", nullptr},
      {"A", "All Sites", "", "Invalid Missing data symbol: A\r\n"},
      {"?", "Labelled Sites", "  ", "Please provide valid site labels to use or select \"Use All Sites\""},
      {"?", "Labelled Sites", "ab#",
       "Only letters, numbers, and the \"*\", \"+\", \"-\", and \"_\" characters can "
       "be used as site labels"},
      {"?", "Labelled Sites", " a*+-_9 ", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Labels);
    TCoreFixture f;
    f.Open(machine, dtdoNJTree);
    int pageShown = 0;
    f.Core.ShowDataSettingsPage = [&] { ++pageShown; };
    f.Core.MissingSymbol = c.Missing;
    f.Core.LabelledSitesChoice = c.Sites;
    f.Core.LabelsToUse = c.Labels;
    RecordingUI().Clear();
    const TSaveSettingsAction action = f.Core.SaveSettingsBtnClick();
    EXPECT_EQ(action, c.Message ? ssaRetry : ssaQueueSave);
    EXPECT_EQ(pageShown, c.Message ? 1 : 0);
    if (c.Message) EXPECT_EQ(RecordingUI().LastText(), c.Message);
  }
}

// ---- remembered settings file

std::unique_ptr<TAnalysisSetting> IntegerSetting(const std::string& name, int value) {
  auto s = std::make_unique<TIntegerAnalysisSetting>(1);
  s->SetName(name);
  s->FMax = 10000;
  s->FValue = value;
  return s;
}

TEST(AnalysisSettingsFile, WritesAndReadsTheStore) {
  TCoreFixture f;
  auto& store = f.Core.Layout().FRememberedSettings;
  store.push_back(IntegerSetting("Bootstrap Replicates", 1000));
  auto pick = std::make_unique<TPickListAnalysisSetting>(1, "RateAmongSitesPickList");
  pick->InitPickList("Rates among Sites", "Uniform Rates,Gamma Distributed (G)");
  pick->SetValue("Gamma Distributed (G)");
  store.push_back(std::move(pick));
  auto text = std::make_unique<TStringAnalysisSetting>(2);
  text->InitStringSetting("User Tree File", "/tmp/t.nwk");
  store.push_back(std::move(text));
  f.Core.SaveAnalysisSettingsJson();

  const nlohmann::json j = nlohmann::json::parse(test::ReadFileBytes(f.Core.SettingsFilePath()));
  EXPECT_EQ(j["numSettings"], 3);
  for (const char* key : {"settings-0", "settings-1", "settings-2"}) EXPECT_TRUE(j.contains(key)) << key;

  TCoreFixture g;
  g.Core.SetSettingsFilePath(f.Core.SettingsFilePath());
  g.Core.FormCreate();
  const auto& back = g.Core.Layout().FRememberedSettings;
  // The pick list also leaves its list's last choice, under the list's name.
  EXPECT_EQ(back.size(), 4u);
  for (const auto& saved : store) {
    const TAnalysisSetting* read = g.Core.Layout().FindRememberedSetting(saved->Name(), saved->SettingType());
    ASSERT_NE(read, nullptr) << saved->Name();
    EXPECT_EQ(read->GetRawValueString(), saved->GetRawValueString());
  }
  const TAnalysisSetting* choice =
      g.Core.Layout().FindRememberedSetting("RateAmongSitesPickList", stPickListValue);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetRawValueString(), "Gamma Distributed (G)");
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST(AnalysisSettingsFile, DamagedFiles) {
  struct TCase {
    const char* Label;
    std::string Text;
    bool StoreKept;
    std::string Message;  // shown after the restoring-defaults prefix; empty: nothing shown
  };
  const std::string good = IntegerSetting("Gamma Parameter", 3)->ToJson().dump();
  const TCase cases[] = {
      {"blank", "  \n\t", true, ""},
      {"no settings", "{\"numSettings\": 0}", true, ""},
      {"a gap in the indices",
       "{\"numSettings\": 3, \"settings-0\": " + good + ", \"settings-2\": " + good + "}", false,
       "failed to parse JSON settings"},
      {"not JSON", "this is no json {", false, "corrupt analysis settings json file: "},
      {"no count", "{\"settings-0\": " + good + "}", false, "failed to parse JSON settings"},
      {"a setting of no kind",
       "{\"numSettings\": 1, \"settings-0\": {\"FSettingType\": \"stNone\", \"FIndentLevel\": 0}}", false,
       "Failed to load analysis setting from JSON"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCoreFixture f;
    test::WriteFileBytes(f.Core.SettingsFilePath(), c.Text);
    f.Core.Layout().FRememberedSettings.push_back(IntegerSetting("Bootstrap Replicates", 700));
    f.Core.LoadAnalysisSettingsJson();
    EXPECT_EQ(f.Core.Layout().FRememberedSettings.size(), c.StoreKept ? 1u : 0u);
    if (c.Message.empty()) {
      EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
    } else {
      std::string expected =
          "Failed to load saved analysis settings - restoring default settings: " + c.Message;
      if (c.Message.rfind("corrupt", 0) == 0) expected += f.Core.SettingsFilePath();
      EXPECT_EQ(RecordingUI().LastText(), expected);
    }
  }
}

TEST(AnalysisSettingsFile, FailedWriteIsShownAndTheStoreStays) {
  // The folder of the file is a plain file: the write cannot succeed, whoever runs the test.
  TCoreFixture f;
  test::WriteFileBytes(f.Dir / "json", "not a folder");
  f.Core.SetSettingsFilePath((f.Dir / "json" / "AnalysisSettings.json").string());
  f.Core.Layout().FRememberedSettings.push_back(IntegerSetting("Bootstrap Replicates", 700));
  f.Core.SaveAnalysisSettingsJson();
  EXPECT_EQ(RecordingUI().LastText().rfind("Failed to save state of analysis settings for future use: ", 0),
            0u);
  EXPECT_EQ(test::ReadFileBytes(f.Dir / "json"), "not a folder");
  EXPECT_EQ(f.Core.Layout().FRememberedSettings.size(), 1u);
}

// ---- queries

TEST(AnalysisPrefQueries, ByRole) {
  TLayoutMachine machine;
  struct TCase {
    const char* Label;
    TDistTreeDlgOption Op;
    std::vector<std::pair<const char*, const char*>> Choices;
    std::function<void(const TAnalysisPrefDlgCore&)> Check;
  };
  const TCase cases[] = {
      {"no branch swap filter row",
       dtdoNJTree,
       {},
       [](const TAnalysisPrefDlgCore& c) { EXPECT_DOUBLE_EQ(c.GetBranchSwapFilter(), -1.0); }},
      {"moderate filter",
       dtdoMLTree,
       {{"Branch Swap Filter", "Moderate"}},
       [](const TAnalysisPrefDlgCore& c) { EXPECT_DOUBLE_EQ(c.GetBranchSwapFilter(), 0.7); }},
      {"no filter",
       dtdoMLTree,
       {},
       [](const TAnalysisPrefDlgCore& c) { EXPECT_DOUBLE_EQ(c.GetBranchSwapFilter(), 1.000000000001); }},
      {"complete deletion has no cutoff",
       dtdoNJTree,
       {{"Gaps/Missing Data", "Complete deletion"}},
       [](const TAnalysisPrefDlgCore& c) {
         EXPECT_TRUE(c.IsCompleteDeletion());
         EXPECT_EQ(c.GetSiteCoverageCutoff(), -1);
       }},
      {"partial deletion has its cutoff",
       dtdoNJTree,
       {{"Gaps/Missing Data", "Partial deletion"}},
       [](const TAnalysisPrefDlgCore& c) {
         EXPECT_TRUE(c.IsPartialDeletion());
         EXPECT_EQ(c.GetSiteCoverageCutoff(), 95);
       }},
      {"pairwise deletion",
       dtdoNJTree,
       {},
       [](const TAnalysisPrefDlgCore& c) { EXPECT_TRUE(c.IsPairwiseDeletion()); }},
      {"threads and initial tree",
       dtdoMLTree,
       {{"Initial Tree for ML", "Use tree from file"}},
       [](const TAnalysisPrefDlgCore& c) {
         EXPECT_EQ(c.GetNumberOfThreads(), 4);
         EXPECT_EQ(c.GetMLInitialTreeMethod(), 5);
         EXPECT_EQ(c.GetIntegerSettingValue("Number of Threads"), 4);
         EXPECT_EQ(c.GetIntegerSettingValue("Model/Method"), -1);
         EXPECT_EQ(c.GetPickListValue("Model/Method"), "Tamura-Nei model");
         EXPECT_EQ(c.GetPickListValue("Number of Threads"), "");
         EXPECT_EQ(c.GetClockLevel(), clUnknown);
       }},
      {"no threads row",
       dtdoPairwiseDist,
       {},
       [](const TAnalysisPrefDlgCore& c) {
         EXPECT_EQ(c.GetNumberOfThreads(), 1);
         EXPECT_EQ(c.GetMLInitialTreeMethod(), 4);
         EXPECT_EQ(c.GetCodonPositions(), 0);
         EXPECT_FALSE(c.IsRecodeBases());
         EXPECT_DOUBLE_EQ(c.GetFloatSettingValue("Gamma Parameter"), 1.0);
         EXPECT_DOUBLE_EQ(c.GetFloatSettingValue("Model/Method"), -1.0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCoreFixture f;
    f.Open(machine, c.Op);
    for (const auto& [name, item] : c.Choices) Choose(f.Core.Layout(), name, item);
    c.Check(f.Core);
  }
}

TEST(AnalysisPrefQueries, BooleanPickLists) {
  TAnalysisPrefDlgCore core;
  auto pick = std::make_unique<TPickListAnalysisSetting>(1, "YesNoPickList");
  pick->InitPickList("Tree Contains Times", "Yes,No,Perhaps");
  auto* row = pick.get();
  core.Layout().FAllSettings.push_back(std::move(pick));
  EXPECT_FALSE(core.GetBooleanPickListValue("Absent"));
  struct TCase {
    const char* Value;
    int Expected;  // -1: raises
  };
  for (const TCase& c :
       {TCase{"Yes", 1}, TCase{"TRUE", 1}, TCase{"no", 0}, TCase{"False", 0}, TCase{"Perhaps", -1}}) {
    row->FValue = c.Value;
    if (c.Expected < 0) {
      try {
        core.GetBooleanPickListValue("Tree Contains Times");
        ADD_FAILURE() << "no error for " << c.Value;
      } catch (const EKestError& e) {
        EXPECT_STREQ(e.what(), "invalid boolean pick list setting: \"Perhaps\"");
      }
    } else {
      EXPECT_EQ(core.GetBooleanPickListValue("Tree Contains Times"), c.Expected == 1) << c.Value;
    }
  }
}

}  // namespace
}  // namespace kest
