/*
 * Checks the calibration editor's decisions as plain function calls, then the import of
 * calibration text into a TCalibrations list. The first tests feed tables of inputs to the rule
 * functions and compare result and message. The import tests share a fixture that builds a small
 * tree, ties a host structure and the target list to it, and records dialogs instead of showing
 * them. A test that expects a question queues its answer before importing, then reads the target
 * list, the Saved flag and the dialog log. The log and the target list carry over from one import
 * to the next within a test, so the order of the steps matters.
 */
#include "treeexplorer/CalibrationEditorRules.h"

#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

// The calibration editor's rules that need no window, and its import of calibration lines.
namespace kest {
namespace {

// The names tried carry no suffix, 2 or 3, one form for each menu, and the suffix does not change
// the category: LogNormalDistItem2 gives ccLogNormalDist just as an unsuffixed name would.
// Anything else must throw, because a silent default would give the calibration the wrong
// distribution.
TEST(CalibrationEditorRules, TypeItemsOfTheThreeMenusMapToTheirCategories) {
  const std::pair<const char*, TCalibrationCategory> cases[] = {{"NormalDistItem", ccNormalDist},
                                                                {"LogNormalDistItem2", ccLogNormalDist},
                                                                {"ExponentialDistItem3", ccExponentialDist},
                                                                {"UniformDistItem", ccUniformDist},
                                                                {"MinTimeItem2", ccMinTime},
                                                                {"MaxTimeItem3", ccMaxTime},
                                                                {"FixedTimeItem", ccFixedTime}};
  for (const auto& [item, category] : cases)
    EXPECT_EQ(MenuItemToCalibrationCategory("TMenuItem", item), category) << item;
  try {
    // The item name is valid here, so the class name alone causes the error, and the message must
    // quote the class that was passed.
    MenuItemToCalibrationCategory("TToolButton", "NormalDistItem");
    // Reached when nothing was thrown. Without it the test would pass although the bad call had
    // been accepted.
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(),
                 "invalid call to MenuItemToCalibrationCategory - expected a TMenuItem but got TToolButton");
  }
  try {
    // The class is right this time. Suffix 4 belongs to none of the three menus, so the lookup by
    // name has to fail.
    MenuItemToCalibrationCategory("TMenuItem", "NormalDistItem4");
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(
        e.what(),
        "invalid call to MenuItemToCalibrationCategory - did not get one of the expected menu items");
  }
}

// A character outside the set ends the check with one message: "yyyy-mm-dx" also has a lone "d",
// yet no day error is reported. After that the letter groups are judged, and their errors are
// joined with the day before the month, as "d-m-yyyy" shows. "d-mm-d" has two "d" in total but not
// side by side, so it fails on the day, while its missing year is no error. An empty format
// passes.
TEST(CalibrationEditorRules, DateFormatsAreCheckedLetterByLetter) {
  const std::string badChar =
      "The specified data format will probably not work - the set of valid characters that can be used are: "
      "\"y\", "
      "\"m\", \"d\", \"/\", \"-\", and the space character";
  const struct {
    const char* format;
    bool ok;
    std::string message;
  } cases[] = {
      {"yyyy-mm-dd", true, ""},
      {"dd/mm/yy", true, ""},
      {"", true, ""},
      {"yyyy-mm-dx", false, badChar},
      {"YYYY-mm-dd", false, badChar},
      {"yyy-mm-dd", false, "Error with year format in date.\n"},
      {"d-m-yyyy", false, "Error with day format in date.\nError with month format in date.\n"},
      {"d-mm-d", false, "Error with day format in date.\n"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so text from an earlier failure cannot make a later comparison
    // pass or fail.
    std::string message;
    EXPECT_EQ(ValidateDateFormat(c.format, message), c.ok) << c.format;
    EXPECT_EQ(message, c.message) << c.format;
  }
}

// Taxon, name and time are checked in that order, and each refusal names the field at fault, so a
// caller can tell which input to correct. A name of blanks counts as missing. With 2026 as the
// year, 2027 is still accepted and 2028 is refused; fractions such as 2019.5 are allowed.
TEST(CalibrationEditorRules, TipDateFieldsAreCheckedInOrderWithTheYearAsBound) {
  // The year is passed in as a fixed number, so the outcome does not depend on the day the test
  // runs.
  const int year = 2026;
  const std::string number =
      "Please provide a valid integer or floating point value (0 < y < %d) for Sample Time";
  const struct {
    const char *taxon, *name, *time;
    TSampleTimeField field;
    std::string message;
  } cases[] = {
      {"", "n", "1", stfTaxon, "Please select a taxon from the list"},
      {"A", "  ", "1", stfName, "Please provide a calibration name"},
      {"A", "a\"b", "1", stfName, "Invalid character in Calibration Name (double quotes are not supported)"},
      {"A", "a'b", "1", stfName, "Invalid character in Calibration Name (single quotes are not supported)"},
      {"A", "a=b", "1", stfName, "Invalid character in Calibration Name (\"=\" symbol is not supported)"},
      {"A", "n", " ", stfTime,
       "Please provide a valid integer or floating point value (greater than zero) for the Sample Time"},
      {"A", "n", "soon", stfTime, Format(number, year + 1)},
      {"A", "n", "-3", stfTime, Format(number, year)},
      {"A", "n", "2028", stfTime, Format(number, year)},
      {"A", "n", "2027", stfNone, ""},
      {"A", "n", "2019.5", stfNone, ""},
  };
  for (const auto& c : cases) {
    std::string message;
    // Left uninitialised, since the function has to write it on every path, with stfNone on
    // success; it is compared below in both outcomes.
    TSampleTimeField field;
    EXPECT_EQ(ValidateSampleTimeFields(c.taxon, c.name, c.time, year, message, field), c.field == stfNone)
        << c.name << " " << c.time;
    EXPECT_EQ(field, c.field) << c.name << " " << c.time;
    EXPECT_EQ(message, c.message) << c.name << " " << c.time;
  }
  double v = 0;
  EXPECT_FALSE(ParseSampleTime("0.0000000000001", v)) << "within 1e-12 of 0 counts as 0";
  EXPECT_FALSE(ParseSampleTime("-1", v));
  EXPECT_TRUE(ParseSampleTime("2019.25", v));
  EXPECT_DOUBLE_EQ(v, 2019.25);
}

// Each row sets a few facts and leaves the others at their defaults. DivergenceTimes is on by
// default: the internal node row offers calibration without naming it, and the same node with the
// fact set to false does not. The time search is offered even when nothing is focused, but not on
// a tip, where the name search takes its place. Clearing one name needs the focused tip to be
// mapped, while clearing all needs just some mapped name.
TEST(CalibrationEditorRules, TheTreeMenuFollowsTheFocus) {
  // Columns: info, create, name search, time search, clear name, clear all, edit, delete.
  const struct {
    const char* name;
    TCalibrationTreeFacts f;
    bool states[8];
  } cases[] = {
      {"nothing focused", {}, {false, false, false, true, false, false, false, false}},
      {"internal node", {.NodeFocused = true}, {true, true, false, true, false, false, false, false}},
      {"root",
       {.NodeFocused = true, .RootFocused = true},
       {true, false, false, true, false, false, false, false}},
      {"internal node of a tip-date editor",
       {.NodeFocused = true, .DivergenceTimes = false},
       {true, false, false, true, false, false, false, false}},
      {"tip",
       {.NodeFocused = true, .TipFocused = true},
       {true, true, true, false, false, false, false, false}},
      {"tip branch",
       {.BranchFocused = true, .TipFocused = true},
       {true, false, true, false, false, false, false, false}},
      {"mapped name",
       {.NameFocused = true, .TipFocused = true, .FocusedTipMapped = true, .AnyNameMapped = true},
       {false, false, true, false, true, true, false, false}},
      {"calibrated node",
       {.NodeFocused = true, .AnyNameMapped = true, .FocusedNodeCalibrated = true},
       {true, true, false, true, false, true, true, true}},
  };
  for (const auto& c : cases) {
    const TCalibrationTreeMenuStates s = CalibrationTreeMenuStates(c.f);
    // The order must match the columns listed at the top of the test. Swapping two entries would
    // compare one command with the expectation of another.
    const bool got[8] = {s.ShowInfo,  s.CalibrateNode, s.NameSearch,      s.TimeSearch,
                         s.ClearName, s.ClearAllNames, s.EditCalibration, s.DeleteCalibration};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.states[i]) << c.name << " column " << i;
  }
  // An empty string means that auto fit is allowed; any text is the reason shown for refusing it.
  EXPECT_EQ(AutoFitRefusal(tsRadiation), "Auto fit is not available for radiation trees.");
  EXPECT_EQ(AutoFitRefusal(tsCircle), "Auto fit is not available for circle trees.");
  EXPECT_EQ(AutoFitRefusal(tsTraditional), "");
}

// ---- Import ----

class CalibrationImport : public ::testing::Test {
 protected:
  // Host and Target hold plain pointers into the fixture, and the callbacks capture it, so Trees
  // and Names must stay in place for as long as either is used. A test that replaced Trees would
  // have to fill in Host and call SetInfo again.
  void SetUp() override {
    // The dialog recorder is shared between tests, so texts or answers left by an earlier one have
    // to go first.
    test::RecordingUI().Clear();
    // Four ingroup taxa in two pairs, (a,b) and (c,d), beside the pair (e,f), which is marked as
    // the outgroup below. This gives the tests separate nodes to calibrate and, with a-c above
    // a-b, one nested inside another.
    Trees = test::ReadNewick("(((a:1,b:1):1,(c:1,d:1):1):1,(e:2,f:2):1);");
    TStringList outgroup;
    outgroup.Add("e");
    outgroup.Add("f");
    Trees->MarkOutgroupOtus(outgroup);
    Names = Trees->OTUNames;
    Host.NumTaxa = [this] { return Trees->GetNoOfOTUs(); };
    Host.TreeList = Trees.get();
    Host.TaxonNames = &Names;
    // Ties a parsed calibration to a node of this tree by way of its taxon names.
    Host.Finalize = [this](TCalibrationTime& c) { return Trees->ResolveCalibration(c); };
    Target.SetInfo(Host.NumTaxa, Trees.get());
  }
  static TStringList Lines(std::initializer_list<const char*> lines) {
    TStringList l;
    for (const char* s : lines) l.Add(s);
    return l;
  }
  // Saved is passed on to be changed: an import that adds calibrations turns it to false, which
  // marks the list as having unsaved changes.
  bool Import(const TStringList& lines, bool fromSearch = false) {
    return ImportCalibrationLines(Target, lines, fromSearch, Host, Saved);
  }
  // Keeps the dialog texts in the order shown. Captions and buttons are dropped, so tests that
  // need them read the log directly.
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const auto& s : test::RecordingUI().Log()) texts.push_back(s.Text);
    return texts;
  }
  std::unique_ptr<TTreeList> Trees;
  TStringList Names;
  TCalibrationImportHost Host;
  TCalibrations Target;
  bool Saved = true;
};

TEST_F(CalibrationImport, ExportedLinesReadBackAndASecondImportIgnoringDuplicatesAddsNothing) {
  const TStringList lines =
      Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=normal mean=100 stddev=10;",
             "!MRCA='c-d' TaxonA='c' TaxonB='d' MinTime=5 calibrationName='cd';"});
  ASSERT_TRUE(Import(lines));
  EXPECT_FALSE(Saved);
  ASSERT_EQ(Target.Count(), 2);
  EXPECT_TRUE(Shown().empty());
  TStringList written;
  // Compares the second writing with the first rather than with the input lines, because the
  // writer may lay out a line differently from the one that was imported.
  Target.SaveToStrings(written);
  TCalibrations again;
  again.SetInfo(Host.NumTaxa, Trees.get());
  ASSERT_TRUE(again.LoadFromStrings(written));
  TStringList rewritten;
  again.SaveToStrings(rewritten);
  EXPECT_EQ(rewritten.Text(), written.Text()) << "the writer's lines read back unchanged";

  // In this form of the question mrNo stands for "Ignore Duplicates". One answer is enough for two
  // clashing calibrations, since the question is put once for the whole file.
  test::RecordingUI().QueueAnswer(mrNo);
  // The first import turned the flag off. Setting it again lets the check below tell an import
  // that added nothing from one that changed the list.
  Saved = true;
  EXPECT_TRUE(Import(written));
  EXPECT_EQ(Target.Count(), 2);
  EXPECT_TRUE(Saved) << "nothing was added";
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u) << "the question only, no duplicate message";
  EXPECT_EQ(log[0].Caption, "Overwrite");
  EXPECT_EQ(log[0].Text,
            "The input file has calibrations for nodes that already have calibrations. Overwrite existing "
            "calibrations?");
  EXPECT_EQ(log[0].ButtonCaptions, (std::vector<std::string>{"Overwrite Existing", "Ignore Duplicates"}));
}

// The extra true argument marks a calibration that comes from a search for a single node. The
// question then speaks of the selected node, and its second button reads Cancel instead of Ignore
// Duplicates.
TEST_F(CalibrationImport, OverwritingReplacesInPlaceAndCancelKeepsTheOldOne) {
  ASSERT_TRUE(Import(Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=10 MaxTime=20;"})));
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrNo);
  // Starts at -1 so that the 0 expected below proves the count is written even when nothing was
  // taken over. Cancelling is not an error either: the call still returns true.
  int taken = -1;
  EXPECT_TRUE(ImportCalibrationLines(Target, Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' Time=42;"}), true,
                                     Host, Saved, &taken));
  EXPECT_EQ(taken, 0);
  ASSERT_EQ(Target.Count(), 1);
  EXPECT_DOUBLE_EQ(Target.GetCalibration(0)->GetMinTime(), 10) << "Cancel keeps the old calibration";
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text,
            "A calibration for the selected node already exists. Overwrite the existing calibration?");
  EXPECT_EQ(log[0].ButtonCaptions, (std::vector<std::string>{"Overwrite Existing", "Cancel"}));
  test::RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(ImportCalibrationLines(Target, Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' Time=42;"}), true,
                                     Host, Saved, &taken));
  EXPECT_EQ(taken, 1);
  ASSERT_EQ(Target.Count(), 1) << "an overwrite adds no row";
  // A fixed time of 42 is read back through the minimum, which shows that the new calibration took
  // the place of the one starting at 10.
  EXPECT_DOUBLE_EQ(Target.GetCalibration(0)->GetMinTime(), 42);
}

// Duplicates are recognised by node, not by text: 'a','b' and 'b','a' name the same ancestor
// although the MRCA names differ. Both rows are kept, but the later one is neither valid nor
// selected, and the import returns false with one message. This differs from a clash with a
// calibration already in the list, which leads to a question.
TEST_F(CalibrationImport, TwoCalibrationsForOneNodeInTheFileDisableTheLaterOne) {
  EXPECT_FALSE(
      Import(Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=10 MaxTime=20 calibrationName='first';",
                    "!MRCA='x' TaxonA='b' TaxonB='a' MinTime=12 MaxTime=22 calibrationName='second';"})));
  ASSERT_EQ(Target.Count(), 2);
  EXPECT_TRUE(Target.GetCalibration(0)->IsValid);
  EXPECT_FALSE(Target.GetCalibration(1)->IsValid);
  EXPECT_FALSE(Target.GetCalibration(1)->IsSelected);
  EXPECT_EQ(Target.GetCalibration(1)->GetCalibrationName(), "second");
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"Duplicate calibration(s) found in the input file have been ignored"}));
}

// An import with a bad line adds nothing at all. The valid c-d line comes first in each case, so a
// count that stays at 1 shows that it was not kept when the next line failed. The first bad line
// names a taxon absent from the tree; the second puts a tip date beside divergence times.
TEST_F(CalibrationImport, ParseAndBindingErrorsLeaveTheListUnchanged) {
  ASSERT_TRUE(Import(Lines({"!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=10 MaxTime=20;"})));
  const struct {
    const char* line;
    std::string message;
  } cases[] = {
      {"!MRCA='a-z' TaxonA='a' TaxonB='zz' MinTime=10;",
       "An error occurred while parsing calibration data: Unable to validate calibration. Incorrect taxon "
       "name?"},
      {"!Taxon='a' sampleTime=2019-05-01;",
       "An error occurred while parsing calibration data: Invalid calibrations - cannot mix tip dates with "
       "divergence times"},
  };
  for (const auto& c : cases) {
    // The whole list of texts is compared below, so messages from the case before must be gone.
    test::RecordingUI().Clear();
    EXPECT_FALSE(Import(Lines({"!MRCA='c-d' TaxonA='c' TaxonB='d' MinTime=3;", c.line})));
    EXPECT_EQ(Target.Count(), 1) << c.line;
    EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.line;
  }
}

// The node of a and c lies above the node of a and b. A maximum of 20 on the upper node
// contradicts a minimum of 50 on the lower one, because an ancestor cannot be younger than its
// descendant.
TEST_F(CalibrationImport, LongValidationMessagesAreCutTo200Characters) {
  // A maximum below the minimum of its descendant fails validation; the calibrations still arrive.
  EXPECT_FALSE(Import(Lines(
      {"!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=50;", "!MRCA='a-c' TaxonA='a' TaxonB='c' MaxTime=20;"})));
  EXPECT_EQ(Target.Count(), 2);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  const std::string head = "Problems were encountered when validating calibrations. ";
  const std::string tail = " Invalid calibrations will be disabled.";
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the head.
  ASSERT_EQ(shown[0].rfind(head, 0), 0u) << shown[0];
  // The limit of 200 applies to the validation text in the middle. Head and tail are added uncut,
  // so the closing sentence survives however long the details are.
  EXPECT_LE(shown[0].size(), head.size() + 200 + tail.size());
  EXPECT_EQ(shown[0].substr(shown[0].size() - tail.size()), tail);
}

}  // namespace
}  // namespace kest
