#pragma once
// The reader of the native sequence format.
#include <string>

#include "formats/Tokenizer.h"

namespace kest {

class TLexSeq {
 public:
  TLexSeq() = default;
  // Raises EKestError "Incomplete OTU command statement" (no "}") or "Invalid OTU command statement"
  // ("}" before "{").
  TOtuMetadata ParseOtuMetadata(const std::string& label) const { return ParseTaxonText(label); }
};

}  // namespace kest
