/*
 * Sets up a tree box for time trees and feeds it node times, error bars and a time tick from the
 * dating object it owns. The base class does the general work, and the overrides here adjust its
 * state around that call. Nodes count from 1 in the box and from 0 in the dating object. Without a
 * dating object the time queries answer -1, but saving fails.
 */
#include "treedraw/VaduzazeBox.h"

#include <cmath>

#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"

namespace kest {

TCustomVaduzazeBox::TCustomVaduzazeBox(std::unique_ptr<TLittleBootstrapsVaduzaze> dating, uint8_t kind,
                                       ITreeCanvas* canvas)
    : TTreeBox(kind, canvas), FDating(std::move(dating)) {
  SetShowBLen(false);
  ShowRoot = false;
  isRooted = true;
  SetIsTimes(true);
  ShowDivergenceTimes = true;
  ShowTimeScale = true;
  ShowScale = false;
  TimeTick = ComputeTimeTick();
  ShowHeightErrBar = false;
  // Both functions look up FDating at each call, so they follow the object that ReadVaduzazeBox
  // puts in later.
  NodeTimeFunc = [this](int i) { return FDating ? FDating->NodeTime(i - 1) : -1.0; };
  HeightRangeFunc = [this](int i, double& above, double& below) {
    if (!FDating) {
      above = below = -1;
      return;
    }
    FDating->GetErrorBars(i - 1, above, below);
  };
  TimeFactor = 1;
  SetShowStats(false);
  SetShowNodeIds(false);
  SetShowDataCoverage(false);
  SetShowStatsRange(false);
}

void TCustomVaduzazeBox::SetVaduzazeCalibrations(TCalibrations* calibrations) {
  if (FDating) FDating->SetCalibrations(calibrations);
}

void TCustomVaduzazeBox::GetVaduzazeNewick(std::string& text) const {
  text.clear();
  if (FDating) FDating->GetNewick(FDating->HasCalibrations(), text);
}

// Decimals as the time scale shows them: none from 1 up, one more than the tick's first decimal below.
std::string TCustomVaduzazeBox::TickText(double tick) const {
  const int decimals =
      tick != 0 && DecimalMagnitude(std::fabs(tick)) < 1 ? std::abs(DecimalMagnitude(tick)) : 0;
  return Trim(FloatToStrF(tick + LatestTime, ffFixed, 15, decimals));
}

// Takes a fifth of the root time and rounds it to 1, 2, 5 or 10 times a power of ten. A root time
// of 120 gives v = 24, q = 2.4 and a tick of 20; one of 40 gives q = 8 and a tick of 10. The
// caller has to store the result in TimeTick.
double TCustomVaduzazeBox::ComputeTimeTick() {
  const double v = FDating ? FDating->RootTime() * 2 / 10 : 0;
  double tick = 0;
  if (std::fabs(v) >= 1e-14) {
    const double e = std::floor(std::log10(v));
    const double m = std::pow(10.0, e);
    const double q = v / m;
    if (std::floor(q + 0.5) > 7)
      tick = std::pow(10.0, e + 1);
    else if (std::trunc(q) > 2)
      tick = 5 * m;
    else if (std::trunc(q) == 2 || std::floor(q + 0.5) == 2)
      tick = 2 * m;
    else
      tick = m;
  }
  if (tick != 0) {
    TimeTickStep = tick;
    TimeText = TickText(tick);
  }
  return tick;
}

void TCustomVaduzazeBox::ComputeScaleTick() {
  // Saved here and put back below, so whatever the base call leaves in TimeTick does not replace
  // the time tick.
  const double tick = TimeTick;
  TTreeBox::ComputeScaleTick();
  TimeFactor = 1;
  TimeTick = tick;
  ScaleCaption = Format("%0.2f", TimeTick);
  TimeText = TickText(TimeTick);
}

void TCustomVaduzazeBox::InitTree() {
  TTreeBox::InitTree();
  // Zero means no tip is known and makes the next SetPositions search again.
  FOutgroupTip = 0;
}

void TCustomVaduzazeBox::SetPositions() {
  if (!FOutgroupTip)
    for (int i = 1; i <= NoOfOTUs() && !FOutgroupTip; ++i)
      if (Node(i)->outgroup) FOutgroupTip = i;
  TTreeBox::SetPositions();
  // Runs after the base layout so that the position set here stands; topology-only and other
  // styles keep the base position.
  if (!TopologyOnly && TreeStyle() == tsTraditional && FOutgroupTip)
    Node(FOutgroupTip)->x = static_cast<int32_t>(Round(XScale * MaxDistance));
}

void TCustomVaduzazeBox::WriteToFile(TBinaryWriter& out, int32_t sessionVersion) {
  TTreeBox::WriteToFile(out, sessionVersion);
  if (!FDating || !FDating->WriteToFile(out))
    throw EKestError("failed to save TCustomVaduzazeBox to session file");
}

bool TCustomVaduzazeBox::ReadVaduzazeBox(TBinaryReader& in, int32_t sessionVersion, bool flag) {
  // The base part comes first and the dating part last, the order in which WriteToFile writes
  // them.
  if (!ReadFromFile(in, sessionVersion)) throw EKestError("TTreeBox.ReadFromFile failed");
  FOutgroupTip = 0;
  if (TreeList() && TreeList()->GetCount() > 0)
    for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->outgroup = (*TreeList())[0].GetIsOutgroupMember(i - 1);
  FDating = std::make_unique<TLittleBootstrapsVaduzaze>(in, GetOTUNames(), NoOfOTUs(), flag, sessionVersion);
  return true;
}

}  // namespace kest
