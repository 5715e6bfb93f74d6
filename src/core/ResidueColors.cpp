/*
 * Looks up a letter's colour in two steps: a switch sorts the letter into a group, and the group
 * indexes a table of cell or text colours. Cells and text share the groups, so letters with the
 * same cell colour also have the same text colour.
 */
#include "core/ResidueColors.h"

#include "core/PascalRtl.h"

namespace kest {

namespace {

// Splits a web-style colour into its bytes; each cast keeps the low 8 bits. 0x3CC63C gives red
// 0x3C, green 0xC6 and blue 0x3C.
constexpr TColor Hex(uint32_t rrggbb) {
  return RGBToColor(static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8),
                    static_cast<uint8_t>(rrggbb));
}

// Letters that share a colour, as cells and as text alike: a gap, the residues, then an unknown letter.
enum TNucleotideGroup { ngGap, ngA, ngC, ngG, ngTU, ngOther, NucleotideGroupCount };
// The order here is the order of the entries in both amino-acid tables, and the last enumerator is
// their size. A new group needs an entry at the same place in each: a missing one at the end
// compiles and is zero-filled.
enum TAminoAcidGroup {
  agGap,
  agAFILMV,
  agC,
  agDE,
  agG,
  agH,
  agKPR,
  agNQSTW,
  agY,
  agOther,
  AminoAcidGroupCount
};

TNucleotideGroup NucleotideGroup(char c) {
  switch (UpCase(c)) {
    case '-':
      return ngGap;
    case 'A':
      return ngA;
    case 'C':
      return ngC;
    case 'G':
      return ngG;
    // T and U share a group, so DNA and RNA look alike.
    case 'T':
    case 'U':
      return ngTU;
    default:
      return ngOther;
  }
}

TAminoAcidGroup AminoAcidGroup(char c) {
  switch (UpCase(c)) {
    case '-':
      return agGap;
    case 'A':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'V':
      return agAFILMV;
    case 'C':
      return agC;
    case 'D':
    case 'E':
      return agDE;
    case 'G':
      return agG;
    case 'H':
      return agH;
    case 'K':
    case 'P':
    case 'R':
      return agKPR;
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'W':
      return agNQSTW;
    case 'Y':
      return agY;
    // Ambiguity codes such as B, Z and X, and signs such as '*' or '.', end here; only '-' is a
    // gap.
    default:
      return agOther;
  }
}

constexpr TColor kNucleotideCells[NucleotideGroupCount] = {Hex(0xFFFFFF), Hex(0x3CC63C), Hex(0x55D7FF),
                                                           Hex(0xB652F7), Hex(0xF46060), Hex(0xC0C0C0)};
constexpr TColor kNucleotideText[NucleotideGroupCount] = {Hex(0x000000), Hex(0x008000), Hex(0x0000FF),
                                                          Hex(0xFF00FF), Hex(0xFF0000), clGrayText};
constexpr TColor kAminoAcidCells[AminoAcidGroupCount] = {
    Hex(0xFFFFFF), Hex(0xFFEE52), Hex(0xD3D385), Hex(0xF46060), Hex(0xB652F7),
    Hex(0x61F8FF), Hex(0x55D7FF), Hex(0x3CC63C), Hex(0xB9FF55), Hex(0xC0C0C0)};
constexpr TColor kAminoAcidText[AminoAcidGroupCount] = {
    Hex(0x000000), Hex(0xC9BC04), Hex(0x808000), Hex(0xFF0000), Hex(0xFF00FF),
    Hex(0x008080), Hex(0x0000FF), Hex(0x008000), Hex(0x00FF00), clGrayText};

}  // namespace

TColor NucleotideColor(char c) {
  // The index is in range for any char, since the switch has a default.
  return kNucleotideCells[NucleotideGroup(c)];
}

TColor AminoAcidColor(char c) {
  return kAminoAcidCells[AminoAcidGroup(c)];
}

TColor NucleotideTextColor(char c) {
  return kNucleotideText[NucleotideGroup(c)];
}

TColor AminoAcidTextColor(char c) {
  return kAminoAcidText[AminoAcidGroup(c)];
}

}  // namespace kest
