// One libFuzzer target per reader: KEST_FUZZ_READER names the body.
#include <cstdio>
#include <cstdlib>

#include "FuzzReaders.h"

namespace {
kest::fuzz::TFuzzBody Body = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's name is a macro set by the build, so a misspelt one aborts at startup rather than
  // calling a null Body on the first input.
  Body = kest::fuzz::FindFuzzReader(KEST_FUZZ_READER);
  if (!Body) {
    std::fprintf(stderr, "no reader named %s\n", KEST_FUZZ_READER);
    std::abort();
  }
  kest::fuzz::PrepareFuzzProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Body(data, size);
  return 0;
}
