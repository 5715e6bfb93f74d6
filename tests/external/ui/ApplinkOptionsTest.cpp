#include "external/ui/AppLinkerOptions.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "analysis/AnalysisSettings.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "external/ui/AppOptionsDlg.h"
#include "support/ModalDriver.h"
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
  for (const Case& c :
       {Case{"DNA", true, 20, "DNA"}, Case{"AA", true, 20, "AA"}, Case{"CODON", true, 21, "CODON"},
        Case{"DNA", false, 32, "DNA"}, Case{"CODON", false, 33, "CODON"}}) {
    SCOPED_TRACE(std::string(c.Type) + (c.ModelSelection ? " model selection" : " tree inference"));
    TApplinkOptionsManager m;
    m.IsModelSelection = c.ModelSelection;
    m.IsTreeInference = !c.ModelSelection;
    int loaded = 0;
    auto frame = m.GetIQTreeOptionsFrame(c.Type, [&] { ++loaded; });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Model().Settings.size(), c.Count);
    EXPECT_EQ(frame->Model().FindSetting("Data Type")->GetStringValue(), c.DataTypeValue);
    EXPECT_EQ(loaded, 1);
  }
  TApplinkOptionsManager m;
  m.IsModelSelection = true;
  EXPECT_EQ(ErrorOf([&] { m.GetIQTreeOptionsFrame("codon", nullptr); }),
            "Application Error - invalid data type string: codon");
  TApplinkOptionsManager neither;
  EXPECT_EQ(ErrorOf([&] { neither.GetIQTreeOptionsFrame("DNA", nullptr); }),
            "Application Error: missing IQ-TREE2 settings files");
}

// A folder where the default file belongs: it can be neither found nor extracted.
class TBlockedFile {
 public:
  explicit TBlockedFile(const std::string& name) : FPath(GetPrivateFilePath(name)) {
    fs::remove(FPath);
    fs::create_directories(FPath);
  }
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
  fs::remove(saved);
  TApplinkOptionsManager m;
  m.DataType = snNucleotide;
  WhenModal<TAppOptions>([](TAppOptions* d) {
    QTest::mouseClick(d->ToolBar()->widgetForAction(d->ComputeAction()), Qt::LeftButton);
  });
  EXPECT_EQ(m.ShowClustalOptions(), mrOk);
  EXPECT_EQ(m.Form()->windowTitle(), "ClustalW Alignment Options");
  EXPECT_FALSE(fs::exists(saved));
  TApplinkOptionsManager skip;
  skip.SkipDialog = true;
  skip.DataType = snProtein;
  EXPECT_EQ(skip.ShowMuscleOptions(), mrOk);
  auto form = skip.GetClustalOptionsForm(snCoding);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(skip.Form(), nullptr) << "the manager no longer holds the form";
  EXPECT_EQ(form->Frame()->Model().Settings.size(), 16u);
}

}  // namespace
}  // namespace kest
