#pragma once
// The drawing stages a tree control reports, turned into a status text and an overall percentage.
#include <cstdint>
#include <string>

namespace kest {

class TRebuildTreeProgress {
 public:
  uint8_t Stage = 0;
  int32_t StageStart = 0;
  int32_t StageProgress = 0;
  int32_t Progress = 0;
  void SetStage(uint8_t stage);
  void SetStageProgress(int32_t percent);
  static std::string StageText(uint8_t stage);
};

}  // namespace kest
