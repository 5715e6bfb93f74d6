/*
 * Decides whether the focused clade may be analysed and passes a finished request to whichever
 * launcher is registered. The two halves are independent: LaunchVelmora does not repeat the
 * checks, so a caller asks VelmoraRefusal first and goes on only when the text is empty.
 */
#include "treeexplorer/VelmoraLaunch.h"

#include <utility>

#include "core/UIServices.h"
#include "shell/HookSlot.h"

namespace kest {

std::string VelmoraRefusal(const TVelmoraFocus& f) {
  if (!f.NodeOrBranchFocused)
    return "No node in the tree is selected. Please select a node before launching Velmora.";
  if (f.OnTip)
    return "The Velmora analysis is only available for internal nodes. It cannot be applied to tip nodes in "
           "the "
           "tree. Please select in internal node to launch Velmora.";
  if (f.OnRoot)
    return "Velmora cannot be applied to the root node in the tree. Please selected an internal node that is "
           "not the root before launching Velmora.";
  // Tips and the root have already been turned away with their own messages; here a clade of 2 is
  // refused and one of 3 passes.
  if (f.CladeTips <= 2)
    return "The Velmora analysis requires a clade with at least 3 tips. Please select an internal node with "
           "at "
           "least 3 tips before launching Velmora.";
  if (f.InOutgroup) return "The Velmora analysis cannot be applied to an outgroup.";
  return {};
}

namespace {
THookSlot<TVelmoraLauncher> FLauncher;
}  // namespace

TVelmoraLauncher RegisterVelmoraLauncher(TVelmoraLauncher launcher) {
  return FLauncher.Set(std::move(launcher));
}

bool LaunchVelmora(const TVelmoraRequest& request) {
  // A local copy keeps the function alive during the call, even if another launcher is registered
  // meanwhile.
  const TVelmoraLauncher launcher = FLauncher.Get();
  if (!launcher) {
    UI().ShowMessage(
        "The Velmora options window is not available in this build, so Velmora cannot be launched.");
    return false;
  }
  launcher(request);
  return true;
}

}  // namespace kest
