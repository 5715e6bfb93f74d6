#pragma once
// The reader of the native sequence format. Declared here with its taxon-label metadata parser, which
// works without a file; the data-file reading completes it.
#include <array>
#include <string>

namespace kest {

// What a taxon label such as "Homo sapiens_{group=A|year=2003}" holds.
struct TOtuMetadata {
  std::string Name;
  // Values of the keys "group", "species", "population", "continent", "country", "city", "year",
  // "month", "day" and "time", in this order; empty when absent.
  std::array<std::string, 10> Values;
  bool IsOutgroup = false;
};

class TLexSeq {
 public:
  TLexSeq() = default;
  // Raises EKestError "Incomplete OTU command statement" (no "}") or "Invalid OTU command statement"
  // ("}" before "{").
  TOtuMetadata ParseOtuMetadata(const std::string& label) const;
};

}  // namespace kest
