#pragma once
// What the mutation explorer uses of the main window: its owner and the ancestral-sequence commands.
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {

class TKestForm;
TMutationExplorerHost MutationDiagnosisHost(TKestForm& form);

}  // namespace kest
