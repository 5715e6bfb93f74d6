/*
 * Carries formatting between the tree box and the six frames in both directions. Applying starts
 * from the focused subtree's present attribute, lets the frames overwrite their parts and stores
 * the result; loading fills the frames from the same attribute. The compression unit and the
 * caption alignment are settings of the box and are passed separately.
 */
#include "treeexplorer/ui/SubtreeFormatting.h"

#include "core/UIServices.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeBranchesFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/SubtreeMarkersFrame.h"

namespace kest {

// Entries can be null when a frame was not supplied, so callers test each one.
std::vector<TSubtreeOptionsFrame*> TSubtreeFrames::InSaveOrder() const {
  return {Branches, Bracket, Caption, Image, Compress, Markers};
}

bool ApplySubtreeFormatting(TTreeBox& box, const TSubtreeFrames& frames, bool sideToolbarLocked) {
  // Index 0 counts as no focus, even when one of the focus flags is set.
  const bool focused = (box.NodeFocused || box.BranchFocused) && box.FocusIndex > 0;
  if (!focused) {
    UI().ShowMessage("Please select a node or branch to apply subtree formatting to");
    return false;
  }
  TNodeAttrib attrib;
  // Reading the current attribute first keeps the values of frames that are absent or still
  // loading.
  box.GetSubtreeAttrib(attrib, box.FocusIndex);
  for (TSubtreeOptionsFrame* f : frames.InSaveOrder())
    if (f && !f->IsUpdating()) f->SaveToNodeAttrib(attrib);
  if (sideToolbarLocked) return true;
  box.SetSubtreeAttrib(attrib, box.FocusIndex);
  if (frames.Compress) box.SetPixelsPerGroupMember(frames.Compress->PixelsPerGroup());
  if (frames.Caption) box.AlignCaption = frames.Caption->AlignVertically();
  // The redraw is requested last, when the attribute, unit and alignment are all in the box.
  if (box.OnInvalidate) box.OnInvalidate();
  return true;
}

void LoadSubtreeFrames(const TTreeBox& box, const TSubtreeFrames& frames) {
  TNodeAttrib attrib;
  if (box.FocusIndex > 0) box.GetSubtreeAttrib(attrib, box.FocusIndex);
  // The group name comes from the subtree's own attribute, so that must be fetched first. A
  // subtree without a group keeps its own values.
  if (box.UseGroupAttribs && !attrib.GroupName.empty()) box.GetGroupAttrib(attrib, attrib.GroupName);
  if (frames.Branches) frames.Branches->LoadFromNodeAttrib(attrib);
  if (frames.Bracket) frames.Bracket->LoadFromNodeAttrib(attrib);
  if (frames.Caption) {
    frames.Caption->LoadFromNodeAttrib(attrib);
    frames.Caption->SetAlignVertically(box.AlignCaption);
  }
  if (frames.Image) frames.Image->LoadFromNodeAttrib(attrib);
  if (frames.Compress) {
    frames.Compress->LoadFromNodeAttrib(attrib);
    frames.Compress->SetPixelsPerGroup(box.PixelsPerGroupMember());
  }
  if (frames.Markers) frames.Markers->LoadFromNodeAttrib(attrib);
}

}  // namespace kest
