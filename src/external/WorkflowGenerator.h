#pragma once
// Turns the designer's graph into a runnable workflow: one element per node, chained along the nodes'
// first output pins from the start node to an output node; a graph with a folder iterator becomes an
// iterator that generates the chain again for every file.
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "core/StringList.h"
#include "external/Workflow.h"

namespace kest {

class TGuiNodeList;
class TGuiWorkflowNode;
class TGuiOperationNode;

class TWorkflowGenerator {
 public:
  virtual ~TWorkflowGenerator() = default;
  virtual std::unique_ptr<TBaseWorkflow> Generate(bool& success, TGuiNodeList& nodeList) = 0;
  void AddError(const std::string& prefix, const std::exception& e);
  TStringList Log;
};

class TGuiWorkflowGenerator : public TWorkflowGenerator {
 public:
  std::unique_ptr<TBaseWorkflow> Generate(bool& success, TGuiNodeList& nodeList) override;
  std::unique_ptr<TBaseWorkflow> GenerateIterator(bool& success, TGuiNodeList& nodeList);
  std::unique_ptr<TBaseWorkflow> GenerateWorkflow(bool& success, TGuiNodeList& nodeList);

  TSnTokenCode DataKind = snNucleotide;
  bool ContainsCodingNuc = false;
  TGuiWorkflowNode* StartNode = nullptr;
  TGuiWorkflowNode* OutputNode = nullptr;
  std::vector<TGuiWorkflowNode*> Remaining;
  TGuiWorkflowNode* CurrentNode = nullptr;

 private:
  TGuiWorkflowNode* FindStartNode();
  // Tree, groups and calibrations inputs linked to a calculation leave the chain's candidates.
  std::vector<TGuiWorkflowNode*> TakeSideInputs();
  TGuiWorkflowNode* FindOutputNode();
  TGuiWorkflowNode* NextNode();
  void Stamp(TGuiWorkflowNode& node, TWorkflowElement& element, const TGuiNodeList& list);
  std::unique_ptr<TWorkflowElement> CreateInputElement(TGuiWorkflowNode& node, const TStringList& settings,
                                                       bool opensData);
  std::unique_ptr<TWorkflowElement> CreateFileIteratorElement(TGuiWorkflowNode& node);
  std::unique_ptr<TWorkflowElement> CreateAlignmentElement(TGuiWorkflowNode& node);
  std::unique_ptr<TWorkflowElement> CreateCalculationElement(TGuiWorkflowNode& node);
  std::unique_ptr<TWorkflowElement> CreateOutputNode(TGuiWorkflowNode& node);
  TGuiNodeList* FList = nullptr;
};

}  // namespace kest
