// The taxa-and-groups window's tree for 20,000 taxa in 2,000 groups (fixed seed), beside a plain fill of a
// tree widget with the same nodes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <random>

#include "data/OtuInfo.h"
#include "formats/ui/TaxaGpsDlg.h"

namespace {

// Times the dialog's group tree against a bare QTreeWidget filled from equal data. Both benchmarks
// call Taxa() before their loop, and the fixed seed gives them the same names and groups.
std::unique_ptr<kest::TAllOtuInfo> Taxa() {
  std::mt19937_64 rng(20000);
  auto taxa = std::make_unique<kest::TAllOtuInfo>();
  taxa->SetNoOfOtus(20000);
  for (int i = 0; i < 20000; ++i) {
    auto o = std::make_unique<kest::TOtuInfo>();
    o->Id = i;
    o->Name = "taxon " + std::to_string(i + 1);
    // About one taxon in ten is unused. This draw comes before the group's, and swapping them
    // would change the data.
    o->IsUsed = rng() % 10 != 0;
    o->SetGpName("group " + std::to_string(rng() % 2000 + 1));
    taxa->SetInfo(i, std::move(o));
  }
  return taxa;
}

void BM_FillGroupsTree(benchmark::State& state) {
  auto taxa = Taxa();
  kest::TTaxaGpsDlg dlg(taxa.get());
  for (auto _ : state) {
    dlg.FillGroupsTree(false);
    benchmark::DoNotOptimize(dlg.Root()->childCount());
  }
}
BENCHMARK(BM_FillGroupsTree)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidgetFill(benchmark::State& state) {
  auto taxa = Taxa();
  QTreeWidget tree;
  for (auto _ : state) {
    tree.clear();
    auto* root = new QTreeWidgetItem(&tree, QStringList("All"));
    std::vector<QTreeWidgetItem*> groups(2000, nullptr);
    QList<QTreeWidgetItem*> top;
    for (int i = 0; i < taxa->Count(); ++i) {
      const kest::TOtuInfo* o = taxa->GetInfo(i);
      // Skips the six characters of "group ", so "group 17" gives slot 16. This relies on Taxa()
      // numbering its groups from 1 to 2000.
      const int g = std::atoi(o->GetGpName().c_str() + 6) - 1;
      if (!groups[g]) {
        groups[g] = new QTreeWidgetItem(QStringList(QString::fromStdString(o->GetGpName())));
        top.push_back(groups[g]);
      }
      groups[g]->addChild(new QTreeWidgetItem(QStringList(QString::fromStdString(o->Name))));
    }
    // The groups join the tree in one call with their taxa already attached, so the widget does
    // not handle 20,000 separate insertions.
    root->addChildren(top);
    benchmark::DoNotOptimize(root->childCount());
  }
}
BENCHMARK(BM_PlainTreeWidgetFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
