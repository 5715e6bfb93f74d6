/*
 * Computes transition probabilities among twenty amino acids from the eigen system of a normalised
 * rate matrix. A concrete model's constructor calls StartWith, which sets ModelFreq, copies it to
 * Freq and runs ComputeEigen; that asks the virtual GetRateMatrix for the matrix and stores its
 * decomposition. The probability methods then read just the stored eigenvalues and vectors, so a
 * change of Freq has no effect on them until ComputeEigen has run again. ModelFreq keeps the
 * model's own values, to return to when counted frequencies are not wanted.
 */
#include "ml/models/ProteinMatrixModel.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "core/AminoModelTables.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "ml/models/ModelInfo.h"

namespace kest {

namespace {
// A letter's position is its state number and its index into Freq: A is 0, R is 1 and V is 19.
constexpr const char* kAminoOrder = "ARNDCQEGHILKMFPSTWYV";

constexpr Extended kPoissonFreq[20] = {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05,
                                       0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};

// Without a table each pair exchanges equally, which is how the Poisson model gets its matrix.
Extended Lower(const TAminoModelTable* t, int i, int j) {
  return t ? AminoExchange(*t, i, j) : 1.0;
}

int AminoIndex(char c) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A null character has to be kept from strchr, which would find the terminator and return 20,
  // one past the last state.
  const char* at = u ? std::strchr(kAminoOrder, u) : nullptr;
  return at ? static_cast<int>(at - kAminoOrder) : -1;
}
}  // namespace

// The eigen system stays zero here: GetRateMatrix is pure virtual and cannot be reached from the
// base constructor, so the derived constructor completes the set-up with StartWith.
TProteinMatrixModel::TProteinMatrixModel(bool UseInvar_, Extended Gamma_, bool UseFreq_, int32_t NoOfRates_)
    : TGammaRateVariationModel(UseInvar_, Gamma_, NoOfRates_), UseFreq(UseFreq_) {
  NoOfStates = 20;
  SeqDataType = 1;
  Freq.assign(20, 0.05);
  EigenValues.assign(20, 0);
  EigenVectors.Resize(20);
  InvEigenVectors.Resize(20);
}

void TProteinMatrixModel::StartWith(const Extended* Freqs) {
  Extended sum = 0;
  for (int i = 0; i < 20; ++i) sum += Freqs[i];
  // Published frequencies rounded to a few decimals need not sum to 1; the rate matrix and the
  // likelihood treat them as proportions.
  for (int i = 0; i < 20; ++i) ModelFreq[static_cast<size_t>(i)] = Freqs[i] / sum;
  UseModelFreqs();
  ComputeEigen();
}

// The eigen system still belongs to the former frequencies afterwards; callers follow this with
// ComputeEigen.
void TProteinMatrixModel::UseModelFreqs() {
  Freq.assign(ModelFreq.begin(), ModelFreq.end());
}

void TProteinMatrixModel::FillRateMatrix(TExtMatrix& M, const TAminoModelTable* t) const {
  if (M.Size() != 20) M.Resize(20);
  // S is the mean rate before scaling, summed over ordered pairs. For the Poisson model it is 380
  // * 0.05 * 0.05 = 0.95, so an off-diagonal entry becomes 0.05 / 0.95 = 0.0526 and the nineteen
  // of a row add up to 1.
  Extended S = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      if (i != j) S += Freq[static_cast<size_t>(i)] * Freq[static_cast<size_t>(j)] * Lower(t, i, j);
  for (int i = 0; i < 20; ++i) {
    Extended row = 0;
    for (int j = 0; j < 20; ++j) {
      if (i == j) continue;
      M[i][j] = Lower(t, i, j) * Freq[static_cast<size_t>(j)] / S;
      row += M[i][j];
    }
    // Each row of a rate matrix sums to 0, which the diagonal ensures.
    M[i][i] = -row;
  }
}

void TProteinMatrixModel::ComputeEigen() {
  TExtMatrix Q(20);
  GetRateMatrix(Q);
  EigenDecomposeReal(Q, 20, EigenValues, EigenVectors, InvEigenVectors);
}

// ModelFreq is left alone, so UseModelFreqs can still bring the model's own values back.
void TProteinMatrixModel::SetFreqs(const Extended* Values) {
  Freq.assign(Values, Values + 20);
  ComputeEigen();
}

template <class TExp>
void TProteinMatrixModel::FillProbOfChange(TExtMatrix& P, Extended d, TExp E) const {
  // Scratch of its own: the matrices of many branches are computed at once on the likelihood pool.
  Extended exps[20], work[20][20];
  // The branch length enters only through these twenty factors. At d = 0 they are 1 and the
  // product of the two vector matrices gives the identity, up to rounding.
  for (int k = 0; k < 20; ++k) exps[k] = E(d * EigenValues[static_cast<size_t>(k)]);
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 20; ++k) work[i][k] = EigenVectors[i][k] * exps[k];
  for (int i = 0; i < 20; ++i) {
    // A row's twenty sums run side by side, each over k in order: the same sums as one at a time, without
    // waiting on each addition.
    Extended sum[20] = {};
    for (int k = 0; k < 20; ++k) {
      const Extended w = work[i][k];
      const Extended* inv = InvEigenVectors[k];
      for (int j = 0; j < 20; ++j) sum[j] += w * inv[j];
    }
    Extended rest = 1;
    for (int j = 0; j < 20; ++j) {
      if (j == i) continue;
      // On short branches rounding can push a tiny probability just below 0. It is cut to 0, and
      // the diagonal takes what is left of 1 so that the row still sums to 1.
      const Extended p = sum[j] < 0 ? 0 : sum[j];
      P[i][j] = p;
      rest -= p;
    }
    P[i][i] = rest;
  }
}

void TProteinMatrixModel::ComputeProbOfChange(TExtMatrix& P, Extended d) {
  FillProbOfChange(P, d, [](Extended x) { return std::exp(x); });
}

void TProteinMatrixModel::ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) {
  const Extended a = Gamma;
  // Here x is d times an eigenvalue, so it is 0 or negative apart from rounding, and (1 - x /
  // a)^-a is the gamma average of exp(r x). With a = 1 and x = -1 it gives 0.5. Gamma must be
  // above 0.
  FillProbOfChange(P, d, [a](Extended x) { return std::exp(-a * std::log(1 - x / a)); });
}

bool TProteinMatrixModel::GetEigenSystem(TEigenSystem& E) const {
  E.S = 20;
  E.Lambda.assign(EigenValues.begin(), EigenValues.end());
  E.V.resize(400);
  E.VInv.resize(400);
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 20; ++k) {
      // Both matrices are laid out row by row; in V the eigenvalue number is the column, in VInv
      // it is the row.
      E.V[static_cast<size_t>(i * 20 + k)] = EigenVectors[i][k];
      E.VInv[static_cast<size_t>(i * 20 + k)] = InvEigenVectors[i][k];
    }
  return E.Lambda.size() == 20;
}

void TProteinMatrixModel::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  const auto* p = dynamic_cast<const TProteinMatrixModel*>(&Source);
  // A source of another kind passes on just the base's part.
  if (!p) return;
  UseFreq = p->UseFreq;
  Freq = p->Freq;
  EigenValues = p->EigenValues;
  CopyExtMatrix(EigenVectors, p->EigenVectors, 0, 19);
  CopyExtMatrix(InvEigenVectors, p->InvEigenVectors, 0, 19);
  // The source may be a different amino-acid model with its own table, so the copied decomposition
  // is replaced by one of this model's matrix at the copied Freq. ModelFreq stays this model's
  // own.
  ComputeEigen();
}

void TProteinMatrixModel::InitParamsFromSeqs(const TStringList& Seqs) {
  TGammaRateVariationModel::InitParamsFromSeqs(Seqs);
  std::array<uint64_t, 20> count{};
  ForEachWeightedChar(Seqs, [&](char c, int32_t w) {
    const int a = AminoIndex(c);
    if (a >= 0) count[static_cast<size_t>(a)] += static_cast<uint64_t>(w);
  });
  uint64_t total = 0;
  for (uint64_t c : count) total += c;
  if (UseFreq && total > 0) {
    // The counts over every site of nonzero weight, divided by their own total, so that the frequencies are
    // proportions whatever the coverage cut-off.
    const Extended N = static_cast<Extended>(total);
    bool missing = false;
    for (int i = 0; i < 20; ++i) {
      const uint64_t c = count[static_cast<size_t>(i)];
      // An amino acid that does not occur counts as one occurrence, since a frequency of 0 would
      // make the state unreachable. With N = 100 and one missing it gets 0.01, and dividing by the
      // new sum 1.01 makes that 0.0099.
      Freq[static_cast<size_t>(i)] = c > 0 ? static_cast<Extended>(c) / N : 1 / N;
      missing = missing || c == 0;
    }
    if (missing) {
      Extended sum = 0;
      for (Extended f : Freq) sum += f;
      for (Extended& f : Freq) f /= sum;
    }
  } else {
    // Reached without +F, and also with +F when no amino-acid letter was counted.
    UseModelFreqs();
  }
  ComputeEigen();
  ParamsReady = true;
}

void TProteinMatrixModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  TGammaRateVariationModel::GetInfo(Info);
  // The suffixes with +F replace those set by the base; without +F the base's stand.
  if (UseFreq) {
    if (NoOfRates > 1 && UseInvar) {
      Info->ModelName = "+G+I+F";
      Info->FullName = " (+Gamma +Invar +Freq)";
    } else if (NoOfRates > 1) {
      Info->ModelName = "+G+F";
      Info->FullName = " (+Gamma +Freq)";
    } else if (UseInvar) {
      Info->ModelName = "+I+F";
      Info->FullName = " (+Invar +Freq)";
    } else {
      Info->ModelName = "+F";
      Info->FullName = " (+Freq)";
    }
  }
  Info->DataType = "Protein";
  Info->NoOfCountedStates = NoOfCountedStates;
  for (int i = 0; i < 20; ++i)
    Info->Freq[static_cast<size_t>(i)] = static_cast<double>(Freq[static_cast<size_t>(i)]);
  TExtMatrix M(20);
  GetRateMatrix(M);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      Info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(M[i][j]);
  // The suffix has to be final before this line: "LG" and "+G+F" become "LG+G+F".
  Info->ModelName = GetName() + Info->ModelName;
  Info->FullName = LongName() + Info->FullName;
}

std::string TProteinMatrixModel::GetFullName() const {
  std::string s = TGammaRateVariationModel::GetFullName();
  if (UseFreq) s += " +F";
  return s;
}

// The layout is UseFreq followed by the twenty model frequencies, 21 values in all;
// TakeSavedParams reads them by position, so the two must change together.
std::vector<TProteinMatrixModel::TSavedParam> TProteinMatrixModel::SavedParams() const {
  std::vector<TSavedParam> params{TSavedParam::OfBool(UseFreq)};
  for (Extended f : ModelFreq) params.push_back(TSavedParam::OfReal(f));
  return params;
}

// Needs the 21 values in the order of SavedParams. ComputeEigen works from Freq, which is not set
// here, and a decomposition that raises EKestError is reported as false.
bool TProteinMatrixModel::TakeSavedParams(const std::vector<TSavedParam>& params) {
  UseFreq = params[0].Int != 0;
  for (size_t i = 0; i < ModelFreq.size(); ++i) ModelFreq[i] = params[i + 1].Real;
  try {
    ComputeEigen();
  } catch (const EKestError&) {
    return false;
  }
  return true;
}

// StartWith is called in the derived constructor's body, where the virtual call to GetRateMatrix
// already reaches the class's own version.
#define KEST_PROTEIN_MODEL_BODY(Class, Table, Freqs, Name, Long)                   \
  Class::Class(bool UseInvar_, Extended Gamma_, bool UseFreq_, int32_t NoOfRates_) \
      : TProteinMatrixModel(UseInvar_, Gamma_, UseFreq_, NoOfRates_) {             \
    StartWith(Freqs);                                                              \
  }                                                                                \
  void Class::GetRateMatrix(TExtMatrix& M) const {                                 \
    FillRateMatrix(M, Table);                                                      \
  }                                                                                \
  std::string Class::GetName() const {                                             \
    return Name;                                                                   \
  }                                                                                \
  std::string Class::LongName() const {                                            \
    return Long;                                                                   \
  }

// The table and the frequencies given to a model must belong together; only the Poisson model
// passes null for the table.
KEST_PROTEIN_MODEL_BODY(TDayhoffModel, &DayhoffAminoModel, DayhoffAminoModel.Freq, "Dayhoff",
                        "Dayhoff (1978) model")
KEST_PROTEIN_MODEL_BODY(TJTTModel, &JttAminoModel, JttAminoModel.Freq, "JTT",
                        "Jones-Taylor-Thornton (1992) model")
KEST_PROTEIN_MODEL_BODY(TmtREV24Model, &MtRev24AminoModel, MtRev24AminoModel.Freq, "mtREV24",
                        "Adachi-Hasegawa (1996) protein-encoded mitochondrial DNA model")
KEST_PROTEIN_MODEL_BODY(TcpREVModel, &CpRevAminoModel, CpRevAminoModel.Freq, "cpREV",
                        "Adachi et al . (2000) protein-encoded chloroplast DNA model")
KEST_PROTEIN_MODEL_BODY(TrtREVModel, &RtRevAminoModel, RtRevAminoModel.Freq, "rtREV",
                        "Dimmic et al . (2002) reverse transcriptase model")
KEST_PROTEIN_MODEL_BODY(TWAGModel, &WagAminoModel, WagAminoModel.Freq, "WAG",
                        "Whelan-Goldman (2001) WAG model")
KEST_PROTEIN_MODEL_BODY(TLGModel, &LgAminoModel, LgAminoModel.Freq, "LG", "Le-Gascuel (2008) LG model")
KEST_PROTEIN_MODEL_BODY(TPoissonModel, nullptr, kPoissonFreq, "Poisson", "Poisson model")

#undef KEST_PROTEIN_MODEL_BODY

}  // namespace kest
