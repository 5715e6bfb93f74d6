#pragma once
// The chart control behind the calibration dialog's density plot. It lives in a library of its own so that
// only this unit is compiled against the chart module; callers see plain widgets and points.
#include <vector>

#include "tree/CalibrationDensity.h"

class QWidget;

namespace kest {

// A chart view with no series yet, owned by parent.
QWidget* CreateDensityChartView(QWidget* parent);
// The curve as a filled area (drawn in steps when stepped) and a bar from 0 to each bar point's height.
void SetDensityChartSeries(QWidget* view, const std::vector<TFloatPoint>& area, bool stepped,
                           const std::vector<TFloatPoint>& bars);
void ClearDensityChart(QWidget* view);
// What the chart shows: the upper line of its area and the top of each bar, in the order drawn.
std::vector<TFloatPoint> DensityChartArea(const QWidget* view);
std::vector<TFloatPoint> DensityChartBars(const QWidget* view);

}  // namespace kest
