/*
 * Holds the stored values of one tree node and moves them to and from a binary stream. Numbers
 * from a computation or a file pass through generated setters that share one finiteness check, so
 * a bad result raises an error at the point where it is stored. Derived questions, such as the
 * rate on the branch above the node, are answered from those fields and the parent link. Writing
 * and reading are two halves of one fixed layout and have to change together.
 */
#include "divtime/RizIvozTreeNode.h"

#include <cmath>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"

namespace kest {

namespace {
// Absolute tolerance for treating a length or a height difference as zero: 1e-13 counts as zero,
// 1e-11 does not.
constexpr Extended kEps = 1e-12;
}

TRizIvozTreeNode::TRizIvozTreeNode(int32_t nodeIndex) : index(nodeIndex) {}

// The setters call this before they store, so a refused value leaves the field as it was. For
// index 7 and an infinite height the text starts "height for node 7 is not a valid value".
void TRizIvozTreeNode::Check(Extended v, const char* name) const {
  if (std::isfinite(v)) return;
  const char* tail = std::string(name) == "rate" ? " is not a valid number (probably division by zero)"
                                                 : " is not a valid value (probably division by zero)";
  throw EKestError(std::string(name) + " for node " + std::to_string(index) + tail);
}

#define KEST_RIZIVOZ_SETTER(Setter, field, name) \
  void TRizIvozTreeNode::Setter(Extended v) {    \
    Check(v, name);                              \
    field = v;                                   \
  }
KEST_RIZIVOZ_SETTER(SetBlen, Fblen, "blen")
KEST_RIZIVOZ_SETTER(SetRate, Frate, "rate")
KEST_RIZIVOZ_SETTER(SetHeight, Fheight, "height")
KEST_RIZIVOZ_SETTER(SetVb, Fvb, "vb")
KEST_RIZIVOZ_SETTER(SetVr, Fvr, "vr")
KEST_RIZIVOZ_SETTER(SetMaxh, Fmaxh, "maxh")
KEST_RIZIVOZ_SETTER(SetMinh, Fminh, "minh")
KEST_RIZIVOZ_SETTER(SetH0, Fh0, "h0")
KEST_RIZIVOZ_SETTER(SetHa0, Fha0, "ha0")
KEST_RIZIVOZ_SETTER(SetVh, FVh, "Vh")
KEST_RIZIVOZ_SETTER(SetVh0, Fvh0, "vh0")
KEST_RIZIVOZ_SETTER(SetVh1, Fvh1, "vh1")
KEST_RIZIVOZ_SETTER(SetVh2, Fvh2, "vh2")
KEST_RIZIVOZ_SETTER(SetRtd0, Frtd0, "rtd0")
KEST_RIZIVOZ_SETTER(SetRtd1, Frtd1, "rtd1")
#undef KEST_RIZIVOZ_SETTER

void TRizIvozTreeNode::SetDataCoverage(double v) {
  Check(v, "DataCoverage");
  FDataCoverage = v;
}

void TRizIvozTreeNode::Assign(const TRizIvozTreeNode& source) {
  TRizIvozTreeNode* const keepAnc = source.anc;
  TRizIvozTreeNode* const keepDes1 = source.des1;
  TRizIvozTreeNode* const keepDes2 = source.des2;
  *this = source;
  anc = keepAnc;
  des1 = keepDes1;
  des2 = keepDes2;
}

bool TRizIvozTreeNode::HasZeroBlen() const {
  return std::fabs(Fblen) <= kEps;
}

// Branch length per unit of height between the node and its parent. With Fblen 0.2, the parent at
// height 1.5 and this node at 0.5, the span is 1.0 and the result 0.2. A node without a parent has
// no span and gives its stored rate.
Extended TRizIvozTreeNode::GetLineageRate() const {
  if (HasZeroBlen()) return 0;
  if (anc == nullptr) return Frate;
  const Extended span = anc->height() - Fheight;
  // Parent and child at practically the same height would otherwise divide by zero.
  if (std::fabs(span) <= kEps) return 0;
  return Fblen / span;
}

// The order and width of these writes are the record format, and ReadFromFile takes the values
// back in the same sequence.
void TRizIvozTreeNode::WriteToFile(TBinaryWriter& w) const {
  for (Extended v : {Fblen, Frate, Fheight, Fvb, Fvr, Fmaxh, Fminh, Fh0, Fha0, FVh, Fvh0, Fvh1, Fvh2, Frtd0,
                     Frtd1, sampleTime})
    w.WriteExtended(v);
  w.WriteDouble(FDataCoverage);
  w.WriteExtended(d1);
  w.WriteExtended(d2);
  w.WriteInt32(index);
  w.WriteInt32(depth);
  w.WriteInt32(size);
  for (bool b : {marked, paired, calibrated, branchFlag, outgroupMember}) w.WriteBool(b);
  // Pointers mean nothing in a file, so each child is written as its index, with -1 for none. The
  // parent link is not written.
  w.WriteInt32(des1 ? des1->index : -1);
  w.WriteInt32(des2 ? des2->index : -1);
}

void TRizIvozTreeNode::ReadFromFile(TBinaryReader& r, bool tenByteFloats) {
  // Through the setters, so that a record holding a non-number is refused like a computed one.
  for (auto set : {&TRizIvozTreeNode::SetBlen, &TRizIvozTreeNode::SetRate, &TRizIvozTreeNode::SetHeight,
                   &TRizIvozTreeNode::SetVb, &TRizIvozTreeNode::SetVr, &TRizIvozTreeNode::SetMaxh,
                   &TRizIvozTreeNode::SetMinh, &TRizIvozTreeNode::SetH0, &TRizIvozTreeNode::SetHa0,
                   &TRizIvozTreeNode::SetVh, &TRizIvozTreeNode::SetVh0, &TRizIvozTreeNode::SetVh1,
                   &TRizIvozTreeNode::SetVh2, &TRizIvozTreeNode::SetRtd0, &TRizIvozTreeNode::SetRtd1})
    (this->*set)(r.ReadReal(tenByteFloats));
  sampleTime = r.ReadReal(tenByteFloats);
  SetDataCoverage(r.ReadDouble());
  d1 = r.ReadReal(tenByteFloats);
  d2 = r.ReadReal(tenByteFloats);
  index = r.ReadInt32();
  depth = r.ReadInt32();
  size = r.ReadInt32();
  for (bool* b : {&marked, &paired, &calibrated, &branchFlag, &outgroupMember}) *b = r.ReadBool();
  // Just the indexes are restored here; des1, des2 and anc keep the values they had before the
  // call.
  des1Id = r.ReadInt32();
  des2Id = r.ReadInt32();
}

}  // namespace kest
