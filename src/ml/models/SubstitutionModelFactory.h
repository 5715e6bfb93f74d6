#pragma once
// The substitution model of an analysis built from its options (model, gamma categories, invariant sites,
// +F), with its site count, site weights and starting parameters; and the private copy of a model of any
// class for worker threads.
#include <memory>

#include "ml/models/GammaRateVariationModel.h"

namespace kest {

class TAnalysisInfo;

// Sets the analysis's NoOfGammaCat. A model code that names no model outside model tests and Dorir Ozodu
// runs raises the internal error "Programming bug, as no applicable model is transmitted" (recorded for the
// completion handler, never shown from here); failures of the parameter estimate pass through.
std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(TAnalysisInfo& AnalysisInfo,
                                                                  const TModelProgressEvent& OnProgress);
// A new model of the source's class with its parameters; null for a null source or an unknown class.
std::unique_ptr<TGammaRateVariationModel> CopySubstitutionModel(const TGammaRateVariationModel* Source);
// The model's type code in session files (1-6 nucleotide, 11-18 protein), 0 for a class without one; and a
// model of a code's class with default parameters, to read its saved ones into (null for an unknown code).
int32_t SessionModelType(const TGammaRateVariationModel& Model);
std::unique_ptr<TGammaRateVariationModel> NewSessionModel(int32_t Type);

}  // namespace kest
