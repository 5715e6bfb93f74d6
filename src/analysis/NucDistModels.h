#pragma once
// The nucleotide distance models, one record each: the options dialog's pick lists and defaults, the pack's
// label lookup, which rate and variance options apply, and the caption name and citation key are all read
// from these records.
#include <string>
#include <vector>

#include "analysis/DistType.h"

namespace kest {

struct TNucDistModel {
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

// clang-format off
inline constexpr TNucDistModel kNucDistModels[] = {
  // code           label                           caption                         citation                      dist   dflt   ML     dflt   gamma  noInv  hetero var
  {gdNoOfDiff,     "No. of differences",           "Number of differences",        "Nei_Textbook_2000",          true,  false, false, false, false, false, false, true},
  {gdPropDist,     "p-distance",                   "p-distance",                   "Nei_Textbook_2000",          true,  false, false, false, false, false, false, true},
  {gdJukesCantor,  "Jukes-Cantor model",           "Jukes-Cantor",                 "Jukes_and_Cantor_1969",      true,  false, true,  false, true,  true,  false, true},
  {gdKimura2para,  "Kimura 2-parameter model",     "Kimura 2-parameter",           "Kimura_1980",                true,  false, true,  false, true,  true,  false, true},
  {gdTajimaNei,    "Tajima-Nei model",             "Tajima-Nei",                   "Tajima_and_Nei_1984",        true,  false, false, false, true,  true,  true,  true},
  {gdTamura,       "Tamura 3-parameter model",     "Tamura 3-parameter",           "Tamura_1992",                true,  false, true,  false, true,  true,  true,  true},
  {gdHKY,          "Hasegawa-Kishino-Yano model",  "Hasegawa-Kishino-Yano",        "Hasegawa_Kishino_Yano_1985", false, false, true,  false, true,  false, false, false},
  {gdTamuraNei,    "Tamura-Nei model",             "Tamura-Nei",                   "Tamura_and_Nei_1993",        true,  false, true,  true,  true,  true,  true,  true},
  {gdMCL,          "Maximum Composite Likelihood", "Maximum Composite Likelihood", "Tamura_et_al_2004",          true,  true,  false, false, true,  true,  true,  false},
  {gdLogDet,       "LogDet",                       "LogDet",                       "Tamura_LogDet_2002",         true,  false, false, false, false, false, true,  false},
  {gdREV,          "General Time Reversible model", "Data specific",               "Nei_Textbook_2000",          false, false, true,  false, true,  false, false, false},
};
// clang-format on

// The record of a code or label; null for none.
const TNucDistModel* FindNucDistModel(TDistType code);
const TNucDistModel* FindNucDistModel(const std::string& label);
// The labels offered for a distance analysis of nucleotides, and which of them is the default; the same for a
// likelihood analysis.
std::vector<std::string> NucDistPickList();
std::string NucDistDefaultLabel();
std::vector<std::string> NucMLPickList();
std::string NucMLDefaultLabel();

}  // namespace kest
