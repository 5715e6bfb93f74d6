#pragma once
// Display colours of nucleotide and amino-acid letters, as cell backgrounds and as letter colours.
#include <cstdint>

#include "core/KestConsts.h"

namespace kest {

// Letters are compared in upper case; an unknown letter gets silver cells and grey text.
TColor NucleotideColor(char c);
TColor AminoAcidColor(char c);
TColor NucleotideTextColor(char c);
TColor AminoAcidTextColor(char c);

}  // namespace kest
