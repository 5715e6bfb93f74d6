#pragma once
// Cheap syntactic checks of Newick text before it reaches the tree reader, and a helper that joins a tree
// and one more taxon under a new root.
#include <optional>
#include <string>

#include "core/ReadQuestion.h"

namespace kest {

// The argument is a file name when such a file exists, else the Newick text itself. Asks whether to add
// a missing ";" (false when declined), then runs NewickStructureCheck on the text without white space.
bool CheckNewickSemicolon(const std::string& fileNameOrText);
// The same check asking nobody: a missing ";" takes its answer ("Semicolon Missing") from answers, else
// the check stops with the question and passed false.
std::optional<TReadQuestion> CheckNewickSemicolonWith(const std::string& fileNameOrText,
                                                      const TReadAnswers& answers, bool& passed);

// Parentheses pair up, every group has a comma since its "(", and every ";" closes at least one group;
// comments in square brackets and quoted labels are skipped. Deliberately coarse: "(A);" fails, finer
// checks belong to the tree reader.
bool NewickStructureCheck(const std::string& newick);

// "(" + the tree up to its first ";" + "," + the name + ");". A tree without ";" is taken whole and the
// warning for the caller to show says so; otherwise the warning is empty.
std::string AddTaxonToNewick(const std::string& tree, const std::string& taxonName, std::string& warning);

}  // namespace kest
