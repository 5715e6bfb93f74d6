#pragma once
// The tree box of a little-bootstraps time tree: node times and bounds come from the analysis object,
// the time scale replaces the distance scale, and the outgroup tip is drawn at the far right.
#include <memory>

#include "methods/LittleBootstrapsVaduzaze.h"
#include "treedraw/TreeBox.h"

namespace kest {

class TCustomVaduzazeBox : public TTreeBox {
 public:
  TCustomVaduzazeBox(std::unique_ptr<TLittleBootstrapsVaduzaze> dating, uint8_t kind = 4,
                     ITreeCanvas* canvas = nullptr);

  TLittleBootstrapsVaduzaze* Dating() const { return FDating.get(); }
  // Node i counted from 1; -1 without a time tree.
  double LowerBound(int i) const { return FDating ? FDating->LowerTime(i - 1) : -1; }
  double UpperBound(int i) const { return FDating ? FDating->UpperTime(i - 1) : -1; }
  void SetVaduzazeCalibrations(TCalibrations* calibrations);
  // Empty without a time tree.
  void GetVaduzazeNewick(std::string& text) const;
  double ComputeTimeTick();
  void ComputeScaleTick() override;
  void SetPositions() override;
  void InitTree() override;
  void WriteToFile(TBinaryWriter& out, int32_t sessionVersion = kWrittenSessionVersion) override;
  bool ReadVaduzazeBox(TBinaryReader& in, int32_t sessionVersion, bool flag);

 private:
  std::string TickText(double tick) const;
  std::unique_ptr<TLittleBootstrapsVaduzaze> FDating;
  int FOutgroupTip = 0;  // the first outgroup tip, found on the first layout of the records
};

}  // namespace kest
