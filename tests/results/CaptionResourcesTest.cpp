#include <gtest/gtest.h>

#include <set>

#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/ProgramCitation.h"
#include "core/ProgramResources.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

bool HasCitationPage(const std::string& key) {
  const TProgramResource* r = FindProgramResource(key, "HTM");
  return r && r->Path == "Private/Citations/" + key + ".htm" &&
         std::string(r->Bytes).find("<P class=\"reference\" >") != std::string::npos;
}

// Every key that captions can cite: the constants' roles, the option packs' methods and the program's own
// papers, plus the two placeholders.
TEST(CaptionResources, EveryCitationKeyHasItsPage) {
  std::set<std::string> keys = {"MissingCitation", "None"};
  const TProgramResource* ini = FindProgramResource("TemplateConstants", "INI");
  ASSERT_NE(ini, nullptr);
  TStringList constants;
  constants.SetText(ini->Bytes);
  EXPECT_EQ(constants.Count(), 42);
  std::set<std::string> names;
  for (int i = 0; i < constants.Count(); ++i) {
    names.insert(constants.Names(i));
    keys.insert(constants.ValueFromIndex(i));
  }
  EXPECT_EQ(names.size(), 42u);
  for (const char* role : {"KestCitation", "NJCitation", "MLCitation", "RizivozCitation",
                           "Kest12Point1Citation", "QuarvestCitation", "JukesCantor", "BIONJCitation"})
    EXPECT_TRUE(names.count(role)) << role;

  test::RecordingUI().Clear();
  for (int code = 0; code < DistTypeCount; ++code) {
    keys.insert(ModelCitation(static_cast<TDistType>(code)));
    keys.insert(CorrectionCitation(static_cast<TDistType>(code)));
  }
  TTreePack tree;
  for (int code = 0; code < TreeTypeCount; ++code) {
    tree.Codes[0] = static_cast<TTreeType>(code);
    keys.insert(tree.TreeMethodCitation());
  }
  keys.insert(tree.VorelTreeMethodCitation());
  for (int major = 1; major <= kMajorVersion; ++major) {
    std::string key;
    ProgramCitationKey(major, key);
    keys.insert(key);
  }
  keys.erase("");
  for (const std::string& key : keys) EXPECT_TRUE(HasCitationPage(key)) << key;
}

TEST(CaptionResources, DisclaimerAndSubsetSnippetsAreCarried) {
  const TProgramResource* disclaimer = FindProgramResource("disclaimer", "SNIPPET");
  ASSERT_NE(disclaimer, nullptr);
  EXPECT_EQ(std::string(disclaimer->Bytes).rfind("<div id=\"disclaimer\">", 0), 0u);
  const TProgramResource* subset = FindProgramResource("Data_Subset_Template", "HTM");
  ASSERT_NE(subset, nullptr);
  EXPECT_NE(std::string(subset->Bytes).find("{TAnalysisInfo.DataSubsetSummary}"), std::string::npos);
}

}  // namespace
}  // namespace kest
