/*
 * Checks the analysis settings through their public fields and methods: text going in, text shown,
 * pick list selection, copying and JSON. Small builders make settings with known limits and
 * values, and one shared fixture supplies a sample of six kinds to the JSON and cloning tests.
 * Most checks change a setting and then compare the text it shows, because that text depends on
 * the stored value together with the applicable, optional and checked flags. Failure checks
 * compare exact exception messages, so rewording a message in the settings code breaks them.
 */
#include "analysis/AnalysisSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "GoldenFile.h"
#include "core/KestErrors.h"

namespace kest {
namespace {

// Turns a thrown std::exception into its message, so that a failure can be compared as plain text.
// A call that does not throw gives the marker text, which makes a missing exception show up as a
// readable mismatch.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

// Writes the fields directly instead of going through SetStringValue, so neither the limits nor
// the value are checked here. The tests can therefore set up any starting state they need.
std::unique_ptr<TIntegerAnalysisSetting> IntegerSetting(int min, int max, int value) {
  auto s = std::make_unique<TIntegerAnalysisSetting>(1);
  s->SetName("Bootstrap Replicates");
  s->FMin = min;
  s->FMax = max;
  s->FValue = value;
  return s;
}

// Precision is the number of decimals shown: with the default 2 a value of 1 reads "1.00", and
// with 3 a value of 0.25 reads "0.250".
std::unique_ptr<TFloatAnalysisSetting> FloatSetting(double min, double max, double value, int precision = 2) {
  auto s = std::make_unique<TFloatAnalysisSetting>(2);
  s->SetName("Gamma Parameter");
  s->FMin = min;
  s->FMax = max;
  s->FValue = value;
  s->FPrecision = precision;
  return s;
}

// Refused text must leave the old value alone: "101" against the limits 0 to 100 returns false and
// the setting still shows 7. Two fixed phrases are accepted by a numeric setting although they are
// no numbers, and are then shown in place of the value.
TEST(AnalysisSettingValues, TextRulesOfEveryKind) {
  struct TCase {
    const char* Label;
    // A factory rather than a finished object, because SetStringValue changes the setting and each
    // case must start from a fresh one.
    std::function<std::unique_ptr<TAnalysisSetting>()> Make;
    const char* Text;
    bool Accepted;
    const char* Shown;
  };
  const TCase cases[] = {
      {"integer in range", [] { return IntegerSetting(0, 100, 7); }, "100", true, "100"},
      {"integer above max", [] { return IntegerSetting(0, 100, 7); }, "101", false, "7"},
      {"integer not a number", [] { return IntegerSetting(0, 100, 7); }, "abc", false, "7"},
      {"integer not applicable", [] { return IntegerSetting(0, 100, 7); }, "Not Applicable", true,
       "Not Applicable"},
      {"integer restricted", [] { return IntegerSetting(0, 100, 7); },
       "Multithreading restricted to single ML analysis", true,
       "Multithreading restricted to single ML analysis"},
      {"float precision 2", [] { return FloatSetting(0, 1, 0.1); }, "0.5", true, "0.50"},
      {"float precision 3", [] { return FloatSetting(0, 1, 0.1, 3); }, "0.25", true, "0.250"},
      {"float below min", [] { return FloatSetting(0.05, 999, 1); }, "0.01", false, "1.00"},
      {"float above max", [] { return FloatSetting(0.05, 999, 1); }, "1000", false, "1.00"},
      {"float not a number", [] { return FloatSetting(0.05, 999, 1); }, "x1", false, "1.00"},
      {"float not applicable", [] { return FloatSetting(0.05, 999, 1); }, "Not Applicable", true,
       "Not Applicable"},
      {"string any text",
       [] {
         auto s = std::make_unique<TStringAnalysisSetting>(0);
         s->InitStringSetting("Scope", "Pairs of taxa");
         return s;
       },
       "anything", true, "anything"},
  };
  for (const TCase& c : cases) {
    auto s = c.Make();
    EXPECT_EQ(s->SetStringValue(c.Text), c.Accepted) << c.Label;
    EXPECT_EQ(s->GetStringValue(), c.Shown) << c.Label;
  }
}

TEST(AnalysisSettingValues, RestrictedThreadTextOutlivesApplicability) {
  auto s = IntegerSetting(1, 16, 4);
  s->SetStringValue("Multithreading restricted to single ML analysis");
  EXPECT_TRUE(s->FIsReadOnly);
  // Making the setting editable and applicable again does not bring the number back. The
  // restriction text stays until a number is entered, as "3" is below.
  s->SetReadOnlyAndApplicable(false, true);
  EXPECT_EQ(s->GetStringValue(), "Multithreading restricted to single ML analysis");
  EXPECT_TRUE(s->SetStringValue("3"));
  EXPECT_EQ(s->GetStringValue(), "3");
}

TEST(AnalysisSettingValues, LimitsWithTolerancesAndClamping) {
  auto f = FloatSetting(0.05, 999, 1);
  // The lower limit has a small tolerance: 5e-13 under it still passes, while 1e-11 under it
  // fails. It absorbs rounding in values meant to equal the minimum.
  EXPECT_TRUE(f->IsValidValue(0.05 - 5e-13));
  EXPECT_FALSE(f->IsValidValue(0.05 - 1e-11));
  // The upper limit has no matching slack. Neighbouring doubles near 999 are about 1.14e-13 apart,
  // so this sum rounds to the next double above 999; an excess under half that step would round
  // back to 999 and test the limit itself.
  EXPECT_FALSE(f->IsValidValue(999 + 1e-13));

  // The value is clamped to the limits of the receiving setting, not those of the source. With
  // limits 1 to 10000, 20000 becomes 10000, -3 becomes 1 and 5000 passes unchanged.
  auto target = IntegerSetting(1, 10000, 500);
  auto above = IntegerSetting(1, 100000, 20000);
  target->UpdateValueFrom(*above);
  EXPECT_EQ(target->FValue, 10000);
  auto below = IntegerSetting(-5, 100000, -3);
  target->UpdateValueFrom(*below);
  EXPECT_EQ(target->FValue, 1);
  auto inside = IntegerSetting(1, 100000, 5000);
  target->UpdateValueFrom(*inside);
  EXPECT_EQ(target->FValue, 5000);
}

TEST(AnalysisSettingValues, StringAssignedFromNotApplicableSource) {
  TStringAnalysisSetting source(1), copy(1);
  source.InitStringSetting("User Tree File", "/tmp/a.nwk");
  source.FIsApplicable = false;
  // Assign takes the text the source shows, not the one it stores, so the path is not carried over
  // once the source is not applicable.
  copy.Assign(source);
  EXPECT_EQ(copy.FStringValue, "Not Applicable");
  EXPECT_EQ(copy.Name(), "User Tree File");
  // Assigning from another kind of setting throws instead of converting the value.
  TIntegerAnalysisSetting other(1);
  EXPECT_EQ(MessageOf([&] { copy.Assign(other); }), "invalid setting type");
}

TEST(AnalysisSettingPickList, ItemsDefaultsAndReadOnly) {
  const char* const models =
      "No. of differences,p-distance,Jukes-Cantor model,Kimura 2-parameter model,Tajima-Nei model,"
      "Tamura 3-parameter model,Tamura-Nei model,Maximum Composite Likelihood,LogDet";
  // A list of models opens on the default it names, else on its first item: its items alone decide nothing.
  TPickListAnalysisSetting unnamed(1, "DistNucPickList");
  unnamed.InitPickList("Model/Method", models);
  EXPECT_EQ(unnamed.GetStringValue(), "No. of differences");
  TPickListAnalysisSetting p(1, "DistNucPickList");
  // The default has to be named before InitPickList, which makes the selection. Counting from 0,
  // this item is number 7 in the list.
  p.FDefaultItem = "Maximum Composite Likelihood";
  p.InitPickList("Model/Method", models);
  EXPECT_EQ(p.GetStringValue(), "Maximum Composite Likelihood");
  EXPECT_EQ(p.FItemIndex, 7);
  EXPECT_FALSE(p.FIsReadOnly);
  TPickListAnalysisSetting copy(1, "");
  copy.Assign(p);
  // The selected text survives a change of list even though its old index, 7, does not exist among
  // the two new items.
  copy.SetPickListString("p-distance,Maximum Composite Likelihood");
  EXPECT_EQ(copy.GetStringValue(), "Maximum Composite Likelihood");

  TPickListAnalysisSetting one(1, "AllStr");
  // A list with one item leaves nothing to choose, so the setting becomes read-only. Setting a
  // longer list lifts that again.
  one.InitPickList("Substitutions to Include", "All");
  EXPECT_TRUE(one.FIsReadOnly);
  // Parsing strips the quotes, skips the empty entry between the two commas and drops the blank
  // before the second quoted item, which leaves two items.
  one.SetPickListString("\"All\",, \"s: Transitions only\"");
  EXPECT_FALSE(one.FIsReadOnly);
  EXPECT_EQ(one.PickList(), (std::vector<std::string>{"All", "s: Transitions only"}));

  // A text that is no item is stored as it is and shown as the value.
  p.SetValue("Something else");
  EXPECT_EQ(p.FItemIndex, -1);
  EXPECT_EQ(p.GetStringValue(), "Something else");
  // Unlike in a numeric setting, this phrase only locks the pick list. The stored text stays and
  // is still shown.
  p.SetValue("Not Applicable");
  EXPECT_TRUE(p.FIsReadOnly);
  EXPECT_EQ(p.GetStringValue(), "Something else");
  // The read-only flag does not stop a change made from code: the selection moves although the
  // setting is still locked.
  p.SetItemIndex(2);
  EXPECT_EQ(p.GetStringValue(), "Jukes-Cantor model");
  // Not being applicable hides the value without erasing it, so the raw value string still gives
  // the selected model.
  p.FIsApplicable = false;
  EXPECT_EQ(p.GetStringValue(), "Not Applicable");
  EXPECT_EQ(p.GetRawValueString(), "Jukes-Cantor model");
}

TEST(AnalysisSettingPickList, ValueSettingFollowsAndFlagsPerItem) {
  TPickListValueSetting mirror(1);
  mirror.InitStringSetting("YesNoPickList", "No");
  TPickListAnalysisSetting p(1, "YesNoPickList");
  p.InitPickList("Verify Result", "No,Yes");
  // The mirror is attached by pointer and receives the selected text on each change tested here.
  // It is declared before the pick list, so it is destroyed after it.
  p.SetValueSetting(&mirror);
  // Flags are matched to items by position: index 1 selects "Yes", "--yes" and "-y" together. Both
  // flag lists must keep the order of the items.
  p.SetLongCmdFlagPickList("--no,--yes");
  p.SetShortCmdFlagPickList("-n,-y");
  p.SetItemIndex(1);
  EXPECT_EQ(mirror.FStringValue, "Yes");
  EXPECT_EQ(p.GetLongCmdFlag(), "--yes");
  EXPECT_EQ(p.GetShortCmdFlag(), "-y");
  EXPECT_EQ(p.GetCmdLineValue(), "--yes");
  // Removing text that is no item changes nothing. Removing "No" leaves a single item, which locks
  // the setting and rewrites the list string to match.
  p.RemoveItem("Maybe");
  EXPECT_EQ(p.PickList().size(), 2u);
  p.RemoveItem("No");
  EXPECT_TRUE(p.FIsReadOnly);
  EXPECT_EQ(p.FPickListString, "Yes");
}

TEST(AnalysisSettingPickList, WholeItemsKeepCommasAndQuotes) {
  TPickListAnalysisSetting p(1, "TaxaNamesPickListA");
  p.SetName("Taxon A");
  // Items given as a vector are not split, so a name may contain commas or quotes. In a
  // comma-separated string the first name would break into two items.
  p.SetPickListItems({"Homo sapiens, strain 1", "Pan \"chimp\"", "Gorilla"});
  EXPECT_EQ(p.PickList().size(), 3u);
  p.SetItemIndex(1);
  EXPECT_EQ(p.GetStringValue(), "Pan \"chimp\"");
  p.SetValue("Gorilla");
  EXPECT_EQ(p.FItemIndex, 2);
  p.SetValue("Homo sapiens, strain 1");
  EXPECT_EQ(p.FItemIndex, 0);
}

TEST(AnalysisSettingPickList, MultiChecksAndBounds) {
  TMultiPickListSetting m(0, "Models");
  m.InitPickList("Models", "JC,K2,HKY");
  EXPECT_EQ(m.GetStringValue(), "");
  m.SetItemChecked(0, true);
  m.SetItemChecked(2, true);
  // Checked items are joined in list order, and the same text serves as the long command flag.
  EXPECT_EQ(m.GetStringValue(), "JC,HKY");
  EXPECT_EQ(m.GetLongCmdFlag(), "JC,HKY");
  // Reading past the end answers false, while writing past it throws. Index 3 is the first one
  // outside a list of three.
  EXPECT_FALSE(m.IsItemChecked(5));
  EXPECT_EQ(MessageOf([&] { m.SetItemChecked(3, true); }), "Application error: index (3) out of bounds");
  EXPECT_EQ(MessageOf([&] { m.SetItemChecked(-1, true); }), "Application error: index (-1) out of bounds");
}

TEST(AnalysisSettingText, NamesAndSummaryLines) {
  TStringAnalysisSetting s(1);
  s.InitStringSetting("Model", "JC");
  EXPECT_EQ(s.FormatSummaryLine(10), "   Model    = JC");
  s.FIsAdaptive = true;
  // The adaptive line has its own padding: for width 10, eleven characters stand before the equals
  // sign instead of twelve.
  EXPECT_EQ(s.FormatSummaryLine(10), "   Model   = Adaptive");
  EXPECT_EQ(s.GetNameValueText(), "Model=JC");
  EXPECT_EQ(s.FormatNameAndValue("%-6s = %-4s|"), "Model  = JC  |");
  // Each level indents by three blanks, so level 2 gives six and level 0 none.
  s.FIndentLevel = 2;
  EXPECT_EQ(s.GetIndentedDisplayName(), "      Model");
  s.FIndentLevel = 0;
  EXPECT_EQ(s.GetIndentedDisplayName(), "Model");
  // Once a setting has a display name of its own, renaming it leaves that label alone.
  s.FDisplayName = "Shown";
  s.SetName("Other");
  EXPECT_EQ(s.FDisplayName, "Shown");

  TSettingList list;
  EXPECT_EQ(MaxSettingNameLength(list), 0);
  list.push_back(std::make_unique<TStringAnalysisSetting>(0));
  list.back()->SetName("Gaps/Missing Data");
  list.push_back(IntegerSetting(0, 1, 0));
  // The longest name is "Bootstrap Replicates" with 20 characters, against 17 for the other. An
  // empty list gives 0.
  EXPECT_EQ(MaxSettingNameLength(list), 20);
}

TEST(AnalysisSettingText, OptionalUncheckedIsNotApplicable) {
  auto s = IntegerSetting(0, 100, 3);
  s->FIsOptional = true;
  // The value 3 is kept while the option is unchecked and shows again as soon as it is checked.
  EXPECT_EQ(s->GetStringValue(), "Not Applicable");
  s->FIsChecked = true;
  EXPECT_EQ(s->GetStringValue(), "3");
}

// The order is fixed: integer, float, string, pick list value, pick list, multi pick list. Tests
// pick entries by index and the golden text follows this order, so a new kind belongs at the end.
// Flags and hints differ between entries so that a field lost on the way through JSON is noticed.
// Each call builds new objects, which callers may change freely.
std::vector<std::unique_ptr<TAnalysisSetting>> OneOfEachKind() {
  std::vector<std::unique_ptr<TAnalysisSetting>> out;
  auto i = IntegerSetting(1, 10000, 500);
  i->FIncrement = 100;
  i->FIsReadOnly = true;
  i->FHint = "replicates";
  out.push_back(std::move(i));
  auto f = FloatSetting(0.05, 999, 1.5, 3);
  f->FIncrement = 0.1;
  f->FIsApplicable = false;
  out.push_back(std::move(f));
  auto s = std::make_unique<TStringAnalysisSetting>(0);
  s->InitStringSetting("Scope", "Pairs of taxa");
  s->FIsOptional = true;
  s->FIsChecked = true;
  s->FShortCmdFlag = "-s";
  s->FLongCmdFlag = "--scope";
  out.push_back(std::move(s));
  auto v = std::make_unique<TPickListValueSetting>(1);
  v->InitStringSetting("DistNucPickList", "LogDet");
  v->FIsAdvancedSetting = true;
  out.push_back(std::move(v));
  auto p = std::make_unique<TPickListAnalysisSetting>(1, "YesNoPickList");
  p->InitPickList("Verify Result", "No,Yes");
  // Selects "Yes" rather than the first item, so a reloaded selection cannot be mistaken for the
  // opening one.
  p->SetItemIndex(1);
  p->FIsVisible = false;
  out.push_back(std::move(p));
  auto m = std::make_unique<TMultiPickListSetting>(2, "Models");
  m->InitPickList("Models", "JC,K2,HKY");
  m->SetItemChecked(1, true);
  out.push_back(std::move(m));
  return out;
}

TEST(AnalysisSettingJson, RoundTripOfEveryKind) {
  for (const auto& original : OneOfEachKind()) {
    const std::string text = original->ToJson().dump();
    std::unique_ptr<TAnalysisSetting> back = CreateSettingFromJson(text);
    // Must stop the test here, since the lines below dereference the result.
    ASSERT_TRUE(back) << text;
    const std::string label = original->Name();
    EXPECT_EQ(back->SettingType(), original->SettingType()) << label;
    EXPECT_EQ(back->Name(), original->Name()) << label;
    EXPECT_EQ(back->FDisplayName, original->FDisplayName) << label;
    EXPECT_EQ(back->FIndentLevel, original->FIndentLevel) << label;
    EXPECT_EQ(back->FIsReadOnly, original->FIsReadOnly) << label;
    EXPECT_EQ(back->FIsApplicable, original->FIsApplicable) << label;
    EXPECT_EQ(back->FIsChecked, original->FIsChecked) << label;
    EXPECT_EQ(back->FIsOptional, original->FIsOptional) << label;
    EXPECT_EQ(back->FIsAdvancedSetting, original->FIsAdvancedSetting) << label;
    EXPECT_EQ(back->FIsVisible, original->FIsVisible) << label;
    EXPECT_EQ(back->FHint, original->FHint) << label;
    EXPECT_EQ(back->GetShortCmdFlag(), original->GetShortCmdFlag()) << label;
    // A multi pick list's long flag names its checked items, and checks are not part of the form.
    EXPECT_EQ(back->GetLongCmdFlag(),
              original->SettingType() == stMultiPickList ? "" : original->GetLongCmdFlag())
        << label;
    // The raw value is compared because the shown text of the float entry, which is not
    // applicable, would hide its number.
    EXPECT_EQ(back->GetRawValueString(), original->GetRawValueString()) << label;
    // The JSON form of the copy is the original's, except what reading leaves out on purpose.
    if (original->SettingType() != stMultiPickList) EXPECT_EQ(back->ToJson().dump(), text) << label;
  }
  const auto all = OneOfEachKind();
  // The cast relies on entry 0 being the integer setting. Ownership is released from the base
  // pointer and taken up again by the next line, which deletes the object at the end of the test.
  auto* i = static_cast<TIntegerAnalysisSetting*>(CreateSettingFromJson(all[0]->ToJson().dump()).release());
  std::unique_ptr<TIntegerAnalysisSetting> own(i);
  EXPECT_EQ(i->FMin, 1);
  EXPECT_EQ(i->FMax, 10000);
  EXPECT_EQ(i->FIncrement, 100);
  EXPECT_EQ(i->FValue, 500);
  auto back = CreateSettingFromJson(all[1]->ToJson().dump());
  auto* f = static_cast<TFloatAnalysisSetting*>(back.get());
  EXPECT_DOUBLE_EQ(f->FMin, 0.05);
  EXPECT_DOUBLE_EQ(f->FMax, 999);
  EXPECT_DOUBLE_EQ(f->FIncrement, 0.1);
  EXPECT_EQ(f->FPrecision, 3);
  EXPECT_DOUBLE_EQ(f->FValue, 1.5);
}

TEST(AnalysisSettingJson, ListsComeBackAsThePartSays) {
  const auto all = OneOfEachKind();
  auto pick = CreateSettingFromJson(all[4]->ToJson().dump());
  auto* p = static_cast<TPickListAnalysisSetting*>(pick.get());
  // A pick list reads back its list string, list name and value but no items. Setting the list
  // string again fills the items and finds "Yes" at index 1. A multi pick list has its items at
  // once, with none checked.
  EXPECT_TRUE(p->PickList().empty());
  EXPECT_EQ(p->FPickListString, "No,Yes");
  EXPECT_EQ(p->FPickListName, "YesNoPickList");
  EXPECT_EQ(p->GetStringValue(), "Yes");
  p->SetPickListString(p->FPickListString);
  EXPECT_EQ(p->PickList().size(), 2u);
  EXPECT_EQ(p->FItemIndex, 1);

  auto multi = CreateSettingFromJson(all[5]->ToJson().dump());
  auto* m = static_cast<TMultiPickListSetting*>(multi.get());
  EXPECT_EQ(m->PickList().size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(m->IsItemChecked(k));
}

TEST(AnalysisSettingJson, GoldenKeyOrder) {
  const auto all = OneOfEachKind();
  std::string text;
  for (const auto& s : all) text += s->ToJson().dump() + "\n";
  // Compares the exact text, one line per setting, so a change in key order, number format or the
  // shared fixture shows up here.
  test::ExpectMatchesGolden(text, "analysis/settings_json_golden.txt");
}

TEST(AnalysisSettingJson, FailuresNameTheMissingPart) {
  nlohmann::ordered_json j = OneOfEachKind()[0]->ToJson();
  // Erases the key from a copy, so each case lacks exactly one key and the shared object stays
  // complete.
  auto without = [&](const char* key) {
    nlohmann::ordered_json copy = j;
    copy.erase(key);
    return copy.dump();
  };
  struct TCase {
    std::string Json;
    const char* Message;
  };
  nlohmann::ordered_json badType = j;
  badType["FValue"] = "five";
  // Valid JSON that is not an object gets the same message as unreadable text. A value of the
  // wrong type is reported like an absent one, as the "five" case shows.
  const TCase cases[] = {
      {"not json", "Failed to parse JSON file"},
      {"[1,2]", "Failed to parse JSON file"},
      {without("FIndentLevel"), "failed to parse JSON settings"},
      {without("FSettingType"), "failed to parse JSON settings"},
      {without("FIsReadOnly"), "missing FIsReadOnly"},
      {without("FName"), "missing setting name"},
      {without("FDisplayName"), "missing setting display name"},
      {without("FIsApplicable"), "missing FIsApplicable"},
      {without("FShortCmdFlag"), "missing short command flag"},
      {without("FLongCmdFlag"), "missing long command flag"},
      {without("FValue"), "missing FValue"},
      {without("FMax"), "missing max value"},
      {badType.dump(), "missing FValue"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MessageOf([&] { CreateSettingFromJson(c.Json); }), c.Message) << c.Json;

  // A number no int holds is refused by name rather than converted.
  const struct {
    const char* key;
    // Holding JSON values keeps signed, unsigned and floating numbers distinct, and the message
    // repeats each as JSON writes it. The cases lie where a plain conversion would mislead:
    // 4294967296 is 2 to the power 32 and would wrap to 0 in a 32-bit int, and -2147483649.0 is
    // one below the smallest.
    nlohmann::ordered_json value;
    const char* message;
  } outOfRange[] = {
      {"FValue", 3000000000LL, "FValue is out of range: 3000000000"},
      {"FMax", -3000000000LL, "FMax is out of range: -3000000000"},
      {"FMin", 18446744073709551615ULL, "FMin is out of range: 18446744073709551615"},
      {"FIndentLevel", 1e300, "FIndentLevel is out of range: 1e+300"},
      {"FIndentLevel", -2147483649.0, "FIndentLevel is out of range: -2147483649.0"},
      {"FIndentLevel", 4294967296LL, "FIndentLevel is out of range: 4294967296"},
  };
  for (const auto& c : outOfRange) {
    nlohmann::ordered_json copy = j;
    copy[c.key] = c.value;
    EXPECT_EQ(MessageOf([&] { CreateSettingFromJson(copy.dump()); }), c.message) << c.key;
  }

  nlohmann::ordered_json none = j;
  // A type name that stands for no setting gives a null pointer instead of an exception, so
  // callers must test the result. Leaving the key out altogether throws, as checked above.
  none["FSettingType"] = "stNone";
  EXPECT_EQ(CreateSettingFromJson(none.dump()), nullptr);
  none["FSettingType"] = "stSomething";
  EXPECT_EQ(CreateSettingFromJson(none.dump()), nullptr);

  nlohmann::ordered_json pick = OneOfEachKind()[4]->ToJson();
  pick.erase("FPickListString");
  EXPECT_EQ(MessageOf([&] { CreateSettingFromJson(pick.dump()); }), "missing picklist string");
  TStringAnalysisSetting s(0);
  // Loading into an existing setting reports bad JSON with different wording from the factory
  // function.
  EXPECT_EQ(MessageOf([&] { s.LoadFromJson("{"); }), "failed to parse JSON data");
}

TEST(AnalysisSettingCopies, CloneKeepsStateAndDropsDisplayExtras) {
  for (const auto& original : OneOfEachKind()) {
    original->FDisplayName = "Label of " + original->Name();
    original->FIsAdaptive = true;
    std::unique_ptr<TAnalysisSetting> copy = original->Clone();
    EXPECT_EQ(copy->SettingType(), original->SettingType());
    EXPECT_EQ(copy->Name(), original->Name());
    // A clone goes back to the plain name as its label and loses the adaptive mark, while flags,
    // indent and raw value carry over. Its applicable flag is compared with what IsApplicable()
    // answers for the original.
    EXPECT_EQ(copy->FDisplayName, original->Name());
    EXPECT_FALSE(copy->FIsAdaptive);
    EXPECT_EQ(copy->FIsReadOnly, original->FIsReadOnly);
    EXPECT_EQ(copy->FIsApplicable, original->IsApplicable());
    EXPECT_EQ(copy->FIndentLevel, original->FIndentLevel);
    EXPECT_EQ(copy->GetRawValueString(), original->GetRawValueString()) << original->Name();
  }
}

TEST(AnalysisSettingCopies, PickListCopyOwnsItsMirror) {
  TPickListValueSetting mirror(1);
  mirror.InitStringSetting("YesNoPickList", "Yes");
  TPickListAnalysisSetting p(1, "YesNoPickList");
  p.InitPickList("Verify Result", "No,Yes");
  p.SetValueSetting(&mirror);
  p.SetValue("Yes");
  std::unique_ptr<TAnalysisSetting> copy = p.Clone();
  auto* c = static_cast<TPickListAnalysisSetting*>(copy.get());
  ASSERT_NE(c->ValueSetting(), nullptr);
  // The clone must have a mirror of its own. If it shared the pointer, choosing "No" in the copy
  // would also change the mirror of the original, which has to stay at "Yes".
  EXPECT_NE(c->ValueSetting(), &mirror);
  c->SetValue("No");
  EXPECT_EQ(c->ValueSetting()->FStringValue, "No");
  EXPECT_EQ(mirror.FStringValue, "Yes");
}

}  // namespace
}  // namespace kest
