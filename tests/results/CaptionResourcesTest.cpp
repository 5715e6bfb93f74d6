#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramCitation.h"
#include "core/ProgramResources.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "results/CaptionSources.h"
#include "results/LegendGenerator.h"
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
  EXPECT_EQ(constants.Count(), 43);
  std::set<std::string> names;
  for (int i = 0; i < constants.Count(); ++i) {
    names.insert(constants.Names(i));
    keys.insert(constants.ValueFromIndex(i));
  }
  EXPECT_EQ(names.size(), 43u);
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

// What no caption, legend, reference or export may say: another version of the program, a placeholder, a
// book of the program. Empty when the text is clean.
std::string StaleText(const std::string& text) {
  for (const char* word : {"Kest 1.", "Kest 2.", "Kest 5.", "to be supplied", "to be announced", "handbook"})
    if (LowerCase(text).find(LowerCase(word)) != std::string::npos) return word;
  static const std::regex named(R"(Kest ?(\d+))");
  for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m)
    if (std::stoi((*m)[1]) != kMajorVersion) return m->str();
  if (text.find("$kest") != std::string::npos) return "$kest";
  // The closing sentence as shown, or as a template writes it.
  const std::string closing = "conducted in " + ProductNameWithVersion() + " [",
                    tagged = "conducted in {TLegendGenerator.MajorVersion} [";
  for (std::size_t at = text.find("conducted in"); at != std::string::npos;
       at = text.find("conducted in", at + 1))
    if (text.compare(at, closing.size(), closing) != 0 && text.compare(at, tagged.size(), tagged) != 0)
      return text.substr(at, closing.size());
  return "";
}

std::vector<const TProgramResource*> ResourcesIn(const std::string& folder) {
  std::vector<const TProgramResource*> found;
  for (std::size_t i = 0; i < ProgramResourceCount(); ++i)
    if (ProgramResourceAt(i).Path.rfind(folder, 0) == 0) found.push_back(&ProgramResourceAt(i));
  return found;
}

// Every template the program carries, as written and as the engine fills it without data: no stale
// version or placeholder, the closing sentence names this release, and every expanded citation is a
// bracketed number (a bare one reads "Kest 1.").
TEST(CaptionResources, EveryTemplateNamesThisReleaseAndCitesInBrackets) {
  const auto templates = ResourcesIn("Private/Templates/");
  ASSERT_GE(templates.size(), 31u);
  static const std::regex bare(
      R"((^|[^\[])\{[A-Za-z]+\.[A-Za-z0-9]+:ExpandCitation\}|ExpandCitation\}(?!\]))");
  for (const TProgramResource* r : templates) {
    SCOPED_TRACE(r->Path);
    const std::string raw(r->Bytes);
    EXPECT_EQ(StaleText(raw), "");
    std::smatch m;
    EXPECT_FALSE(std::regex_search(raw, m, bare)) << m.str();
    test::RecordingUI().Clear();
    TLegendGenerator g;
    ASSERT_TRUE(g.GenerateLegendFromTemplate(r->Path.substr(std::string("Private/Templates/").size())));
    const std::string html = g.GenerateLegendAndReferences();
    EXPECT_EQ(StaleText(html), "") << html;
    TStringList plain;
    g.LoadToViewer(&plain);
    EXPECT_EQ(StaleText(plain.Text()), "");
    EXPECT_TRUE(test::RecordingUI().Log().empty()) << test::RecordingUI().LastText();
  }
}

// Every citation page and every key of the constants, as the engine writes the reference: no stale version
// or placeholder, and every key of the program itself (of any major version) gives the one reference of this
// release.
TEST(CaptionResources, EveryReferenceIsPublishedOrThisRelease) {
  std::set<std::string> keys;
  for (const TProgramResource* r : ResourcesIn("Private/Citations/")) keys.insert(r->Name);
  ASSERT_GE(keys.size(), 68u);
  const TProgramResource* ini = FindProgramResource("TemplateConstants", "INI");
  ASSERT_NE(ini, nullptr);
  TStringList constants;
  constants.SetText(ini->Bytes);
  for (int i = 0; i < constants.Count(); ++i) keys.insert(constants.Names(i));
  std::set<std::string> own = {"KestCitation", "Kest12Citation", "Kest5Citation", "KestMacCitation",
                               "Kest12Point1Citation"};
  for (int major = 1; major <= kMajorVersion; ++major) {
    std::string key;
    ProgramCitationKey(major, key);
    if (!key.empty()) own.insert(key);
  }
  std::string program;
  FormatProgramCitation("one-line", program);
  EXPECT_NE(program.find(ProductNameWithVersion() + ": "), std::string::npos) << program;
  EXPECT_NE(program.find("version " + MajorVersionStr() + MinorVersionSuffix()), std::string::npos)
      << program;
  test::WriteFileBytes(GetPrivateFilePath("Private/Templates/reference_probe.htm"),
                       "{TLegendGenerator.Text}");
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    test::RecordingUI().Clear();
    TLegendGenerator g;
    ASSERT_TRUE(g.GenerateLegendFromTemplate("reference_probe.htm"));
    g.SetFlag("Text", "[{POST_PROCESS_CITATION:" + key + "}]");
    EXPECT_EQ(Trim(g.GenerateLegendAndReferences().substr(0, 4)), "[1]");
    ASSERT_EQ(g.References().Count(), 1);
    const std::string entry = g.References()[0];
    EXPECT_EQ(StaleText(entry), "") << entry;
    EXPECT_TRUE(test::RecordingUI().Log().empty()) << test::RecordingUI().LastText();
    if (own.count(key)) EXPECT_EQ(entry, "<P class=\"reference\" >$refNumber. </i> " + program + ".</P>");
  }
}

// The closing sentence of the tree legends names this release and cites it, also for an analysis restored
// from a session of an older version.
TEST(CaptionResources, TheVersionSentenceNamesThisRelease) {
  std::string key;
  ProgramCitationKey(kMajorVersion, key);
  const std::string current = " Evolutionary analyses were conducted in " + ProductNameWithVersion() +
                              " [{POST_PROCESS_CITATION:" + key + "}]";
  const struct {
    int32_t Recorded;
    std::string Sentence;
  } cases[] = {{560, current}, {1001, current}, {1150, current}, {1210, current}, {0, ""}};
  for (const auto& c : cases) EXPECT_EQ(VersionSentence(c.Recorded), c.Sentence) << c.Recorded;
}

}  // namespace
}  // namespace kest
