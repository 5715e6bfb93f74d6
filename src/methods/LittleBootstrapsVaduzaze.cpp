#include "methods/LittleBootstrapsVaduzaze.h"

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/Calibrations.h"

namespace kest {

namespace {

void WriteValues(TBinaryWriter& out, const std::vector<double>& v) {
  out.WriteInt32(static_cast<int32_t>(v.size()));
  for (double x : v) out.WriteDouble(x);
}

std::vector<double> ReadValues(TBinaryReader& in, int32_t nodes) {
  const int32_t n = in.ReadInt32();
  if (n != 0 && n != nodes) throw EKestError("corrupt session file");
  in.CheckCount(n, 8, "number of node times");
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = in.ReadDouble();
  return v;
}

}  // namespace

TLittleBootstrapsVaduzaze::TLittleBootstrapsVaduzaze(TBinaryReader& in, const TStringList&, int32_t noOfOTUs,
                                                     bool, int32_t) {
  const int32_t nodes = 2 * noOfOTUs - 1;
  for (TNodeValues* set : {&Adjusted, &Unadjusted}) {
    set->Time = ReadValues(in, nodes);
    set->Lower = ReadValues(in, nodes);
    set->Upper = ReadValues(in, nodes);
  }
  UseAdjusted = in.ReadBool();
  IngroupRootTime = in.ReadDouble();
  Newick = in.ReadString(1 << 26);
  CalibratedNewick = in.ReadString(1 << 26);
}

bool TLittleBootstrapsVaduzaze::HasCalibrations() const {
  return FCalibrations && FCalibrations->Count() > 0;
}

bool TLittleBootstrapsVaduzaze::WriteToFile(TBinaryWriter& out) const {
  for (const TNodeValues* set : {&Adjusted, &Unadjusted}) {
    WriteValues(out, set->Time);
    WriteValues(out, set->Lower);
    WriteValues(out, set->Upper);
  }
  out.WriteBool(UseAdjusted);
  out.WriteDouble(IngroupRootTime);
  out.WriteString(Newick);
  out.WriteString(CalibratedNewick);
  return true;
}

}  // namespace kest
