/*
 * Runs four registration calls in a fixed order, so that one call at program start sets up the
 * alignment windows.
 */
#include "alignment/ui/AlignmentWindows.h"

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignEditWelcomeDlg.h"
#include "alignment/ui/AlnProgress.h"
#include "alignment/ui/TraceEditForm.h"

namespace kest {

void RegisterAlignmentWindows() {
  RegisterWelcomeForm();
  InstallClustalWWindows();
  RegisterAlignEditMainForm();
  RegisterTraceEditor();
}

}  // namespace kest
