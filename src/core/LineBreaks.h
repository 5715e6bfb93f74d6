#pragma once
// The search for the end of a line in a file's bytes, sixteen bytes at a look: the lines of alignments are
// short, and one look for every byte that ends one costs less than a search for each.

namespace kest {

// The first CR, LF or other at or after p; end when there is none.
const char* FindLineBreak(const char* p, const char* end, char other);

}  // namespace kest
