#pragma once
// What the explorer does with its six subtree formatting frames: shows the focused subtree's attribute in
// them, and builds the attribute back from them and applies it to the focused subtree.
#include <vector>

namespace kest {

class TTreeBox;
class TSubtreeBracketFrame;
class TSubtreeBranchesFrame;
class TSubtreeCaptionFrame;
class TSubtreeCompressFrame;
class TSubtreeImageFrame;
class TSubtreeMarkersFrame;
class TSubtreeOptionsFrame;

struct TSubtreeFrames {
  TSubtreeBranchesFrame* Branches = nullptr;
  TSubtreeBracketFrame* Bracket = nullptr;
  TSubtreeCaptionFrame* Caption = nullptr;
  TSubtreeImageFrame* Image = nullptr;
  TSubtreeCompressFrame* Compress = nullptr;
  TSubtreeMarkersFrame* Markers = nullptr;
  // Branches, bracket, caption, image, compress, markers.
  std::vector<TSubtreeOptionsFrame*> InSaveOrder() const;
};

// Without a focused node shows "Please select a node or branch to apply subtree formatting to" and returns
// false. Frames that are loading are skipped; a locked side panel stores nothing.
bool ApplySubtreeFormatting(TTreeBox& box, const TSubtreeFrames& frames, bool sideToolbarLocked);
// The focused subtree's attribute (its group's when the tree uses group options), the tree's vertical unit
// of compressed subtrees and its caption alignment go into the frames.
void LoadSubtreeFrames(const TTreeBox& box, const TSubtreeFrames& frames);

}  // namespace kest
