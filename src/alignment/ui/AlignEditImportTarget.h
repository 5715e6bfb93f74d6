#pragma once
// The alignment editor as the target of sequences imported from a browser page.

namespace kest {

// Installs the editor as the import target (the editor window is made, not shown, when an import needs it).
void InstallAlignEditImportTarget();

}  // namespace kest
