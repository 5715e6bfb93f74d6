#pragma once
// One node of the RizIvoz working tree. Every numeric setter refuses NaN and infinities, so that a
// division by zero anywhere in the computation stops it with a message naming the value and the node.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;

class TRizIvozTreeNode {
 public:
  explicit TRizIvozTreeNode(int32_t nodeIndex);

  TRizIvozTreeNode* anc = nullptr;
  TRizIvozTreeNode* des1 = nullptr;
  TRizIvozTreeNode* des2 = nullptr;
  int32_t index = 0;
  int32_t depth = 0;
  int32_t size = 0;
  bool marked = false;
  bool paired = false;
  bool calibrated = false;
  bool branchFlag = false;
  bool outgroupMember = false;
  int32_t des1Id = -1;
  int32_t des2Id = -1;
  Extended sampleTime = 0;
  Extended d1 = 0;
  Extended d2 = 0;

  Extended blen() const { return Fblen; }
  Extended rate() const { return Frate; }
  Extended height() const { return Fheight; }
  Extended vb() const { return Fvb; }
  Extended vr() const { return Fvr; }
  Extended maxh() const { return Fmaxh; }
  Extended minh() const { return Fminh; }
  Extended h0() const { return Fh0; }
  Extended ha0() const { return Fha0; }
  Extended Vh() const { return FVh; }
  Extended vh0() const { return Fvh0; }
  Extended vh1() const { return Fvh1; }
  Extended vh2() const { return Fvh2; }
  Extended rtd0() const { return Frtd0; }
  Extended rtd1() const { return Frtd1; }
  double DataCoverage() const { return FDataCoverage; }

  void SetBlen(Extended v);
  void SetRate(Extended v);
  void SetHeight(Extended v);
  void SetVb(Extended v);
  void SetVr(Extended v);
  void SetMaxh(Extended v);
  void SetMinh(Extended v);
  void SetH0(Extended v);
  void SetHa0(Extended v);
  void SetVh(Extended v);
  void SetVh0(Extended v);
  void SetVh1(Extended v);
  void SetVh2(Extended v);
  void SetRtd0(Extended v);
  void SetRtd1(Extended v);
  void SetDataCoverage(double v);

  // Links are copied as they are; the owner points them at its own nodes.
  void Assign(const TRizIvozTreeNode& source);
  bool IsLeaf() const { return des1 == nullptr || des2 == nullptr; }
  bool HasZeroBlen() const;
  Extended GetLineageRate() const;

  void WriteToFile(TBinaryWriter& w) const;
  // tenByteFloats: the reals were written 10 bytes wide, else as doubles.
  void ReadFromFile(TBinaryReader& r, bool tenByteFloats);

 private:
  Extended Fblen = 0;
  Extended Frate = 1;
  Extended Fheight = 0;
  Extended Fvb = 0;
  Extended Fvr = 0;
  Extended Fmaxh = 0;
  Extended Fminh = 0;
  Extended Fh0 = 0;
  Extended Fha0 = 0;
  Extended FVh = 0;
  Extended Fvh0 = 0;
  Extended Fvh1 = 0;
  Extended Fvh2 = 0;
  Extended Frtd0 = 0;
  Extended Frtd1 = 0;
  double FDataCoverage = 0;

  void Check(Extended v, const char* name) const;
};

using TRizIvozTreeNodeArray = std::vector<std::unique_ptr<TRizIvozTreeNode>>;

}  // namespace kest
