/*
 * Moves drawing settings between tree boxes and web option pages. On the way out, the page
 * functions read a box and chain steps onto TOptionPageSteps, which keeps each step as finished
 * JSON text and wraps the list in one script call. On the way back, the page's answer is a list of
 * strings known only by position, which TReply reads and converts and the Apply functions write to
 * the boxes of a TOptionPageWindow. The positions must therefore stay in step with the pages.
 * Subtree and group replies share one reader, and group settings can also be stored in a file per
 * group and applied again later.
 */
#include "treeexplorer/TreeOptionPages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/DrawingStyles.h"
#include "core/KestErrors.h"
#include "core/OptionsPageScript.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeCaptionRules.h"

namespace kest {

const TOptionPageInfo kTreeOptionsPage = {"Private/OptionsDialogs/kest_web_dialogs/tree_options_tree.html",
                                          "Tree Drawing Options",
                                          5508,
                                          350,
                                          580,
                                          "visitdomproc-treeoptions"};
const TOptionPageInfo kBranchOptionsPage = {
    "Private/OptionsDialogs/kest_web_dialogs/tree_options_branch.html",
    "Branch Drawing Options",
    5509,
    395,
    580,
    "visitdomproc-treebranchoptions"};
const TOptionPageInfo kLabelOptionsPage = {"Private/OptionsDialogs/kest_web_dialogs/tree_options_labels.html",
                                           "Labels Drawing Options",
                                           5510,
                                           390,
                                           580,
                                           "visitdomproc-treelabeloptions"};
const TOptionPageInfo kScaleOptionsPage = {"Private/OptionsDialogs/kest_web_dialogs/tree_options_scale.html",
                                           "Scale Drawing Options",
                                           5511,
                                           390,
                                           580,
                                           "visitdomproc-treescaleoptions"};
const TOptionPageInfo kSubtreeOptionsPage = {
    "Private/OptionsDialogs/kest_web_dialogs/subtree_drawing_options.html",
    "Subtree Drawing Options",
    5513,
    400,
    560,
    "visitdomproc-subtreedrawingoptions"};

namespace {

using json = nlohmann::ordered_json;

// The indent of -1 gives compact text without line breaks. The replace handler puts U+FFFD in
// place of bytes that are not valid UTF-8; with the default handler, one taxon name with a broken
// byte would raise here and the page would get no settings.
std::string Step(const json& step) {
  return step.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Hands back its own argument so that the check can sit inside a step's initializer list. The
// reference is valid only as long as the string passed in.
const std::string& Id(const std::string& id) {
  JsIdSelector(id);  // raises for an id that is no page id
  return id;
}

// A real number as the page's spinners take it: plain, shortest round-trip digits.
json Number(double v) {
  // JSON has no form for infinity or NaN, and the library would write them as null. Positive
  // infinity becomes DBL_MAX; negative infinity becomes -DBL_MAX, and so does NaN, because it
  // fails the comparison.
  if (!std::isfinite(v)) return v > 0 ? DBL_MAX : -DBL_MAX;
  return v;
}

// Leaves the colour out: the pages get and return it as a separate hex value, so code that copies
// a record back into a TTreeFont must handle the colour itself.
TFontRecord FontRecordOf(const TTreeFont& f) {
  return TFontRecord{f.Name, f.Size, f.Style};
}

// Reply values by index; an index the reply does not hold reads as an empty text.
class TReply {
 public:
  // Keeps a reference, so the argument list must outlive the reader. An error text from the
  // renderer in the first value raises here, before the caller has changed a box; an empty list
  // passes this check.
  explicit TReply(const std::vector<std::string>& args) : FArgs(args) {
    if (Text(0).find("RENDER_PROCESS_ERROR") != std::string::npos) throw EKestError(Text(0));
  }
  std::string Text(size_t i) const { return i < FArgs.size() ? FArgs[i] : std::string(); }
  int Int(size_t i) const { return StrToInt(Trim(Text(i))); }
  double Real(size_t i) const { return StrToFloat(Trim(Text(i))); }
  // Stricter than IsTrue: a text that TryStrToBool refuses raises instead of counting as false.
  bool Bool(size_t i) const {
    bool b = false;
    if (!TryStrToBool(Trim(Text(i)), b))
      throw EConvertError("\"" + Text(i) + "\" is not a valid boolean value");
    return b;
  }
  // Never refuses a value: a missing one, or a word other than "true" in any case, is false. It
  // reads the flags at 27, 28 and 32 of the subtree reply, so a reply that ends before them is
  // still accepted.
  bool IsTrue(size_t i) const { return LowerCase(Trim(Text(i))) == "true"; }

 private:
  const std::vector<std::string>& FArgs;
};

// Lets a caller tie further changes to the font: ApplyLabelOptions takes over the colour and
// passes the font on to groups and subtrees only on fuChanged.
enum TFontUpdate { fuUnchanged, fuChanged, fuRefused };

// An empty text leaves the font; a refused one is reported and leaves it too.
TFontUpdate UpdateFont(TTreeFont& font, const std::string& text, const std::string& failedWord) {
  const std::string css = Trim(text);
  if (css.empty()) return fuUnchanged;
  // The text is parsed into a copy, and the font is written only after that succeeded, so a
  // refused text cannot leave it half changed. The colour is not touched.
  TFontRecord r = FontRecordOf(font);
  if (!CssToFont(r, css)) {
    UI().ShowErrorMessage("Application error: " + failedWord +
                          " to retrieve the selected font settings. Please report this bug to the developers "
                          "of Kest");
    return fuRefused;
  }
  font.Name = r.Name;
  font.Size = r.Size;
  font.Style = r.Style;
  return fuChanged;
}

TColor HtmlColor(const std::string& text) {
  std::string t = Trim(text);
  // The call needs a variable for the length; nothing here reads it afterwards.
  int length = 0;
  return HtmlHexToColor(t, length, 0);
}

// Halves of the decimal scale text's last digit: 1 without a separator, 10^(p - L) with it, at least 0.01.
double ScaleStep(const std::string& text) {
  // The step is one unit of the last decimal place. For "0.5", p is 1 and the size 3, so 10^(2-3)
  // = 0.1; "0.05" gives 10^(2-4) = 0.01; "0.005" would give 0.001 and is raised to 0.01. Point and
  // comma both count as the separator.
  const size_t p = text.find_first_of(".,");
  if (p == std::string::npos) return 1;
  const double step = std::pow(10.0, static_cast<double>(p + 1) - static_cast<double>(text.size()));
  return std::max(step, 0.01);
}

// One box may fill several roles in the window. Boot and RizIvoz are passed over when they are the
// same box as Ori, and in that case Ori's own visit tells whether it is RizIvoz too. Absent boxes
// and boxes that cannot show a scale are left out.
void ForScaleBoxes(TOptionPageWindow& w, const std::function<void(TTreeBox&, bool isRizIvoz)>& f) {
  if (w.Ori && w.Ori->CanShowScale()) f(*w.Ori, w.Ori == w.RizIvoz);
  if (w.Boot && w.Boot != w.Ori && w.Boot->CanShowScale()) f(*w.Boot, false);
  if (w.RizIvoz && w.RizIvoz != w.Ori && w.RizIvoz->CanShowScale()) f(*w.RizIvoz, true);
}

}  // namespace

// ---- Steps ----

TOptionPageSteps& TOptionPageSteps::Val(const std::string& id, const std::string& value, bool change) {
  // Three strings in braces make a JSON array, such as ["val","node_id","7"]. The fourth element,
  // true, is there only when change is asked for; otherwise it is left out, not sent as false.
  json s = {"val", Id(id), value};
  if (change) s.push_back(true);
  FSteps.push_back(Step(s));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Val(const std::string& id, int value, bool change) {
  // Whole numbers travel as text, so a "val" step carries a string whichever overload was called,
  // while "range" carries real JSON numbers.
  return Val(id, std::to_string(value), change);
}

TOptionPageSteps& TOptionPageSteps::Fixed(const std::string& id, double value, int decimals) {
  // The clamp keeps the decimals within 0 to 18 whatever the box holds. With 3 decimals, 0.05 is
  // sent as "0.050".
  return Val(id, FloatToStrF(value, ffFixed, 18, std::clamp(decimals, 0, 18)));
}

TOptionPageSteps& TOptionPageSteps::Checked(const std::string& id, bool on) {
  FSteps.push_back(Step({"checked", Id(id), on}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Disabled(const std::string& id, bool on) {
  FSteps.push_back(Step({"disabled", Id(id), on}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Range(const std::string& id, double min, double max, double step) {
  FSteps.push_back(Step({"range", Id(id), Number(min), Number(max), Number(step)}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Font(const std::string& id, const std::string& css) {
  FSteps.push_back(Step({"font", Id(id), css}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Src(const std::string& id, const std::string& url) {
  FSteps.push_back(Step({"src", Id(id), url}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::Accordion(int index) {
  FSteps.push_back(Step({"accordion", index}));
  return *this;
}

TOptionPageSteps& TOptionPageSteps::MarkerRow(const std::string& id, const std::string& shape,
                                              const std::string& color, const std::string& name,
                                              const std::string& glyph, const std::string& glyphColor) {
  // The braces decide the shape: a list made up of pairs that start with a string becomes an
  // object, so the inner part is {"shape":...,"color":...} while the step around it stays an
  // array. The ordered json type keeps the keys as written here.
  FSteps.push_back(Step(
      {"row",
       Id(id),
       {{"shape", shape}, {"color", color}, {"value", name}, {"glyph", glyph}, {"glyphColor", glyphColor}}}));
  return *this;
}

std::string TOptionPageSteps::Json() const {
  // The steps are JSON text already, so they are joined, not encoded again, and keep the order in
  // which they were chained. No steps give "[]".
  std::string s = "[";
  for (size_t i = 0; i < FSteps.size(); ++i) s += (i ? ",\r\n" : "") + FSteps[i];
  return s + "]";
}

// The whole list goes to the page function as a single string literal, not as script code, so
// labels and captions inside it are data to the script.
std::string TOptionPageSteps::Script() const {
  return "kestSetOptions(" + JsonScriptLiteral(Json()) + ");";
}

// ---- Pages ----

TOptionPageSteps TreePageSteps(const TTreeBox& b) {
  TOptionPageSteps s;
  // GetScaleInfo fills these two as well, but the page needs only the value it returns.
  int position = 0;
  std::string unit;
  // The chain follows the positions ApplyTreeOptions reads: 0 and 1 for the rectangular tree, 2 to
  // 5 for the circle, 6 to 8 for the radiation tree. The fields are filled for the three styles
  // whatever the current one is, so HorzTaxonName and StartAngle appear twice.
  s.Val("tree_options_rect_taxon_separation", b.PixelsPerOTU())
      .Val("tree_options_rect_width", b.TreeWidth())
      .Checked("tree_options_tree_taxon_name_circle", b.HorzTaxonName)
      .Val("tree_options_circle_start_angle", b.StartAngle)
      .Val("tree_options_circle_radius", b.Radius)
      .Val("tree_options_circle_center_hole", b.CenterMargin())
      .Checked("tree_options_tree_taxon_name_rad", b.HorzTaxonName)
      .Val("tree_options_rad_branch_length", b.GetScaleInfo(position, unit))
      .Val("tree_options_rad_start_angle", b.StartAngle);
  // The section of the current style is opened; a traditional tree sends no accordion step and
  // leaves the page's own state.
  if (b.TreeStyle() == tsRadiation) s.Accordion(2);
  if (b.TreeStyle() == tsCircle) s.Accordion(1);
  return s;
}

TOptionPageSteps BranchPageSteps(const TTreeBox& b) {
  TOptionPageSteps s;
  s.Val("tree_options_branch_lines", b.BranchPen.Width, true);
  // Times, statistics and branch lengths are handled alike: the fields are filled if the tree has
  // such data and disabled if not. ApplyBranchOptions tests GetIsTimes and GetIsStats again and
  // does not read the values of a part the tree lacks.
  if (b.GetIsTimes()) {
    s.Checked("tree_options_branch_display_divergence", b.ShowDivergenceTimes)
        .Val("tree_options_branch_time_placement", static_cast<int>(b.TimesPosition))
        .Font("tree_options_branch_divergence_font", FontToCss(FontRecordOf(b.TimesFont)))
        .Val("tree_options_branch_divergence_precision", b.DivTimeDecimals)
        .Val("tree_options_branch_distance_horizontal", b.TimesOffset.x)
        .Val("tree_options_branch_distance_vertical", b.TimesOffset.y);
  } else {
    for (const char* id :
         {"tree_options_branch_display_divergence", "tree_options_branch_time_placement",
          "tree_options_branch_divergence_font", "tree_options_branch_divergence_precision",
          "tree_options_branch_distance_horizontal", "tree_options_branch_distance_vertical"})
      s.Disabled(id, true);
  }
  if (b.GetIsStats()) {
    // Ranges go ahead of their values so that each value meets the new limits. With 25 pixels per
    // taxon, the horizontal offset may run from -25 to 25 and the vertical one from 1 to 12. A
    // cutoff of 0 stands for hiding nothing, hence the comparison that sets the check box.
    s.Checked("tree_options_branch_display_stats", b.ShowStats())
        .Val("tree_options_branch_stat_placement", static_cast<int>(b.StatsPosition))
        .Font("tree_options_branch_statistics_font", FontToCss(FontRecordOf(b.StatsFont)))
        .Range("tree_options_branch_horizontal", -b.PixelsPerOTU(), b.PixelsPerOTU(), 1)
        .Val("tree_options_branch_horizontal", b.StatsOffset.x)
        // NOLINTNEXTLINE(bugprone-integer-division): half a row in whole pixels
        .Range("tree_options_branch_vertical", 1, b.PixelsPerOTU() / 2, 1)
        .Val("tree_options_branch_vertical", b.StatsOffset.y)
        .Checked("tree_options_branch_hide_lower", b.StatsCutoff() != 0)
        .Val("tree_options_branch_hide_values", b.StatsCutoff());
  } else {
    for (const char* id : {"tree_options_branch_display_stats", "tree_options_branch_stat_placement",
                           "tree_options_branch_statistics_font", "tree_options_branch_horizontal",
                           "tree_options_branch_vertical", "tree_options_branch_hide_lower",
                           "tree_options_branch_hide_values"})
      s.Disabled(id, true);
  }
  // Branch length fields need the traditional style as well as lengths; for other styles they are
  // disabled even if the tree has lengths.
  if (b.isBranchLength() && b.TreeStyle() == tsTraditional) {
    // The hide box is derived, not stored. With a shortest branch of 0.01, a cutoff of 0.05 checks
    // it. When the user clears it, ApplyBranchOptions stores the shortest length as the cutoff,
    // and 0.01 < 0.01 then shows it unchecked again.
    s.Checked("tree_options_branch_display_branch", b.ShowBLen())
        .Val("tree_options_branch_branch_placement", static_cast<int>(b.BLenPosition))
        .Font("tree_options_branch_length_font", FontToCss(FontRecordOf(b.BLenFont)))
        .Val("tree_options_branch_precision", b.BLenDecimals)
        .Checked("tree_options_branch_hide_shorter", b.GetMinBranchLength() < b.BLenCutoff())
        .Fixed("tree_options_hide_shorter", b.BLenCutoff(), b.BLenDecimals);
  } else {
    for (const char* id : {"tree_options_branch_display_branch", "tree_options_branch_branch_placement",
                           "tree_options_branch_length_font", "tree_options_branch_precision",
                           "tree_options_branch_hide_shorter", "tree_options_hide_shorter"})
      s.Disabled(id, true);
  }
  return s;
}

TOptionPageSteps LabelPageSteps(const TTreeBox& b) {
  TOptionPageSteps s;
  s.Checked("tree_options_labels_display_taxon_names", b.ShowOTUName())
      .Font("tree_options_branch_labels_font", FontToCss(FontRecordOf(b.OTUFont)))
      .Val("tree_options_branch_labels_color", ColorToHtmlHex(b.OTUFont.Color))
      .Checked("tree_options_labels_display_taxon_markers", b.ShowOTUMarker());
  // Taxa are numbered from 1, and rows must go out in that order without gaps: the reply carries
  // no taxon numbers, and ApplyLabelOptions gives its first row to taxon 1, its second to taxon 2
  // and so on.
  for (int i = 1; i <= b.NoOfOTUs(); ++i) {
    const TNodeMarker m = b.GetTaxonMarker(i);
    const std::string glyph = m.Shape == msNone ? std::string() : MarkerShapeHtmlEntity(m.Shape);
    // The row takes the bare colour value, so semicolons at the end of the CSS text are stripped.
    std::string cssColor = ColorToCssRgb(m.Color);
    while (!cssColor.empty() && cssColor.back() == ';') cssColor.pop_back();
    s.MarkerRow("taxon_markers_list", MarkerShapeToString(m.Shape), ColorToHtmlHex(m.Color), b.GetOTUName(i),
                glyph, cssColor);
  }
  return s;
}

TOptionPageSteps ScalePageSteps(const TTreeBox& b, const TScalePageFacts& f) {
  TOptionPageSteps s;
  // Without a scale the fields listed here are disabled and nothing more is sent, so the code
  // below can rely on a tree that can show one.
  if (!b.CanShowScale()) {
    for (const char* id : {"tree_options_scale_distance_scale", "tree_options_scale_distance_scale",
                           "tree_options_scale_name_caption_distance_scale",
                           "tree_options_distance_scale_length", "tree_options_distance_tick_interval",
                           "tree_options_scale_time_scale", "tree_options_scale_name_caption_time_scale",
                           "tree_options_scale_major_tick", "tree_options_scale_minor_tick"})
      s.Disabled(id, true);
    return s;
  }
  s.Checked("tree_options_scale_distance_scale", b.ShowScale)
      .Val("tree_options_scale_lines", std::to_string(b.ScalePen.Width), true)
      .Val("tree_options_scale_name_caption_distance_scale", b.ScaleCaption)
      .Font("tree_options_scale_font", FontToCss(FontRecordOf(b.ScaleFont)));
  // M is the longest scale the page allows, the greatest path length plus a tenth for a circle
  // tree. The minimum is a power of ten at or below a hundredth of it: M = 2.5 gives log10(0.025),
  // about -1.6, floored to -2, so 0.01. The test for M > 0 keeps a zero length away from the
  // logarithm.
  const double M = b.GetMaxPathLength() * (b.TreeStyle() == tsCircle ? 1.1 : 1.0);
  const double min = M > 0 ? std::pow(10.0, std::floor(std::log10(M / 100))) : 0;
  const double step = ScaleStep(b.ScaleText);
  // The scale text may be something that is no number; the Try form lets the page open anyway,
  // where StrToFloat would raise.
  double length = 0;
  TryStrToFloat(Trim(b.ScaleText), length);
  s.Range("tree_options_distance_scale_length", min, M, step)
      .Val("tree_options_distance_scale_length", FloatToStr(length));
  if (f.TimeAllowed) {
    // The tick interval may not exceed the scale length shown, hence length as its upper limit.
    // Error bars have a condition of their own, so their box can be disabled while the tick field
    // is open.
    s.Disabled("tree_options_distance_tick_interval", false)
        .Val("tree_options_scale_name_caption_time_scale", b.TimeScaleCaption)
        .Range("tree_options_distance_tick_interval", min, length, step)
        .Val("tree_options_distance_tick_interval", FloatToStr(b.ScaleTickStep))
        .Disabled("tree_options_scale_node_height_err", !f.ErrorBarsAvailable)
        .Checked("tree_options_scale_node_height_err", b.ShowHeightErrBar);
  } else {
    s.Disabled("tree_options_distance_tick_interval", true)
        .Checked("tree_options_scale_node_height_err", false)
        .Disabled("tree_options_scale_node_height_err", true);
  }
  if (b.CanShowTimeScale() && f.TimeAllowed) {
    s.Checked("tree_options_scale_time_scale", b.ShowTimeScale)
        .Val("tree_options_scale_name_caption_time_scale", b.TimeScaleCaption);
    // The sign is dropped for display, since the times of a sampling-time tree can be stored as
    // negative. ApplyScaleOptions puts the minus back.
    const double major = std::fabs(b.TimeTick);
    double tmin = 0, tmax = DBL_MAX, tstep = 2.5;
    // With sampling times the step is a tenth of the tick, cut to a whole number once the tick is
    // above 10: a tick of 5 gives 0.5, a tick of 25 gives 2.5 and then 2. The cut cannot reach 0,
    // as such a step is at least 1. The range stays open, from 0 to DBL_MAX.
    if (f.RizIvoz && f.RizIvoz->SamplingTimeMode) {
      const double tick = std::fabs(f.RizIvoz->TimeTick);
      tstep = tick / 10;
      if (static_cast<float>(tick) - 10 > 1e-12) tstep = std::trunc(tstep);
    } else {
      // Otherwise the limits follow the time text, with a decimal comma read as a point. A time of
      // 5 gives a maximum of 50 and, from log10(0.5) floored to -1, a minimum of 0.1. A time of 0
      // makes both limits 0 and skips the logarithm. The step stays 2.5.
      std::string text = Trim(b.TimeText);
      std::replace(text.begin(), text.end(), ',', '.');
      double t = 0;
      TryStrToFloat(text, t);
      tmax = 10 * std::fabs(t);
      tmin = tmax > 0 ? std::pow(10.0, std::floor(std::log10(tmax / 100))) : 0;
    }
    // The minor tick is limited by the major one, so major is the upper end of its range.
    s.Range("tree_options_scale_major_tick", tmin, tmax, tstep)
        .Val("tree_options_scale_major_tick", FloatToStr(major))
        .Range("tree_options_scale_minor_tick", tmin, major, tstep)
        .Val("tree_options_scale_minor_tick", FloatToStr(b.TimeTickStep));
  } else {
    for (const char* id : {"tree_options_scale_time_scale", "tree_options_scale_name_caption_time_scale",
                           "tree_options_scale_major_tick", "tree_options_scale_minor_tick"})
      s.Disabled(id, true);
    // The box still shows the stored setting although it is disabled, so a look at the page does
    // not suggest that the setting was lost.
    s.Checked("tree_options_scale_time_scale", b.ShowTimeScale);
  }
  return s;
}

// Builds a data URL so that the page can show the picture without a file. The type is told from
// the first bytes, PNG or JPEG, with bitmap for the rest. An empty image gives an empty text, for
// which SubtreePageSteps sends no "src" step.
std::string ImageDataUrl(const TAttribImage& image) {
  if (image.Empty()) return {};
  const auto& d = image.Bytes;
  std::string mime = "image/bmp";
  if (d.size() > 3 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') mime = "image/png";
  if (d.size() > 2 && d[0] == 0xFF && d[1] == 0xD8) mime = "image/jpeg";
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:" + mime + ";base64,";
  // Three bytes become four characters of six bits each, and "=" stands for bytes missing from the
  // last group. A last group of FF D8 makes n = FFD800, the indexes 63, 61 and 32, and so "/9g=".
  for (size_t i = 0; i < d.size(); i += 3) {
    const uint32_t n = (uint32_t(d[i]) << 16) | (i + 1 < d.size() ? uint32_t(d[i + 1]) << 8 : 0) |
                       (i + 2 < d.size() ? uint32_t(d[i + 2]) : 0);
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += i + 1 < d.size() ? abc[(n >> 6) & 63] : '=';
    out += i + 2 < d.size() ? abc[n & 63] : '=';
  }
  return out;
}

TOptionPageSteps SubtreePageSteps(const TNodeAttrib& a, const TTreeBox& b, bool showDefaults, int node,
                                  const std::string& imageUrl) {
  TOptionPageSteps s;
  // The defaults control is only ever enabled here; without showDefaults no step is sent and it
  // stays as the page has it.
  if (showDefaults) s.Disabled("subtree_options_defaults", false);
  // Most values come from the node's attributes, but the caption alignment and the vertical unit
  // belong to the box. A change to those two on this page therefore reaches beyond the one
  // subtree.
  s.Val("group_name", a.GroupName)
      .Val("node_id", node)
      .Font("subtree_options_caption_font", FontToCss(FontRecordOf(a.CaptionFont)))
      .Font("subtree_options_display_font", FontToCss(FontRecordOf(a.Font)))
      .Val("subtree_options_name_caption", a.Name)
      .Val("subtree_options_node_shape", MarkerShapeToString(a.Marker.Shape))
      .Val("subtree_color", ColorToHtmlHex(a.Marker.Color))
      .Checked("subtree_options_apply_to_taxon_markers", a.OverwriteMarker)
      .Val("subtree_options_branch_lines", BranchOptionToString(a.BranchOption), true)
      .Val("subtree_color2", ColorToHtmlHex(a.LinePen.Color))
      .Val("subtree_options_branch_width", a.LinePen.Width, true)
      .Val("subtree_options_branch_style", PenStyleToString(a.LinePen.Style))
      .Checked("subtree_options_display_caption", a.ShowCaption)
      .Checked("subtree_options_align_vertically", b.AlignCaption)
      .Checked("subtree_options_display_bracket", a.ShowBracket)
      .Val("subtree_options_bracket_style", BracketStyleToString(a.BracketStyle))
      .Val("subtree_color3", ColorToHtmlHex(a.BracketPen.Color))
      .Val("subtree_options_display_line_width", a.BracketPen.Width)
      .Checked("subtree_options_display_taxon_name", a.ShowTaxonName)
      .Checked("subtree_options_display_node", a.ShowNodeMarker)
      .Checked("subtree_options_display_taxon_marker", a.ShowTaxonMarker)
      .Val("subtree_color4", ColorToHtmlHex(a.Font.Color));
  // Fill pattern and vertical unit matter to a compressed subtree, so they are opened only for one
  // that was compressed by hand. Their values are sent in either case just below.
  if (a.ManualCompressed)
    s.Checked("subtree_options_compress", true)
        .Disabled("subtree_options_fill_pattern", false)
        .Disabled("subtree_drawing_options_vertical_unit", false);
  s.Val("subtree_drawing_options_vertical_unit", b.PixelsPerGroupMember())
      .Val("subtree_options_fill_pattern", BrushStyleToString(a.Brush.Style), true)
      .Checked("subtree_options_display_image", a.ShowImage && a.HasImage())
      .Val("subtree_options_image_options", GraphicAlignToString(a.ImagePosition))
      .Checked("subtree_options_overwrite", a.OverwriteDownstream);
  if (!imageUrl.empty()) s.Src("subtree_options_image", imageUrl);
  // The path and the two image buttons ask for a single action, not a lasting setting. Resetting
  // them keeps an earlier request to clear or export from being sent again with the next reply.
  s.Val("subtree_options_image_path", "")
      .Checked("subtree_options_clear_image_button", false)
      .Checked("subtree_options_export_image_button", false);
  return s;
}

// ---- Replies ----

void ApplyTreeOptions(const std::vector<std::string>& args, TOptionPageWindow& w) {
  const TReply r(args);
  TTreeBox& b = *w.Current;
  // Only the positions of the current style are converted, so what the fields of the other two
  // hold cannot make the call fail.
  switch (b.TreeStyle()) {
    case tsTraditional: {
      b.SetTreeWidth(r.Int(1));
      const int perOtu = r.Int(0);
      for (TTreeBox* x : w.All) x->SetPixelsPerOTU(perOtu);
      // The width is read back from the current box after the row height was set, and that value,
      // not the reply's, goes to the others. The boxes are thus given the width the current one
      // really holds.
      const int width = b.TreeWidth();
      for (TTreeBox* x : w.All) x->SetTreeWidth(width);
      break;
    }
    case tsRadiation: {
      // The three values are converted before the loop, so a text that is no number raises while
      // the boxes are still unchanged.
      const bool horz = r.Bool(6);
      const int angle = r.Int(8);
      const int value = r.Int(7);
      for (TTreeBox* x : w.All) {
        x->HorzTaxonName = horz;
        x->StartAngle = angle;
      }
      // Kept as the page gave it: rounding to a whole factor would collapse trees drawn below 0.5.
      const double unit = b.GetScaleUnit();
      // The page gives the length in pixels of one scale unit, and the box wants pixels per branch
      // length: 20 pixels for a unit of 0.05 make 400. A unit of practically 0 would blow up the
      // division, so the value is then taken as the scale. A result of 0 or less leaves the scale
      // alone, while the angle and name setting still apply.
      const double scale = std::fabs(unit) <= 1e-12 ? value : value / unit;
      if (scale > 0)
        for (TTreeBox* x : w.All) x->SetBLenScale(scale);
      break;
    }
    case tsCircle: {
      const bool horz = r.Bool(2);
      const int angle = r.Int(3), radius = r.Int(4), hole = r.Int(5);
      for (TTreeBox* x : w.All) {
        x->HorzTaxonName = horz;
        x->StartAngle = angle;
        x->Radius = radius;
        x->SetCenterMargin(hole);
      }
      break;
    }
  }
}

void ApplyBranchOptions(const std::vector<std::string>& args, TOptionPageWindow& w) {
  if (args.empty()) throw EKestError("Application Error: missing argument list");
  // Positions in this reply: 0 line width, 1 to 6 statistics, 7 to 11 branch lengths, 12 to 16
  // divergence times, then the fonts, 17 for statistics, 18 for branch lengths and 19 for times.
  const TReply r(args);
  TTreeBox& b = *w.Current;
  const int width = r.Int(0);
  // The window may supply its own way to set the width; the current box is written directly only
  // when it does not. The callbacks further down are optional too and must be tested before a
  // call.
  if (w.SetBranchLineWidth)
    w.SetBranchLineWidth(width);
  else
    b.BranchPen.Width = width;
  if (b.GetIsStats()) {
    b.SetShowStats(r.Bool(1));
    // A cleared hide box is stored as cutoff 0, which BranchPageSteps reads back as unchecked.
    b.SetStatsCutoff(r.Bool(5) ? r.Int(6) : 0);
    // The clamp makes the cast to the enum legitimate for any number: 7 becomes 2 and -1 becomes
    // 0. The other two placements are treated in the same way.
    b.StatsPosition = static_cast<TBranchInfoPosition>(std::clamp(r.Int(2), 0, 2));
    b.StatsOffset = {r.Int(3), r.Int(4)};
    UpdateFont(b.StatsFont, r.Text(17), "Failed");
  }
  if (b.GetIsTimes()) {
    b.ShowDivergenceTimes = r.Bool(12);
    if (w.CheckAction) w.CheckAction("ActionDisplayDivergenceTimes", b.ShowDivergenceTimes);
    if (w.SetLegendFlag) w.SetLegendFlag("DisplayingDivTimes", b.ShowDivergenceTimes);
    b.TimesPosition = static_cast<TBranchInfoPosition>(std::clamp(r.Int(13), 0, 2));
    b.DivTimeDecimals = r.Int(14);
    b.TimesOffset = {r.Int(15), r.Int(16)};
    UpdateFont(b.TimesFont, r.Text(19), "Failed");
  }
  // Branch length settings are not taken while Boot is the current box; its decimals are set from
  // the other boxes' page instead.
  if (&b != w.Boot || !w.Boot) {
    if (b.isBranchLength()) {
      b.SetShowBLen(r.Bool(7));
      // Storing the shortest length as the cutoff means nothing lies below it, so no branch is
      // hidden.
      b.SetBLenCutoff(r.Bool(10) ? r.Real(11) : b.GetMinBranchLength());
      b.BLenPosition = static_cast<TBranchInfoPosition>(std::clamp(r.Int(8), 0, 2));
      UpdateFont(b.BLenFont, r.Text(18), "Failed");
    }
    // Read even if the current tree has no branch lengths, because Boot may have them. Position 9
    // must therefore hold a whole number whenever the current box is not Boot.
    const int decimals = r.Int(9);
    if (b.isBranchLength()) b.BLenDecimals = decimals;
    if (w.Boot && w.Boot->isBranchLength()) w.Boot->BLenDecimals = decimals;
  }
}

TNodeMarker ParseTaxonMarkerLine(const std::string& line) {
  // Read from the end: shapes and colours hold no comma, a name may hold anything.
  TNodeMarker m;
  std::string rest = line;
  // Takes the last "key=" and the text from there to the end, then shortens rest to what stood
  // before it, without the comma and blanks between. A missing key gives an empty text and leaves
  // rest as it was.
  auto take = [&rest](const std::string& key) {
    const size_t at = rest.rfind(key + "=");
    if (at == std::string::npos) return std::string();
    std::string value = Trim(rest.substr(at + key.size() + 1));
    size_t cut = at;
    while (cut > 0 && (rest[cut - 1] == ' ' || rest[cut - 1] == ',')) --cut;
    rest = rest.substr(0, cut);
    return value;
  };
  // Colour has to be taken before shape, as each take runs to the end of the line. From "X,
  // shape=circle, color=#ff0000" the first returns "#ff0000" and leaves "X, shape=circle", so the
  // second returns "circle". The other order would put the colour into the shape.
  const std::string color = take("color");
  const std::string shape = take("shape");
  m.Shape = static_cast<TMarkerShape>(StringToMarkerShape(shape));
  m.Color = HtmlColor(color);
  return m;
}

void ApplyLabelOptions(const std::vector<std::string>& args, TOptionPageWindow& w) {
  const TReply r(args);
  TTreeBox& cur = *w.Current;
  TTreeFont font = cur.OTUFont;
  // Works on a copy of the label font. The colour at position 5 counts only together with an
  // accepted font text; if that is empty or refused, neither is changed.
  if (UpdateFont(font, r.Text(3), "failed") == fuChanged) {
    font.Color = HtmlColor(r.Text(5));
    std::vector<TTreeBox*> boxes;
    if (w.Ori) boxes.push_back(w.Ori);
    if (w.Boot && w.Boot != w.Ori) boxes.push_back(w.Boot);
    if (w.RizIvoz && w.RizIvoz != w.Ori) boxes.push_back(w.RizIvoz);
    for (TTreeBox* box : boxes) {
      // Groups and subtrees follow the new label font only if they still had the box's old one; a
      // font chosen for one of them on its own page differs from it and is kept.
      const TTreeFont old = box->OTUFont;
      TNodeAttribList& groups = box->GroupAttribList();
      for (int i = 0; i < groups.Count(); ++i)
        if (groups.Items(i)->Font == old) groups.Items(i)->Font = font;
      TNodeAttribList& subtrees = box->SubtreeAttribList();
      for (int i = 1; i < subtrees.Count(); ++i) {
        if (!(subtrees.Items(i)->Font == old)) continue;
        // The change goes through SetSubtreeAttrib instead of into the list item, using a scratch
        // copy of the item. Index and name are set explicitly, so they are carried over whatever
        // Assign copies.
        TNodeAttrib scratch;
        scratch.Assign(*subtrees.Items(i));
        scratch.NodeIndex = subtrees.Items(i)->NodeIndex;
        scratch.Name = subtrees.Items(i)->Name;
        scratch.Font = font;
        box->SetSubtreeAttrib(scratch, scratch.NodeIndex);
      }
      // Entry 0 is left out of the loop above and takes the new font without a comparison.
      if (subtrees.Count() > 0) subtrees.Items(0)->Font = font;
    }
    // This must come after the loop. Set earlier, the old font read from the current box would
    // already be the new one, and its groups and subtrees would no longer match.
    cur.OTUFont = font;
  }
  cur.SetShowOTUName(r.Bool(0));
  cur.SetShowOTUMarker(r.Bool(1));
  // Rows come back as a JSON list of [shape, colour] (names never split them); else as the marker lines.
  std::vector<TNodeMarker> markers;
  const std::string rows = Trim(r.Text(6));
  if (!rows.empty()) {
    // With exceptions turned off, text that is no JSON gives a discarded value. That is not an
    // array either, so bad syntax and a wrong type end in the same error.
    const json list = json::parse(rows, nullptr, false);
    if (!list.is_array()) throw EKestError("the taxon marker rows are not a list");
    for (const json& row : list) {
      TNodeMarker m;
      // A malformed row keeps a default marker but is still added to the list. Dropping it would
      // move the markers after it up by one taxon.
      if (row.is_array() && row.size() >= 2 && row[0].is_string() && row[1].is_string()) {
        m.Shape = static_cast<TMarkerShape>(StringToMarkerShape(row[0].get<std::string>()));
        m.Color = HtmlColor(row[1].get<std::string>());
      }
      markers.push_back(m);
    }
  } else {
    TStringList lines;
    SplitTextToStrings(r.Text(4), "\r\n", lines, false);
    // An empty last line is only the end of the text and is skipped. An empty line in the middle
    // is kept, since the position of a line decides its taxon.
    for (int k = 0; k < lines.Count(); ++k)
      if (k + 1 < lines.Count() || !lines[k].empty()) markers.push_back(ParseTaxonMarkerLine(lines[k]));
  }
  // Rows beyond the number of taxa are ignored, and taxa beyond the last row keep their markers.
  // The list counts from 0, the taxa from 1.
  for (size_t k = 0; k < markers.size() && static_cast<int>(k) < cur.NoOfOTUs(); ++k)
    cur.SetTaxonMarker(static_cast<int>(k) + 1, markers[k]);
}

void ApplyScaleOptions(const std::vector<std::string>& args, TOptionPageWindow& w) {
  const TReply r(args);
  TTreeBox& b = *w.Current;
  // The numbers and flags are converted before the first box is changed, so one bad value stops
  // the call early. This holds even for a tree without a time scale, so fields that do not apply
  // must still send something that converts.
  const int lineWidth = r.Int(0);
  const bool showScale = r.Bool(1);
  const std::string caption = r.Text(2), length = Trim(r.Text(3));
  const double tick = r.Real(4);
  const bool showTime = r.Bool(5);
  const std::string timeCaption = r.Text(6), major = Trim(r.Text(7));
  const double minor = r.Real(8);
  const bool errBars = r.Bool(9);
  UpdateFont(b.ScaleFont, r.Text(10), "failed");
  if (b.CanShowScale()) {
    ForScaleBoxes(w, [&](TTreeBox& x, bool isRizIvoz) {
      x.ShowScale = showScale;
      x.ScalePen.Width = lineWidth;
      x.ScaleCaption = caption;
      x.SetScaleText(length);
      x.ScaleTickStep = tick;
      // Time settings go to RizIvoz alone, and only while it has a time factor; the other boxes
      // get just the distance scale.
      if (isRizIvoz && std::fabs(x.TimeFactor) > 1e-12) {
        x.ShowTimeScale = showTime;
        x.TimeScaleCaption = timeCaption;
        // The page shows the major tick without its sign, and a sampling-time tree gets it back
        // here: "25" becomes "-25", while "-25" and an empty text stay as they are.
        x.SetTimeText(x.SamplingTimeMode && !major.empty() && major[0] != '-' ? "-" + major : major);
        x.TimeTickStep = minor;
      }
    });
  }
  // Error bars do not depend on the scale, so they are set outside the test above. RizIvoz follows
  // the current box.
  b.ShowHeightErrBar = errBars;
  if (w.RizIvoz) w.RizIvoz->ShowHeightErrBar = errBars;
  if (w.CheckAction) w.CheckAction("ActionDisplayErrorBars", b.ShowHeightErrBar);
  if (w.SetLegendFlag)
    w.SetLegendFlag("DisplayingErrorBars", w.RizIvoz ? w.RizIvoz->ShowHeightErrBar : errBars);
}

// ---- Subtree and group pages ----

TSubtreeReply ReadNodeAttribFromReply(const std::vector<std::string>& args, TNodeAttrib& a, int& node,
                                      TTreeBox& box) {
  // Starts from the settings already in a and replaces them by position. Two values, the caption
  // alignment and the vertical unit, go straight into the box; the others land in a, and it is up
  // to the caller to store that.
  if (args.empty()) throw EKestError("missing cef argument list");
  const TReply r(args);
  TSubtreeReply result;
  // Blank font text keeps the font, but here a refused one raises, unlike in UpdateFont, which
  // reports it and goes on.
  TFontRecord f = FontRecordOf(a.CaptionFont);
  if (!Trim(r.Text(1)).empty()) {
    if (!CssToFont(f, Trim(r.Text(1)))) throw EKestError("Application Error: failed to update caption font");
    a.CaptionFont.Name = f.Name, a.CaptionFont.Size = f.Size, a.CaptionFont.Style = f.Style;
  }
  f = FontRecordOf(a.Font);
  if (!Trim(r.Text(0)).empty()) {
    if (!CssToFont(f, Trim(r.Text(0)))) throw EKestError("Application Error: failed to update subtree font");
    a.Font.Name = f.Name, a.Font.Size = f.Size, a.Font.Style = f.Style;
  }
  a.GroupName = r.Text(30);
  const int n = r.Int(31);
  // -1 means that the reply names no node, and the caller's number stands.
  if (n != -1) node = n;
  a.Name = r.Text(2);
  a.Marker.Shape = static_cast<TMarkerShape>(StringToMarkerShape(r.Text(3)));
  a.Marker.Color = HtmlColor(r.Text(4));
  a.OverwriteMarker = r.Bool(5);
  a.BranchOption = StringToBranchOption(r.Text(6));
  a.SetLineColor(HtmlColor(r.Text(7)));
  a.LinePen.Width = r.Int(8);
  a.LinePen.Style = StringToPenStyle(r.Text(9));
  a.ShowCaption = r.Bool(10);
  box.AlignCaption = r.Bool(11);
  a.ShowBracket = r.Bool(12);
  a.BracketStyle = StringToBracketStyle(r.Text(13));
  a.BracketPen.Color = HtmlColor(r.Text(14));
  a.BracketPen.Width = r.Int(15);
  a.ShowTaxonName = r.Bool(16);
  a.ShowNodeMarker = r.Bool(17);
  a.ShowTaxonMarker = r.Bool(18);
  a.ManualCompressed = r.Bool(19);
  box.SetPixelsPerGroupMember(r.Int(20));
  a.Brush.Style = StringToBrushStyle(r.Text(21));
  a.ShowImage = r.Bool(22);
  a.ImagePosition = StringToGraphicAlign(r.Text(23));
  a.OverwriteDownstream = r.Bool(24);
  a.Font.Color = HtmlColor(r.Text(29));
  const std::string image = Trim(r.Text(26));
  // An empty text means that no new picture was chosen, so the present one stays. A received
  // picture is switched on whatever position 22 said, and the export flag counts only together
  // with one.
  if (!image.empty()) {
    std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
    if (!Base64ToStream(image, bytes)) throw EKestError("the image could not be decoded");
    const std::string data = bytes.str();
    if (!data.empty()) {
      a.LoadBitmap(TAttribImage{std::vector<uint8_t>(data.begin(), data.end()), 0, 0});
      a.ShowImage = true;
      result.ImageReceived = true;
      result.ExportImage = r.IsTrue(28);
    }
  }
  // Clearing comes after loading, so a reply that asks for both ends without a picture.
  if (r.IsTrue(27)) a.ClearImage();
  result.SaveAsDefaults = r.IsTrue(32);
  return result;
}

TSubtreeReply ApplySubtreeOptions(const std::vector<std::string>& args, TTreeBox& box, int& node) {
  const TReply r(args);
  // The node must be known before the reply is read, because the attributes it already has are the
  // starting point. If the page names none, the node in focus is used.
  int n = r.Int(31);
  if (n == -1) n = box.FocusIndex;
  TNodeAttrib a;
  box.GetSubtreeAttrib(a, n);
  TSubtreeReply result;
  try {
    result = ReadNodeAttribFromReply(args, a, n, box);
  } catch (const std::exception& e) {
    // The user sees the detailed cause here; the caller gets a shorter error and must not go on.
    // At this point the node's attributes have not been stored, and the caller's node number is
    // unchanged.
    UI().ShowErrorMessage(std::string("Application error when retrieving node attribute options: ") +
                          e.what());
    throw EKestError("failed to retrieve node attribute values");
  }
  a.NodeIndex = n;
  box.SetInternalNodeLabel(n, a.Name);
  // The attributes are stored before they are spread: OverwriteAttribDownstream gets just the node
  // number, so it depends on what the box already holds for that node.
  box.SetSubtreeAttrib(a, n);
  if (a.OverwriteDownstream) box.OverwriteAttribDownstream(n);
  if (a.OverwriteMarker) box.SetTaxonMarkerOfSubtree(n, a.Marker);
  node = n;
  return result;
}

TSubtreeReply ApplyGroupOptions(const std::vector<std::string>& args, TTreeBox& box, TNodeAttrib& a) {
  // The shared reader needs a node variable, but a group is found by the name the reply put into
  // GroupName, so the number is not used afterwards.
  int node = -1;
  TSubtreeReply result;
  try {
    result = ReadNodeAttribFromReply(args, a, node, box);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when retrieving node attribute options: ") +
                          e.what());
    throw EKestError("failed to retrieve group attribute values");
  }
  box.SetGroupAttrib(a, a.GroupName);
  if (a.OverwriteMarker) box.SetTaxonMarkerOfGroup(a.GroupName, a.Marker);
  return result;
}

void SaveGroupDefaults(const std::string& privateFolder, const TNodeAttrib& attrib) {
  // One file per group name, replaced as a whole. The folder is created first because opening a
  // file does not create it. A failed open leaves the stream in its error state, so the test at
  // the end reports that as well.
  const std::filesystem::path file = GroupAttribFile(privateFolder, attrib.GroupName);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  TBinaryWriter w(out);
  attrib.WriteToStream(w);
  if (!out) throw EKestError("could not write " + file.string());
}

// No file and an unreadable one both mean that there are no defaults, so neither raises. A read
// that broke off may already have changed attrib, so use it only after a true result.
bool LoadGroupDefaults(const std::string& privateFolder, const std::string& group, TNodeAttrib& attrib) {
  std::ifstream in(GroupAttribFile(privateFolder, group), std::ios::binary);
  if (!in) return false;
  TBinaryReader r(in);
  try {
    return attrib.ReadFromStream(r, TNodeAttrib::kStreamVersion, TTreeBox::kWrittenSessionVersion);
  } catch (const std::exception&) {
    return false;
  }
}

int ApplyStoredGroupDefaults(const std::string& privateFolder, TTreeBox& box) {
  int applied = 0;
  const TStringList groups = box.GetGroupNames();
  for (const std::string& group : groups) {
    TNodeAttrib a;
    // Loading starts from the group's present settings. If no usable file is found, the copy is
    // dropped and the group stays as it is.
    box.GetGroupAttrib(a, group);
    if (!LoadGroupDefaults(privateFolder, group, a)) continue;
    box.SetGroupAttrib(a, group);
    // Stored defaults without a marker shape leave the taxon markers of the group alone instead of
    // wiping them. The result counts the groups whose defaults were found and applied.
    if (a.Marker.Shape != msNone) box.SetTaxonMarkerOfGroup(group, a.Marker);
    ++applied;
  }
  return applied;
}

}  // namespace kest
