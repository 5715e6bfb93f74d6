/*
 * Translates token codes to two kinds of text and one of them back. Two tables indexed directly by
 * the enumerator value hold the keyword and the enumerator name, so their order must follow the
 * enum. The range checks in the lookups keep a code from reading past its table. The reverse
 * search uses the names only, which makes it the inverse of the name lookup and not of the keyword
 * lookup.
 */
#include "core/SnTokenCode.h"

#include "core/PascalRtl.h"

namespace kest {

namespace {

// Entry i is the text for the enumerator of value i: snNOtus is 26 and finds "num_otus". Only
// codes up to snCodingDna have an entry, so a new code with a keyword must go before the token
// kinds in the enum and at the same place in both tables.
const char* const kKeywords[] = {"none",
                                 "data_type",
                                 "nucleotide",
                                 "protein",
                                 "distance",
                                 "genotype_freq",
                                 "microsatellites",
                                 "allele_freq",
                                 "restriction_site",
                                 "RFLP",
                                 "RAPD",
                                 "mutation",
                                 "tree",
                                 "data_format",
                                 "continuous",
                                 "blockwise",
                                 "lower_matrix",
                                 "upper_matrix",
                                 "column",
                                 "linear",
                                 "domain_type",
                                 "exon",
                                 "intron",
                                 "domain_end",
                                 "coding",
                                 "noncoding",
                                 "num_otus",
                                 "num_sites",
                                 "num_loci",
                                 "num_alleles",
                                 "num_trees",
                                 "codon_start",
                                 "indel",
                                 "missing",
                                 "identical",
                                 "domain_name",
                                 "gene_name",
                                 "code_table_name",
                                 "locus_name",
                                 "mark",
                                 "branch_length_name",
                                 "confidence_name",
                                 "pvalue_name",
                                 "std_err_name",
                                 "node_freq_name",
                                 "otu_freq",
                                 "coding_dna"};
// Catches a missing or extra entry at compile time, here 47 for the codes 0 to 46. It compares
// lengths only, so two swapped entries would still compile and give wrong texts.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == snCodingDna + 1);

// Covers the whole enum, token kinds included. The spelling matters, because StringToTokenCode
// compares its input with these strings.
const char* const kNames[] = {"snNoToken",
                              "snDataType",
                              "snNucleotide",
                              "snProtein",
                              "snDistance",
                              "snGenotypeFreq",
                              "snMicrosatellites",
                              "snAlleleFreq",
                              "snRestrictionSite",
                              "snRFLP",
                              "snRAPD",
                              "snMutation",
                              "snTree",
                              "snDataFormat",
                              "snContinuous",
                              "snBlockwise",
                              "snLowerMatrix",
                              "snUpperMatrix",
                              "snColumn",
                              "snLinear",
                              "snDomainType",
                              "snExon",
                              "snIntron",
                              "snDomainEnd",
                              "snCoding",
                              "snNoncoding",
                              "snNOtus",
                              "snNSites",
                              "snNLoci",
                              "snNAlleles",
                              "snNTrees",
                              "snCodonStart",
                              "snIndel",
                              "snMissing",
                              "snIdentical",
                              "snDomainName",
                              "snGeneName",
                              "snCodeTableName",
                              "snLocusName",
                              "snMark",
                              "snBLenName",
                              "snConfidenceName",
                              "snPValueName",
                              "snStdErrName",
                              "snNodeFreqName",
                              "snOtuFreq",
                              "snCodingDna",
                              "snVariable",
                              "snOption",
                              "snCommand",
                              "snSymbol",
                              "snString",
                              "snTreeType",
                              "snTreeFormat",
                              "snInvalidBase",
                              "snBase",
                              "snInteger",
                              "snJustChar",
                              "snFloat",
                              "snRooted",
                              "snUnrooted",
                              "snBoolean"};
// Ties the length to the last enumerator through kSnTokenCodeCount. An enumerator added after
// snBoolean would not move that constant, so it has to be updated along with the table.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kSnTokenCodeCount);

}  // namespace

// snNoToken is inside the range and yields "none", not an empty string. Codes from snVariable on
// have no entry in kKeywords, so the upper limit here is snCodingDna and not the end of the enum.
std::string TokenCodeToString(TSnTokenCode code) {
  if (code < snNoToken || code > snCodingDna) return std::string();
  return kKeywords[code];
}

// The check also covers integers cast to the enum type, which can hold values that no enumerator
// has.
std::string TokenCodeName(TSnTokenCode code) {
  if (code < snNoToken || code >= kSnTokenCodeCount) return std::string();
  return kNames[code];
}

// A linear search over the names, so "SNTREE" finds snTree while the keyword "tree" finds nothing.
// The text "snNoToken" and an unknown name give the same result, so a caller cannot tell them
// apart by the code alone.
TSnTokenCode StringToTokenCode(const std::string& name) {
  if (name.empty()) return snNoToken;
  for (int i = 0; i < kSnTokenCodeCount; ++i)
    if (SameText(name, kNames[i])) return static_cast<TSnTokenCode>(i);
  return snNoToken;
}

}  // namespace kest
