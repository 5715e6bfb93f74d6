/*
 * Draws a density curve as one filled area series and its bars as two-point line series, on a Qt
 * Charts view that callers handle as a plain QWidget. The view gets its two value axes when it is
 * created. A later update finds the chart again by casting the widget, drops the old series, adds
 * the new ones and moves the axis ranges. The reading functions take their points back from the
 * series, so the chart itself is the only store of what is shown.
 */
#include "divtime/ui/charts/DensityChart.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace kest {

namespace {

// $8C8225 and $3641C7 as the form keeps them ($BBGGRR).
const QColor kCurveColour(0x25, 0x82, 0x8C);
const QColor kBoundsColour(0xC7, 0x41, 0x36);

// The cast gives null for a null widget and for one that is not a chart view, and the callers then
// do nothing or return an empty list.
QChart* ChartOf(const QWidget* view) {
  auto* v = qobject_cast<const QChartView*>(view);
  return v ? v->chart() : nullptr;
}

// The chart keeps one pair of axes for its life; each new curve only moves their ranges.
QValueAxis* Axis(const QChart& chart, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = chart.axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

}  // namespace

QWidget* CreateDensityChartView(QWidget* parent) {
  auto* chart = new QChart();
  chart->legend()->hide();
  chart->setBackgroundBrush(Qt::white);
  chart->setMargins(QMargins(2, 2, 2, 2));
  auto* xAxis = new QValueAxis();
  xAxis->setLabelFormat(QStringLiteral("%.2f"));
  xAxis->setGridLineVisible(false);
  auto* yAxis = new QValueAxis();
  yAxis->setLabelsVisible(false);
  yAxis->setGridLineVisible(false);
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QStringLiteral("DensityChartView"));
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

void ClearDensityChart(QWidget* view) {
  if (QChart* chart = ChartOf(view)) chart->removeAllSeries();
}

void SetDensityChartSeries(QWidget* view, const std::vector<TFloatPoint>& area, bool stepped,
                           const std::vector<TFloatPoint>& bars) {
  QChart* chart = ChartOf(view);
  if (!chart) return;
  chart->removeAllSeries();
  QValueAxis* xAxis = Axis(*chart, Qt::Horizontal);
  QValueAxis* yAxis = Axis(*chart, Qt::Vertical);
  // The old series are already gone here, so an empty area leaves a blank chart even when bars
  // were passed.
  if (area.empty() || !xAxis || !yAxis) return;
  double x0 = area.front().X, x1 = area.front().X, yMax = 0;
  for (const TFloatPoint& q : area) {
    x0 = std::min(x0, q.X);
    x1 = std::max(x1, q.X);
    yMax = std::max(yMax, q.Y);
  }
  // Bars can raise the height but do not widen the horizontal range, which comes from the area
  // alone.
  for (const TFloatPoint& q : bars) yMax = std::max(yMax, q.Y);
  // A curve of one point has no width, so its range becomes one unit: x0 = x1 = 2 gives 2 to 3.
  if (x1 - x0 < 1e-12) x1 = x0 + 1;
  if (yMax <= 0) yMax = 1;

  auto* areaSeries = new QAreaSeries();
  // An area series does not own its upper line; making it the parent lets the line go when
  // removeAllSeries deletes the area.
  auto* upper = new QLineSeries(areaSeries);
  // With stepped set, (1, 0.2) and (3, 0.6) are drawn as (1, 0.2), (3, 0.2), (3, 0.6).
  for (size_t i = 0; i < area.size(); ++i) {
    // A uniform density is a step, not a slope between its ends.
    if (stepped && i > 0) upper->append(area[i].X, area[i - 1].Y);
    upper->append(area[i].X, area[i].Y);
  }
  areaSeries->setUpperSeries(upper);
  QColor fill = kCurveColour;
  fill.setAlpha(120);
  areaSeries->setBrush(fill);
  areaSeries->setPen(QPen(kCurveColour, 2));
  chart->addSeries(areaSeries);
  std::vector<QAbstractSeries*> all{areaSeries};
  for (const TFloatPoint& b : bars) {
    auto* bar = new QLineSeries();
    bar->append(b.X, 0);
    bar->append(b.X, b.Y);
    bar->setPen(QPen(kBoundsColour, 4));
    chart->addSeries(bar);
    all.push_back(bar);
  }
  xAxis->setRange(x0, x1);
  yAxis->setRange(0, yMax * 1.05);
  // Qt attaches an axis only to a series already in the chart, so this follows the addSeries
  // calls.
  for (QAbstractSeries* s : all) {
    s->attachAxis(xAxis);
    s->attachAxis(yAxis);
  }
}

std::vector<TFloatPoint> DensityChartArea(const QWidget* view) {
  std::vector<TFloatPoint> points;
  if (QChart* chart = ChartOf(view))
    for (QAbstractSeries* s : chart->series())
      if (auto* a = qobject_cast<QAreaSeries*>(s)) {
        // For a stepped curve these points include the added corners.
        for (const QPointF& p : a->upperSeries()->points()) points.push_back({p.x(), p.y()});
        break;
      }
  return points;
}

// The area's upper line was never added to the chart by itself, so the two-point lines found here
// are the bars; point 0 is the foot and point 1 the top.
std::vector<TFloatPoint> DensityChartBars(const QWidget* view) {
  std::vector<TFloatPoint> tops;
  if (QChart* chart = ChartOf(view))
    for (QAbstractSeries* s : chart->series())
      if (auto* line = qobject_cast<QLineSeries*>(s); line && line->count() == 2)
        tops.push_back({line->at(1).x(), line->at(1).y()});
  return tops;
}

}  // namespace kest
