#pragma once
// What the opening routines take a file for: the kind its extension names, unless the first bytes of a
// text file plainly show another (a PHYLIP alignment named .phy, a FASTA file named .txt).
#include <string>

#include "core/DataFileFormats.h"

namespace kest {

// Which blocks a NEXUS file begins: sequences (CHARACTERS or DATA) and trees.
struct TNexusBlockKinds {
  bool Characters = false;
  bool Trees = false;
};
TNexusBlockKinds NexusBlockKindsOfFile(const std::string& fileName);

// The kind of the file for opening: byName (by default its extension's kind) when content may not decide
// that kind (core's ContentMayDecideKind), when the file cannot be read or when its content shows nothing
// known (DataFileFormatOfText); otherwise the kind its content shows. Reads at most the first few KB.
// A NEXUS file of TREES blocks alone is taken for dffNewick: the tree readers take it.
TDataFileFormat DataFileFormatForOpening(const std::string& fileName, TDataFileFormat byName);
TDataFileFormat DataFileFormatForOpening(const std::string& fileName);

}  // namespace kest
