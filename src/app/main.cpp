#include "app/ProgramMain.h"

int main(int argc, char* argv[]) {
  return kest::ProgramMain(argc, argv);
}
