/*
 * Checks that TApplinkOptionsManager builds the right option grids and dialogs for IQ-TREE, MUSCLE
 * and ClustalW and reports the exact error texts. A test sets the manager's flags and data type,
 * calls it, and compares the grid, the dialog result or the exception text. The Show calls block
 * in a modal loop, so the handler that answers the dialog is registered with WhenModal before the
 * call. The tests change state shared by the whole process, namely files in the private folder,
 * KEST_MUSCLE_PATH and the file chooser, so cleaning up is part of the work.
 */
#include "external/ui/AppLinkerOptions.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "analysis/AnalysisSettings.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "external/ui/AppOptionsDlg.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;
namespace fs = std::filesystem;

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<none>";
}

TEST(ApplinkOptions, IQTreeGridsByDataTypeAndAnalysis) {
  struct Case {
    const char* Type;
    bool ModelSelection;
    size_t Count;
    const char* DataTypeValue;
  };
  // A fresh manager per case keeps the mode flags of one case out of the next. Codon data adds one
  // setting in both modes: 21 against 20 for model selection, 33 against 32 for tree inference.
  for (const Case& c :
       {Case{"DNA", true, 20, "DNA"}, Case{"AA", true, 20, "AA"}, Case{"CODON", true, 21, "CODON"},
        Case{"DNA", false, 32, "DNA"}, Case{"CODON", false, 33, "CODON"}}) {
    SCOPED_TRACE(std::string(c.Type) + (c.ModelSelection ? " model selection" : " tree inference"));
    TApplinkOptionsManager m;
    m.IsModelSelection = c.ModelSelection;
    m.IsTreeInference = !c.ModelSelection;
    // Counts runs of the callback. No events are processed between the call and the check, so it
    // must have run exactly once before GetIQTreeOptionsFrame returned.
    int loaded = 0;
    auto frame = m.GetIQTreeOptionsFrame(c.Type, [&] { ++loaded; });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Model().Settings.size(), c.Count);
    EXPECT_EQ(frame->Model().FindSetting("Data Type")->GetStringValue(), c.DataTypeValue);
    EXPECT_EQ(loaded, 1);
  }
  TApplinkOptionsManager m;
  // The mode is set so that the type string is what fails: the match is case-sensitive, and
  // "codon" is refused where "CODON" passed above.
  m.IsModelSelection = true;
  EXPECT_EQ(ErrorOf([&] { m.GetIQTreeOptionsFrame("codon", nullptr); }),
            "Application Error - invalid data type string: codon");
  // With neither mode flag set, even a valid data type has no settings file to choose.
  TApplinkOptionsManager neither;
  EXPECT_EQ(ErrorOf([&] { neither.GetIQTreeOptionsFrame("DNA", nullptr); }),
            "Application Error: missing IQ-TREE2 settings files");
}

// A folder where the default file belongs: it can be neither found nor extracted.
class TBlockedFile {
 public:
  explicit TBlockedFile(const std::string& name) : FPath(GetPrivateFilePath(name)) {
    // The file has to go first, because a folder cannot be created at a path that a regular file
    // holds.
    fs::remove(FPath);
    fs::create_directories(FPath);
  }
  // Frees the path again but does not bring back a file that was there before.
  ~TBlockedFile() { fs::remove_all(FPath); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

TEST(ApplinkOptions, MissingDefaultFilesAreNamed) {
  TScriptedQtUI ui;
  {
    TBlockedFile f("Private/json/muscle_dna.json");
    TApplinkOptionsManager m;
    // The data type picks the file: nucleotide reads muscle_dna.json here, and protein reads
    // clustal_amino.json below. Blocking another type's file would raise no error.
    m.DataType = snNucleotide;
    EXPECT_EQ(ErrorOf([&] { m.ShowMuscleOptions(); }),
              "Missing configuration file needed for MUSCLE: " + f.Path());
  }
  {
    TBlockedFile f("Private/json/clustal_amino.json");
    TApplinkOptionsManager m;
    m.DataType = snProtein;
    EXPECT_EQ(ErrorOf([&] { m.ShowClustalOptions(); }),
              "Missing configuration file needed for Clustal: " + f.Path());
  }
  {
    TBlockedFile f("Private/json/iqtree_codon_tree_inference.json");
    TApplinkOptionsManager m;
    m.IsTreeInference = true;
    EXPECT_EQ(ErrorOf([&] { m.GetIQTreeOptionsFrame("CODON", nullptr); }),
              "Missing configuration file needed for IQ-TREE2: " + f.Path());
  }
}

TEST(ApplinkOptions, ClustalDialogKeepsNoSavedFileAndSkipDialogCountsAsAccepted) {
  TScriptedQtUI ui;
  const std::string saved = GetPrivateFilePath("Private/json/clustal_dna_saved.json");
  // A copy left by an earlier run would make the check after the dialog fail.
  fs::remove(saved);
  TApplinkOptionsManager m;
  m.DataType = snNucleotide;
  WhenModal<TAppOptions>([](TAppOptions* d) {
    QTest::mouseClick(d->ToolBar()->widgetForAction(d->ComputeAction()), Qt::LeftButton);
  });
  EXPECT_EQ(m.ShowClustalOptions(), mrOk);
  // The manager still holds the form after its dialog has closed, so the title can be read here.
  EXPECT_EQ(m.Form()->windowTitle(), "ClustalW Alignment Options");
  EXPECT_FALSE(fs::exists(saved));
  TApplinkOptionsManager skip;
  // No modal handler is registered for this manager: mrOk has to come back without a dialog
  // waiting for a click.
  skip.SkipDialog = true;
  skip.DataType = snProtein;
  EXPECT_EQ(skip.ShowMuscleOptions(), mrOk);
  auto form = skip.GetClustalOptionsForm(snCoding);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(skip.Form(), nullptr) << "the manager no longer holds the form";
  EXPECT_EQ(form->Frame()->Model().Settings.size(), 16u);
}

// The MUSCLE found here decides which settings the dialog offers: MUSCLE 5 takes none of the older
// program's, which are greyed and named (its runs leave them out); under MUSCLE 3 all apply.
TEST(ApplinkOptions, TheMuscleDialogNamesTheSettingsTheInstalledVersionLeavesOut) {
  TScriptedQtUI ui;
  const char* before = std::getenv("KEST_MUSCLE_PATH");
  // The text is copied because a later setenv may invalidate the pointer from getenv. Afterwards
  // the pointer serves just to tell a variable that was unset from one that was set.
  const std::string kept = before ? before : "";
  for (int version : {5, 3}) {
    SCOPED_TRACE(version);
    const std::string exe = DataPath("external/fake_muscle" + std::to_string(version) + ".sh").string();
    setenv("KEST_MUSCLE_PATH", exe.c_str(), 1);
    TApplinkOptionsManager m;
    m.DataType = snNucleotide;
    QString note;
    std::map<std::string, bool> applies;
    // The handler fills locals by reference. That works because ShowMuscleOptions does not return
    // until the dialog is closed, so they are still in scope.
    WhenModal<TAppOptions>([&](TAppOptions* d) {
      note = d->Note();
      for (const auto& s : d->Frame()->Model().Settings)
        if (!s->GetShortCmdFlag().empty()) applies[s->Name()] = s->IsApplicable();
      SaveScreenshot(d, version == 5 ? "muscle_options_5" : "muscle_options_3");
      QTest::mouseClick(d->ToolBar()->widgetForAction(d->ComputeAction()), Qt::LeftButton);
    });
    ASSERT_EQ(m.ShowMuscleOptions(), mrOk);
    // These two names show that the map was filled; the loop after them would pass on an empty
    // map.
    ASSERT_EQ(applies.count("Gap Open"), 1u);
    ASSERT_EQ(applies.count("Max Iterations"), 1u);
    // One comparison covers both runs: under version 5 each collected setting must be off, under
    // version 3 each must be on.
    for (const auto& [name, on] : applies) EXPECT_EQ(on, version == 3) << name;
    if (version == 3) {
      EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    } else {
      EXPECT_TRUE(note.startsWith(QString::fromStdString(
          "MUSCLE 5 (" + exe +
          ") takes none of the settings in grey (Gap Open, Gap Extend, Max Memory in MB, Max Iterations")))
          << note.toStdString();
    }
  }
  // Options saved to a file are for a run elsewhere: MUSCLE 5 here greys none of them.
  setenv("KEST_MUSCLE_PATH", DataPath("external/fake_muscle5.sh").string().c_str(), 1);
  TKaoFileChooser previous = SetKaoFileChooser([](QWidget*, const std::string&) { return std::string(); });
  TApplinkOptionsManager file;
  // Both results start at values that fail the checks below, so a dialog that never opened cannot
  // pass as one without grey settings.
  bool allApply = false;
  QString fileNote = "unread";
  WhenModal<TAppOptions>([&](TAppOptions* d) {
    fileNote = d->Note();
    allApply = true;
    for (const auto& s : d->Frame()->Model().Settings)
      if (!s->GetShortCmdFlag().empty()) allApply = allApply && s->IsApplicable();
    QTest::mouseClick(d->ToolBar()->widgetForAction(d->ComputeAction()), Qt::LeftButton);
  });
  file.SaveMuscleOptionsToKao(snNucleotide);
  SetKaoFileChooser(previous);
  EXPECT_TRUE(allApply);
  EXPECT_TRUE(fileNote.isEmpty()) << fileNote.toStdString();
  // Puts the variable back as it was, including the case where it was not set at all, since later
  // tests in the process read the same environment.
  if (before)
    setenv("KEST_MUSCLE_PATH", kept.c_str(), 1);
  else
    unsetenv("KEST_MUSCLE_PATH");
}

}  // namespace
}  // namespace kest
