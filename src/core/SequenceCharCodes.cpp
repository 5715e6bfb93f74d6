/*
 * Translates residue letters to index codes, bit sets and display texts and back, and scans runs
 * of raw letters or codon codes. The functions keep no state, so they can be called in any order;
 * a recoding table alone has to be filled by the parser before letters are looked up in it. Input
 * that is not recognised does not raise an error: it ends in a catch-all such as the any-residue
 * code, -1 or "?". Bases have two index orders here, A T C G and T C A G, which must not be mixed.
 */
#include "core/SequenceCharCodes.h"

#include <cstring>

namespace kest {

namespace {

char Up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A site is informative when at least two different residues each occur twice or more. "AACCG"
// qualifies and sets changes to 0. "AAACG" has only one repeated residue, so changes is 5 counted
// less the 3 of the commonest, 2. Characters that fail isResidue enter neither number.
template <class Test>
bool InformativeSite(const char* site, int32_t count, int32_t& changes, Test isResidue) {
  int32_t counts[256] = {};
  int32_t counted = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char c = Up(site[i]);
    if (!isResidue(c)) continue;
    ++counts[static_cast<unsigned char>(c)];
    ++counted;
  }
  int32_t repeated = 0;
  int32_t largest = 0;
  for (int32_t n : counts) {
    if (n > 1) ++repeated;
    if (n > largest) largest = n;
  }
  const bool informative = repeated >= 2;
  changes = informative ? 0 : counted - largest;
  return informative;
}

}  // namespace

bool IsAminoAcidChar(char c) {
  c = Up(c);
  // strchr also matches the terminating zero of the text, so '\0' has to be ruled out first.
  return c != '\0' && std::strchr(kAminoOrder, c) != nullptr;
}

bool IsNucleotideChar(char c) {
  switch (Up(c)) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'U':
      return true;
    default:
      return false;
  }
}

bool IsValidSiteLabelChar(char c) {
  return c == '*' || c == '+' || c == '-' || c == '_' || IsDigit(c) || IsLetter(c);
}

bool IsSingleBaseBits(uint32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// Despite the name this returns the index codes 0 to 4, not bit sets; IupacCharToNucBits gives
// those. Ambiguity letters and gaps become kNucAny.
int32_t NucCharToBits(char c) {
  switch (Up(c)) {
    case 'A':
      return kNucA;
    case 'T':
    case 'U':
      return kNucT;
    case 'C':
      return kNucC;
    case 'G':
      return kNucG;
    default:
      return kNucAny;
  }
}

int32_t AminoCharToBits(char c) {
  c = Up(c);
  if (c == '\0') return kAminoAny;
  const char* p = std::strchr(kAminoOrder, c);
  // The offset in kAminoOrder is the code itself: 'D' stands third and gives 2.
  return p ? static_cast<int32_t>(p - kAminoOrder) : kAminoAny;
}

char NucIndexToChar(int32_t index) {
  static const char kLetters[] = "ATCGN";
  return (index >= 0 && index <= 4) ? kLetters[index] : '?';
}

int32_t NucCharToIndex(char c) {
  switch (Up(c)) {
    case 'A':
      return 0;
    case 'T':
    case 'U':
      return 1;
    case 'C':
      return 2;
    case 'G':
      return 3;
    default:
      return -1;
  }
}

bool IsPlainBaseLetter(char c) {
  return NucCharToIndex(c) >= 0;
}

int TcagIndex(char c) {
  switch (c) {
    case 'T':
    case 'U':
    case 't':
    case 'u':
      return 0;
    case 'C':
    case 'c':
      return 1;
    case 'A':
    case 'a':
      return 2;
    case 'G':
    case 'g':
      return 3;
    default:
      return -1;
  }
}

// The any-residue code 20 is shown as X, while a number outside 0 to 20 gives "?".
char AminoIndexToChar(int32_t index) {
  if (index >= 0 && index < 20) return kAminoOrder[index];
  return index == kAminoAny ? 'X' : '?';
}

// Each ambiguity letter is the union of its bases: R is A or G, 1 + 8 = 9. N, gaps and unknown
// characters share the default, 255 rather than 15.
uint8_t IupacCharToNucBits(char c) {
  switch (Up(c)) {
    case 'A':
      return 1;
    case 'T':
    case 'U':
      return 2;
    case 'W':
      return 3;
    case 'C':
      return 4;
    case 'M':
      return 5;
    case 'Y':
      return 6;
    case 'H':
      return 7;
    case 'G':
      return 8;
    case 'R':
      return 9;
    case 'K':
      return 10;
    case 'D':
      return 11;
    case 'S':
      return 12;
    case 'V':
      return 13;
    case 'B':
      return 14;
    default:
      return kBitsNucAll;
  }
}

uint32_t AminoCharToResidueBits(char c) {
  c = Up(c);
  // B (D or N, bits 2 and 11) and Z (E or Q, bits 3 and 13) are not in kAminoOrder, so the index
  // lookup below would widen them to any residue.
  if (c == 'B') return kBitsAminoB;
  if (c == 'Z') return kBitsAminoZ;
  const int32_t index = AminoCharToBits(c);
  return index < 20 ? (1u << index) : kBitsAminoAll;
}

char NucBitsToIupacChar(uint32_t bits) {
  // The position in this text is the bit set, so its order must match the values of
  // IupacCharToNucBits: position 9 is R.
  static const char kLetters[] = "?ATWCMYHGRKDSVBN";
  if (bits <= 15) return kLetters[bits];
  return bits == 255 ? 'X' : '?';
}

// Lists the bases in bit order, so 9 gives "AG"; an empty set gives an empty string.
std::string NucBitsToString(uint32_t bits) {
  if (bits >= 255) return "?";
  std::string s;
  if (bits & kBitsA) s += 'A';
  if (bits & kBitsT) s += 'T';
  if (bits & kBitsC) s += 'C';
  if (bits & kBitsG) s += 'G';
  return s;
}

// Only exact sets have a letter: a single residue, B, Z or all twenty. Another mixture, such as D
// with E (0xC), gives "?".
char AminoBitsToChar(uint32_t bits) {
  if (bits == kBitsAminoB) return 'B';
  if (bits == kBitsAminoZ) return 'Z';
  if (bits == kBitsAminoTwenty) return 'X';
  for (int k = 0; k < 20; ++k)
    if (bits == (1u << k)) return kAminoOrder[k];
  return '?';
}

// Spells a set out in index order, so the bits of B, 0x804, give "DN".
std::string AminoBitsToString(uint32_t bits) {
  if (bits >= kBitsAminoAll) return "?";
  std::string s;
  for (int k = 0; k < 20; ++k)
    if (bits & (1u << k)) s += kAminoOrder[k];
  return s;
}

// The case is not folded here: a lower-case letter gets "***", as do the stop sign and ambiguity
// letters.
std::string AminoAcidThreeLetterCode(char c) {
  switch (c) {
    case 'A':
      return "Ala";
    case 'R':
      return "Arg";
    case 'N':
      return "Asn";
    case 'D':
      return "Asp";
    case 'C':
      return "Cys";
    case 'Q':
      return "Gln";
    case 'E':
      return "Glu";
    case 'G':
      return "Gly";
    case 'H':
      return "His";
    case 'I':
      return "Ile";
    case 'L':
      return "Leu";
    case 'K':
      return "Lys";
    case 'M':
      return "Met";
    case 'F':
      return "Phe";
    case 'P':
      return "Pro";
    case 'S':
      return "Ser";
    case 'T':
      return "Thr";
    case 'W':
      return "Trp";
    case 'Y':
      return "Tyr";
    case 'V':
      return "Val";
    default:
      return "***";
  }
}

// The low byte is red, so 0x0000FF is red, 0xFF0000 blue and 0x00FFFF yellow.
uint32_t ResidueHighlightColor(char c) {
  switch (Up(c)) {
    case 'A':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'V':
      return 0x00FFFF;
    case 'C':
      return 0x008080;
    case 'D':
    case 'E':
      return 0x0000FF;
    case 'G':
      return 0xFF00FF;
    case 'H':
      return 0x808000;
    case 'K':
    case 'P':
    case 'R':
      return 0xFF0000;
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'U':
    case 'W':
      return 0x008000;
    case 'Y':
      return 0x00FF00;
    default:
      return 0xFFFFFF;
  }
}

// Gaps, "?" and ambiguity letters such as N count as invalid too.
int32_t CountInvalidNucChars(const char* s, int32_t length) {
  int32_t n = 0;
  for (int32_t i = 0; i < length; ++i)
    if (!IsNucleotideChar(s[i])) ++n;
  return n;
}

int32_t CountInvalidAminoChars(const char* s, int32_t length) {
  int32_t n = 0;
  for (int32_t i = 0; i < length; ++i)
    if (!IsAminoAcidChar(s[i])) ++n;
  return n;
}

int32_t CountResidueChars(const char* s, int32_t length) {
  int32_t n = 0;
  // Compared as unsigned, so bytes above 127 count as residues whether or not char is signed.
  for (int32_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(s[i]) > static_cast<unsigned char>('?')) ++n;
  return n;
}

bool HasStopChar(const char* s, int32_t length) {
  return std::memchr(s, '*', length) != nullptr;
}

bool ReplaceStopChars(char* s, int32_t length) {
  bool any = false;
  for (int32_t i = 0; i < length; ++i)
    if (s[i] == '*') {
      s[i] = '?';
      any = true;
    }
  return any;
}

namespace {
bool IsStopCode(uint8_t code, const std::string& codeTable) {
  // The size test must come before the lookup, as it keeps a short table from being read past its
  // end.
  return code < 64 && code < codeTable.size() && codeTable[code] == '*';
}
}  // namespace

bool HasStopCodon(const uint8_t* codons, int32_t length, const std::string& codeTable) {
  for (int32_t i = 0; i < length; ++i)
    if (IsStopCode(codons[i], codeTable)) return true;
  return false;
}

// Changes the codes in place and tells whether there was a stop. The replacement is above 63, so a
// second pass finds nothing.
bool ReplaceStopCodons(uint8_t* codons, int32_t length, const std::string& codeTable) {
  bool any = false;
  for (int32_t i = 0; i < length; ++i)
    if (IsStopCode(codons[i], codeTable)) {
      codons[i] = kMissingCodonCode;
      any = true;
    }
  return any;
}

bool IsInformativeNucSite(const char* site, int32_t count, int32_t& changes) {
  return InformativeSite(site, count, changes, IsNucleotideChar);
}

bool IsInformativeAminoSite(const char* site, int32_t count, int32_t& changes) {
  return InformativeSite(site, count, changes, IsAminoAcidChar);
}

// The first letter of a group stands for the whole group: "(AG|CT)" maps A and G to A, C and T to
// C. Text before the bracket is skipped, and without a bracket the table holds only the fill.
void ParseRecodingScheme(const std::string& scheme, TRecodingTable& table, char fill) {
  table.fill(fill);
  std::size_t i = scheme.find('(');
  if (i == std::string::npos) return;
  char representative = '\0';
  for (++i; i < scheme.size() && scheme[i] != ')'; ++i) {
    const char c = scheme[i];
    if (c == '|') {
      // The next letter found starts a new group and becomes its representative.
      representative = '\0';
      continue;
    }
    if (!IsLetter(c)) continue;
    const char letter = Up(c);
    if (representative == '\0') representative = letter;
    char& entry = table[letter - 'A'];
    // Only an entry that still holds the fill is set, so a letter repeated in a later group
    // normally stays in its first one.
    if (entry == fill) entry = representative;
  }
}

char RecodeChar(char c, const TRecodingTable& table) {
  // The letter test keeps the index within 0 to 25. Gaps and other signs pass unchanged, and
  // lower-case letters get the same entry as upper-case ones.
  return IsLetter(c) ? table[Up(c) - 'A'] : c;
}

}  // namespace kest
