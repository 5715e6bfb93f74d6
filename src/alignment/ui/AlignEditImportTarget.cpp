/*
 * Lets an importer of sequences drive the alignment editor through the ISequenceImportTarget
 * interface. A source function is installed once; when called, it gets or makes the editor window,
 * binds it to one static adapter and returns that. The adapter forwards to the form's DNA grid,
 * pages and actions.
 */
#include "alignment/ui/AlignEditImportTarget.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include "alignment/SequenceImportTarget.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "data/D_Sequences.h"

namespace kest {

namespace {

class TAlignEditImportTarget : public ISequenceImportTarget {
 public:
  void Bind(TAlignEditMainForm* form) { FForm = form; }
  bool Aligning() const override { return FForm->Aligning(); }
  bool ShowsTranslation() const override { return FForm->PageControl1()->currentIndex() == 1; }
  void ShowNucleotides() override {
    if (QAction* a = FForm->Action("ActionTranslate"); a->isEnabled()) a->trigger();
    FForm->PageControl1()->setCurrentIndex(0);
  }
  bool IsEmpty() const override { return FForm->DnaGrid()->IsEmpty(); }
  bool IsDNA() const override { return FForm->DnaGrid()->IsDNA(); }
  void StartDnaAlignment() override { FForm->Action("DNAMenuItem")->trigger(); }
  void StartProteinAlignment() override { FForm->Action("ProteinMenuItem")->trigger(); }
  // Repainting is off during an import, so that the rows appended one by one do not redraw the
  // grid.
  void SetImporting(bool importing) override { FForm->DnaGrid()->setUpdatesEnabled(!importing); }
  void AppendRow(std::unique_ptr<TSequence> row) override {
    FForm->DnaGrid()->AppendSequence(std::move(row));
  }
  void ShowTarget() override {
    GetAlignEditMainForm(true);
    FForm->PageControl1()->setVisible(true);
    FForm->DnaGrid()->Refresh();
    FForm->UpdateActions(true);
  }

 private:
  // Null once the window is deleted; the source function binds the live window on its next call.
  QPointer<TAlignEditMainForm> FForm;
};

}  // namespace

void InstallAlignEditImportTarget() {
  SetSequenceImportTargetSource([]() -> ISequenceImportTarget* {
    static TAlignEditImportTarget target;
    TAlignEditMainForm* form = GetAlignEditMainForm(false);
    if (!form) return nullptr;
    target.Bind(form);
    return &target;
  });
}

}  // namespace kest
