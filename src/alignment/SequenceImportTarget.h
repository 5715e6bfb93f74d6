#pragma once
// Where sequences read from a browser page go: the alignment editor implements this and installs its
// source; without one the import says that the editor is not available.
#include <functional>
#include <memory>

namespace kest {

class TSequence;

class ISequenceImportTarget {
 public:
  virtual ~ISequenceImportTarget() = default;
  virtual bool Aligning() const = 0;
  // The translated (protein) view of coding data is shown.
  virtual bool ShowsTranslation() const = 0;
  virtual void ShowNucleotides() = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsDNA() const = 0;
  virtual void StartDnaAlignment() = 0;
  virtual void StartProteinAlignment() = 0;
  virtual void SetImporting(bool importing) = 0;
  virtual void AppendRow(std::unique_ptr<TSequence> row) = 0;
  // Shows the editor and refreshes its grid.
  virtual void ShowTarget() = 0;
};

// Gives the target (creating the editor without showing it); nullptr when there is none.
using TSequenceImportTargetSource = std::function<ISequenceImportTarget*()>;
// Returns the source it replaces.
TSequenceImportTargetSource SetSequenceImportTargetSource(TSequenceImportTargetSource source);
ISequenceImportTarget* SequenceImportTarget();

}  // namespace kest
