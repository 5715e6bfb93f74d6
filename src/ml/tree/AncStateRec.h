#pragma once
// The records in which ancestral-state probabilities travel from the likelihood engine to its readers (the
// tree explorer, the exporters, the tumour modules), and the two receivers those modules hand in.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// One state at one node and site.
struct TAncStateRec {
  std::string Name;
  double Prob = 0;
};
using TAncStateRecArray = std::vector<TAncStateRec>;
using TAncStateRecArrayArray = std::vector<TAncStateRecArray>;
using TAncStateRecArrayArrayArray = std::vector<TAncStateRecArrayArray>;

// The most probable ancestral sequence of one node.
class TAncestralSeq {
 public:
  TAncestralSeq(int32_t NodeIndex_, std::string Seq_) : NodeIndex(NodeIndex_), Seq(std::move(Seq_)) {}
  int32_t NodeIndex;
  std::string Seq;
};

// Receives the states of one leaf at one site.
class TAncStatesReceiver {
 public:
  virtual ~TAncStatesReceiver() = default;
  virtual void SetStates(const TAncStateRecArray& States, bool Replace) = 0;
};

}  // namespace kest
