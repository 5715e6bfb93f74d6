/*
 * Runs the main form's MUSCLE DNA alignment command with its real options dialog, clicking and
 * typing as a user would, and checks what lands on disk. Handlers registered with WhenModal act on
 * each dialog, so they are set before the click that opens it. The first pass edits a value,
 * restores the defaults, edits again and computes, which leaves a saved JSON file and a .kao
 * options file. The second pass starts from those files and declines to overwrite the .kao file.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <regex>

#include "analysis/AnalysisSettings.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "external/ui/AppLinkerOptions.h"
#include "external/ui/AppOptionsDlg.h"
#include "shell/ActiveData.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace prototyper_align_options_test {
using namespace kest::test;
namespace fs = std::filesystem;

// Column 0 is compared after trimming, so indented option names match too. The first match wins,
// and -1 means the name is not in the grid.
int RowOf(QTableView* grid, const QString& name) {
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->model()->index(r, 0).data().toString().trimmed() == name) return r;
  return -1;
}

QString ValueOf(TAppOptions* d, const QString& name) {
  QTableView* grid = d->Frame()->Grid();
  return grid->model()->index(RowOf(grid, name), 2).data().toString();
}

// Clicks the value cell and types the value into its editor, as a user would.
void TypeValue(TAppOptions* d, const QString& name, const QString& value) {
  QTableView* grid = d->Frame()->Grid();
  const int row = RowOf(grid, name);
  // A failed ASSERT leaves only this helper; the calling test runs on, so its own checks must
  // still catch a value that was not typed.
  ASSERT_GE(row, 0) << name.toStdString();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(row, 2)).center());
  QApplication::processEvents();
  // The spin box is looked up after the click's events have run, because the grid has an editor
  // only while a cell is being edited.
  auto* editor = grid->findChild<QDoubleSpinBox*>();
  ASSERT_NE(editor, nullptr);
  // Selecting the old text first makes the typed value replace it instead of being inserted into
  // it; Return then commits the edit.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, value);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

void Click(TAppOptions* d, QAction* action) {
  QTest::mouseClick(d->ToolBar()->widgetForAction(action), Qt::LeftButton);
}

// The value of a "name = value" line inside a section of analysis-options text; "" when absent.
std::string KaoValue(const std::string& text, const std::string& section, const std::string& key) {
  std::istringstream in(text);
  std::string line, current;
  const std::regex entry(R"(^\s*(.*?)\s*=\s*(.*?)\s*$)");
  while (std::getline(in, line)) {
    // The section test below compares the entire line, so with CRLF endings a header would never
    // match if the '\r' stayed on.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header is kept as it stands, so callers pass the section with its brackets and inner
    // blanks, as in "[ ProcessTypes ]".
    if (line.rfind("[", 0) == 0) current = line;
    std::smatch m;
    if (current == section && std::regex_match(line, m, entry) && m[1] == key) return m[2];
  }
  return {};
}

TEST(PrototyperAlign, MuscleDnaAlignmentEditsSavesAndProposesItsOptionsFile) {
  TScriptedQtUI ui;
  RecordingUI().Clear();
  const std::string saved = GetPrivateFilePath("Private/json/muscle_dna_saved.json");
  // Values saved by an earlier run must not take part: the test expects to meet the default,
  // -400.00, before its own save.
  fs::remove(saved);
  const fs::path dir = MakeTempDir("kao");
  std::string proposed;
  // The chooser notes the proposed name and answers with a path in the temporary folder. It refers
  // to locals of this test, so the previous chooser is put back at the end.
  const TKaoFileChooser previous = SetKaoFileChooser([&](QWidget*, const std::string& name) {
    proposed = name;
    return (dir / name).string();
  });
  TKestForm form{QStringList{"kest"}};
  form.show();
  ASSERT_TRUE(IsPrototyperMode());
  ASSERT_EQ(ActiveData().DataType(), snNucleotide);

  QString title, restored, shown;
  WhenModal<TAppOptions>([&](TAppOptions* d) {
    title = d->windowTitle();
    TypeValue(d, "Gap Open", "-350");
    EXPECT_EQ(ValueOf(d, "Gap Open"), "-350.00");
    // Restore Defaults opens a second dialog, so its handler has to be waiting before the button
    // is clicked below. Compute is clicked on that second dialog, not on the first one.
    WhenModal<TAppOptions>([&](TAppOptions* again) {
      restored = ValueOf(again, "Gap Open");
      // The reopened dialog is back at -400.00, so the value is typed again to have something
      // other than the default to save.
      TypeValue(again, "Gap Open", "-350");
      Screenshot(*again, "muscle_alignment_options.png");
      Click(again, again->ComputeAction());
    });
    Click(d, d->RestoreDefaultsAction());
  });
  ClickDropDown(form.findChild<QToolButton*>("AlignBtn"), "MUSCLE DNA Alignment");
  ASSERT_TRUE(ProcessEventsUntil([&] { return fs::exists(dir / "muscle_align_nucleotide.kao"); }, 10000));
  EXPECT_EQ(title, "MUSCLE Alignment Options");
  EXPECT_EQ(restored, "-400.00") << "Restore Defaults reopens the defaults";
  EXPECT_EQ(proposed, "muscle_align_nucleotide.kao");

  const std::string json = ReadFileBytes(saved);
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << "one line";
  EXPECT_NE(json.find("\"FValue\":-350.0"), std::string::npos);
  const std::string kao = ReadFileBytes(dir / "muscle_align_nucleotide.kao");
  EXPECT_EQ(KaoValue(kao, "[ ProcessTypes ]", "ppAlign"), "true");
  EXPECT_EQ(KaoValue(kao, "[ ProcessTypes ]", "ppMuscle"), "true");
  EXPECT_EQ(KaoValue(kao, "[ AnalysisSettings ]", "Gap Open"), "-350.00");

  // The next opening shows the saved value; declining the overwrite keeps the old file.
  WhenModal<TAppOptions>([&](TAppOptions* d) {
    shown = ValueOf(d, "Gap Open");
    TypeValue(d, "Gap Open", "-100");
    Click(d, d->ComputeAction());
  });
  // The answer is queued before the command runs, ready for the overwrite question that follows
  // Compute.
  RecordingUI().QueueAnswer(mrCancel);
  ClickDropDown(form.findChild<QToolButton*>("AlignBtn"), "MUSCLE DNA Alignment");
  ASSERT_TRUE(ProcessEventsUntil([&] { return !RecordingUI().Log().empty(); }, 10000));
  EXPECT_EQ(shown, "-350.00");
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "The specified file already exists.");
  EXPECT_EQ(RecordingUI().Log()[0].Text, "Are you sure you want to overwrite it?");
  // Had the file been written again it would hold the -100 typed in this pass, so equal bytes show
  // that the refusal was respected.
  EXPECT_EQ(ReadFileBytes(dir / "muscle_align_nucleotide.kao"), kao);
  SetKaoFileChooser(previous);
  RecordingUI().Clear();
}

}  // namespace prototyper_align_options_test
}  // namespace kest
