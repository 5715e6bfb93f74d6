#pragma once
// What the alignment editor keeps for its aligner runs, translations, pop-up menus and mouse handling.
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/MuscleAlignSeam.h"
#include "alignment/ui/ClustalWComponent.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"
#include "data/CodonTranslationSelectionMap.h"

class QMenu;

namespace kest {

class TAnalysisInfo;

// One external alignment on its worker thread.
class TEditorMuscleThread : public TKESTThread {
 public:
  TMuscleAlignRequest Request;
  TMuscleAlignResult Result;
  void RequestStop() override {
    FCancel = true;
    TKESTThread::RequestStop();
  }

 protected:
  void Execute() override;

 private:
  std::atomic<bool> FCancel{false};
};

struct TAlignEditState {
  TClustalWComponent* Clustal = nullptr;
  bool ClustalAccepted = false;
  bool ClustalCodons = false;
  // Residues and gaps before the cursor, its grid row, the left column and the top row; a row of 0 means
  // the run covered a selection.
  int32_t SavedResidues = 0, SavedGaps = 0, SavedRow = 0, SavedLeft = 0, SavedTop = 0;
  bool CursorSavedByCheck = false;

  std::unique_ptr<TEditorMuscleThread> Muscle;
  std::unique_ptr<TRuntimeProgress> MuscleProgress;
  // The run's analysis, which owns its request (align, MUSCLE), kept until the run ends; shared only so
  // that this header needs the type not whole.
  std::shared_ptr<TAnalysisInfo> MuscleAnalysis;
  std::vector<std::string> MuscleNames;
  std::vector<std::string> MuscleRows;
  std::string MuscleReplaced;
  bool MuscleDNA = true;

  TCodonTranslationSelectionMap SelectionMap;
  bool TranslateSelectionOnly = false;
  bool LastTranslationAll = false;
  bool OwnPageSwitch = false;

  QMenu* Popups[6] = {};
  QMenu* ClustalOptionsPopup = nullptr;
  QMenu* MuscleOptionsPopup = nullptr;
  int32_t LastClickCol = 0, LastClickRow = 0;
  int32_t ResizeCol = -1;
  int32_t PressedHeaderCol = -1;
};

}  // namespace kest
