#include "app/ProgramMain.h"
#include "app/VelmoraResults.h"
#include "app/browser/KestBrowserForm.h"
#include "core/HeapPolicy.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "shell/ui/web/WebEngineRuntime.h"

int main(int argc, char* argv[]) {
  kest::RequestHugePageHeap(argv);
  // Before any thread starts: nothing may read the environment while it is written.
  kest::PrepareBrowserEnvironment(argc > 0 ? argv[0] : "");
  // The embedded browser is linked into the program alone, so it is installed here.
  kest::InstallBrowserRuntime();
  kest::RegisterHtmlOptionsDialog();
  kest::InstallBrowserWindows();
  kest::InstallVelmoraGridWindow();
  return kest::ProgramMain(argc, argv);
}
