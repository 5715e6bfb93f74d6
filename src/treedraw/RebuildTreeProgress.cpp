/*
 * Turns a drawing stage and its own percentage into one overall percentage by a fixed table of
 * starts and weights.
 */
#include "treedraw/RebuildTreeProgress.h"

#include <cmath>

namespace kest {

namespace {

// The start is the overall percentage at which a stage begins and the weight is what it adds when
// finished: markers begin at 47 and add 1, which leads to 48 for the node IDs.
struct TStageRow {
  const char* text;
  int32_t start;
  int32_t weight;
};

// Fixed values, not running sums of each other.
constexpr TStageRow kStages[] = {{"Idle", 0, 0},
                                 {"Calculating position...", 1, 2},
                                 {"Calculating size...", 2, 2},
                                 {"Creating metafile...", 4, 3},
                                 {"Drawing branches...", 7, 40},
                                 {"Drawing markers...", 47, 1},
                                 {"Drawing node IDs...", 48, 5},
                                 {"Drawing divergence times...", 53, 5},
                                 {"Drawing bootstrap values...", 58, 5},
                                 {"Drawing data coverage...", 63, 5},
                                 {"Drawing branch lengths...", 68, 5},
                                 {"Drawing ancestral states...", 73, 5},
                                 {"Drawing scale...", 78, 2},
                                 {"Repainting the canvas...", 79, 20}};
constexpr uint8_t kStageCount = sizeof(kStages) / sizeof(kStages[0]);

}  // namespace

void TRebuildTreeProgress::SetStage(uint8_t stage) {
  // Reporting the same stage again must not reset its progress. Ignoring numbers beyond the table
  // keeps Stage usable as an index in SetStageProgress.
  if (stage == Stage || stage >= kStageCount) return;
  Stage = stage;
  StageStart = kStages[stage].start;
  StageProgress = 0;
  Progress = StageStart;
}

void TRebuildTreeProgress::SetStageProgress(int32_t percent) {
  // Half of the branch stage gives 7 + 50 * 40 / 100 = 27.
  if (percent == StageProgress) return;
  StageProgress = percent;
  // Halves to even, as the stage weights make 0.5 steps common.
  Progress = StageStart + static_cast<int32_t>(std::nearbyint(percent * kStages[Stage].weight / 100.0));
}

std::string TRebuildTreeProgress::StageText(uint8_t stage) {
  return stage < kStageCount ? kStages[stage].text : std::string();
}

}  // namespace kest
