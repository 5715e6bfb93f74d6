/*
 * Runs caption templates through the legend generator and compares the finished text, the messages
 * shown and the reference list. A test writes its template into the private template folder, loads
 * it by file name, then supplies values as flags or from a fake property source, and only then
 * generates the caption. Every complete caption ends with the disclaimer, which a helper checks
 * and cuts off so that the expected texts stay short. Messages go to a shared recording UI, so
 * tests that read its log clear it first.
 */
#include "results/LegendGenerator.h"

#include <gtest/gtest.h>

#include <map>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/PropertySource.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace legend_generator_test {

// Published properties of a made-up object of any class name.
class TFakeSource : public IPropertySource {
 public:
  // The class name is what a tag gives before its dot: a source made as "TAnalysisInfo" answers
  // {TAnalysisInfo.NoOfSeqs}.
  explicit TFakeSource(std::string className) : FClass(std::move(className)) {}
  // Returns the object so that calls can be chained; setting a name again replaces its value.
  TFakeSource& Set(const std::string& name, TPropertyValue v) {
    FValues[name] = std::move(v);
    return *this;
  }
  std::string PropertyClassName() const override { return FClass; }
  std::vector<std::string> PropertyNames() const override {
    std::vector<std::string> names;
    for (const auto& [n, v] : FValues) names.push_back(n);
    return names;
  }
  // Scans all entries instead of using the map's own lookup, because SamePropertyName decides what
  // counts as the same name and the map would accept only an exact key. On a miss the value is
  // left untouched.
  bool GetProperty(std::string_view name, TPropertyValue& value) const override {
    for (const auto& [n, v] : FValues)
      if (SamePropertyName(n, name)) {
        value = v;
        return true;
      }
    return false;
  }

 private:
  std::string FClass;
  std::map<std::string, TPropertyValue> FValues;
};

// There is no range check, so the ordinal must be 0 to 2, in line with the count of 3 given to
// EnumProperty below.
std::string SizeName(int i) {
  static const char* const names[] = {"small", "medium", "large"};
  return names[i];
}

void WriteTemplate(const std::string& name, const std::string& text) {
  test::WriteFileBytes(GetPrivateFilePath("Private/Templates/" + name), text);
}

// Read from the installed snippet, so that rewording the disclaimer does not break the tests.
std::string Disclaimer() {
  return test::ReadFileBytes(GetPrivateFile("Private/Templates/disclaimer.snippet", true));
}

// The caption without the disclaimer that ends every caption.
std::string Body(TLegendGenerator& g) {
  // Each call runs a full generation, which one test uses to check that a second run gives the
  // same text.
  const std::string all = g.GenerateLegendAndReferences();
  const std::string tail = Disclaimer();
  EXPECT_GE(all.size(), tail.size());
  // The min keeps substr from throwing when the caption is shorter than the disclaimer. The checks
  // then report the failure and the body comes back empty.
  EXPECT_EQ(all.substr(all.size() - std::min(all.size(), tail.size())), tail);
  return all.substr(0, all.size() - std::min(all.size(), tail.size()));
}

struct TCase {
  const char* Name;
  const char* Template;
  // Runs only after the template has loaded; for rows with Loads false it is never called.
  std::function<void(TLegendGenerator&)> Fill;
  const char* Expected;  // the caption's body, or the message shown when Loads is false
  bool Loads = true;
};

TEST(LegendGenerator, TemplateCases) {
  TFakeSource ridt("TAnalysisInfo");
  // The two counts lie on either side of the 1000 that the numeric condition tests, and only the
  // larger one needs a thousands separator.
  ridt.Set("IsRidt", BooleanProperty(true)).Set("NoOfSeqs", IntegerProperty(56789));
  TFakeSource plain("TAnalysisInfo");
  plain.Set("IsRidt", BooleanProperty(false)).Set("NoOfSeqs", IntegerProperty(999));
  TFakeSource sized("TFakeHolder");
  // Ordinal 1 is "medium", which must be above small and below large. Compared as text, "medium"
  // would sort before "small" and after "large", so both conditions would fail; the row therefore
  // proves that ordinals are compared.
  sized.Set("Size", EnumProperty(1, SizeName, 3));
  const char* chain = "{if TLegendGenerator.K = 'a'}a{elseif TLegendGenerator.K2 = 'b'}b{else}c{endif} .";
  // One blank right after {endif} is dropped, whether or not the branch was taken. With both flags
  // set, "[inner" is followed directly by "]" and that by "end"; with the outer one unset only
  // "end" is left.
  const char* nested =
      "{if TLegendGenerator.Outer = 'yes'}[{if TLegendGenerator.Inner = 'yes'}inner{endif} ]{endif} end";
  const char* ridtText = "A{if TAnalysisInfo.IsRidt = True} with Dated Tips (RIDT) {endif} B";
  const char* numbers = "{TAnalysisInfo.NoOfSeqs} {if TAnalysisInfo.NoOfSeqs > 1000}many{endif} .";
  const char* truth =
      "{if TAnalysisInfo.IsRidt = true}R{endif} {if TLegendGenerator.IsML = 'false'}F{endif} .";
  const std::vector<TCase> cases = {
      {"ridt kept", ridtText, [&](TLegendGenerator& g) { g.AssignData(&ridt); },
       "A with Dated Tips (RIDT) B\n"},
      {"ridt gone", ridtText, [&](TLegendGenerator& g) { g.AssignData(&plain); }, "AB\n"},
      {"if wins over elseif", chain,
       [](TLegendGenerator& g) {
         // Both conditions hold here, and only the first branch that holds may be written.
         g.SetFlag("K", "a");
         g.SetFlag("K2", "b");
       },
       "a.\n"},
      {"elseif", chain, [](TLegendGenerator& g) { g.SetFlag("K2", "b"); }, "b.\n"},
      {"else", chain, [](TLegendGenerator&) {}, "c.\n"},
      {"nested in a false branch", nested, [](TLegendGenerator& g) { g.SetFlag("Inner", "yes"); }, "end\n"},
      {"nested in a true branch", nested,
       [](TLegendGenerator& g) {
         g.SetFlag("Outer", "yes");
         g.SetFlag("Inner", "yes");
       },
       "[inner]end\n"},
      {"thousands and a numeric comparison", numbers, [&](TLegendGenerator& g) { g.AssignData(&ridt); },
       "56,789 many.\n"},
      {"999 is not above 1000", numbers, [&](TLegendGenerator& g) { g.AssignData(&plain); }, "999 .\n"},
      {"Boolean ignores case, a flag does not", truth,
       [&](TLegendGenerator& g) {
         g.AssignData(&ridt);
         // Differs from the template's 'false' in its first letter only. The Boolean property
         // matches "true" in any case, but a flag's value has to match exactly, so F is left out.
         g.SetFlag("IsML", "False");
       },
       "R.\n"},
      {"flag in its exact case", truth, [](TLegendGenerator& g) { g.SetFlag("IsML", "false"); }, "F.\n"},
      {"enumerator ordinals", "{if TFakeHolder.Size > small}S{endif} {if TFakeHolder.Size < large}L{endif} .",
       [&](TLegendGenerator& g) { g.AssignData(&sized); }, "SL.\n"},
      {"a tag with blanks inside stays", "{ TAnalysisInfo.NoOfSeqs } and {TAnalysisInfo.NoOfSeqs}",
       [&](TLegendGenerator& g) { g.AssignData(&ridt); }, "{ TAnalysisInfo.NoOfSeqs } and 56,789\n"},
      {"values keep carets and tabs", "<{TLegendGenerator.V}>\t!",
       [](TLegendGenerator& g) { g.SetFlag("V", "a^b\tc"); }, "<a^b\tc>!\n"},
      {"a value is not read as a tag", "{TLegendGenerator.A}/{TLegendGenerator.B}",
       [](TLegendGenerator& g) {
         // An inserted value is not scanned again for ordinary tags, so this one appears in the
         // caption as it stands. The citation test shows the exception, the POST_PROCESS_CITATION
         // tags.
         g.SetFlag("A", "{TLegendGenerator.B}");
         g.SetFlag("B", "b");
       },
       "{TLegendGenerator.B}/b\n"},
      {"data text is escaped, markup is not",
       "{TLegendGenerator.Taxon} {TLegendGenerator.Sentence} {TAnalysisInfo.DataFilename}",
       [](TLegendGenerator& g) {
         // Text that comes from the user's data is escaped, while SetFlag lets markup through for
         // sentences the program builds itself.
         g.SetDataFlag("Taxon", "<script>&");
         g.SetFlag("Sentence", "<i>Homo</i>");
         // This source is gone when the lambda returns, before the caption is generated, so
         // AssignData must have taken the values by then.
         TFakeSource file("TAnalysisInfo");
         file.Set("DataFilename", StringProperty("a<b>.fas"));
         g.AssignData(&file);
       },
       "&lt;script&gt;&amp; <i>Homo</i> a&lt;b&gt;.fas\n"},
      {"unset values are empty", "[{TLegendGenerator.Never}{TNobody.Nothing}]", [](TLegendGenerator&) {},
       "[]\n"},
      {"endif without if", "x{endif}", [](TLegendGenerator&) {},
       "An application error has occurred while generating a caption: Unexpected endif!", false},
      {"elseif without if", "{elseif TLegendGenerator.X = 'a'}{endif}", [](TLegendGenerator&) {},
       "An application error has occurred while generating a caption: Expected \"if\" but found \"elseif\"",
       false},
      {"missing dot", "a\n{if TAnalysisInfo-IsRidt = True}x{endif}", [](TLegendGenerator&) {},
       "An application error has occurred while generating a caption: Expecting \".\" on line 2 position 20",
       false},
      {"operator word", "{if TAnalysisInfo.IsRidt is True}{endif}", [](TLegendGenerator&) {},
       "An application error has occurred while generating a caption: Expecting valid operator on line 1 "
       "position 27",
       false},
      {"chain left open", "x{if TLegendGenerator.A = 'b'}y", [](TLegendGenerator&) {},
       "An application error has occurred while generating a caption: Expecting endif for the tag "
       "{if TLegendGenerator.A = b} on line 1",
       false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A file of its own for each case, case0.htm, case1.htm and so on, so no case can load the
    // template of another.
    const std::string name = "case" + std::to_string(n++) + ".htm";
    WriteTemplate(name, c.Template);
    // Cleared before loading, so that the message compared, or the empty log required, belongs to
    // this case alone.
    test::RecordingUI().Clear();
    TLegendGenerator g;
    ASSERT_EQ(g.GenerateLegendFromTemplate(name), c.Loads);
    if (!c.Loads) {
      EXPECT_EQ(test::RecordingUI().LastText(), c.Expected);
      // A template that failed to load has no caption to compare.
      continue;
    }
    c.Fill(g);
    EXPECT_EQ(Body(g), c.Expected);
    // A correct text is not enough: a case that loads must not show any message either.
    EXPECT_TRUE(test::RecordingUI().Log().empty()) << test::RecordingUI().LastText();
  }
}

TEST(LegendGenerator, CitationsAreNumberedInOrderOfFirstUse) {
  WriteTemplate("cites.htm",
                "[{TLegendGenerator.NJCitation:ExpandCitation}] {TLegendGenerator.Sentence} "
                "[{TLegendGenerator.NJCitation:ExpandCitation}]");
  TLegendGenerator g;
  ASSERT_TRUE(g.GenerateLegendFromTemplate("cites.htm"));
  // Numbers follow the reading order, through the tags inside this value too. The template's
  // NJCitation takes 1, MLCitation takes 2, Saitou_and_Nei_1987 is the paper behind NJCitation and
  // gets 1 again, Kimura_1980 takes 3, and the closing NJCitation repeats 1. Five citations thus
  // leave three references.
  g.SetFlag("Sentence",
            "x [{POST_PROCESS_CITATION:MLCitation}] y [{POST_PROCESS_CITATION:Saitou_and_Nei_1987}] z "
            "[{POST_PROCESS_CITATION:Kimura_1980}]");
  const std::string body = Body(g);
  ASSERT_EQ(g.References().Count(), 3);
  const std::string text = "[1] x [2] y [1] z [3] [1]\n";
  // Only the start is compared, because the reference list follows the text in the same body.
  ASSERT_EQ(body.substr(0, text.size()), text);
  const std::size_t saitou = body.find("<P class=\"reference\" >1. </i> Saitou N. and Nei M. (1987)");
  const std::size_t felsenstein = body.find("<P class=\"reference\" >2. </i> Felsenstein J. (1981)");
  const std::size_t kimura = body.find("<P class=\"reference\" >3. </i> Kimura M. (1980)");
  // npos is the largest size_t, so a missing Felsenstein entry would pass the first comparison but
  // fail the second. Together with the last check, the chain proves that all three entries are
  // present and in order.
  EXPECT_NE(saitou, std::string::npos);
  EXPECT_LT(saitou, felsenstein);
  EXPECT_LT(felsenstein, kimura);
  EXPECT_NE(kimura, std::string::npos);
}

TEST(LegendGenerator, MissingCitationsAndUnknownFunctionsAreReported) {
  WriteTemplate("badcite.htm",
                "[{TLegendGenerator.Key:ExpandCitation}] {TLegendGenerator.Key:Shout} {TLegendGenerator.S}");
  TLegendGenerator g;
  ASSERT_TRUE(g.GenerateLegendFromTemplate("badcite.htm"));
  // An unknown key in an ordinary tag only gives a warning, and the key itself is written in place
  // of a number. The unknown function Shout likewise leaves the value unchanged.
  g.SetFlag("Key", "No_Such_Paper_1900");
  // Inside a value a missing citation is an error that ends the generation: the tag stays in the
  // text and no disclaimer follows. That is why the result is compared directly and not through
  // Body.
  g.SetFlag("S", "see [{POST_PROCESS_CITATION:No_Such_Paper_1901}]");
  test::RecordingUI().Clear();
  // The generation stops at the missing page and gives what it had built.
  EXPECT_EQ(g.GenerateLegendAndReferences(),
            "[No_Such_Paper_1900] No_Such_Paper_1900 see [{POST_PROCESS_CITATION:No_Such_Paper_1901}]\n");
  std::vector<std::string> shown;
  for (const auto& s : test::RecordingUI().Log()) shown.push_back(s.Text);
  const std::vector<std::string> expected = {
      "Warning: Unable to load citation for Key : No_Such_Paper_1900",
      "Warning: Caption Builder could not call the function \"Shout\" on NameSpace:TLegendGenerator , "
      "Original "
      "Value: No_Such_Paper_1900",
      "An application error has occurred when generating a caption: Your Kest installation is missing files "
      "required "
      "to properly generate citations for captions. Please report this bug to the Kest authors.",
  };
  // The messages are compared in order as well, and a failed lookup must not leave an entry in the
  // reference list.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(g.References().Count(), 0);
}

TEST(LegendGenerator, HumanizedIndexStaysOneBasedAcrossGenerations) {
  WriteTemplate("index.htm", "Root {TLegendGenerator.Index:HumanizeArrayIndex}");
  TLegendGenerator g;
  ASSERT_TRUE(g.GenerateLegendFromTemplate("index.htm"));
  g.SetFlag("Index", "0");
  EXPECT_EQ(Body(g), "Root 1\n");
  // The flag holds the zero-based "0" and is shown as 1. If the shown number were written back
  // into the flag, this second run would give 2.
  EXPECT_EQ(Body(g), "Root 1\n");
}

TEST(LegendGenerator, IncludesAreExpandedAndASelfIncludeFails) {
  // The blanks in front and the line break at the end must be gone once the text stands between
  // the outer brackets. The tag inside it is still filled from the flags of the including caption.
  WriteTemplate("inner.htm", "  <b>{TLegendGenerator.Who}</b>\n");
  WriteTemplate("outer.htm", "[{IncludeExternalFile=inner.htm}]");
  WriteTemplate("self.htm", "a {IncludeExternalFile=self.htm} b");
  TLegendGenerator g;
  ASSERT_TRUE(g.GenerateLegendFromTemplate("outer.htm"));
  g.SetFlag("Who", "me");
  EXPECT_EQ(Body(g), "[<b>me</b>]\n");

  test::RecordingUI().Clear();
  TLegendGenerator self;
  // The include must be stopped with a message instead of being expanded without end, and loading
  // then reports failure.
  EXPECT_FALSE(self.GenerateLegendFromTemplate("self.htm"));
  EXPECT_EQ(
      test::RecordingUI().LastText(),
      "Application Error occurred while generating a caption: The template includes itself, or includes too "
      "many files: self.htm self.htm");
}

TEST(LegendGenerator, FlagsQueriesAndResets) {
  WriteTemplate("flags.htm", "{TLegendGenerator.MLTreeCaption}{if TAnalysisInfo.IsRidt = True}R{endif} .");
  TLegendGenerator g;
  // The generator's built-in names exist only once a template has been loaded. Flag names are
  // found in any case, unlike flag values, which conditions compare exactly.
  EXPECT_FALSE(g.HasFlag("MLTreeCaption"));
  ASSERT_TRUE(g.GenerateLegendFromTemplate("flags.htm"));
  EXPECT_TRUE(g.HasFlag("mltreecaption"));
  EXPECT_FALSE(g.HasFlag("Absent"));
  // Counted before any flag is set here, so it pins the number of built-in names; adding or
  // removing one changes it.
  EXPECT_EQ(g.Constants().Count(), 43);
  TFakeSource info("TAnalysisInfo");
  info.Set("IsRidt", BooleanProperty(true));
  g.AssignData(&info);
  EXPECT_EQ(Body(g), "R.\n");
  // Resetting with the same source takes back what AssignData supplied: the condition on IsRidt no
  // longer holds and the R disappears from the next caption.
  g.ResetDataConditions(&info);
  EXPECT_EQ(Body(g), ".\n");
}

TEST(LegendGenerator, PlainTextDropsTheTableAndTrimsLines) {
  // Covers what the plain-text form has to deal with: a style block, runs of blanks, entities such
  // as &#39; and &amp;, and a table whose opening and closing tags differ in case.
  WriteTemplate("viewer.htm",
                "<html><head><style>{TLegendGenerator.Style}</style></head><body>\n"
                "<div id=\"content\">  Trees of  {TLegendGenerator.Count} taxa&#39;s   "
                "[{TLegendGenerator.NJCitation:ExpandCitation}]"
                "</div>\n<TABLE><tr><td>cell</td></tr></table>\n<p>After &amp; all</p></body></html>");
  TLegendGenerator g;
  ASSERT_TRUE(g.GenerateLegendFromTemplate("viewer.htm"));
  g.SetFlag("Count", "12");
  TStringList lines;
  // Must not be in the result, since loading replaces the lines already there.
  lines.Add("old");
  g.LoadToViewer(&lines);
  std::vector<std::string> shown;
  for (const std::string& l : lines) {
    EXPECT_EQ(l, Trim(l));
    // Empty lines are skipped, so their number and place are left open; only the order of the
    // lines with text is fixed, with the references after the body and the disclaimer last.
    if (!l.empty()) shown.push_back(l);
  }
  const std::vector<std::string> expected = {
      "Trees of 12 taxa's [1]",
      "After & all",
      "1. Saitou N. and Nei M. (1987). The neighbor-joining method: a new method for reconstructing "
      "phylogenetic "
      "trees. Molecular Biology and Evolution 4:406-425.",
      "Disclaimer: this caption is written by the program from the options of the analysis and is provided "
      "as is. "
      "Please check it, and the results it describes, before you use it.",
  };
  EXPECT_EQ(shown, expected);
}

}  // namespace legend_generator_test
}  // namespace kest
