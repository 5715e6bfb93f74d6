// Preparation of an analysis's data subset from a large active data set, with the peak memory of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "data/D_InputSeqData.h"

namespace {

// Times the preparation of a data subset under two sets of options, and a plain copy of every
// sequence as the yardstick. All three work on one generated alignment of 1,000 x 1,000,000
// characters, about 1 GB, which Data builds on first use, before the timed loops. Peak memory is a
// mark of the whole process, so a benchmark's figure also covers what earlier ones reached.
constexpr int32_t kTaxa = 1000;
constexpr int32_t kSites = 1000000;

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, so 2,097,152 becomes 2048 MiB. The value does not fall when
  // memory is freed.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 1,000 random DNA sequences; one site in 20,000 of each taxon a gap, so complete deletion keeps about 95 %
// of the sites.
kest::TD_InputSeqData& Data() {
  static std::unique_ptr<kest::TD_InputSeqData> data = [] {
    auto d = kest::TD_InputSeqData::CreateWithoutWindow();
    d->IsNuc = true;
    d->NoOfTaxa = kTaxa;
    d->NoOfSites = kSites;
    d->OtuInfos = std::make_unique<kest::TAllOtuInfo>();
    d->OtuInfos->SetNoOfOtus(kTaxa);
    std::mt19937_64 rng(20261215);
    std::string s(kSites, 'A');
    for (int32_t t = 0; t < kTaxa; ++t) {
      for (char& c : s) c = "ACGT"[rng() & 3];
      // 1,000,000 / 20,000 gives 50 draws per taxon, 50,000 in all. Draws may hit the same column
      // twice, so the share of columns without a gap is about exp(-0.05) = 0.951.
      for (int k = 0; k < kSites / 20000; ++k) s[rng() % kSites] = '-';
      auto o = std::make_unique<kest::TOtuInfo>();
      o->Id = t;
      o->Name = "t" + std::to_string(t);
      o->SetSequenceData(s);
      d->OtuInfos->SetInfo(t, std::move(o));
    }
    d->AllDomainInfo = std::make_unique<kest::TAllDomainInfo>();
    d->DomainMarks = std::make_unique<kest::TAllSiteDomainMark>();
    d->DomainMarks->SetNoOfSites(kSites);
    d->Initialize();
    return d;
  }();
  return *data;
}

void Prepare(benchmark::State& state, kest::TDataSubsetOptions options) {
  kest::TD_InputSeqData& d = Data();
  std::vector<kest::TOtuInfo*> taxa;
  for (auto& o : d.OtuInfos->OtuList) taxa.push_back(o.get());
  // Read after Data() has returned, so the alignment is already counted in it.
  const double before = PeakMiB();
  int32_t nTaxa = 0, nSites = 0;
  for (auto _ : state) {
    // Declared inside the loop, so every pass starts with empty containers and their release is
    // timed too.
    kest::TSeqBlockList seqs;
    std::vector<int32_t> siteNumbers;
    d.PrepareSequencesForAnalysis(options, seqs, taxa, nTaxa, nSites, nullptr, "", -1, siteNumbers);
    benchmark::DoNotOptimize(seqs.data());
  }
  state.counters["sites"] = nSites;
  state.counters["peak_MiB_data"] = before;
  state.counters["peak_MiB"] = PeakMiB();
}

void BM_PrepareCompleteDeletion(benchmark::State& state) {
  Prepare(state, kest::dsoUseNuc | kest::dsoCompleteDeletion);
}
BENCHMARK(BM_PrepareCompleteDeletion)->Unit(benchmark::kSecond)->Iterations(3);

void BM_PreparePairwiseIndexCodes(benchmark::State& state) {
  Prepare(state, kest::dsoUseNuc | kest::dsoPairwiseDeletion | kest::dsoIndexCodes);
}
BENCHMARK(BM_PreparePairwiseIndexCodes)->Unit(benchmark::kSecond)->Iterations(3);

// The least any preparation does: every taxon's sequence copied into a fresh block of its own.
void BM_CopyEverySequence(benchmark::State& state) {
  kest::TD_InputSeqData& d = Data();
  for (auto _ : state) {
    kest::TSeqBlockList seqs;
    seqs.reserve(d.OtuInfos->OtuList.size());
    for (auto& o : d.OtuInfos->OtuList) {
      const auto* p = reinterpret_cast<const uint8_t*>(o->Sequence());
      // Reads exactly kSites bytes, the length Data gives each sequence.
      seqs.emplace_back(p, p + kSites);
    }
    benchmark::DoNotOptimize(seqs.data());
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_CopyEverySequence)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
