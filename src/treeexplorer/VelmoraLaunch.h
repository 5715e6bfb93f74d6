#pragma once
// What the tree explorer hands to the sparse-learning diagnosis tool for one clade, the checks that come
// first, and the seam through which the tool's options window receives it (installed by that window).
#include <functional>
#include <string>

namespace kest {

struct TVelmoraRequest {
  int CladeTips = 0;
  int TreeTaxa = 0;
  // The rooted tree without support values, the target node labelled, blanks as underscores.
  std::string Newick;
  std::string TargetLabel;
  bool MultiGene = false;
  // Without active sequence data the options of the data are off and the type is "unknown".
  bool HasSequenceData = false;
  int Sites = 0;
  std::string DataType = "unknown";
};

// What the focus of the tree is, for the checks before the launch.
struct TVelmoraFocus {
  bool NodeOrBranchFocused = false;
  bool OnTip = false;
  bool OnRoot = false;
  int CladeTips = 0;
  bool InOutgroup = false;
};
// The message that refuses the launch; empty when it may go ahead.
std::string VelmoraRefusal(const TVelmoraFocus& focus);
// The label the target node carries while the tree is written.
constexpr const char* kVelmoraTargetLabel = "VELMORATARGETNODE";

// Shows the options window for the request (a new one each time, replacing the last); returns the one it
// replaces. Without one the explorer says the tool is not available.
using TVelmoraLauncher = std::function<void(const TVelmoraRequest& request)>;
TVelmoraLauncher RegisterVelmoraLauncher(TVelmoraLauncher launcher);
bool LaunchVelmora(const TVelmoraRequest& request);

}  // namespace kest
