/*
 * Translates between amino-acid letters and list entries and numbers the codon lists; the captions
 * and kItemLetters share one order, so an entry's index fits both.
 */
#include "data/GeneticCodeGrid.h"

#include <cctype>
#include <cstring>

namespace kest {

namespace {

constexpr char kItemLetters[] = "*ARNDCQEGHILKMFPSTWYV";

}  // namespace

const std::array<const char*, kAminoItemCount>& AminoItemCaptions() {
  static const std::array<const char*, kAminoItemCount> captions = {
      "***", "Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile",
      "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};
  return captions;
}

int AminoItemIndexOfLetter(char letter) {
  // strchr would also find the closing null and give 21, one past the last entry.
  if (letter == '\0') return 0;
  const char* p = std::strchr(kItemLetters + 1, letter);
  return p ? static_cast<int>(p - kItemLetters) : 0;
}

char AminoLetterOfItemIndex(int index) {
  return index >= 1 && index < kAminoItemCount ? kItemLetters[index] : '*';
}

int CodonListNumber(int codon) {
  const int first = codon / 16, second = codon / 4 % 4, third = codon % 4;
  // Codon 14 has bases 0, 3 and 2 and gives 0 + 8 + 3 + 1 = 12.
  return 16 * first + 4 * third + second + 1;
}

}  // namespace kest
