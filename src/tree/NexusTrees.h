#pragma once
// The trees of a NEXUS file's TREES blocks as Newick texts that the Newick reader takes: the TRANSLATE
// table's tokens put back as the names they stand for, the rooting comment [&R] / [&U] read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

struct TNexusTreeText {
  std::string Name;
  std::string Newick;          // ends with ";"
  std::optional<bool> Rooted;  // as the tree's [&R] or [&U] says; empty without either
  int32_t Line = 0;            // of the TREE command, from 1
};

struct TNexusTreesRead {
  std::vector<TNexusTreeText> Trees;
  bool HasCharacters = false;  // a CHARACTERS or DATA block is there too
};

// Whether the text (after a byte-order mark and blanks) begins with "#NEXUS", in any case.
bool IsNexusText(std::string_view text);

// Reads every TREES block; raises EKestError naming the file and line for a damaged TREES block or file.
TNexusTreesRead ReadNexusTrees(std::string_view text, const std::string& fileName = {});

}  // namespace kest
