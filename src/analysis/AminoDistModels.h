#pragma once
// The amino-acid models, one record each: the options dialog's distance and likelihood pick lists with their
// defaults, the pack's label lookup, which rate and variance options apply, and the caption name and citation
// key are all read from these records.
#include <string>
#include <vector>

#include "analysis/DistType.h"

namespace kest {

struct TAminoDistModel {
  TDistType Code;
  const char* Label;     // the options dialog's text, also a settings value
  const char* Caption;   // the name in captions and result titles
  const char* Citation;  // the citation key
  bool InDistPickList;   // offered for distance analyses, in record order
  bool IsDistDefault;    // the distance pick list's default
  bool InMLPickList;     // offered for likelihood analyses, in record order
  bool IsMLDefault;      // the likelihood pick list's default
  bool Gamma;            // gamma rates apply
  bool NoInvariant;      // rates are uniform or gamma, never with invariant sites
  bool Heterogeneity;    // a heterogeneous pattern among lineages applies
  bool AnalyticalVariance;
};

// The differences and the p-distance are the nucleotide records' own codes, caption and citation.
// clang-format off
inline constexpr TAminoDistModel kAminoDistModels[] = {
  // code        label                                          caption                                      citation                        dist   dflt   ML     dflt   gamma  noInv  hetero var
  {gdNoOfDiff,   "No. of differences",                          "Number of differences",                     "Nei_Textbook_2000",            true,  false, false, false, false, false, false, true},
  {gdPropDist,   "p-distance",                                  "p-distance",                                "Nei_Textbook_2000",            true,  false, false, false, false, false, false, true},
  {gdPoisson,    "Poisson model",                               "Poisson correction",                        "Zuckerkandl_and_Pauling_1965", true,  true,  true,  false, true,  true,  false, true},
  {gdEqualInput, "Equal input model",                           "Equal Input ",                              "Tajima_and_Nei_1984",          true,  false, true,  false, true,  true,  true,  true},
  {gdDayhoff,    "Dayhoff model",                               "Dayhoff Matrix",                            "RH_Dayhoff_1979",              true,  false, true,  false, true,  true,  false, false},
  {gdDayhoffPi,  "Dayhoff model with Freqs. (+F)",              "Dayhoff + Freq.",                           "RH_Dayhoff_1979",              false, false, true,  false, true,  false, false, false},
  {gdJones,      "Jones-Taylor-Thornton (JTT) model",           "JTT matrix-based",                          "RH_Jones_et_al_1992",          true,  false, true,  true,  true,  true,  false, false},
  {gdJonesPi,    "JTT with Freqs. (+F) model",                  "JTT matrix-based + Freq.",                  "RH_Jones_et_al_1992",          false, false, true,  false, true,  false, false, false},
  {gdWAG,        "WAG model",                                   "Whelan And Goldman",                        "Whelan_Goldman_2001",          false, false, true,  false, true,  false, false, false},
  {gdWAGPi,      "WAG with Freqs. (+F) model",                  "Whelan And Goldman + Freq.",                "Whelan_Goldman_2001",          false, false, true,  false, true,  false, false, false},
  {gdLG,         "LG model",                                    "Le And Gascuel",                            "Le_Gascuel_2008",              false, false, true,  false, true,  false, false, false},
  {gdLGPi,       "LG with Freqs. (+F) model",                   "Le And Gascuel + Freq.",                    "Le_Gascuel_2008",              false, false, true,  false, true,  false, false, false},
  {gdMtRev24,    "General Reversible Mitochondrial (mtREV)",    "General Reversible Mitochondrial",          "Adachi_Hasegawa_1996",         false, false, true,  false, true,  false, false, false},
  {gdMtRev24Pi,  "mtREV with Freqs. (+F) model",                "General Reversible Mitochondrial + Freq.",  "Adachi_Hasegawa_1996",         false, false, true,  false, true,  false, false, false},
  {gdCpRev,      "General Reversible Chloroplast (cpREV)",      "General Reversible Chloroplast",            "Adachi_et_al_2000",            false, false, true,  false, true,  false, false, false},
  {gdCpRevPi,    "cpREV with Freqs. (+F) model",                "General Reversible Chloroplast + Freq.",    "Adachi_et_al_2000",            false, false, true,  false, true,  false, false, false},
  {gdRtRev,      "General Reverse Transcriptase model (rtREV)", "General Reverse Transcriptase",             "Dimmic_et_al_2002",            false, false, true,  false, true,  false, false, false},
  {gdRtRevPi,    "rtREV with Freqs. (+F) model",                "General Reverse Transcriptase + Freq.",     "Dimmic_et_al_2002",            false, false, true,  false, true,  false, false, false},
};
// clang-format on

// The record of a label or code; null for none.
const TAminoDistModel* FindAminoDistModel(const std::string& label);
const TAminoDistModel* FindAminoDistModel(TDistType code);
// The labels offered for a distance and for a likelihood analysis of amino acids, and their defaults.
std::vector<std::string> AminoDistPickList();
std::string AminoDistDefaultLabel();
std::vector<std::string> AminoMLPickList();
std::string AminoMLDefaultLabel();

}  // namespace kest
