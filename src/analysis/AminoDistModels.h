#pragma once
// The amino-acid models, one record each: the options dialog's distance and likelihood pick lists with their
// defaults, and the pack's label lookup, are read from these records.
#include <string>
#include <vector>

#include "analysis/DistType.h"

namespace kest {

struct TAminoDistModel {
  TDistType Code;
  const char* Label;    // the options dialog's text, also a settings value
  bool InDistPickList;  // offered for distance analyses, in record order
  bool IsDistDefault;   // the distance pick list's default
  bool InMLPickList;    // offered for likelihood analyses, in record order
  bool IsMLDefault;     // the likelihood pick list's default
};

// clang-format off
inline constexpr TAminoDistModel kAminoDistModels[] = {
  // code          label                                          dist   dflt   ML     dflt
  {gdNoOfDiff,     "No. of differences",                          true,  false, false, false},
  {gdPropDist,     "p-distance",                                  true,  false, false, false},
  {gdPoisson,      "Poisson model",                               true,  true,  true,  false},
  {gdEqualInput,   "Equal input model",                           true,  false, true,  false},
  {gdDayhoff,      "Dayhoff model",                               true,  false, true,  false},
  {gdDayhoffPi,    "Dayhoff model with Freqs. (+F)",              false, false, true,  false},
  {gdJones,        "Jones-Taylor-Thornton (JTT) model",           true,  false, true,  true},
  {gdJonesPi,      "JTT with Freqs. (+F) model",                  false, false, true,  false},
  {gdWAG,          "WAG model",                                   false, false, true,  false},
  {gdWAGPi,        "WAG with Freqs. (+F) model",                  false, false, true,  false},
  {gdLG,           "LG model",                                    false, false, true,  false},
  {gdLGPi,         "LG with Freqs. (+F) model",                   false, false, true,  false},
  {gdMtRev24,      "General Reversible Mitochondrial (mtREV)",    false, false, true,  false},
  {gdMtRev24Pi,    "mtREV with Freqs. (+F) model",                false, false, true,  false},
  {gdCpRev,        "General Reversible Chloroplast (cpREV)",      false, false, true,  false},
  {gdCpRevPi,      "cpREV with Freqs. (+F) model",                false, false, true,  false},
  {gdRtRev,        "General Reverse Transcriptase model (rtREV)", false, false, true,  false},
  {gdRtRevPi,      "rtREV with Freqs. (+F) model",                false, false, true,  false},
};
// clang-format on

// The record of a label; null for none.
const TAminoDistModel* FindAminoDistModel(const std::string& label);
// The labels offered for a distance and for a likelihood analysis of amino acids, and their defaults.
std::vector<std::string> AminoDistPickList();
std::string AminoDistDefaultLabel();
std::vector<std::string> AminoMLPickList();
std::string AminoMLDefaultLabel();

}  // namespace kest
