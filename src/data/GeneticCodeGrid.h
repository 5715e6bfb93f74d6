#pragma once
// The rules of the code-table editor that do not depend on a window: where each codon stands in the
// classic genetic-code grid and which entry of its amino-acid list stands for a letter.
#include <array>
#include <string>

namespace kest {

// The 21 entries of each codon's list: "***" (stop), then the three-letter codes from "Ala" to "Val".
constexpr int kAminoItemCount = 21;
const std::array<const char*, kAminoItemCount>& AminoItemCaptions();
// A letter's entry (upper case; any other character is the stop entry 0).
int AminoItemIndexOfLetter(char letter);
// The letter of an entry; '*' for 0 and for any index outside 1..20.
char AminoLetterOfItemIndex(int index);
// The 1-based number of the list that shows a codon (16 x first + 4 x third + second + 1): lists stand in
// rows of four by first and third base, columns by the second base.
int CodonListNumber(int codon);

}  // namespace kest
