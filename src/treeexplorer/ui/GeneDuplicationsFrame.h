#pragma once
// "Gene Duplications/Speciations": the event markers, the taxon names shown and the event navigator.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace kest {

class TGeneDuplicationsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TGeneDuplicationsFrame(QWidget* owner);
  QCheckBox* ShowGeneDupsChbx;
  QCheckBox* ShowSpeciationsChbx;
  QRadioButton* DisplaySequenceNamesBtn;
  QRadioButton* DisplaySpeciesNamesBtn;
  QToolButton* SearchBtn;
  bool SequenceNamesSelected() const;
  bool SpeciesNamesSelected() const;
};

}  // namespace kest
