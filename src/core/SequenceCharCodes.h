#pragma once
// The residue encodings the whole program shares (nucleotide and amino-acid index codes, IUPAC bit sets),
// conversions between letters, codes and display texts, and small tests on runs of raw letters.
#include <array>
#include <cstdint>
#include <string>

namespace kest {

// Nucleotide index codes.
constexpr int32_t kNucA = 0;
constexpr int32_t kNucT = 1;
constexpr int32_t kNucC = 2;
constexpr int32_t kNucG = 3;
constexpr int32_t kNucAny = 4;
// Amino-acid index codes run 0..19 in the order of this text; 20 is any residue.
constexpr const char* kAminoOrder = "ACDEFGHIKLMNPQRSTVWY";
constexpr int32_t kAminoAny = 20;

// Nucleotide bit codes; the ambiguity letters are unions of these.
constexpr uint8_t kBitsA = 1;
constexpr uint8_t kBitsT = 2;
constexpr uint8_t kBitsC = 4;
constexpr uint8_t kBitsG = 8;
constexpr uint8_t kBitsNucAll = 255;
// Amino-acid bit codes: residue k of the index order is bit k.
constexpr uint32_t kBitsAminoB = 0x804;
constexpr uint32_t kBitsAminoZ = 0x2008;
constexpr uint32_t kBitsAminoTwenty = 0xFFFFF;
constexpr uint32_t kBitsAminoAll = 0x0FFFFFFF;

// What a stop codon becomes when stops are treated as missing data; like every code of 64 or more it is
// no codon.
constexpr uint8_t kMissingCodonCode = 255;

bool IsAminoAcidChar(char c);
bool IsNucleotideChar(char c);
bool IsValidSiteLabelChar(char c);
bool IsSingleBaseBits(uint32_t bits);

int32_t NucCharToBits(char c);
int32_t AminoCharToBits(char c);
char NucIndexToChar(int32_t index);
// A, T (or U), C and G as 0 to 3, in either case (the order of NucIndexToChar); -1 for any other letter.
int32_t NucCharToIndex(char c);
// A, C, G, T or U in either case: a base that is neither ambiguous nor missing.
bool IsPlainBaseLetter(char c);
// T (or U), C, A and G as 0 to 3, the order of the codon tables; -1 for any other letter.
int TcagIndex(char c);
char AminoIndexToChar(int32_t index);
uint8_t IupacCharToNucBits(char c);
uint32_t AminoCharToResidueBits(char c);
char NucBitsToIupacChar(uint32_t bits);
std::string NucBitsToString(uint32_t bits);
char AminoBitsToChar(uint32_t bits);
std::string AminoBitsToString(uint32_t bits);
std::string AminoAcidThreeLetterCode(char c);
// A 0x00BBGGRR colour.
uint32_t ResidueHighlightColor(char c);

int32_t CountInvalidNucChars(const char* s, int32_t length);
int32_t CountInvalidAminoChars(const char* s, int32_t length);
// Characters coded above "?" (letters, chiefly); gaps, ".", "?" and digits are not residues.
int32_t CountResidueChars(const char* s, int32_t length);
bool HasStopChar(const char* s, int32_t length);
bool ReplaceStopChars(char* s, int32_t length);
// codeTable holds 64 letters; a shorter table translates the codes it lacks to no stop.
bool HasStopCodon(const uint8_t* codons, int32_t length, const std::string& codeTable);
bool ReplaceStopCodons(uint8_t* codons, int32_t length, const std::string& codeTable);

// changes is the minimum number of changes of an uninformative site, 0 for an informative one.
bool IsInformativeNucSite(const char* site, int32_t count, int32_t& changes);
bool IsInformativeAminoSite(const char* site, int32_t count, int32_t& changes);

// One entry per letter A..Z: the letter that stands for its group.
using TRecodingTable = std::array<char, 26>;
// Reads a scheme such as "(AG|CT)"; letters outside every group keep the fill character.
void ParseRecodingScheme(const std::string& scheme, TRecodingTable& table, char fill);
char RecodeChar(char c, const TRecodingTable& table);

}  // namespace kest
