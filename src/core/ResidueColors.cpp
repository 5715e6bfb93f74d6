#include "core/ResidueColors.h"

#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr TColor Hex(uint32_t rrggbb) {
  return RGBToColor(static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8),
                    static_cast<uint8_t>(rrggbb));
}

}  // namespace

TColor NucleotideColor(char c) {
  switch (UpCase(c)) {
    case '-':
      return Hex(0xFFFFFF);
    case 'A':
      return Hex(0x3CC63C);
    case 'C':
      return Hex(0x55D7FF);
    case 'G':
      return Hex(0xB652F7);
    case 'T':
    case 'U':
      return Hex(0xF46060);
    default:
      return Hex(0xC0C0C0);
  }
}

TColor AminoAcidColor(char c) {
  switch (UpCase(c)) {
    case '-':
      return Hex(0xFFFFFF);
    case 'A':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'V':
      return Hex(0xFFEE52);
    case 'C':
      return Hex(0xD3D385);
    case 'D':
    case 'E':
      return Hex(0xF46060);
    case 'G':
      return Hex(0xB652F7);
    case 'H':
      return Hex(0x61F8FF);
    case 'K':
    case 'P':
    case 'R':
      return Hex(0x55D7FF);
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'W':
      return Hex(0x3CC63C);
    case 'Y':
      return Hex(0xB9FF55);
    default:
      return Hex(0xC0C0C0);
  }
}

TColor NucleotideTextColor(char c) {
  switch (UpCase(c)) {
    case '-':
      return Hex(0x000000);
    case 'A':
      return Hex(0x008000);
    case 'C':
      return Hex(0x0000FF);
    case 'G':
      return Hex(0xFF00FF);
    case 'T':
    case 'U':
      return Hex(0xFF0000);
    default:
      return clGrayText;
  }
}

TColor AminoAcidTextColor(char c) {
  switch (UpCase(c)) {
    case '-':
      return Hex(0x000000);
    case 'A':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'V':
      return Hex(0xC9BC04);
    case 'C':
      return Hex(0x808000);
    case 'D':
    case 'E':
      return Hex(0xFF0000);
    case 'G':
      return Hex(0xFF00FF);
    case 'H':
      return Hex(0x008080);
    case 'K':
    case 'P':
    case 'R':
      return Hex(0x0000FF);
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'W':
      return Hex(0x008000);
    case 'Y':
      return Hex(0x00FF00);
    default:
      return clGrayText;
  }
}

}  // namespace kest
