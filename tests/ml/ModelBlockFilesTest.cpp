// The model blocks of session files: the bytes stored in tests/data/mlmodels/blocks were written by an
// earlier build; today's models must write the same bytes and read them back to the same parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"
#include "support/TestSupport.h"

namespace kest::test {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace model_block_files_test {

struct TCase {
  const char* File;
  std::function<std::unique_ptr<TGammaRateVariationModel>()> Make;
  // Sets the model's own parameters to the case's values.
  std::function<void(TGammaRateVariationModel&)> Fill;
  // The model's own parameters, as text, to compare a model read back.
  std::function<std::string(const TGammaRateVariationModel&)> Own;
};

template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Nucleotide() {
  return std::make_unique<TModel>(true, 0.7, 4);
}

std::string Reals(std::initializer_list<Extended> values) {
  std::ostringstream s;
  s.precision(17);
  for (Extended v : values) s << v << ' ';
  return s.str();
}

void FillHky(TGammaRateVariationModel& m) {
  auto& h = dynamic_cast<THKYModel&>(m);
  h.Kappa = 3.25;
  h.SetFreqs(0.1, 0.2, 0.3, 0.4);
}

std::string OwnHky(const TGammaRateVariationModel& m) {
  const auto& h = dynamic_cast<const THKYModel&>(m);
  return Reals({h.Kappa, h.FreqA, h.FreqT, h.FreqC, h.FreqG});
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"hky.bin", Nucleotide<THKYModel>, FillHky, OwnHky},
      {"t92.bin", Nucleotide<TT3Model>, FillHky, OwnHky},
      {"jc.bin", Nucleotide<TJCModel>, FillHky, OwnHky},
      {"tn93.bin", Nucleotide<TTN93Model>,
       [](TGammaRateVariationModel& m) {
         auto& t = dynamic_cast<TTN93Model&>(m);
         t.Kappa1 = 4.5;
         t.Kappa2 = 1.75;
         t.SetFreqs(0.4, 0.3, 0.2, 0.1);
       },
       [](const TGammaRateVariationModel& m) {
         const auto& t = dynamic_cast<const TTN93Model&>(m);
         return Reals({t.Kappa1, t.Kappa2, t.FreqA, t.FreqG});
       }},
      {"gtr.bin", Nucleotide<TGTRModel>,
       [](TGammaRateVariationModel& m) {
         auto& g = dynamic_cast<TGTRModel&>(m);
         g.SetFreqs(0.25, 0.2, 0.3, 0.25);
         g.SetRates(2.0, 3.5, 0.5, 0.75, 1.25, 1.0);
         g.FixedRate = 5;
       },
       [](const TGammaRateVariationModel& m) {
         const auto& g = dynamic_cast<const TGTRModel&>(m);
         const auto& r = g.SubstRate;
         return Reals({r[0], r[1], r[2], r[3], r[4], r[5], g.FreqC}) + std::to_string(g.FixedRate);
       }},
      {"wag_f.bin", [] { return std::make_unique<TWAGModel>(true, 0.7, true, 4); },
       [](TGammaRateVariationModel& m) { dynamic_cast<TWAGModel&>(m).ModelFreq[3] = 0.125; },
       [](const TGammaRateVariationModel& m) {
         const auto& w = dynamic_cast<const TWAGModel&>(m);
         return Reals({w.ModelFreq[0], w.ModelFreq[3], w.ModelFreq[19]}) + (w.UseFreq ? "F" : "-");
       }},
  };
  return cases;
}

TEST(ModelBlockFiles, TodaysModelsWriteAndReadTheStoredBlocks) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.File);
    auto written = c.Make();
    written->Invar = 0.15;
    c.Fill(*written);
    std::stringstream out;
    written->WriteToFile(out);
    const std::string path = std::string("mlmodels/blocks/") + c.File;
    if (std::getenv("KEST_REMAKE_MODEL_BLOCKS")) WriteFileBytes(DataPath(path), out.str());
    const std::string stored = ReadFileBytes(DataPath(path));
    EXPECT_EQ(out.str(), stored);

    // A model of other start values takes everything from the stored block.
    auto read = c.Make();
    std::istringstream in(stored);
    ASSERT_TRUE(read->ReadFromFile(in, true));
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(c.Own(*read), c.Own(*written));
    EXPECT_EQ(read->Invar, 0.15);
    // A block cut inside the model's own values is refused.
    std::istringstream cut(stored.substr(0, stored.size() - 2));
    EXPECT_FALSE(c.Make()->ReadFromFile(cut, true));
  }
}

}  // namespace model_block_files_test
}  // namespace kest::test
