#pragma once
// The prepared sequences that the distance computers read: one buffer of state codes per taxon.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// Nucleotide state codes of the prepared data.
constexpr uint8_t NucStateA = 0;
constexpr uint8_t NucStateT = 1;  // U is stored as T
constexpr uint8_t NucStateC = 2;
constexpr uint8_t NucStateG = 3;
constexpr uint8_t NucStateN = 4;  // any state that is not one of the four bases

// One string of state codes per taxon, all of the same length; the data subset of an analysis fills it.
using TDistSeqList = std::vector<std::string>;

// The state code of one nucleotide letter (either case); gaps, ambiguities and anything else give N.
uint8_t NucleotideStateCode(char letter);
// A sequence text as state codes.
std::string EncodeNucleotides(const std::string& text);

}  // namespace kest
