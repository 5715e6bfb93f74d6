#pragma once
// The program-wide switch under which Newick file exports also write each tree's sum of branch lengths.
namespace kest {

bool TreeExportSblMode();
void SetTreeExportSblMode(bool on);

// Holds the switch on for the life of one analysis and clears it when the analysis ends, however it ends.
class TTreeExportSblModeScope {
 public:
  TTreeExportSblModeScope() { SetTreeExportSblMode(true); }
  ~TTreeExportSblModeScope() { SetTreeExportSblMode(false); }
  TTreeExportSblModeScope(const TTreeExportSblModeScope&) = delete;
  TTreeExportSblModeScope& operator=(const TTreeExportSblModeScope&) = delete;
};

}  // namespace kest
