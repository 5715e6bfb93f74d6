/*
 * Requests the huge-page heap before ProgramMain starts, then returns ProgramMain's result.
 */
#include "app/ProgramMain.h"
#include "core/HeapPolicy.h"

int main(int argc, char* argv[]) {
  kest::RequestHugePageHeap(argv);
  return kest::ProgramMain(argc, argv);
}
