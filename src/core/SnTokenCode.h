#pragma once
// The vocabulary of the native text data formats: data kinds, matrix layouts, format keys, gene and domain
// words, and the token kinds the lexers hand out.
#include <string>

namespace kest {

enum TSnTokenCode {
  snNoToken,
  snDataType,
  snNucleotide,
  snProtein,
  snDistance,
  snGenotypeFreq,
  snMicrosatellites,
  snAlleleFreq,
  snRestrictionSite,
  snRFLP,
  snRAPD,
  snMutation,
  snTree,
  snDataFormat,
  snContinuous,
  snBlockwise,
  snLowerMatrix,
  snUpperMatrix,
  snColumn,
  snLinear,
  snDomainType,
  snExon,
  snIntron,
  snDomainEnd,
  snCoding,
  snNoncoding,
  snNOtus,
  snNSites,
  snNLoci,
  snNAlleles,
  snNTrees,
  snCodonStart,
  snIndel,
  snMissing,
  snIdentical,
  snDomainName,
  snGeneName,
  snCodeTableName,
  snLocusName,
  snMark,
  snBLenName,
  snConfidenceName,
  snPValueName,
  snStdErrName,
  snNodeFreqName,
  snOtuFreq,
  snCodingDna,
  // Token kinds and value types; they have no keyword text.
  snVariable,
  snOption,
  snCommand,
  snSymbol,
  snString,
  snTreeType,
  snTreeFormat,
  snInvalidBase,
  snBase,
  snInteger,
  snJustChar,
  snFloat,
  snRooted,
  snUnrooted,
  snBoolean
};

constexpr int kSnTokenCodeCount = snBoolean + 1;

// The keyword text of the code; empty for the token kinds.
std::string TokenCodeToString(TSnTokenCode code);
// The enumerator name ("snNucleotide"); empty for a value out of range.
std::string TokenCodeName(TSnTokenCode code);
// The code whose enumerator name ("snDataType") equals the name ignoring case; snNoToken otherwise.
TSnTokenCode StringToTokenCode(const std::string& name);

}  // namespace kest
