#pragma once
// Reads taxon names and residues back from native-format text in tests, and the peer's expected residues.
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "formats/LexSeq.h"
#include "support/TestSupport.h"

namespace kest::test {

using TNamedRows = std::vector<std::pair<std::string, std::string>>;

// "#name" or "#'quoted name'" starts a taxon; "!" commands and the "#kest" tag are skipped; blanks between
// residues dropped.
inline TNamedRows NativeTextRows(const TStringList& lines) {
  TNamedRows rows;
  bool header = true;
  for (const std::string& line : lines) {
    if (header) {
      header = false;
      continue;
    }
    if (line.empty() || line[0] == '!') continue;
    if (line[0] == '#') {
      std::string name = line.substr(1);
      if (name.size() > 1 && name[0] == '\'') {
        std::string unquoted;
        for (size_t k = 1; k + 1 < name.size(); ++k) {
          unquoted += name[k];
          if (name[k] == '\'') ++k;
        }
        name = unquoted;
      }
      rows.emplace_back(name, "");
      continue;
    }
    if (rows.empty()) continue;
    for (char c : line)
      if (static_cast<unsigned char>(c) > ' ') rows.back().second += c;
  }
  return rows;
}

// The taxa and sequences the native reader reads from the text; a text without a Format command is read
// as nucleotides with "-", "." and "?".
inline TNamedRows NativeReaderRows(const TStringList& lines) {
  TLexSeq lexer;
  lexer.OpenLines(lines);
  lexer.ReadHeader();
  if (!lexer.FormatSeen) {
    lexer.DataType = snNucleotide;
    lexer.GapSym = '-';
    lexer.IdenticalSym = '.';
    lexer.MissingSym = '?';
  }
  lexer.Read();
  TNamedRows rows;
  for (int32_t i = 0; i < lexer.NoOfOtus(); ++i) rows.emplace_back(lexer.GetOtuName(i), lexer.GetSequence(i));
  return rows;
}

// A ".expected" fixture: one "name TAB residues" line per taxon.
inline TNamedRows ExpectedRows(const std::string& fixture) {
  TStringList lines;
  lines.LoadFromFile(DataPath(fixture).string());
  TNamedRows rows;
  for (const std::string& line : lines) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return rows;
}

}  // namespace kest::test
