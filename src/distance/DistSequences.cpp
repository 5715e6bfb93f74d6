/*
 * Maps nucleotide letters to one-byte state codes, keeping each site at its index.
 */
#include "distance/DistSequences.h"

namespace kest {

uint8_t NucleotideStateCode(char letter) {
  switch (letter) {
    case 'A':
    case 'a':
      return NucStateA;
    case 'T':
    case 't':
    case 'U':
    case 'u':
      return NucStateT;
    case 'C':
    case 'c':
      return NucStateC;
    case 'G':
    case 'g':
      return NucStateG;
    default:
      return NucStateN;
  }
}

// ACGU becomes the bytes 0, 2, 3, 1; the zero byte for A means the result must be read by its
// length.
std::string EncodeNucleotides(const std::string& text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(NucleotideStateCode(text[i]));
  return out;
}

}  // namespace kest
