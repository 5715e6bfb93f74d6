/*
 * Installs a callback that runs the taxa-groups dialog modally in outgroup mode and returns
 * whether the user accepted it.
 */
#include "results/ui/OutgroupDialog.h"

#include "formats/ui/TaxaGpsDlg.h"
#include "results/ProcessMLTreeCmds.h"

namespace kest {

void InstallOutgroupDialog() {
  SetOutgroupDialog([] {
    TTaxaGpsDlg dlg;
    dlg.FillGroupsTree(false);
    dlg.SetOutgroupMode();
    dlg.OutgroupCommit = true;
    const bool ok = dlg.exec() == QDialog::Accepted;
    dlg.ClearOutgroupMode();
    return ok;
  });
}

}  // namespace kest
