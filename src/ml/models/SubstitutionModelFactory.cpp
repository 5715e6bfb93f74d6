/*
 * Turns the options of an analysis into a substitution model with starting parameters, and copies
 * or recreates models by their concrete class. Creation runs from a model code through one switch
 * to a constructor; site totals and weights are then set before the parameters are estimated, so
 * that the estimate finds them in place. Copying and the session codes share two tables that tie a
 * class to its number, a type test and two ways to construct it. A new model class therefore needs
 * a case in the switch and an entry in a table.
 */
#include "ml/models/SubstitutionModelFactory.h"

#include "analysis/AnalysisInfo.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"

namespace kest {

namespace {
// Gamma starts at 0.0. The nucleotide constructors take no frequency flag, which is why the
// protein classes have a helper of their own.
template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Nuc(bool invar, int32_t rates) {
  return std::make_unique<TModel>(invar, 0.0, rates);
}

template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Amino(bool invar, bool freq, int32_t rates) {
  return std::make_unique<TModel>(invar, 0.0, freq, rates);
}

// Paired protein codes differ in the frequency flag alone: gdJones and gdJonesPi both build
// TJTTModel, and gdEqualInput is TPoissonModel with the flag set. An unlisted code gives null,
// which the caller answers with a fallback model or an error.
std::unique_ptr<TGammaRateVariationModel> ModelForCode(TDistType code, bool I, int32_t K) {
  switch (code) {
    case gdJukesCantor:
      return Nuc<TJCModel>(I, K);
    case gdKimura2para:
      return Nuc<TK2Model>(I, K);
    case gdTamura:
      return Nuc<TT3Model>(I, K);
    case gdHKY:
      return Nuc<THKYModel>(I, K);
    case gdREV:
      return Nuc<TGTRModel>(I, K);
    case gdTamuraNei:
      return Nuc<TTN93Model>(I, K);
    case gdPoisson:
      return Amino<TPoissonModel>(I, false, K);
    case gdEqualInput:
      return Amino<TPoissonModel>(I, true, K);
    case gdJones:
      return Amino<TJTTModel>(I, false, K);
    case gdJonesPi:
      return Amino<TJTTModel>(I, true, K);
    case gdDayhoff:
      return Amino<TDayhoffModel>(I, false, K);
    case gdDayhoffPi:
      return Amino<TDayhoffModel>(I, true, K);
    case gdMtRev24:
      return Amino<TmtREV24Model>(I, false, K);
    case gdMtRev24Pi:
      return Amino<TmtREV24Model>(I, true, K);
    case gdCpRev:
      return Amino<TcpREVModel>(I, false, K);
    case gdCpRevPi:
      return Amino<TcpREVModel>(I, true, K);
    case gdRtRev:
      return Amino<TrtREVModel>(I, false, K);
    case gdRtRevPi:
      return Amino<TrtREVModel>(I, true, K);
    case gdWAG:
      return Amino<TWAGModel>(I, false, K);
    case gdWAGPi:
      return Amino<TWAGModel>(I, true, K);
    case gdLG:
      return Amino<TLGModel>(I, false, K);
    case gdLGPi:
      return Amino<TLGModel>(I, true, K);
    default:
      return nullptr;
  }
}

// A model of the source's class with its rate options, its parameters assigned from it.
template <class TModel>
std::unique_ptr<TGammaRateVariationModel> CopyOf(const TGammaRateVariationModel& s) {
  // The rate options and the frequency flag go in through the constructor, and Assign brings over
  // the rest. The static_cast holds because ClassOfModel hands out this function only after
  // IsA<TModel> accepted the source.
  std::unique_ptr<TGammaRateVariationModel> out;
  if constexpr (std::is_base_of_v<TProteinMatrixModel, TModel>)
    out = std::make_unique<TModel>(s.UseInvar, s.Gamma, static_cast<const TModel&>(s).UseFreq, s.NoOfRates);
  else
    out = std::make_unique<TModel>(s.UseInvar, s.Gamma, s.NoOfRates);
  out->Assign(s);
  return out;
}

template <class TModel>
std::unique_ptr<TGammaRateVariationModel> DefaultOf() {
  if constexpr (std::is_base_of_v<TProteinMatrixModel, TModel>)
    return std::make_unique<TModel>(false, 0.0, false, 1);
  else
    return std::make_unique<TModel>(false, 0.0, 1);
}

// Also true for an object of a class derived from TModel, so the order of the table decides: a
// TJCModel passes IsA<THKYModel> too and would get code 4 instead of 1 if that entry stood first.
template <class TModel>
bool IsA(const TGammaRateVariationModel& m) {
  return dynamic_cast<const TModel*>(&m) != nullptr;
}

// Each model class with its code in session files.
struct TModelClass {
  int32_t SessionType;
  bool (*Is)(const TGammaRateVariationModel&);
  std::unique_ptr<TGammaRateVariationModel> (*Default)();
  std::unique_ptr<TGammaRateVariationModel> (*Copy)(const TGammaRateVariationModel&);
};

template <class TModel>
constexpr TModelClass ClassOf(int32_t sessionType) {
  return {sessionType, IsA<TModel>, DefaultOf<TModel>, CopyOf<TModel>};
}

// The most derived class first: the HKY family derive from THKYModel.
constexpr TModelClass kNucleotideClasses[] = {ClassOf<TJCModel>(1),   ClassOf<TK2Model>(2),
                                              ClassOf<TT3Model>(3),   ClassOf<THKYModel>(4),
                                              ClassOf<TTN93Model>(5), ClassOf<TGTRModel>(6)};
// These codes must stay distinct from the nucleotide ones, since NewSessionModel looks up one
// number in both tables.
constexpr TModelClass kProteinClasses[] = {ClassOf<TDayhoffModel>(11), ClassOf<TJTTModel>(12),
                                           ClassOf<TWAGModel>(13),     ClassOf<TmtREV24Model>(14),
                                           ClassOf<TcpREVModel>(15),   ClassOf<TrtREVModel>(16),
                                           ClassOf<TPoissonModel>(17), ClassOf<TLGModel>(18)};

// SeqDataType picks the table and the first entry that accepts the model wins; null when none
// does. The result points into a static table and is never freed.
const TModelClass* ClassOfModel(const TGammaRateVariationModel& m) {
  const auto find = [&](const auto& classes) -> const TModelClass* {
    for (const TModelClass& c : classes)
      if (c.Is(m)) return &c;
    return nullptr;
  };
  return m.SeqDataType == 0 ? find(kNucleotideClasses) : find(kProteinClasses);
}
}  // namespace

std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(TAnalysisInfo& Info,
                                                                  const TModelProgressEvent& OnProgress) {
  if (!Info.MyDistPack || !Info.MySeqStrings) throw EKestError("AnalysisInfo is missing packs");
  const TDistPack& dist = *Info.MyDistPack;
  const TStringList& seqs = *Info.MySeqStrings;
  Info.NoOfGammaCat = 1;
  // Without the gamma option the count stays 1, a single rate category.
  if (dist.DoesContain(gdGamma)) Info.NoOfGammaCat = dist.NoOfGammaCategories();
  const int32_t K = Info.NoOfGammaCat;
  const bool I = dist.DoesContain(gdInvar);

  std::unique_ptr<TGammaRateVariationModel> model = ModelForCode(dist.DistModel(), I, K);
  if (!model) {
    const TTreePack* tree = Info.MyTreePack.get();
    const bool dorir = tree && tree->DoesContain(ttDorirOzodu);
    if (!tree || !(tree->DoesContain(ttModelTest) || dorir))
      RaiseErrorMessage(kHelpContextNoPage, "Programming bug, as no applicable model is transmitted", true);
    // The site total of the fallback model: the original count for a Dorir Ozodu run, otherwise
    // the length of the first sequence, or 0 without sequences.
    const int64_t N =
        dorir ? Info.OrigNumSites() : (seqs.Count() > 0 ? static_cast<int64_t>(seqs[0].size()) : 0);
    if (dist.DoesContain(gdOneNuc)) {
      model = std::make_unique<TTN93Model>(I, 0.0, K);
      model->TotalNoOfSites = N;
      model->InitParamsFromSeqs(seqs);
    } else {
      model = std::make_unique<TJTTModel>(I, 0.0, false, K);
      model->TotalNoOfSites = N;
    }
  }

  // The caller's callback is installed for the estimate alone and the model's own is put back
  // afterwards, so the returned model does not hold on to it. If the estimate throws, the model is
  // destroyed and nothing needs restoring.
  TModelProgressEvent kept;
  if (OnProgress) {
    kept = model->OnProgress;
    model->OnProgress = OnProgress;
  }
  if (Info.IsSubsampling || Info.OrigNumSites() > 0) {
    model->TotalNoOfSites = Info.OrigNumSites();
    // An empty table stands for weight 1 at every site.
    model->SetBootTable(Info.MySiteWeights.empty() ? nullptr : &Info.MySiteWeights);
  }
  model->InitParamsFromSeqs(seqs);
  if (OnProgress) model->OnProgress = kept;
  // An analysis that has not chosen a thread count still computes on one.
  model->NoOfThreads = Info.NumberOfThreads > 0 ? Info.NumberOfThreads : 1;
  return model;
}

std::unique_ptr<TGammaRateVariationModel> CopySubstitutionModel(const TGammaRateVariationModel* Source) {
  const TModelClass* c = Source ? ClassOfModel(*Source) : nullptr;
  return c ? c->Copy(*Source) : nullptr;
}

int32_t SessionModelType(const TGammaRateVariationModel& m) {
  const TModelClass* c = ClassOfModel(m);
  return c ? c->SessionType : 0;
}

// The caller owns a fresh object on every call; the tables hold functions, not models.
std::unique_ptr<TGammaRateVariationModel> NewSessionModel(int32_t Type) {
  for (const TModelClass& c : kNucleotideClasses)
    if (c.SessionType == Type) return c.Default();
  for (const TModelClass& c : kProteinClasses)
    if (c.SessionType == Type) return c.Default();
  return nullptr;
}

}  // namespace kest
