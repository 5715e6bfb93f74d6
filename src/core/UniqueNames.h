#pragma once
// One rule where names collide: a repeat of a name is told apart by "(2)", "(3)" ... after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// The first bytes of a UTF-8 text, at most maxBytes, never splitting a character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// Renames every repeat of an earlier name in place: the name with "(k)", k the lowest from 2 that no other
// name bears; with maxBytes above 0 the name is cut first so that the result fits. Returns the positions
// renamed, in order.
std::vector<std::size_t> MakeNamesDistinct(std::vector<std::string>& names, std::size_t maxBytes = 0);
// The same where names that differ only in letter case count as one, as the program's own format reads them;
// a renamed name keeps its letters.
std::vector<std::size_t> MakeNamesDistinctIgnoringCase(std::vector<std::string>& names);

// The warning of a FASTA writer: its readers take a title's first word for the name, so a blank is written
// as "_", and repeats that makes are told apart.
inline constexpr const char* kFastaNamesWarning =
    "A FASTA name ends at the first blank, so these names are written otherwise:";
// The warning of a writer whose readers take names alike but for letter case for one taxon.
inline constexpr const char* kCaseAlikeNamesWarning =
    "Names alike but for letter case are one taxon to the readers of this format, so these names are written "
    "otherwise:";
// The lines "\n\"name\" is written as \"written\"" for every name a writer changed; empty when none is.
std::string NamesWrittenOtherwise(const std::vector<std::string>& names,
                                  const std::vector<std::string>& written);

// MakeNamesDistinct for the names a reader takes from a file, lines[i] the line of names[i]: one warning per
// renamed name, naming both lines.
std::vector<std::string> MakeReadNamesDistinct(std::vector<std::string>& names,
                                               const std::vector<int64_t>& lines);

}  // namespace kest
