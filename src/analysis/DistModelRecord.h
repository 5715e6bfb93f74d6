#pragma once
// One distance model's record, the same for nucleotide and amino-acid tables: which pick lists offer it,
// which rate and variance options apply, and its caption name and citation key.
#include "analysis/DistType.h"

namespace kest {

struct TDistModelRecord {
  TDistType Code;
  const char* Label;     // the options dialog's text, also a settings value
  const char* Caption;   // the name in captions and result titles
  const char* Citation;  // the citation key; empty for none
  bool InDistPickList;   // offered for distance analyses, in record order
  bool IsDistDefault;    // the distance pick list's default
  bool InMLPickList;     // offered for likelihood analyses, in record order
  bool IsMLDefault;      // the likelihood pick list's default
  bool Gamma;            // gamma rates apply
  bool NoInvariant;      // rates are uniform or gamma, never with invariant sites
  bool Heterogeneity;    // a heterogeneous pattern among lineages applies
  bool AnalyticalVariance;
};

}  // namespace kest
