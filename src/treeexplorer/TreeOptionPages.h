#pragma once
// The explorer's formatting pages: what each page is shown with, taken from a tree box, and how the page's
// reply changes the boxes. A page gets its values as one JSON list of steps that its own script applies
// (names become DOM text there, never page source); the reply comes back as texts by index.
#include <functional>
#include <string>
#include <vector>

#include "treedraw/NodeAttrib.h"

namespace kest {

class TTreeBox;

struct TOptionPageInfo {
  const char* File;
  const char* Caption;
  int HelpContext;
  int ClientWidth;
  int ClientHeight;
  const char* DomProcedure;
};
extern const TOptionPageInfo kTreeOptionsPage, kBranchOptionsPage, kLabelOptionsPage, kScaleOptionsPage,
    kSubtreeOptionsPage;

// The steps that set a page's controls, in order. Every id is checked as a page id.
class TOptionPageSteps {
 public:
  // "change" fires the control's change event after the value is set.
  TOptionPageSteps& Val(const std::string& id, const std::string& value, bool change = false);
  TOptionPageSteps& Val(const std::string& id, int value, bool change = false);
  // The number with its decimals, as text.
  TOptionPageSteps& Fixed(const std::string& id, double value, int decimals);
  TOptionPageSteps& Checked(const std::string& id, bool on);
  TOptionPageSteps& Disabled(const std::string& id, bool on);
  TOptionPageSteps& Range(const std::string& id, double min, double max, double step);
  TOptionPageSteps& Font(const std::string& id, const std::string& css);
  TOptionPageSteps& Src(const std::string& id, const std::string& url);
  TOptionPageSteps& Accordion(int index);
  TOptionPageSteps& MarkerRow(const std::string& id, const std::string& shape, const std::string& color,
                              const std::string& name, const std::string& glyph,
                              const std::string& glyphColor);

  // The JSON list of steps.
  std::string Json() const;
  // The call that hands the steps to the page, safe inside the page's script element.
  std::string Script() const;

 private:
  std::vector<std::string> FSteps;
};

// What the scale page needs beyond the box.
struct TScalePageFacts {
  bool TimeAllowed = false;
  bool ErrorBarsAvailable = false;  // the error-bar command is enabled and visible
  // The time tree's box, when the window holds one.
  const TTreeBox* RizIvoz = nullptr;
};

TOptionPageSteps TreePageSteps(const TTreeBox& box);
TOptionPageSteps BranchPageSteps(const TTreeBox& box);
TOptionPageSteps LabelPageSteps(const TTreeBox& box);
TOptionPageSteps ScalePageSteps(const TTreeBox& box, const TScalePageFacts& facts);
// imageUrl: the attribute's picture for the page (a data: address), empty for none.
TOptionPageSteps SubtreePageSteps(const TNodeAttrib& attrib, const TTreeBox& box, bool showDefaults, int node,
                                  const std::string& imageUrl);
// The picture's bytes as a data: address (PNG, BMP or JPEG by their signature); empty for no picture.
std::string ImageDataUrl(const TAttribImage& image);

// The boxes a reply reaches and the window's services it uses.
struct TOptionPageWindow {
  TTreeBox* Current = nullptr;
  TTreeBox* Ori = nullptr;
  TTreeBox* Boot = nullptr;     // only when the window shows bootstrap results
  TTreeBox* RizIvoz = nullptr;  // only when the window holds a time tree
  // Every box the window-wide setters reach.
  std::vector<TTreeBox*> All;
  // The window's branch line width setter; without one the current box's width is set here.
  std::function<void(int)> SetBranchLineWidth;
  std::function<void(const std::string& flag, bool on)> SetLegendFlag;
  std::function<void(const std::string& action, bool on)> CheckAction;
};

// The apply routines; each raises EKestError for a reply of a page that could not be read, and
// EConvertError for a value that does not convert (values applied before it stay).
void ApplyTreeOptions(const std::vector<std::string>& reply, TOptionPageWindow& window);
void ApplyBranchOptions(const std::vector<std::string>& reply, TOptionPageWindow& window);
void ApplyLabelOptions(const std::vector<std::string>& reply, TOptionPageWindow& window);
void ApplyScaleOptions(const std::vector<std::string>& reply, TOptionPageWindow& window);

// A marker row of the labels page's reply; the name in it is not used.
TNodeMarker ParseTaxonMarkerLine(const std::string& line);

// The subtree page's reply read into an attribute. node: -1 in the reply keeps the one passed in.
struct TSubtreeReply {
  bool ImageReceived = false;
  bool ExportImage = false;  // the user asked to save the received picture
  bool SaveAsDefaults = false;
};
TSubtreeReply ReadNodeAttribFromReply(const std::vector<std::string>& reply, TNodeAttrib& attrib, int& node,
                                      TTreeBox& box);
// Stores the reply's options for the node (-1: the focused node). Returns what the reply asked for.
TSubtreeReply ApplySubtreeOptions(const std::vector<std::string>& reply, TTreeBox& box, int& node);
TSubtreeReply ApplyGroupOptions(const std::vector<std::string>& reply, TTreeBox& box, TNodeAttrib& attrib);
// A group's options kept as its defaults, in the private folder's group files.
void SaveGroupDefaults(const std::string& privateFolder, const TNodeAttrib& attrib);
bool LoadGroupDefaults(const std::string& privateFolder, const std::string& group, TNodeAttrib& attrib);
// Each group of the box takes its stored defaults, and their taxon marker when they set one; the groups
// without a file keep theirs. Gives the number of groups that took stored defaults.
int ApplyStoredGroupDefaults(const std::string& privateFolder, TTreeBox& box);

}  // namespace kest
