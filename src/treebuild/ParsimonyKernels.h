#pragma once
// Fitch steps over informative sites packed 64 to a machine word, one bit plane per state: a scalar
// reference and an AVX2 build of the same loops behind one table, chosen at run time.
#include <cstdint>

namespace kest {

// Every word carries one weight (sites are packed by weight class); a cost is the weighted count of sites
// whose two sets share no state.
struct TParsimKernels {
  // dest = Fitch combination of a and b; returns the cost.
  int64_t (*FitchSets)(uint64_t* dest, const uint64_t* a, const uint64_t* b, int32_t words,
                       const int32_t* weights);
  // The cost of combining a and b; stops counting once it reaches bound (the result is then >= bound).
  int64_t (*FitchCost)(const uint64_t* a, const uint64_t* b, int32_t words, const int32_t* weights,
                       int64_t bound);
  // The cost of combining b with the Fitch combination of x and y, bounded like FitchCost.
  int64_t (*FitchCost3)(const uint64_t* b, const uint64_t* x, const uint64_t* y, int32_t words,
                        const int32_t* weights, int64_t bound);
};

// planes is 4 (nucleotides) or 20 (amino acids); vectorised picks the AVX2 build when the processor has it.
const TParsimKernels& GetParsimKernels(int32_t planes, bool vectorised = true);
bool ParsimKernelsHaveAvx2();

// True when a cell of a site holds some but not all of the states of mask (an ambiguity code); a code of 0
// means missing, as in the planes.
inline bool IsPartialCode(uint32_t code, uint32_t mask) {
  code &= mask;
  return code != 0 && code != mask && (code & (code - 1)) != 0;
}

// The steps that a site costs on every tree, or -1 when its length depends on the tree and the site must be
// scored. Codes are state sets within mask; 0 and mask are missing. A site with ambiguity codes costs the
// same on every tree only when the codes can all take one state that leaves at most one state held twice.
int32_t FixedSiteSteps(const uint32_t* codes, int32_t count, uint32_t mask);

}  // namespace kest
