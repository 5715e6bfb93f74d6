// An external tool's settings as the options grid loads, shows and writes them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GoldenFile.h"
#include "analysis/OptionsGridModel.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::string Fixture() {
  return test::DataPath("analysis/options_grid/settings.json").string();
}

// The two paths are set before the load because the settings take them up:
// LinesForTheToolAndForChecks expects them as the values of "Alignment File" and "Starting Tree".
// The grid is returned loaded, with advanced settings still hidden.
TOptionsGridModel Loaded(TSnTokenCode kind = snNucleotide) {
  TOptionsGridModel grid;
  grid.InputFileName = "/data/primates.kst";
  grid.StartingTreeFile = "/data/start.nwk";
  grid.LoadSettingsFromJsonFile(Fixture(), kind);
  return grid;
}

TEST(OptionsGridModel, EmptySettingsShowTheHeaderOnly) {
  const std::filesystem::path file = test::MakeTempDir("grid") / "empty.json";
  test::WriteFileBytes(file, "{\"Count\": 0}");
  TOptionsGridModel grid;
  ASSERT_TRUE(grid.LoadSettingsFromJsonFile(file.string(), snProtein));
  // Row 0 is the header, so a grid without settings counts one row, and index 1 is already past
  // the end. SettingAt answers nullptr there.
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.SettingAt(1), nullptr);
  EXPECT_EQ(grid.ToJson().dump(), "{\"Count\":0}");
}

// Each case must end in an EKestError with exactly the given text. Only the missing file's message
// carries a path, so that text is put together from the temporary folder at run time.
TEST(OptionsGridModel, LoadFailures) {
  const std::filesystem::path dir = test::MakeTempDir("grid");
  struct TCase {
    const char* File;
    const char* Text;  // nullptr: the file is not there
    std::string Message;
  };
  // "gap.json" promises one setting but has no "FSettings-0", and it fails like a file without
  // "Count". "kind.json" has the entry, so the load gets as far as the setting itself and reports
  // its unknown type with another message.
  const TCase cases[] = {
      {"missing.json", nullptr, "Missing JSON file: " + (dir / "missing.json").string()},
      {"bad.json", "[1, 2", "Failed to parse JSON file"},
      {"nocount.json", "{}", "failed to parse JSON settings"},
      {"gap.json", "{\"Count\": 1}", "failed to parse JSON settings"},
      {"kind.json", "{\"Count\": 1, \"FSettings-0\": {\"FSettingType\": \"stNope\", \"FIndentLevel\": 0}}",
       "Failed to load analysis setting from JSON"},
  };
  for (const TCase& c : cases) {
    if (c.Text) test::WriteFileBytes(dir / c.File, c.Text);
    TOptionsGridModel grid;
    try {
      grid.LoadSettingsFromJsonFile((dir / c.File).string(), snNucleotide);
      ADD_FAILURE() << c.File << " loaded";
    } catch (const EKestError& e) {
      EXPECT_EQ(e.what(), c.Message) << c.File;
    }
  }
}

TEST(OptionsGridModel, LinesForTheToolAndForChecks) {
  TOptionsGridModel grid = Loaded();
  EXPECT_EQ(grid.FindSetting("Alignment File")->GetStringValue(), "/data/primates.kst");
  EXPECT_EQ(grid.FindSetting("Starting Tree")->GetStringValue(), "/data/start.nwk");
  // The same settings are listed three ways. One golden file holds all three under bracketed
  // titles, so a setting that moves from one list to another shows in a single comparison.
  TStringList args, pairs, display;
  grid.GetCommandLineArgs(args);
  grid.GetValidationPairs(pairs);
  grid.GetDisplayPairs(display);
  const std::string text =
      "[args]\n" + args.Text() + "[validation]\n" + pairs.Text() + "[display]\n" + display.Text();
  test::ExpectMatchesGolden(text, "analysis/options_grid/lines.txt");
  // Read-only, not-applicable and blank settings give no argument.
  EXPECT_EQ(args.Text().find("-nt"), std::string::npos);
  EXPECT_EQ(args.Text().find("--code"), std::string::npos);
  EXPECT_EQ(args.Text().find("--partition"), std::string::npos);

  // Without an OnValidate callback the settings pass. With one, its answer and its message become
  // those of ValidateSettings, and the pairs it receives are the ones GetValidationPairs gives.
  std::string message = "untouched";
  EXPECT_TRUE(grid.ValidateSettings(message));
  TStringList seen;
  grid.OnValidate = [&](const TStringList& p, std::string& m) {
    seen = p;
    m = "no";
    return false;
  };
  EXPECT_FALSE(grid.ValidateSettings(message));
  EXPECT_EQ(message, "no");
  EXPECT_EQ(seen.Text(), pairs.Text());
}

TEST(OptionsGridModel, AnalysisOptionsTextByDataKind) {
  struct TCase {
    TSnTokenCode Kind;
    const char* Golden;
  };
  for (const TCase& c : {TCase{snCoding, "analysis/options_grid/coding.kao"},
                         TCase{snProtein, "analysis/options_grid/protein.kao"}}) {
    TOptionsGridModel grid = Loaded(c.Kind);
    TStringList lines;
    ASSERT_TRUE(grid.WriteAnalysisOptions(lines, {ppInfer, ppMLIQTree}));
    test::ExpectMatchesGolden(lines.Text(), c.Golden);
    // Coding data are written as snNucleotide together with a containsCodingNuc entry, while
    // protein data must show neither word. One flag therefore serves both checks.
    const bool coding = c.Kind == snCoding;
    EXPECT_EQ(lines.Text().find("snNucleotide") != std::string::npos, coding);
    EXPECT_EQ(lines.Text().find("containsCodingNuc") != std::string::npos, coding);
  }
}

TEST(OptionsGridModel, DrawnValuesAndEditors) {
  TOptionsGridModel grid = Loaded();
  const TAnalysisSetting* prefix = grid.FindSetting("Prefix");
  // The fixture's prefix has 57 characters and is drawn with 40. The stored value is measured
  // again afterwards because the cut is for drawing only and must not reach what the tool is
  // given.
  ASSERT_EQ(prefix->GetStringValue().size(), 57u);
  EXPECT_EQ(grid.DisplayValue(*prefix).size(), 40u);
  EXPECT_EQ(prefix->GetStringValue().size(), 57u);

  EXPECT_EQ(grid.DisplayValue(*grid.FindSetting("Threads")), "Not Applicable");
  grid.ShowNotSelected = true;
  EXPECT_EQ(grid.DisplayValue(*grid.FindSetting("Threads")), "Not Selected");

  // The search starts at 1 to pass over the header. SettingAt is tested for null first, as a row
  // need not belong to a setting; the row that switches the advanced settings is one such case.
  auto rowOf = [&](const std::string& name) {
    for (int r = 1; r < grid.RowCount(); ++r)
      if (grid.SettingAt(r) && grid.SettingAt(r)->Name() == name) return r;
    return -1;
  };
  const int partition = rowOf("Partition File");
  ASSERT_GT(partition, 0);
  // Column 2 holds the value. While the setting is unchecked it offers no editor; a click in the
  // check column checks it and the file name editor becomes available. Column 0 has no editor even
  // then.
  EXPECT_EQ(grid.EditorFor(partition, 2), gekNone);
  grid.CheckColumnClicked(partition);
  EXPECT_EQ(grid.EditorFor(partition, 2), gekFileName);
  EXPECT_EQ(grid.EditorFor(partition, 0), gekNone);
  EXPECT_EQ(grid.EditorFor(rowOf("Ultrafast Bootstrap"), 2), gekInteger);
  EXPECT_EQ(grid.EditorFor(rowOf("Substitution Model"), 2), gekPickList);
  EXPECT_EQ(grid.EditorFor(rowOf("Output Files"), 2), gekMultiPickList);
  EXPECT_EQ(grid.EditorFor(rowOf("Prefix"), 2), gekString);
  EXPECT_EQ(grid.EditorFor(rowOf("Genetic Code"), 2), gekNone) << "read-only";
}

TEST(OptionsGridModel, AdvancedSettingsComeAndGo) {
  TOptionsGridModel grid = Loaded();
  ASSERT_TRUE(grid.HasAdvancedSettings());
  EXPECT_EQ(grid.FindSetting("Perturbation Strength")->FIsAdvancedSetting, true);
  // The row count with the advanced settings hidden is the base for the later checks. The last of
  // these rows is the switch, at index hidden - 1.
  const int hidden = grid.RowCount();
  EXPECT_TRUE(grid.IsSwitchRow(hidden - 1));
  grid.CheckColumnClicked(hidden - 1);
  EXPECT_TRUE(grid.ShowAdvanced());
  EXPECT_EQ(grid.RowCount(), hidden + 1);
  // Showing the one advanced setting gave hidden + 1 rows. With "Prefix" made invisible and the
  // advanced setting shown again, the count is hidden + 1 - 1 = hidden, so showing advanced
  // settings must not bring back a setting hidden for another reason.
  grid.FindSetting("Prefix")->FIsVisible = false;
  grid.CheckColumnClicked(grid.RowCount() - 1);
  grid.SetShowAdvanced(true);
  EXPECT_EQ(grid.RowCount(), hidden) << "a hidden setting stays hidden";
}

TEST(OptionsGridModel, FileNamesMustExist) {
  TOptionsGridModel grid = Loaded();
  TAnalysisSetting& partition = *grid.FindSetting("Partition File");
  // The recorder is shared by the tests, so it is emptied first; the text read below can then only
  // come from this refusal.
  test::RecordingUI().Clear();
  EXPECT_FALSE(grid.AcceptFileName(partition, "/no/such/file"));
  EXPECT_EQ(test::RecordingUI().LastText(), "The specified input file was not found");
  const std::filesystem::path file = test::MakeTempDir("grid") / "parts.nex";
  test::WriteFileBytes(file, "#nexus\n");
  // An accepted name is stored in full and also makes the setting read-only. A refused one returns
  // false and tells the user why.
  EXPECT_TRUE(grid.AcceptFileName(partition, file.string()));
  EXPECT_EQ(partition.GetRawValueString(), file.string());
  EXPECT_TRUE(partition.FIsReadOnly);
}

}  // namespace
}  // namespace kest
