#pragma once
// The synonymous/nonsynonymous distance methods, one record each: the options dialog's pick lists of the
// distance analyses and of the two selection tests with their defaults, and the pack's label lookup, are read
// from these records.
#include <string>
#include <vector>

#include "analysis/DistType.h"

namespace kest {

struct TSynNonsynMethod {
  TDistType Method;
  TDistType Correction;  // gdNone: the method has its own
  const char* Label;     // the options dialog's text, also a settings value
  bool InDistPickList;   // offered for distance analyses, in record order
  bool IsDistDefault;
  bool InFisherPickList;  // offered for Fisher's exact test of selection
  bool IsFisherDefault;
  bool InZTestPickList;  // offered for the Z-test of selection
  bool IsZTestDefault;
};

// clang-format off
inline constexpr TSynNonsynMethod kSynNonsynMethods[] = {
  // method          correction     label                                          dist   dflt   Fisher dflt   Z      dflt
  {gdNeiGojobori,    gdNoOfDiff,    "Nei-Gojobori method (No. of Differences)",    true,  false, false, false, false, false},
  {gdNeiGojobori,    gdPropDist,    "Nei-Gojobori method (Proportion)",            true,  false, true,  true,  true,  true},
  {gdNeiGojobori,    gdJukesCantor, "Nei-Gojobori method (Jukes-Cantor)",          true,  true,  false, false, true,  false},
  {gdIna,            gdPropDist,    "Modified Nei-Gojobori method (Proportion)",   true,  false, true,  false, true,  false},
  {gdIna,            gdJukesCantor, "Modified Nei-Gojobori method (Jukes-Cantor)", true,  false, false, false, true,  false},
  {gdLWL,            gdNone,        "Li-Wu-Luo method (Kimura 2-para)",            true,  false, false, false, true,  false},
  {gdPBL,            gdNone,        "Pamilo-Bianchi-Li method (Kimura 2-para)",    true,  false, false, false, true,  false},
  {gdModifiedComeron, gdNone,       "Modified Comeron method (Kimura 2-para)",     true,  false, false, false, true,  false},
};
// clang-format on

// The record of a label; null for none.
const TSynNonsynMethod* FindSynNonsynMethod(const std::string& label);

// The labels offered for distance analyses, for Fisher's exact test and for the Z-test, and their defaults.
std::vector<std::string> SynNonsynDistPickList();
std::string SynNonsynDistDefaultLabel();
std::vector<std::string> SynNonsynFisherPickList();
std::string SynNonsynFisherDefaultLabel();
std::vector<std::string> SynNonsynZTestPickList();
std::string SynNonsynZTestDefaultLabel();

}  // namespace kest
