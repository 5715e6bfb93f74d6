#pragma once
// The records of FASTA lines by their header (without ">"), each sequence joined from its lines.
#include <map>
#include <string>

#include "core/StringList.h"

namespace kest::test {

inline std::map<std::string, std::string> FastaRecords(const TStringList& lines) {
  std::map<std::string, std::string> records;
  std::string head;
  for (int i = 0; i < lines.Count(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '>')
      head = lines[i].substr(1);
    else
      records[head] += lines[i];
  }
  return records;
}

}  // namespace kest::test
