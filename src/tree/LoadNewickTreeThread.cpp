/*
 * Runs the Newick file import on a worker thread and turns a false result or an exception into the
 * thread's failure state.
 */
#include "tree/LoadNewickTreeThread.h"

#include "core/KestErrors.h"
#include "tree/TreeList.h"

namespace kest {

TLoadNewickTreeThread::TLoadNewickTreeThread(std::string fileName, std::shared_ptr<TTreeList> trees)
    : FFileName(std::move(fileName)), FTrees(std::move(trees)) {}

void TLoadNewickTreeThread::Execute() {
  try {
    if (!ImportNewickFileAsking(*FTrees, FFileName, nullptr)) {
      SetSuccess(false);
      // The error text can be empty, for example when the path is no regular file.
      AddMessage(FTrees->LastNewickError.empty() ? "the file holds no readable Newick tree"
                                                 : FTrees->LastNewickError);
    }
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
}

}  // namespace kest
