#pragma once
// Reads a Newick file into a tree list in the background.
#include <memory>
#include <string>

#include "core/KESTThread.h"

namespace kest {

class TTreeList;

class TLoadNewickTreeThread : public TKESTThread {
 public:
  TLoadNewickTreeThread(std::string fileName, std::shared_ptr<TTreeList> trees);
  const std::string& FileName() const { return FFileName; }
  // The trees read; shared so that the tree window keeps them after the thread is gone.
  const std::shared_ptr<TTreeList>& TreeList() const { return FTrees; }

 protected:
  void Execute() override;

 private:
  std::string FFileName;
  std::shared_ptr<TTreeList> FTrees;
};

}  // namespace kest
