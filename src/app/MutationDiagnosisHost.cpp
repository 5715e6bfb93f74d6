/*
 * Gives the mutation explorer the main window as its owner and two command callbacks that keep a
 * plain pointer to that window, so it must outlive them.
 */
#include "app/MutationDiagnosisHost.h"

#include "app/KestMainForm.h"

namespace kest {

TMutationExplorerHost MutationDiagnosisHost(TKestForm& form) {
  TMutationExplorerHost host;
  host.MainWindow = &form;
  TKestForm* f = &form;
  host.AncestralSeqsML = [f](QObject* sender) { f->AncestralSeqsMLActionExecute(sender); };
  host.AncestralSeqsMP = [f](QObject* sender) { f->AncestralSeqsMPActionExecute(sender); };
  return host;
}

}  // namespace kest
