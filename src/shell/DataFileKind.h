#pragma once
// What the opening routines take a file for: the kind its extension names, unless the first bytes of a
// text file plainly show another (a PHYLIP alignment named .phy, a FASTA file named .txt).
#include <string>
#include <string_view>

#include "core/DataFileFormats.h"

namespace kest {

// The kind that the leading text shows (after blanks and a byte-order mark): "#NEXUS", ">", a CLUSTAL
// header, a PHYLIP "taxa sites" line followed by a row, "(" of a Newick tree, the native "#kest" header;
// dffUnknown for anything else.
TDataFileFormat DataFileFormatOfText(std::string_view head);

// Which blocks a NEXUS file begins: sequences (CHARACTERS or DATA) and trees.
struct TNexusBlockKinds {
  bool Characters = false;
  bool Trees = false;
};
TNexusBlockKinds NexusBlockKindsOfFile(const std::string& fileName);

// The kind of the file for opening: byName (by default its extension's kind) when that kind is not one of the
// plain-text data and tree kinds, when the file cannot be read or when its content shows nothing known;
// otherwise the kind its content shows. Reads at most the first few KB.
// A NEXUS file of TREES blocks alone is taken for dffNewick: the tree readers take it.
TDataFileFormat DataFileFormatForOpening(const std::string& fileName, TDataFileFormat byName);
TDataFileFormat DataFileFormatForOpening(const std::string& fileName);

}  // namespace kest
