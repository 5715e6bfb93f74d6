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
template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Nuc(bool invar, int32_t rates) {
  return std::make_unique<TModel>(invar, 0.0, rates);
}

template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Amino(bool invar, bool freq, int32_t rates) {
  return std::make_unique<TModel>(invar, 0.0, freq, rates);
}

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

template <class TModel>
bool TryCopy(const TGammaRateVariationModel& s, std::unique_ptr<TGammaRateVariationModel>& out) {
  if (!dynamic_cast<const TModel*>(&s)) return false;
  if constexpr (std::is_base_of_v<TProteinMatrixModel, TModel>)
    out = std::make_unique<TModel>(s.UseInvar, s.Gamma, static_cast<const TModel&>(s).UseFreq, s.NoOfRates);
  else
    out = std::make_unique<TModel>(s.UseInvar, s.Gamma, s.NoOfRates);
  out->Assign(s);
  return true;
}
}  // namespace

std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(TAnalysisInfo& Info,
                                                                  const TModelProgressEvent& OnProgress) {
  if (!Info.MyDistPack || !Info.MySeqStrings) throw EKestError("AnalysisInfo is missing packs");
  const TDistPack& dist = *Info.MyDistPack;
  const TStringList& seqs = *Info.MySeqStrings;
  Info.NoOfGammaCat = 1;
  if (dist.DoesContain(gdGamma)) Info.NoOfGammaCat = dist.NoOfGammaCategories();
  const int32_t K = Info.NoOfGammaCat;
  const bool I = dist.DoesContain(gdInvar);

  std::unique_ptr<TGammaRateVariationModel> model = ModelForCode(dist.DistModel(), I, K);
  if (!model) {
    const TTreePack* tree = Info.MyTreePack.get();
    const bool dorir = tree && tree->DoesContain(ttDorirOzodu);
    if (!tree || !(tree->DoesContain(ttModelTest) || dorir))
      RaiseErrorMessage(kHelpContextNoPage, "Programming bug, as no applicable model is transmitted", true);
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
  std::unique_ptr<TGammaRateVariationModel> copy;
  if (!Source) return copy;
  const TGammaRateVariationModel& s = *Source;
  if (s.SeqDataType == 0) {
    TryCopy<TJCModel>(s, copy) || TryCopy<TK2Model>(s, copy) || TryCopy<TT3Model>(s, copy) ||
        TryCopy<THKYModel>(s, copy) || TryCopy<TTN93Model>(s, copy) || TryCopy<TGTRModel>(s, copy);
  } else {
    TryCopy<TDayhoffModel>(s, copy) || TryCopy<TJTTModel>(s, copy) || TryCopy<TWAGModel>(s, copy) ||
        TryCopy<TLGModel>(s, copy) || TryCopy<TmtREV24Model>(s, copy) || TryCopy<TcpREVModel>(s, copy) ||
        TryCopy<TrtREVModel>(s, copy) || TryCopy<TPoissonModel>(s, copy);
  }
  return copy;
}

// The most derived class first within each family.
int32_t SessionModelType(const TGammaRateVariationModel& m) {
  if (m.SeqDataType == 0) {
    if (dynamic_cast<const TJCModel*>(&m)) return 1;
    if (dynamic_cast<const TK2Model*>(&m)) return 2;
    if (dynamic_cast<const TT3Model*>(&m)) return 3;
    if (dynamic_cast<const THKYModel*>(&m)) return 4;
    if (dynamic_cast<const TTN93Model*>(&m)) return 5;
    if (dynamic_cast<const TGTRModel*>(&m)) return 6;
    return 0;
  }
  if (dynamic_cast<const TDayhoffModel*>(&m)) return 11;
  if (dynamic_cast<const TJTTModel*>(&m)) return 12;
  if (dynamic_cast<const TWAGModel*>(&m)) return 13;
  if (dynamic_cast<const TmtREV24Model*>(&m)) return 14;
  if (dynamic_cast<const TcpREVModel*>(&m)) return 15;
  if (dynamic_cast<const TrtREVModel*>(&m)) return 16;
  if (dynamic_cast<const TPoissonModel*>(&m)) return 17;
  if (dynamic_cast<const TLGModel*>(&m)) return 18;
  return 0;
}

std::unique_ptr<TGammaRateVariationModel> NewSessionModel(int32_t Type) {
  switch (Type) {
    case 1:
      return std::make_unique<TJCModel>(false, 0.0, 1);
    case 2:
      return std::make_unique<TK2Model>(false, 0.0, 1);
    case 3:
      return std::make_unique<TT3Model>(false, 0.0, 1);
    case 4:
      return std::make_unique<THKYModel>(false, 0.0, 1);
    case 5:
      return std::make_unique<TTN93Model>(false, 0.0, 1);
    case 6:
      return std::make_unique<TGTRModel>(false, 0.0, 1);
    case 11:
      return std::make_unique<TDayhoffModel>(false, 0.0, false, 1);
    case 12:
      return std::make_unique<TJTTModel>(false, 0.0, false, 1);
    case 13:
      return std::make_unique<TWAGModel>(false, 0.0, false, 1);
    case 14:
      return std::make_unique<TmtREV24Model>(false, 0.0, false, 1);
    case 15:
      return std::make_unique<TcpREVModel>(false, 0.0, false, 1);
    case 16:
      return std::make_unique<TrtREVModel>(false, 0.0, false, 1);
    case 17:
      return std::make_unique<TPoissonModel>(false, 0.0, false, 1);
    case 18:
      return std::make_unique<TLGModel>(false, 0.0, false, 1);
    default:
      return nullptr;
  }
}

}  // namespace kest
