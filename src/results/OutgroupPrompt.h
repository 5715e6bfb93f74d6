#pragma once
// The outgroup prompt of the analyses that need a rooted tree: the question by the operation, then the
// taxa-groups dialog in outgroup mode until the taxa chosen satisfy the analysis.
#include <functional>

namespace kest {

class TAnalysisInfo;
class TRuntimeProgress;

// Asks for an outgroup (the question by the operation, then the taxa-groups dialog in outgroup mode):
// 1 when one is defined now, 7 for No to the optional question, else the run's count is undone.
int PromptForOutgroup(TAnalysisInfo& info, TRuntimeProgress* progress);
// The taxa-groups dialog in outgroup mode, modal; true on OK. Installed by the window layer.
using TOutgroupDialog = std::function<bool()>;
TOutgroupDialog SetOutgroupDialog(TOutgroupDialog dialog);

}  // namespace kest
