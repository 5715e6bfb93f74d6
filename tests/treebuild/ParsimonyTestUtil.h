#pragma once
// Shared helpers of the parsimony tests: the simulated alignments, peer trees and peer values under
// tests/data/pars, and coded rows.
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/MPTree.h"

namespace kest::test {

struct TAlignment {
  std::vector<std::string> Names;
  std::vector<std::string> Seqs;
  TStringList NameList() const {
    TStringList list;
    for (const auto& s : Names) list.Add(s);
    return list;
  }
};

// PHYLIP sequential text as the fixture scripts write it (name, blank, the whole sequence).
inline TAlignment ReadPhylip(const std::string& file) {
  std::ifstream in(DataPath("pars/" + file));
  TAlignment a;
  int n = 0, m = 0;
  in >> n >> m;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    a.Names.push_back(name);
    a.Seqs.push_back(seq);
  }
  return a;
}

// Nucleotide bit codes, one byte per site and taxon.
inline TParsimRows NucRows(const std::vector<std::string>& seqs) {
  TParsimRows rows;
  for (const auto& s : seqs) {
    TParsimRow row;
    for (char c : s) row.Bytes.push_back(IupacCharToNucBits(c));
    row.Bytes.push_back(0);
    rows.push_back(row);
  }
  return rows;
}

// Amino-acid bit codes, one 32-bit word per site and taxon.
inline TParsimRows AminoRows(const std::vector<std::string>& seqs) {
  TParsimRows rows;
  for (const auto& s : seqs) {
    TParsimRow row;
    for (char c : s) row.Words.push_back(AminoCharToResidueBits(c));
    row.Words.push_back(0);
    rows.push_back(row);
  }
  return rows;
}

inline std::string ReadText(const std::string& file) {
  std::ifstream in(DataPath("pars/" + file));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "key value" lines of a peer result file.
inline std::map<std::string, std::string> ReadPeerValues(const std::string& file) {
  std::map<std::string, std::string> values;
  std::istringstream in(ReadText(file));
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    if (sp != std::string::npos) values[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return values;
}

// The top-level trifurcation of an unrooted Newick tree becomes a binary root.
inline std::string ResolveBasalTrifurcation(std::string text) {
  int depth = 0;
  std::vector<size_t> commas;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == ',' && depth == 1) commas.push_back(i);
  }
  if (commas.size() != 2) return text;
  const size_t open = text.find('(');
  return text.substr(0, open + 1) + "(" + text.substr(open + 1, commas[1] - open - 1) + ")" +
         text.substr(commas[1]);
}

inline std::unique_ptr<TTreeData> ReadPeerTree(const std::string& file, const TAlignment& a) {
  TTreeList list;
  const TStringList names = a.NameList();
  if (!list.ImportFromNewick(ResolveBasalTrifurcation(ReadText(file)), &names)) return nullptr;
  return list.ExtractTree(0);
}

}  // namespace kest::test
