// The formatting pages without a browser: what each page is shown with for fixture boxes (goldens kept in
// tests/data/treeexplorer/option_pages, rewritten when KEST_UPDATE_GOLDENS is set), and replies applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/DrawingStyles.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/TreeOptionPages.h"

namespace kest {
namespace {

using test::TPairTree;
using Reply = std::vector<std::string>;

// A tree box filled with one small tree, as the pages get it from the explorer. Building a new one
// for each case keeps one case's settings out of the next.
struct TBox {
  explicit TBox(const TPairTree& t) : canvas(6, 12), box(0, &canvas) {
    auto l = std::make_unique<TTreeList>();
    TStringList names;
    for (const auto& s : t.names) names.Add(s);
    l->AssignOtuNames(names);
    auto tree = test::MakeTreeData(t);
    tree->SetFreq(1);
    l->Add(std::move(tree));
    // Support values need the maximum they are measured against; a tree without them leaves
    // MaxStats as it was.
    if (!t.stats.empty()) l->MaxStats = 100;
    // The list moves into the box, which holds the tree from here on. EXPECT is used because the
    // ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(box.SetTreeList(std::move(l), false));
  }
  // Finds a node by the exact set of tips below it, so tests need not know how nodes are numbered.
  // Node numbers start at 1; if none fits, the test is marked as failed and 0 is returned.
  int NodeOf(const std::set<std::string>& tips) {
    for (int k = 1; k <= box.GetNoOfNodes(); ++k) {
      std::vector<std::string> names;
      box.AddTipNames(k, names);
      if (std::set<std::string>(names.begin(), names.end()) == tips) return k;
    }
    ADD_FAILURE() << "no such cluster";
    return 0;
  }
  // Fills the window with this one box in each role it needs. It holds plain pointers, so the TBox
  // has to outlive it; tests set Boot or RizIvoz themselves when a rule depends on them.
  TOptionPageWindow Window() {
    TOptionPageWindow w;
    w.Current = w.Ori = &box;
    w.All = {&box};
    return w;
  }
  // Must stay declared before box, which is given its address on construction.
  TFixedMetricCanvas canvas;
  TTreeBox box;
};

TPairTree WithStats() {
  TPairTree t = test::FiveTaxa();
  // One value per node: zeros for the five tips, then the support values of the interior nodes.
  t.stats = {0, 0, 0, 0, 0, 80, 60, 95};
  return t;
}

// The steps of a page as JSON, compared with (or written to) its golden file.
void ExpectGolden(const std::string& name, const std::string& json) {
  const std::filesystem::path file = test::DataPath("treeexplorer/option_pages/" + name + ".json");
  // ordered_json keeps the keys in the order the page wrote them, so a changed order shows up as a
  // difference. The indented form makes golden files readable line by line.
  const std::string pretty = nlohmann::ordered_json::parse(json).dump(1) + "\n";
  // The variable's presence counts, not its value. After writing, the comparison below reads the
  // new file back, so an update run passes and the changed goldens have to be looked at by hand.
  if (std::getenv("KEST_UPDATE_GOLDENS")) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << pretty;
  }
  EXPECT_EQ(pretty, test::ReadFileBytes(file)) << name;
}

TEST(TreeOptionPages, PagesAreShownWithTheBoxValues) {
  struct TCase {
    const char* Golden;
    std::function<std::string(TBox&)> Steps;
  };
  const std::vector<TCase> cases = {
      {"tree_rectangular", [](TBox& b) { return TreePageSteps(b.box).Json(); }},
      {"tree_circle",
       [](TBox& b) {
         b.box.SetTreeStyle(tsCircle);
         b.box.Radius = 260;
         b.box.StartAngle = 15;
         b.box.HorzTaxonName = true;
         return TreePageSteps(b.box).Json();
       }},
      {"tree_radiation",
       [](TBox& b) {
         b.box.SetTreeStyle(tsRadiation);
         return TreePageSteps(b.box).Json();
       }},
      {"branch_plain", [](TBox& b) { return BranchPageSteps(b.box).Json(); }},
      {"branch_times",
       [](TBox& b) {
         b.box.SetIsTimes(true);
         b.box.ShowDivergenceTimes = true;
         return BranchPageSteps(b.box).Json();
       }},
      {"scale_distance", [](TBox& b) { return ScalePageSteps(b.box, {}).Json(); }},
      {"scale_cannot_show",
       [](TBox& b) {
         b.box.TopologyOnly = true;
         return ScalePageSteps(b.box, {}).Json();
       }},
      {"labels_plain", [](TBox& b) { return LabelPageSteps(b.box).Json(); }},
  };
  for (const TCase& c : cases) {
    // A fresh box per case, because several steps change its style or flags.
    TBox b(test::FiveTaxa());
    ExpectGolden(c.Golden, c.Steps(b));
  }
  TBox stats(WithStats());
  ExpectGolden("branch_bootstrap", BranchPageSteps(stats.box).Json());
  // A time tree: times allowed, a time scale with its tick.
  TBox timed(test::FiveTaxa());
  timed.box.HeightsAreTimes = true;
  timed.box.TimeTick = 2;
  timed.box.TimeTickStep = 0.5;
  timed.box.TimeText = "2";
  timed.box.TimeScaleCaption = "Mya";
  ExpectGolden("scale_dated_tree", ScalePageSteps(timed.box, {true, true, nullptr}).Json());
  // A compressed, captioned group with a marker and a picture, its defaults offered.
  TBox grouped(test::FiveTaxa());
  TNodeAttrib a;
  // Quotes here and the tag in the next name put characters into the golden that JSON or HTML
  // would treat specially.
  a.GroupName = "Apes \"great\"";
  a.Name = "Hominoids <b>";
  a.Marker = {msOpenDiamond, 0x00FF00};
  a.ManualCompressed = a.ShowCaption = a.ShowBracket = true;
  a.LinePen = {0x0000FF, 3, psDash};
  a.BracketStyle = brsLine;
  a.Brush.Style = bsCross;
  a.ImagePosition = gaTop;
  ExpectGolden("subtree_group",
               SubtreePageSteps(a, grouped.box, true, -1, "data:image/png;base64,iVBORw0KGgo=").Json());
}

TEST(TreeOptionPages, NamesReachThePageAsTextOnly) {
  TPairTree t = test::FiveTaxa();
  // Each name holds something with a meaning elsewhere: quotes, script tags, a line break, the
  // start of an HTML comment, and a comma with a shape entry as used in marker lines.
  t.names = {"O'Neil \"x\"", "</script><script>alert(1)</script>", "two\r\nlines", "<!--",
             "a,shape=msFilledCircle"};
  TBox b(t);
  TNodeMarker m{msFilledCircle, 0x0000FF};
  b.box.SetTaxonMarker(2, m);
  const TOptionPageSteps steps = LabelPageSteps(b.box);
  ExpectGolden("labels_hostile_names", steps.Json());
  const std::string script = steps.Script();
  // "<" is written as a Unicode escape, so no name can close the script element or open a tag.
  EXPECT_EQ(script.find('<'), std::string::npos) << script;
  EXPECT_EQ(script.rfind("kestSetOptions(", 0), 0u);
  // The names come back unchanged from the script's JSON.
  const std::string json = script.substr(15, script.size() - 17);
  std::string unescaped = json;
  for (size_t at; (at = unescaped.find("\\u003C")) != std::string::npos;) unescaped.replace(at, 6, "<");
  const auto list = nlohmann::json::parse(unescaped);
  std::vector<std::string> names;
  for (const auto& s : list)
    if (s[0] == "row") names.push_back(s[2]["value"]);
  EXPECT_EQ(names, t.names);
}

TEST(TreeOptionPages, ScaleLengthStepFollowsItsDecimals) {
  struct TCase {
    const char* Text;
    double Step;
  };
  // The step is one unit of the text's last decimal, but not finer than 0.01: "0.5" gives 0.1 and
  // "10" gives 1, while "0.005" stays at 0.01.
  for (const TCase& c : std::vector<TCase>{{"0.05", 0.01}, {"0.005", 0.01}, {"0.5", 0.1}, {"10", 1}}) {
    TBox b(test::FiveTaxa());
    b.box.ScaleText = c.Text;
    const auto steps = nlohmann::json::parse(ScalePageSteps(b.box, {}).Json());
    // Without this flag a page lacking the length field would pass, since the loop would compare
    // nothing.
    bool found = false;
    for (const auto& s : steps)
      if (s[0] == "range" && s[1] == "tree_options_distance_scale_length") {
        EXPECT_DOUBLE_EQ(s[4].get<double>(), c.Step) << c.Text;
        found = true;
      }
    EXPECT_TRUE(found) << c.Text;
  }
}

// ---- Replies ----

TEST(TreeOptionPages, TreeReplyAppliesOnlyTheShownStyle) {
  // The reply carries the fields of all styles at once: 0 and 1 for the rectangular tree, 2 to 5
  // for the circle and 6 to 8 for radiation.
  const Reply reply = {"40", "900", "true", "90", "333", "30", "true", "250", "45"};
  {
    TBox b(test::FiveTaxa());
    auto w = b.Window();
    // Kept to show that the circle's 333, 90 and 30 in the reply do not leak into a rectangular
    // tree.
    const int radius = b.box.Radius, angle = b.box.StartAngle, hole = b.box.CenterMargin();
    ApplyTreeOptions(reply, w);
    EXPECT_EQ(b.box.PixelsPerOTU(), 40);
    EXPECT_EQ(b.box.TreeWidth(), 900);
    EXPECT_EQ(b.box.Radius, radius);
    EXPECT_EQ(b.box.StartAngle, angle);
    EXPECT_EQ(b.box.CenterMargin(), hole);
    EXPECT_FALSE(b.box.HorzTaxonName);
  }
  {
    TBox b(test::FiveTaxa());
    b.box.SetTreeStyle(tsCircle);
    auto w = b.Window();
    // The other way round: with the circle shown, the 40 and 900 of the rectangular fields must be
    // ignored.
    const int perOtu = b.box.PixelsPerOTU(), width = b.box.TreeWidth();
    ApplyTreeOptions(reply, w);
    EXPECT_TRUE(b.box.HorzTaxonName);
    EXPECT_EQ(b.box.StartAngle, 90);
    EXPECT_EQ(b.box.Radius, 333);
    EXPECT_EQ(b.box.CenterMargin(), 30);
    EXPECT_EQ(b.box.PixelsPerOTU(), perOtu);
    EXPECT_EQ(b.box.TreeWidth(), width);
  }
}

TEST(TreeOptionPages, RadiationScaleKeepsItsFraction) {
  struct TCase {
    const char* Value;
    double Scale;  // 0: unchanged
  };
  // The page works in whole hundredths, so 346 becomes 3.46 and 3 becomes 0.03. Zero and negative
  // values would make no drawable scale and leave 3.456 in place, but the reply's other radiation
  // fields still apply.
  for (const TCase& c : std::vector<TCase>{{"346", 3.46}, {"3", 0.03}, {"0", 0}, {"-5", 0}}) {
    TBox b(test::FiveTaxa());
    b.box.SetTreeStyle(tsRadiation);
    b.box.SetBLenScale(3.456);
    ASSERT_DOUBLE_EQ(b.box.BLenScale(), 3.456);
    auto w = b.Window();
    ApplyTreeOptions({"1", "1", "false", "0", "1", "1", "true", c.Value, "30"}, w);
    EXPECT_DOUBLE_EQ(b.box.BLenScale(), c.Scale == 0 ? 3.456 : c.Scale) << c.Value;
    EXPECT_TRUE(b.box.HorzTaxonName);
    EXPECT_EQ(b.box.StartAngle, 30);
  }
}

Reply BranchReply() {
  // lines, stats (show, place, h, v, hide-lower, value), blens (show, place, decimals, hide, shorter),
  // times (show, place, decimals, h, v), fonts.
  return {"3",    "true", "1", "5", "6", "false", "70", "true", "2", "4",    "false",
          "0.75", "true", "2", "3", "7", "8",     "",   "",     "",  "extra"};
}

TEST(TreeOptionPages, BranchReplyCases) {
  {  // hide-lower and hide-shorter unchecked: nothing hidden
    TBox b(WithStats());
    // Both limits start at other values, so the checks below show them being reset and not merely
    // left alone.
    b.box.SetStatsCutoff(50);
    b.box.SetBLenCutoff(1.5);
    auto w = b.Window();
    ApplyBranchOptions(BranchReply(), w);
    EXPECT_EQ(b.box.StatsCutoff(), 0);
    // For lengths, hiding nothing means the tree's shortest length, not 0 as for the support
    // values.
    EXPECT_DOUBLE_EQ(b.box.BLenCutoff(), b.box.GetMinBranchLength());
    EXPECT_EQ(b.box.BranchPen.Width, 3);
    EXPECT_TRUE(b.box.ShowStats());
    EXPECT_EQ(b.box.StatsPosition, bipAboveBranch);
    EXPECT_EQ(b.box.StatsOffset.x, 5);
    EXPECT_EQ(b.box.StatsOffset.y, 6);
    EXPECT_TRUE(b.box.ShowBLen());
    EXPECT_EQ(b.box.BLenDecimals, 4);
  }
  {  // checked: the page's values
    TBox b(WithStats());
    Reply r = BranchReply();
    r[5] = "true";
    r[10] = "true";
    auto w = b.Window();
    ApplyBranchOptions(r, w);
    EXPECT_EQ(b.box.StatsCutoff(), 70);
    EXPECT_DOUBLE_EQ(b.box.BLenCutoff(), 0.75);
  }
  {  // the bootstrap box keeps its branch-length display; no divergence times: those fields not applied
    TBox b(WithStats());
    auto w = b.Window();
    // The same box now also has the bootstrap role, which is what turns the branch-length fields
    // off.
    w.Boot = &b.box;
    const bool show = b.box.ShowBLen();
    const int decimals = b.box.BLenDecimals;
    const auto position = b.box.BLenPosition;
    const int timeDecimals = b.box.DivTimeDecimals;
    ApplyBranchOptions(BranchReply(), w);
    EXPECT_EQ(b.box.ShowBLen(), show);
    EXPECT_EQ(b.box.BLenDecimals, decimals);
    EXPECT_EQ(b.box.BLenPosition, position);
    // The reply asks for divergence times, but this box has none, so the request is not applied.
    EXPECT_FALSE(b.box.ShowDivergenceTimes);
    EXPECT_EQ(b.box.DivTimeDecimals, timeDecimals);
    EXPECT_EQ(b.box.TimesOffset.x, 80);
  }
  {  // a box with times takes them
    TBox b(test::FiveTaxa());
    b.box.SetIsTimes(true);
    auto w = b.Window();
    std::vector<std::pair<std::string, bool>> flags;
    // Records each legend change, so the comparison below also fails on an extra or repeated call.
    w.SetLegendFlag = [&](const std::string& f, bool on) { flags.emplace_back(f, on); };
    ApplyBranchOptions(BranchReply(), w);
    EXPECT_TRUE(b.box.ShowDivergenceTimes);
    EXPECT_EQ(b.box.DivTimeDecimals, 3);
    EXPECT_EQ(b.box.TimesOffset.x, 7);
    EXPECT_EQ(b.box.TimesOffset.y, 8);
    EXPECT_EQ(flags, (std::vector<std::pair<std::string, bool>>{{"DisplayingDivTimes", true}}));
  }
  {  // the page could not be read: nothing applied
    TBox b(test::FiveTaxa());
    auto w = b.Window();
    // The first field carries an error text instead of a width. The reply has to be refused before
    // anything is changed, so the pen keeps its width of 1.
    EXPECT_THROW(ApplyBranchOptions({"RENDER_PROCESS_ERROR: missing element x", "true"}, w), EKestError);
    EXPECT_EQ(b.box.BranchPen.Width, 1);
    EXPECT_THROW(ApplyBranchOptions({}, w), EKestError);
  }
}

TEST(TreeOptionPages, MarkerRowsGoToTaxaByPosition) {
  struct TCase {
    const char* Label;
    Reply Args;
  };
  // The names in these lines match no taxon on purpose: the first line goes to taxon 1, the second
  // to taxon 2. In the second line the later shape entry wins, giving msNone.
  const std::string lines =
      "name=zz,shape=msFilledSquare,color=#FF0000\r\nname=a,shape=msOpenDown, shape=msNone, color=#00FF00\r\n"
      "name=x, shape=msBogus, color=#0000FF\r\n";
  const std::string rows = R"([["msFilledSquare","#FF0000"],["msNone","#00FF00"],["msBogus","#0000FF"]])";
  // The JSON rows sit in a seventh field. When it is absent the marker lines are read instead, and
  // both ways have to give the same markers.
  for (const TCase& c : std::vector<TCase>{{"json rows", {"true", "true", "", "", lines, "#000000", rows}},
                                           {"marker lines", {"true", "true", "", "", lines, "#000000"}}}) {
    TBox b(test::FiveTaxa());
    // There is no fourth row in the reply, so this marker has to survive.
    b.box.SetTaxonMarker(4, {msFilledDiamond, 5});
    auto w = b.Window();
    ApplyLabelOptions(c.Args, w);
    // Page colours are written red first, while the box keeps red in the low byte: "#FF0000"
    // becomes 0x0000FF.
    EXPECT_EQ(b.box.GetTaxonMarker(1), (TNodeMarker{msFilledSquare, 0x0000FF})) << c.Label;
    EXPECT_EQ(b.box.GetTaxonMarker(2), (TNodeMarker{msNone, 0x00FF00})) << c.Label;
    // An unknown shape falls back to msNone, but the row's colour is still taken.
    EXPECT_EQ(b.box.GetTaxonMarker(3), (TNodeMarker{msNone, 0xFF0000})) << c.Label;
    EXPECT_EQ(b.box.GetTaxonMarker(4), (TNodeMarker{msFilledDiamond, 5})) << c.Label;
  }
}

TEST(TreeOptionPages, LabelFontsSpreadOnlyOverUnchangedAttributes) {
  TBox b(test::FiveTaxa());
  const int ab = b.NodeOf({"A", "B"}), de = b.NodeOf({"D", "E"});
  // One subtree uses the taxon font as it is and the other has a font of its own; the difference
  // decides who follows a change.
  TNodeAttrib same, own;
  same.Font = b.box.OTUFont;
  own.Font = b.box.OTUFont;
  own.Font.Name = "Courier";
  b.box.SetSubtreeAttrib(same, ab);
  b.box.SetSubtreeAttrib(own, de);
  const TTreeFont before = b.box.OTUFont;
  auto w = b.Window();
  // An empty font text changes no font, nor the colour.
  ApplyLabelOptions({"true", "false", "", "  ", "", "#FF0000"}, w);
  EXPECT_EQ(b.box.OTUFont, before);
  EXPECT_FALSE(b.box.ShowOTUMarker());
  // The font text gives name and size, while the colour comes from its own field.
  ApplyLabelOptions({"true", "true", "", "font-family: DejaVu Sans; font-size: 20pt;", "", "#ff0000"}, w);
  EXPECT_EQ(b.box.OTUFont.Size, 20);
  EXPECT_EQ(b.box.OTUFont.Color, 0x0000FFu);
  TNodeAttrib a;
  b.box.GetSubtreeAttrib(a, ab);
  // This subtree's font was equal to the old taxon font, so it follows to the new one; the next
  // one differed and keeps Courier.
  EXPECT_EQ(a.Font, b.box.OTUFont);
  b.box.GetSubtreeAttrib(a, de);
  EXPECT_EQ(a.Font.Name, "Courier");
  EXPECT_EQ(b.box.SubtreeAttribList().Items(0)->Font, b.box.OTUFont);
}

TEST(TreeOptionPages, ScaleReplyReachesTheScaleBoxes) {
  TBox b(test::FiveTaxa());
  auto w = b.Window();
  // Fields 0 to 4 belong to the distance scale and 6 to 8 to the time scale; field 9 switches the
  // height error bars.
  ApplyScaleOptions({"2", "false", "subst./site", "0.5", "0.1", "true", "Mya", "10", "1", "true", ""}, w);
  EXPECT_FALSE(b.box.ShowScale);
  EXPECT_EQ(b.box.ScalePen.Width, 2);
  EXPECT_EQ(b.box.ScaleCaption, "subst./site");
  EXPECT_DOUBLE_EQ(b.box.ScaleTick, 0.5);
  EXPECT_DOUBLE_EQ(b.box.ScaleTickStep, 0.1);
  EXPECT_TRUE(b.box.ShowHeightErrBar);
  // The time tree with dated tips keeps its time-scale text with a leading "-".
  TBox t(test::FiveTaxa());
  t.box.TimeFactor = 1;
  // With sampling times the page shows 25 without its sign, and the reply's "25" has to become
  // "-25" again in both the text and the tick.
  t.box.SamplingTimeMode = true;
  auto tw = t.Window();
  tw.RizIvoz = &t.box;
  ApplyScaleOptions({"1", "true", "", "0.5", "0.1", "true", "Years", "25", "5", "false", ""}, tw);
  EXPECT_EQ(t.box.TimeText, "-25");
  EXPECT_DOUBLE_EQ(t.box.TimeTick, -25);
  EXPECT_EQ(t.box.TimeScaleCaption, "Years");
}

// A subtree page's reply with its defaults; the caller changes what a case needs.
Reply SubtreeReply() {
  // All 33 fields start empty. Those not set below, such as the image data in field 26, stay
  // empty, which means nothing was sent for them.
  Reply r(33);
  r[2] = "Clade A";
  r[3] = "msFilledCircle";
  r[4] = "#00ff00";
  r[5] = "false";
  r[6] = "boFullBranch";
  r[7] = "#0000ff";
  r[8] = "3";
  r[9] = "psDash";
  r[10] = "true";
  r[11] = "true";
  r[12] = "true";
  r[13] = "brsLine";
  r[14] = "#ff0000";
  r[15] = "2";
  r[16] = "true";
  r[17] = "true";
  r[18] = "false";
  r[19] = "false";
  r[20] = "6";
  r[21] = "bsCross";
  r[22] = "false";
  r[23] = "gaTop";
  r[24] = "false";
  r[27] = "false";
  r[28] = "false";
  r[29] = "#123456";
  // -1 picks the focused node; a node number here is used directly.
  r[30] = "";
  r[31] = "-1";
  r[32] = "false";
  return r;
}

TEST(TreeOptionPages, SubtreeReplyCases) {
  {  // node_id -1: the focused node
    TBox b(test::FiveTaxa());
    const int ab = b.NodeOf({"A", "B"});
    // The reply names no node, so the focus decides where it goes, and the number found comes back
    // through node.
    b.box.FocusOnNode(ab);
    int node = 0;
    const TSubtreeReply r = ApplySubtreeOptions(SubtreeReply(), b.box, node);
    EXPECT_EQ(node, ab);
    EXPECT_FALSE(r.ExportImage);
    TNodeAttrib a;
    ASSERT_TRUE(b.box.GetSubtreeAttrib(a, ab));
    EXPECT_EQ(a.Name, "Clade A");
    EXPECT_EQ(a.Marker, (TNodeMarker{msFilledCircle, 0x00FF00}));
    EXPECT_EQ(a.BranchOption, boFullBranch);
    EXPECT_EQ(a.LinePen, (TTreePen{0xFF0000, 3, psDash}));
    EXPECT_EQ(a.BracketStyle, brsLine);
    EXPECT_EQ(a.BracketPen.Width, 2);
    EXPECT_EQ(a.Brush.Style, bsCross);
    EXPECT_EQ(a.ImagePosition, gaTop);
    // The bytes change places: "#123456" is stored as 0x563412.
    EXPECT_EQ(a.Font.Color, 0x563412u);
    EXPECT_TRUE(b.box.AlignCaption);
    EXPECT_EQ(b.box.PixelsPerGroupMember(), 6);
  }
  {  // a given node; unknown names fall back, an empty font keeps the font, an unreadable colour is black
    TBox b(test::FiveTaxa());
    const int de = b.NodeOf({"D", "E"});
    Reply r = SubtreeReply();
    // No focus is set in this case, so only the number in the reply can lead to the right node.
    r[31] = std::to_string(de);
    r[3] = "msStar";
    r[4] = "green";
    r[9] = "psWavy";
    r[13] = "brsCurly";
    r[21] = "bsDots";
    r[23] = "gaMiddle";
    // The font as it was before the reply, to show that an empty font text changes neither name
    // nor size.
    TNodeAttrib before;
    b.box.GetSubtreeAttrib(before, de);
    int node = 0;
    ApplySubtreeOptions(r, b.box, node);
    TNodeAttrib a;
    b.box.GetSubtreeAttrib(a, de);
    EXPECT_EQ(node, de);
    EXPECT_EQ(a.Marker, (TNodeMarker{msNone, 0}));
    EXPECT_EQ(a.LinePen.Style, psSolid);
    EXPECT_EQ(a.BracketStyle, brsNone);
    EXPECT_EQ(a.Brush.Style, bsClear);
    EXPECT_EQ(a.ImagePosition, gaLeft);
    EXPECT_EQ(a.Font.Name, before.Font.Name);
    EXPECT_EQ(a.Font.Size, before.Font.Size);
  }
  {  // an unknown branch option and an unreadable number fail the reply
    // Unlike the unknown shapes and styles above, these two have no fallback: field 6 is the
    // branch option and field 8 the line width.
    for (const std::pair<size_t, const char*> bad :
         {std::pair<size_t, const char*>{6, "boWiggly"}, {8, "x"}}) {
      TBox b(test::FiveTaxa());
      b.box.FocusOnNode(b.NodeOf({"A", "B"}));
      Reply r = SubtreeReply();
      r[bad.first] = bad.second;
      int node = 0;
      EXPECT_THROW(ApplySubtreeOptions(r, b.box, node), EKestError) << bad.second;
      EXPECT_EQ(b.box.SubtreeAttribList().Count(), 1) << bad.second;
    }
  }
  {  // export asked for without an image: nothing to export
    TBox b(test::FiveTaxa());
    b.box.FocusOnNode(b.NodeOf({"A", "B"}));
    Reply r = SubtreeReply();
    // Asking for the export is not enough; ExportImage stays false until the reply also holds
    // image data.
    r[28] = "true";
    int node = 0;
    EXPECT_FALSE(ApplySubtreeOptions(r, b.box, node).ExportImage);
    r[26] = "iVBORw0KGgo=";  // eight bytes of a PNG signature
    const TSubtreeReply withImage = ApplySubtreeOptions(r, b.box, node);
    EXPECT_TRUE(withImage.ImageReceived);
    EXPECT_TRUE(withImage.ExportImage);
    TNodeAttrib a;
    b.box.GetSubtreeAttrib(a, node);
    EXPECT_TRUE(a.ShowImage);
    // The stored bytes must be the ones received, so encoding them again gives the same text.
    EXPECT_EQ(ImageDataUrl(a.Bitmap), "data:image/png;base64,iVBORw0KGgo=");
  }
}

TEST(TreeOptionPages, GroupOptionsAndTheirDefaults) {
  TBox b(test::FiveTaxa());
  b.box.SetTaxonGroup("A", "Apes");
  b.box.SetTaxonGroup("B", "Apes");
  Reply r = SubtreeReply();
  // No taxon belongs to a group of this name, so the first reply is read and fills the attributes
  // but marks no taxon. It also serves below as a group name that looks like a path.
  r[30] = "Apes/../x";
  r[5] = "true";
  r[32] = "true";
  TNodeAttrib a;
  const TSubtreeReply reply = ApplyGroupOptions(r, b.box, a);
  EXPECT_TRUE(reply.SaveAsDefaults);
  EXPECT_EQ(b.box.GetTaxonMarker(1), (TNodeMarker{msNone, 0}));  // not in the group of that name
  r[30] = "Apes";
  TNodeAttrib g;
  // The same reply with a real group name now puts the marker on the group's taxa.
  ApplyGroupOptions(r, b.box, g);
  EXPECT_EQ(b.box.GetTaxonMarker(1), (TNodeMarker{msFilledCircle, 0x00FF00}));
  TNodeAttrib stored;
  b.box.GetGroupAttrib(stored, "Apes");
  EXPECT_EQ(stored.Name, "Clade A");
  const std::filesystem::path dir = test::MakeTempDir("groups");
  SaveGroupDefaults(dir.string(), a);
  EXPECT_TRUE(std::filesystem::exists(GroupAttribFile(dir, "Apes/../x")));
  // The slashes and dots of the group name must not act as folders: the file lies directly in
  // Group.
  EXPECT_EQ(GroupAttribFile(dir, "Apes/../x").parent_path(), dir / "Group");
  TNodeAttrib back;
  // Loading uses the same raw name, so saving and loading have to turn it into the same file name.
  ASSERT_TRUE(LoadGroupDefaults(dir.string(), "Apes/../x", back));
  EXPECT_EQ(back.Name, "Clade A");
  EXPECT_EQ(back.LinePen, a.LinePen);
  EXPECT_EQ(back.Marker, a.Marker);
}

// Stored defaults reach the groups that have a file and put their marker on the group's taxa; a group
// without a file and one whose file is damaged keep what they had.
TEST(TreeOptionPages, StoredGroupDefaultsReachTheirGroups) {
  const std::filesystem::path dir = test::MakeTempDir("stored_groups");
  TNodeAttrib apes;
  apes.GroupName = "Apes";
  apes.Name = "Stored apes";
  apes.LinePen.Width = 4;
  apes.Marker = {msOpenSquare, 0x0000FF};
  SaveGroupDefaults(dir.string(), apes);
  std::filesystem::create_directories(GroupAttribFile(dir, "Broken").parent_path());
  // Two bytes are no complete attribute file, so loading this group has to fail without disturbing
  // the others.
  std::ofstream(GroupAttribFile(dir, "Broken"), std::ios::binary) << "xx";

  TBox b(test::FiveTaxa());
  TStringList lines;
  for (const char* line : {"A=Apes", "B=Apes", "C=Cats", "D=Broken"}) lines.Add(line);
  b.box.SetGroupInfo(lines);
  TNodeAttrib catsBefore, brokenBefore;
  b.box.GetGroupAttrib(catsBefore, "Cats");
  b.box.GetGroupAttrib(brokenBefore, "Broken");
  // Counts the groups that took stored values: Apes only, since Cats has no file and Broken cannot
  // be read.
  EXPECT_EQ(ApplyStoredGroupDefaults(dir.string(), b.box), 1);
  TNodeAttrib got;
  b.box.GetGroupAttrib(got, "Apes");
  EXPECT_EQ(got.Name, "Stored apes");
  EXPECT_EQ(got.LinePen.Width, 4);
  EXPECT_EQ(b.box.GetTaxonMarker(1), apes.Marker);
  EXPECT_EQ(b.box.GetTaxonMarker(2), apes.Marker);
  EXPECT_EQ(b.box.GetTaxonMarker(3), (TNodeMarker{msNone, 0}));
  // Name and line pen are compared with their state before the call, so values half read from the
  // damaged file would show.
  for (auto [name, before] : {std::pair{"Cats", &catsBefore}, std::pair{"Broken", &brokenBefore}}) {
    TNodeAttrib after;
    b.box.GetGroupAttrib(after, name);
    EXPECT_EQ(after.Name, before->Name) << name;
    EXPECT_EQ(after.LinePen, before->LinePen) << name;
  }
}

}  // namespace
}  // namespace kest
