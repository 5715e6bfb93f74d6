#include "results/ui/DistResultWindow.h"

#include <cmath>

#include "core/VersionInfo.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/DisplayMatrixDlg.h"

namespace kest {

TDisplayMatrixDlg* ShowPairwiseDistanceResult(PDistanceMatrix distances, PDistanceMatrix variances,
                                              TPairwiseDistInfo info, QWidget* parent) {
  const auto n = static_cast<int>(info.TaxonNames.size());
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->ComputeType = gdPairwise;
  m->SetNoOfTaxa(n);
  for (int i = 0; i < n; ++i) {
    m->SetTaxonName(i, info.TaxonNames[static_cast<std::size_t>(i)]);
    if (static_cast<std::size_t>(i) < info.GroupNames.size())
      m->SetName(i, info.GroupNames[static_cast<std::size_t>(i)]);
  }
  PDistanceMatrix d = NewDistMatrix(std::max(n, 1), false);
  CopyDistMatrix(n, d, distances, false);
  PDistanceMatrix se = nullptr;
  if (variances) {
    se = NewDistMatrix(std::max(n, 1), false);
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        const double v = variances[i][j];
        // A negative variance has no standard error: it shows as not computable rather than as 0.
        const bool known = !IsInvalidDist(v) && !IsInvalidDist(distances[i][j]) && v >= 0;
        se[i][j] = known ? std::sqrt(v) : InvalidDistValue;
      }
  }
  m->SetDistMatrix(d, se);
  m->Title = info.Title;
  m->MethodText = info.MethodText;
  m->ValueCaption = "d";
  m->StdErrCaption = "S.E.";
  m->SetDescription(info.Description);
  m->LegendGenerator = TemplateMatrixCaption("Distance_Matrix.htm", info.Title, nullptr, m.get());
  auto* w = new TDisplayMatrixDlg(parent);
  w->SetVS_DisplayMatrix(std::make_unique<TVS_DisplayMatrix>());
  auto* matrix = m.get();
  w->SetD_DisplayMatrix(std::move(m));
  w->SetAnalysisSummary(std::move(info.AnalysisSummary));
  matrix->Initialize();
  w->setWindowTitle(
      QString::fromStdString(VersionCaptionPrefix() + ": Pair-wise Distances (" + info.Title + ")"));
  w->show();
  return w;
}

}  // namespace kest
