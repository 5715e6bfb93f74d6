#pragma once
// Display colours of nucleotide and amino-acid letters, as cell backgrounds and as letter colours.
#include <cstdint>

namespace kest {

// 0x00BBGGRR, the colour layout of the drawing settings and spreadsheets.
using TColor = uint32_t;
// The platform's colour for disabled text (a system colour, resolved by the window that draws it).
constexpr TColor clGrayText = 0x80000011;

constexpr TColor RGBToColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// Letters are compared in upper case; an unknown letter gets silver cells and grey text.
TColor NucleotideColor(char c);
TColor AminoAcidColor(char c);
TColor NucleotideTextColor(char c);
TColor AminoAcidTextColor(char c);

}  // namespace kest
