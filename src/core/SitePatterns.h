#pragma once
// Counting the distinct site patterns (columns) of an alignment, and the subsample size they call for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// Distinct columns of the rows (every row at least as long as the first). For each new pattern, adds 1 to
// counts[i] of each sequence i whose character there, upper-cased, is in charSet; counts is not cleared
// (it is extended with zeros when it is shorter than the number of rows).
int32_t CountSitePatterns(const std::vector<std::string>& alignment, const std::string& charSet,
                          TArrayOfInteger& counts);
// The same with patterns told apart by their first 255 characters only: exact for up to 255 sequences.
int32_t CountSitePatternsShortKeys(const std::vector<std::string>& alignment, const std::string& charSet,
                                   TArrayOfInteger& counts);
// Adds 1 to counts[i] for each position i whose character, upper-cased, occurs in charSet.
void CountCharsInSetByPosition(std::string_view column, const std::string& charSet, TArrayOfInteger& counts);
// Percentage of sites per subsample for the pattern count; 100 with a warning in msg when it would be 30 or
// more.
double AdaptiveSamplePercent(int32_t patternCount, bool isAminoAcid, std::string& msg);

}  // namespace kest
