#pragma once
// The taxa-groups dialog as the likelihood launcher's outgroup prompt opens it: on its outgroup page, the
// outgroup lists committed to the taxa when it closes.
namespace kest {

void InstallOutgroupDialog();

}  // namespace kest
