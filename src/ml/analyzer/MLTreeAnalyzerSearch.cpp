// The analyzer's synchronous tree search, run on the search thread; callers are worker threads (the
// bootstrap), since the call waits for the search to end.
#include <new>

#include "core/KestErrors.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/threads/MLTreeSearchThread.h"

namespace kest {

bool TMLTreeAnalyzer::SearchMLTree(bool FreeInitTree, bool IsReplicate, TRuntimeProgress* ProgressDlg) {
  try {
    if (FreeInitTree) InitTree.reset();
    TMLTreeSearchThread thread(this);
    thread.IsReplicate = IsReplicate;
    thread.SetProgressDlg(RuntimeProgress);
    if (CheckCancelEvent) thread.ExternalCheckCancel = CheckCancelEvent;
    if (ProgressDlg) thread.SetProgressDlg(ProgressDlg);
    thread.Start();
    thread.WaitFor();
    const bool result = !thread.IsCancelled();
    if (!thread.Success()) throw EKestError(thread.GetMessagesText());
    return result;
  } catch (const std::bad_alloc&) {
    throw EKestError(
        "'Kest has run out of addressable memory.  This means that the analysis was not able to be "
        "completed.  The analysis may be able to run by adjusting the analysis preferences to consume less "
        "memory.'");
  } catch (const std::exception& e) {
    throw EKestError(e.what());
  }
}

}  // namespace kest
