#pragma once
// One rule where names collide: a repeat of a name is told apart by "(2)", "(3)" ... after it.
#include <cstddef>
#include <string>
#include <vector>

namespace kest {

// The first bytes of a UTF-8 text, at most maxBytes, never splitting a character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// Renames every repeat of an earlier name in place: the name with "(k)", k the lowest from 2 that no other
// name bears; with maxBytes above 0 the name is cut first so that the result fits. Returns the positions
// renamed, in order.
std::vector<std::size_t> MakeNamesDistinct(std::vector<std::string>& names, std::size_t maxBytes = 0);

}  // namespace kest
