#pragma once
// The tree loader of the external-tool wizard: asks for a Newick file and makes it the analysis's user
// tree, pruned to the analysis's taxa.
#include <functional>
#include <string>

namespace kest {

class TAnalysisInfo;
class TStringList;

class ITreeLoader {
 public:
  virtual ~ITreeLoader() = default;
  virtual bool LoadTree(TAnalysisInfo& info) = 0;
  virtual std::string GetErrorText() const = 0;
};

// The open dialog of the loader (title, default extension); "" when cancelled. Tests put a chooser in.
using TTreeFileChooser = std::function<std::string(const std::string& title, const std::string& ext)>;
TTreeFileChooser SetTreeFileChooser(TTreeFileChooser chooser);

class TGuiTreeLoader : public ITreeLoader {
 public:
  // taxonNames: the analysis's taxa (may be empty).
  explicit TGuiTreeLoader(const TStringList& taxonNames);
  bool LoadTree(TAnalysisInfo& info) override;
  std::string GetErrorText() const override { return FErrorText; }
  // The same without the dialog.
  bool LoadTreeFile(TAnalysisInfo& info, const std::string& fileName);

 private:
  const TStringList& FNames;
  std::string FErrorText;
};

}  // namespace kest
