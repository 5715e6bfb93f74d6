/*
 * Builds the linked tree node's derived data and copies whole node arrays. Leaf lists come from an
 * explicit stack walk over Des1 and Des2, cluster strings from the Members flags. The stream
 * record carries scalar fields only, so links have to be set up separately. CopySimpleTreeNodes
 * rebuilds links by node number, which works because NodeIndex equals the position in the array.
 */
#include "tree/SimpleTreeNode.h"

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/PatristicDistances.h"

namespace kest {

TSimpleTreeNode::TSimpleTreeNode() {
  Labels.SetSorted(true);
  Labels.Duplicates = dupIgnore;
}

TSimpleTreeNode::~TSimpleTreeNode() = default;

void TSimpleTreeNode::SetName(const std::string& text) {
  Name = text;
  // Only ASCII capitals are lowered, so the result does not depend on the locale and other bytes
  // stay as they are.
  for (char& c : Name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void TSimpleTreeNode::SetHasPatristicDistances(bool on) {
  // Switching on again keeps the distances already held; switching off frees them.
  if (on && !PatristicDistances) PatristicDistances = std::make_unique<TPatristicDistances>();
  if (!on) PatristicDistances.reset();
}

bool TSimpleTreeNode::HasPatristicDistances() const {
  // An attached but empty store counts as having no distances.
  return PatristicDistances && PatristicDistances->Count() > 0;
}

bool TSimpleTreeNode::IsCherry() const {
  return !IsOTU && Des1IsOTU() && Des2IsOTU();
}
bool TSimpleTreeNode::Des1IsOTU() const {
  return !IsOTU && Des1 && Des1->IsOTU;
}
bool TSimpleTreeNode::Des2IsOTU() const {
  return !IsOTU && Des2 && Des2->IsOTU;
}

std::vector<int32_t> TSimpleTreeNode::GetLeafIndices(const TSimpleTreeNode* node) {
  std::vector<int32_t> out;
  if (!node || node->IsOTU) return out;
  std::vector<const TSimpleTreeNode*> stack{node};
  while (!stack.empty()) {
    const TSimpleTreeNode* v = stack.back();
    stack.pop_back();
    if (v->IsOTU) {
      out.push_back(v->NodeIndex);
      continue;
    }
    // The second child is pushed first so that the first child is popped first, which gives the
    // promised leaf order.
    if (v->Des2) stack.push_back(v->Des2);
    if (v->Des1) stack.push_back(v->Des1);
  }
  return out;
}

void TSimpleTreeNode::SetClusterStrings() {
  // The two strings are exact opposites: Members of 1,0,1 give "101" and "010".
  InternalLabel.assign(Members.size(), '0');
  ComplementLabel.assign(Members.size(), '1');
  for (size_t i = 0; i < Members.size(); ++i)
    if (Members[i]) {
      InternalLabel[i] = '1';
      ComplementLabel[i] = '0';
    }
}

void TSimpleTreeNode::WriteToStream(TBinaryWriter& stream) const {
  stream.WriteInt32(NodeIndex);
  stream.WriteBool(IsOTU);
  stream.WriteBool(IsOutgroup);
  stream.WriteBool(Flag3);
  stream.WriteDouble(Stats);
  stream.WriteDouble(MeanBcl);
  stream.WriteDouble(Value3);
  stream.WriteDouble(SE);
}

void TSimpleTreeNode::ReadFromStream(TBinaryReader& stream, int32_t) {
  // 39 is 4 bytes of index, 3 one-byte flags and 4 doubles of 8 bytes.
  stream.CheckCount(39, 1, "node record size");
  NodeIndex = stream.ReadInt32();
  IsOTU = stream.ReadBool();
  IsOutgroup = stream.ReadBool();
  Flag3 = stream.ReadBool();
  Stats = stream.ReadDouble();
  MeanBcl = stream.ReadDouble();
  Value3 = stream.ReadDouble();
  SE = stream.ReadDouble();
}

void CopySimpleTreeNodes(const TSimpleTreeNodeArray& source, TSimpleTreeNodeArray& destination) {
  if (source.size() != destination.size())
    throw EKestError("Application Error: copying simple tree nodes between arrays of different sizes");
  // NodeIndex is the position in the array, so it names the destination node of a link.
  auto translate = [&](const TSimpleTreeNode* s) -> TSimpleTreeNode* {
    // A null link, or a number outside the array, becomes a null link in the copy.
    if (!s || s->NodeIndex < 0 || static_cast<size_t>(s->NodeIndex) >= destination.size()) return nullptr;
    return destination[static_cast<size_t>(s->NodeIndex)].get();
  };
  for (size_t i = 0; i < destination.size(); ++i) {
    const TSimpleTreeNode& s = *source[i];
    TSimpleTreeNode& d = *destination[i];
    d.SetName(s.Name);
    d.Depth = s.Depth;
    d.Ancestor = translate(s.Ancestor);
    // For a taxon the destination's own child links are left untouched.
    if (!s.IsOTU) {
      d.Des1 = translate(s.Des1);
      d.Des2 = translate(s.Des2);
    }
    d.NodeIndex = s.NodeIndex;
    d.Tag1 = s.Tag1;
    d.Flag1 = s.Flag1;
    d.Flag2 = s.Flag2;
    d.IsOTU = s.IsOTU;
    d.Flag3 = s.Flag3;
    d.SequenceName = s.SequenceName;
    d.Labels = s.Labels;
    d.Tag2 = s.Tag2;
    d.InternalLabel = s.InternalLabel;
    d.Text1 = s.Text1;
    d.Text2 = s.Text2;
    d.Text3 = s.Text3;
    d.Text4 = s.Text4;
    d.Text5 = s.Text5;
    d.Stats = s.Stats;
    // Without source distances the destination keeps those it already has.
    if (s.HasPatristicDistances()) {
      d.SetHasPatristicDistances(true);
      d.PatristicDistances->Assign(*s.PatristicDistances);
    }
  }
}

}  // namespace kest
