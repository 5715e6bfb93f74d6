// The model factory: which model the options give, with which rate variation and +F, what it reads and
// writes on the analysis, its internal error, and the copy of a model of every class.
#include "ml/models/SubstitutionModelFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "analysis/AnalysisInfo.h"
#include "core/ErrorReporting.h"
#include "core/KestErrorHandler.h"
#include "core/KestErrors.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"

namespace kest {
namespace {

// The alignment is read once and kept for the whole run, so MakeInfo can hand out a plain pointer
// to it.
const TStringList& NucSeqs() {
  static const TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  return data.Seqs;
}

// Three sequences of 40 sites, six of them variable: site 4 (D or E), site 32 (K or R) and the
// last four, where the second sequence has only A. The estimates thus see both constant and
// changing sites.
const TStringList& AminoSeqs() {
  static const TStringList seqs = [] {
    TStringList s;
    s.Add("ARNDCQEGHILKMFPSTWYVARNDCQEGHILKMFPSTWYV");
    s.Add("ARNDCQEGHILKMFPSTWYVARNDCQEGHILKMFPSAAAA");
    s.Add("ARNECQEGHILKMFPSTWYVARNDCQEGHILRMFPSTWYV");
    return s;
  }();
  return seqs;
}

// An analysis of the given codes (the first names the data type) over the fixture's sequences.
TAnalysisInfo MakeInfo(std::initializer_list<TDistType> codes, int gammaCats = 4) {
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  for (TDistType c : codes) info.MyDistPack->AddType(c);
  info.MyDistPack->NoOfGammaCats = gammaCats;
  info.MyTreePack = std::make_unique<TTreePack>();
  // Must follow the AddType loop, because the data type is looked up among the codes just added.
  // The pointer is borrowed from the static alignments above and so stays valid when info is
  // returned by value.
  info.MySeqStrings = info.MyDistPack->DoesContain(gdAmino) ? &AminoSeqs() : &NucSeqs();
  info.NumberOfThreads = 3;
  return info;
}

// Runs 22 codes with and without gamma and invariant sites, 88 models in all. Each one must have
// the right class, settings and thread count, and its parameters already estimated.
TEST(SubstitutionModelFactory, TheOptionsChooseTheModel) {
  struct TRow {
    TDistType Code;
    const char* Name;
    bool PlusF;
  };
  // Most +F variants have a code of their own ending in Pi; the +F form of Poisson is gdEqualInput
  // instead.
  const TRow rows[] = {
      {gdJukesCantor, "JC", false},  {gdKimura2para, "K2", false},    {gdTamura, "T92", false},
      {gdHKY, "HKY", false},         {gdREV, "GTR", false},           {gdTamuraNei, "TN93", false},
      {gdPoisson, "Poisson", false}, {gdEqualInput, "Poisson", true}, {gdJones, "JTT", false},
      {gdJonesPi, "JTT", true},      {gdDayhoff, "Dayhoff", false},   {gdDayhoffPi, "Dayhoff", true},
      {gdMtRev24, "mtREV24", false}, {gdMtRev24Pi, "mtREV24", true},  {gdCpRev, "cpREV", false},
      {gdCpRevPi, "cpREV", true},    {gdRtRev, "rtREV", false},       {gdRtRevPi, "rtREV", true},
      {gdWAG, "WAG", false},         {gdWAGPi, "WAG", true},          {gdLG, "LG", false},
      {gdLGPi, "LG", true},
  };
  for (const TRow& row : rows) {
    // Every name not listed here is taken for a protein model, so a new nucleotide row must be
    // added to this condition too. The names are wrapped in std::string because comparing the raw
    // pointers would compare addresses.
    const bool amino = std::string(row.Name) != "JC" && std::string(row.Name) != "K2" &&
                       std::string(row.Name) != "T92" && std::string(row.Name) != "HKY" &&
                       std::string(row.Name) != "GTR" && std::string(row.Name) != "TN93";
    for (bool gamma : {false, true})
      for (bool invar : {false, true}) {
        TAnalysisInfo info = MakeInfo({amino ? gdAmino : gdOneNuc, row.Code});
        if (gamma) info.MyDistPack->AddType(gdGamma);
        if (invar) info.MyDistPack->AddType(gdInvar);
        // A value that no case expects, so the check below passes only if the factory overwrites
        // it: with 4 from the distance pack under gamma, otherwise with 1.
        info.NoOfGammaCat = 9;
        auto model = CreateSubstitutionModel(info, nullptr);
        ASSERT_TRUE(model) << row.Name;
        EXPECT_EQ(model->GetName(), row.Name);
        EXPECT_EQ(model->SeqDataType, amino ? 1 : 0) << row.Name;
        const auto* protein = dynamic_cast<const TProteinMatrixModel*>(model.get());
        EXPECT_EQ(protein != nullptr, amino) << row.Name;
        if (protein) EXPECT_EQ(protein->UseFreq, row.PlusF) << row.Name;
        EXPECT_EQ(info.NoOfGammaCat, gamma ? 4 : 1) << row.Name;
        EXPECT_EQ(model->NoOfRates, gamma ? 4 : 1) << row.Name;
        EXPECT_EQ(model->UseInvar, invar) << row.Name;
        EXPECT_FALSE(model->FixedGamma) << row.Name;
        // The factory returns a model whose start values are already estimated, not merely a
        // constructed one.
        EXPECT_TRUE(model->ParamsReady) << row.Name;
        EXPECT_EQ(model->NoOfThreads, 3) << row.Name;
      }
  }
}

TEST(SubstitutionModelFactory, AnUnknownModelIsAnInternalErrorOutsideModelTests) {
  // Both the recording UI and the error handler are shared by the whole test program, so leftovers
  // from earlier tests would spoil the counts at the end.
  test::RecordingUI().Clear();
  GetErrorHandler().Clear();
  TAnalysisInfo info = MakeInfo({gdOneNuc, gdLogDet});
  try {
    CreateSubstitutionModel(info, nullptr);
    // Reached only if nothing was thrown. The try block is there because the message text is
    // checked as well as the exception type.
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Programming bug, as no applicable model is transmitted");
  }
  // Recorded for the completion handler, never shown from the worker.
  ASSERT_EQ(GetErrorHandler().Messages().size(), 1u);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
}

// The first case uses the same codes that raise the error in the previous test; only the type
// added to the tree pack makes the factory fall back to a starting model.
TEST(SubstitutionModelFactory, ModelTestsStartFromTN93OrJTT) {
  TAnalysisInfo nuc = MakeInfo({gdOneNuc, gdLogDet});
  nuc.MyTreePack->AddType(ttModelTest);
  auto tn = CreateSubstitutionModel(nuc, nullptr);
  EXPECT_TRUE(dynamic_cast<TTN93Model*>(tn.get()));
  EXPECT_EQ(tn->TotalNoOfSites, 600);

  TAnalysisInfo amino = MakeInfo({gdAmino, gdNone});
  amino.MyTreePack->AddType(ttDorirOzodu);
  auto jtt = CreateSubstitutionModel(amino, nullptr);
  // Asserted rather than expected, because the static_cast on the next line relies on it.
  ASSERT_TRUE(dynamic_cast<TJTTModel*>(jtt.get()));
  EXPECT_FALSE(static_cast<TJTTModel*>(jtt.get())->UseFreq);
}

TEST(SubstitutionModelFactory, SiteWeightsAndTheProgressEventDuringTheEstimateOnly) {
  TAnalysisInfo info = MakeInfo({gdOneNuc, gdHKY});
  info.IsSubsampling = true;
  // One entry per site plus the unused entry 0: 601 for the 600 sites of the fixture.
  info.MySiteWeights.assign(601, 1);
  info.MySiteWeights[5] = 3;
  TStringList original = NucSeqs();
  original[0] += "ACGT";  // a longer full set
  info.MyOriSeqStrings = &original;
  info.NumberOfThreads = 0;
  int reports = 0;
  auto model = CreateSubstitutionModel(info, [&](int32_t, const std::string&) { ++reports; });
  EXPECT_GT(reports, 0);
  // The callback captures a local by reference, so a model that kept it could call into a dead
  // frame later. It has to be gone once the estimate is done.
  EXPECT_FALSE(model->OnProgress);
  // The model points at the weights inside info instead of copying them, so info must outlive the
  // model.
  EXPECT_EQ(model->BootTable, &info.MySiteWeights);
  // Taken from the longer original set, 600 + 4 sites. The subsample's length would give 600, and
  // the sum of its weights 599 + 3 = 602.
  EXPECT_EQ(model->TotalNoOfSites, 604);
  // A thread count of 0 in the analysis becomes 1 in the model.
  EXPECT_EQ(model->NoOfThreads, 1);
}

TEST(SubstitutionModelFactory, CopiesKeepTheClassAndTheParameters) {
  // Held by the common base class, as the engine does, so the copy function has to find the real
  // class itself. The invariant, +F and category settings vary from entry to entry, so a copy made
  // with fixed settings would be caught.
  std::vector<std::unique_ptr<TGammaRateVariationModel>> sources;
  sources.push_back(std::make_unique<TJCModel>(true, 0, 4));
  sources.push_back(std::make_unique<TK2Model>(false, 0, 4));
  sources.push_back(std::make_unique<TT3Model>(false, 0, 1));
  sources.push_back(std::make_unique<THKYModel>(true, 0, 4));
  sources.push_back(std::make_unique<TTN93Model>(false, 0, 4));
  sources.push_back(std::make_unique<TGTRModel>(true, 0, 4));
  for (auto& s : sources) s->InitParamsFromSeqs(NucSeqs());
  // Marks where the protein models begin, here index 6: the entries before it are estimated from
  // nucleotides, and the later loop starts from it with the amino acid sequences.
  const size_t nuc = sources.size();
  sources.push_back(std::make_unique<TDayhoffModel>(false, 0, true, 4));
  sources.push_back(std::make_unique<TJTTModel>(true, 0, false, 1));
  sources.push_back(std::make_unique<TWAGModel>(false, 0, true, 1));
  sources.push_back(std::make_unique<TLGModel>(false, 0, false, 4));
  sources.push_back(std::make_unique<TmtREV24Model>(false, 0, true, 1));
  sources.push_back(std::make_unique<TcpREVModel>(false, 0, false, 1));
  sources.push_back(std::make_unique<TrtREVModel>(true, 0, true, 4));
  sources.push_back(std::make_unique<TPoissonModel>(false, 0, true, 1));
  for (size_t i = nuc; i < sources.size(); ++i) sources[i]->InitParamsFromSeqs(AminoSeqs());

  for (const auto& s : sources) {
    auto copy = CopySubstitutionModel(s.get());
    ASSERT_TRUE(copy) << s->GetName();
    // Applied to the dereferenced pointers, typeid gives the class of the object rather than that
    // of the pointer, so a copy made as some base class fails.
    EXPECT_EQ(typeid(*copy), typeid(*s)) << s->GetName();
    EXPECT_EQ(copy->UseInvar, s->UseInvar);
    EXPECT_EQ(copy->NoOfRates, s->NoOfRates);
    EXPECT_EQ(copy->Gamma, s->Gamma);
    EXPECT_EQ(copy->Invar, s->Invar);
    const int n = s->NoOfStates;
    TExtMatrix P(n), Q(n);
    // Gamma and Invar are compared directly above; the matrices cover what is particular to each
    // class, such as rate ratios and frequencies, without naming those fields. They are sized by
    // the model, 4 or 20 states.
    s->ComputeProbOfChange(P, 0.3);
    copy->ComputeProbOfChange(Q, 0.3);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) EXPECT_NEAR(P[x][y], Q[x][y], 1e-14) << s->GetName();
  }
  EXPECT_EQ(CopySubstitutionModel(nullptr), nullptr);
  // A class outside the engine's models has no copy.
  test::TPoissonTestModel other(false, 0, 1);
  EXPECT_EQ(CopySubstitutionModel(&other), nullptr);
}

// Pins the code numbers themselves and checks both directions: code to model, and model back to
// the same code. Renumbering a class on both sides at once would still fail against this table.
TEST(SubstitutionModelFactory, EverySessionCodeMakesAModelOfThatCode) {
  const std::vector<std::pair<int32_t, std::string>> codes = {
      {1, "JC"},     {2, "K2"},       {3, "T92"},      {4, "HKY"},  {5, "TN93"},
      {6, "GTR"},    {11, "Dayhoff"}, {12, "JTT"},     {13, "WAG"}, {14, "mtREV24"},
      {15, "cpREV"}, {16, "rtREV"},   {17, "Poisson"}, {18, "LG"}};
  for (const auto& [code, name] : codes) {
    const auto model = NewSessionModel(code);
    ASSERT_TRUE(model) << code;
    EXPECT_EQ(model->GetName(), name) << code;
    EXPECT_EQ(SessionModelType(*model), code) << name;
  }
  // The values next to the two used ranges, 1 to 6 and 11 to 18, must give no model rather than a
  // neighbouring one.
  for (int32_t unknown : {0, 7, 10, 19}) EXPECT_EQ(NewSessionModel(unknown), nullptr) << unknown;
  test::TPoissonTestModel other(false, 0, 1);
  // An unlisted class maps to 0, which NewSessionModel in turn refuses, so it cannot come back as
  // a different model.
  EXPECT_EQ(SessionModelType(other), 0);
}

}  // namespace
}  // namespace kest
