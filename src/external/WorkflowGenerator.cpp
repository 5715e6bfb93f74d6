/*
 * Turns the node graph a user drew into a chain of workflow elements that can be run. A list
 * holding an iterator node is handed to TWorkflowIterator; for others GenerateWorkflow copies the
 * nodes into Remaining, picks the start node, sets side inputs apart, then follows each node's
 * first output pin and creates one element per node. Remaining is the shared state: the finders
 * and the walk take nodes out of it, so the order of these calls decides which nodes are still
 * available. The Create methods choose the element class by node name, node class or first process
 * type, and throw when nothing fits. GenerateWorkflow catches those exceptions, logs them and
 * reports failure through its success flag.
 */
#include "external/WorkflowGenerator.h"

#include <algorithm>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "external/WorkflowElements.h"
#include "external/WorkflowNodes.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Substring match that ignores case, so "Kest Alignment" matches both "kest alignment" and
// "alignment". Callers must test the longer key first.
bool NameHas(const TGuiWorkflowNode& node, const std::string& key) {
  return LowerCase(node.Name).find(LowerCase(key)) != std::string::npos;
}

// Only the first process type decides which element a node gets; later entries have no influence
// on that choice.
std::string FirstType(const TGuiWorkflowNode& node) {
  return node.ProcessTypes.empty() ? std::string() : node.ProcessTypes.front();
}

// Input, output and alignment nodes each declare their own FileName, hence the casts. Other node
// classes give an empty name.
std::string NodeFile(const TGuiWorkflowNode& node) {
  if (auto* in = dynamic_cast<const TGuiInputNode*>(&node)) return in->FileName;
  if (auto* out = dynamic_cast<const TGuiOutputNode*>(&node)) return out->FileName;
  if (auto* al = dynamic_cast<const TGuiAlignmentNode*>(&node)) return al->FileName;
  return {};
}

// Null when the node class does not implement IProgressReceiver, so elements must be able to take
// a null receiver.
IProgressReceiver* ProgressOf(TGuiWorkflowNode& node) {
  return dynamic_cast<IProgressReceiver*>(&node);
}

}  // namespace

// A blank prefix is replaced by "ERROR: ". With the prefix used below, a missing start node is
// logged as "ERROR in GenerateWorkflow: failed to find the workflow starting point".
void TWorkflowGenerator::AddError(const std::string& prefix, const std::exception& e) {
  if (!Trim(prefix).empty())
    Log.Add(prefix + ": " + e.what());
  else
    Log.Add(std::string("ERROR: ") + e.what());
}

std::unique_ptr<TBaseWorkflow> TGuiWorkflowGenerator::Generate(bool& success, TGuiNodeList& nodeList) {
  DataKind = nodeList.DataKind;
  ContainsCodingNuc = nodeList.ContainsCodingNuc;
  if (nodeList.HasIteratorNode()) return GenerateIterator(success, nodeList);
  return GenerateWorkflow(success, nodeList);
}

// No elements are built here and no node is checked, so success means only that the iterator
// exists. It is given the address of the list, not a copy made here.
std::unique_ptr<TBaseWorkflow> TGuiWorkflowGenerator::GenerateIterator(bool& success,
                                                                       TGuiNodeList& nodeList) {
  success = true;
  return std::make_unique<TWorkflowIterator>(&nodeList);
}

TGuiWorkflowNode* TGuiWorkflowGenerator::FindStartNode() {
  // Groups and calibrations inputs feed calculations through their IDs: they start no chain. A tree input
  // starts one only when no data input does (beside an alignment it is the calculation's tree file).
  for (const bool treeToo : {false, true})
    for (auto it = Remaining.begin(); it != Remaining.end(); ++it)
      if (dynamic_cast<IStartNode*>(*it) && !NameHas(**it, "group") && !NameHas(**it, "calibration") &&
          (treeToo || !NameHas(**it, "newick"))) {
        // The pointer is copied before the erase, which invalidates the iterator; the loops are
        // left at once for the same reason.
        TGuiWorkflowNode* n = *it;
        Remaining.erase(it);
        return n;
      }
  return nullptr;
}

// Collects connected tree, groups and calibration inputs so that the walk along the chain does not
// meet them. Must run after FindStartNode: in a workflow that begins with a tree file, the
// connected tree input would otherwise be taken here and no start would be left.
std::vector<TGuiWorkflowNode*> TGuiWorkflowGenerator::TakeSideInputs() {
  std::vector<TGuiWorkflowNode*> side;
  for (auto it = Remaining.begin(); it != Remaining.end();) {
    TGuiWorkflowNode* n = *it;
    const bool fileInput = dynamic_cast<TGuiInputNode*>(n) && !dynamic_cast<TGuiInputIteratorNode*>(n) &&
                           (NameHas(*n, "newick") || NameHas(*n, "group") || NameHas(*n, "calibration"));
    if (fileInput && n->OutputCount() > 0 && n->GetOutput(0)->Connected) {
      side.push_back(n);
      // erase returns the following element, so the iterator is advanced by hand only in the other
      // branch.
      it = Remaining.erase(it);
    } else {
      ++it;
    }
  }
  return side;
}

// The node stays in Remaining so that NextNode can still reach it through its pin. Whoever appends
// it without NextNode must remove it.
TGuiWorkflowNode* TGuiWorkflowGenerator::FindOutputNode() {
  for (TGuiWorkflowNode* n : Remaining)
    if (dynamic_cast<TGuiOutputNode*>(n)) return n;
  return nullptr;
}

// Takes the next chain node out of Remaining and returns it, or null at the end of the chain.
// CurrentNode itself is not changed; the caller assigns the result. As each successful call
// removes a node, the walk ends even if the pins form a loop.
TGuiWorkflowNode* TGuiWorkflowGenerator::NextNode() {
  if (Remaining.empty() || !CurrentNode || CurrentNode->OutputCount() == 0) return nullptr;
  TNodePin* out = CurrentNode->GetOutput(0);
  // An unconnected first output ends the chain.
  if (!out->Connected) return nullptr;
  TGuiWorkflowNode* next = out->Connected->Owner;
  auto it = std::find(Remaining.begin(), Remaining.end(), next);
  // The connected node was already taken, for instance as the start or a side input. The first
  // remaining node in list order stands in for it.
  if (it == Remaining.end()) {
    next = Remaining.front();
    it = Remaining.begin();
  }
  Remaining.erase(it);
  return next;
}

// Links node and element both ways. The node's pointer does not own the element, which belongs to
// the workflow, so ElementAlive is stored beside it. The ID and input IDs are how an element is
// matched to the inputs that feed it.
void TGuiWorkflowGenerator::Stamp(TGuiWorkflowNode& node, TWorkflowElement& element,
                                  const TGuiNodeList& list) {
  node.Element = &element;
  node.ElementAlive = element.Alive();
  element.ID = node.ID;
  element.InputIds = list.GetInputIds(node);
}

// The order of the name tests matters: the two specific alignment names come before plain
// "alignment", which opens the file as active data whatever opensData says. FList must be set
// before the call, since Stamp reads the connections from it.
std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateInputElement(TGuiWorkflowNode& node,
                                                                            const TStringList& settings,
                                                                            bool opensData) {
  std::unique_ptr<TWorkflowInputDataElement> e;
  const std::string file = NodeFile(node);
  if (NameHas(node, "kest alignment") || NameHas(node, "fasta alignment")) {
    // A calculation straight after the input needs the file as the active data; an aligner reads it itself.
    if (opensData)
      e = std::make_unique<TAlignmentInputDataElement>(node.Name, &settings, nullptr);
    else
      e = std::make_unique<TWorkflowInputDataElement>(node.Name);
  } else if (NameHas(node, "alignment")) {
    e = std::make_unique<TAlignmentInputDataElement>(node.Name, &settings, nullptr);
  } else if (NameHas(node, "newick")) {
    e = std::make_unique<TNewickInputDataElement>(node.Name, file);
  } else if (NameHas(node, "distance")) {
    e = std::make_unique<TDistMatrixInputDataElement>(node.Name, settings);
  } else if (NameHas(node, "calibration")) {
    e = std::make_unique<TCalibrationsInputDataElement>(node.Name, file);
  } else if (NameHas(node, "groups")) {
    e = std::make_unique<TGroupsInputDataElement>(node.Name, file);
  } else {
    throw EKestError("missing handler for input data type");
  }
  // Also set for the classes that got the file through their constructor, because those keep it in
  // DataFileName while FileName belongs to the base class.
  e->SetFileName(file);
  Stamp(node, *e, *FList);
  return e;
}

// A node that is not an iterator input yields an element with an empty file list rather than an
// error.
std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateFileIteratorElement(TGuiWorkflowNode& node) {
  auto* it = dynamic_cast<TGuiInputIteratorNode*>(&node);
  auto e = std::make_unique<TFileIteratorElement>(node.Name, it ? it->Files : std::vector<std::string>{});
  Stamp(node, *e, *FList);
  return e;
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateAlignmentElement(TGuiWorkflowNode& node) {
  // A reference cast, so a node of another class throws std::bad_cast, which GenerateWorkflow logs
  // like its own errors.
  auto& op = dynamic_cast<TGuiOperationNode&>(node);
  auto e = std::make_unique<TWorkflowAlignmentElement>(node.Name, op.ProcessPack->Settings, NodeFile(node),
                                                       DataKind, ContainsCodingNuc, ProgressOf(node));
  Stamp(node, *e, *FList);
  return e;
}

// The specific types are tested first, because a compute node of any other type falls through to
// the plain TNativeCalculation. Each element gets the settings of its own node.
std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateCalculationElement(TGuiWorkflowNode& node) {
  auto* op = dynamic_cast<TGuiOperationNode*>(&node);
  const std::string first = FirstType(node);
  std::unique_ptr<TWorkflowElement> e;
  if (op && (first == "ppInfer" || first == "ppAncSeq" || first == "ppModelSelML"))
    e = std::make_unique<TWorkflowTreeSearchElement>(node.Name, op->ProcessPack->Settings, ProgressOf(node));
  else if (op && first == "ppDistEst")
    e = std::make_unique<TWorkflowDistEstimationElement>(node.Name, op->ProcessPack->Settings,
                                                         ProgressOf(node));
  else if (op && dynamic_cast<TGuiComputeNode*>(&node))
    e = std::make_unique<TNativeCalculation>(node.Name, op->ProcessPack->Settings, ProgressOf(node));
  else
    throw EKestError("needed calculation type not yet implemented: " + first);
  Stamp(node, *e, *FList);
  return e;
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateOutputNode(TGuiWorkflowNode& node) {
  const std::string first = FirstType(node);
  std::unique_ptr<TWorkflowElement> e;
  if (first == "ppTreeExplorer") {
    auto* out = dynamic_cast<TGuiOutputNode*>(&node);
    e = std::make_unique<TWorkflowOutputTreeElement>(node.Name, out ? out->FileName : std::string());
  } else if (first == "ppDistanceMatrixExplorer") {
    e = std::make_unique<TWorkflowOutputDistancesElement>(node.Name);
  } else if (first == "ppExcelSpreadsheet") {
    auto* out = dynamic_cast<TGuiOutputNode*>(&node);
    if (!out) throw EKestError("Application Error - bad type cast in CreateOutputNode");
    std::error_code ec;
    // A bare name such as "results.xlsx" has an empty parent path, so the current folder is
    // checked instead; for "out/results.xlsx" the folder "out" must exist. The error_code overload
    // makes a failed lookup count as no folder instead of throwing its own exception.
    const fs::path folder = fs::path(out->FileName).parent_path();
    if (out->FileName.empty() || !fs::is_directory(folder.empty() ? fs::path(".") : folder, ec))
      throw EKestError("save location for spreadsheet results does not exist");
    e = std::make_unique<TWorkflowOutputSpreadsheetElement>(node.Name, out->FileName, 9);
  } else if (first == "ppCaptionExpert") {
    e = std::make_unique<TWorkflowOutputCaptionExpertElement>(node.Name);
  } else {
    throw EKestError("needed workflow output element not found");
  }
  Stamp(node, *e, *FList);
  return e;
}

// The returned pointer is never null: after an error it holds the elements added so far, so
// callers must go by success.
std::unique_ptr<TBaseWorkflow> TGuiWorkflowGenerator::GenerateWorkflow(bool& success,
                                                                       TGuiNodeList& nodeList) {
  auto workflow = std::make_unique<TWorkflow>();
  success = false;
  try {
    FList = &nodeList;
    DataKind = nodeList.DataKind;
    ContainsCodingNuc = nodeList.ContainsCodingNuc;
    // Cleared first so that nodes left from an earlier run of the same generator do not enter this
    // chain.
    Remaining.clear();
    for (int i = 0; i < nodeList.Count(); ++i) Remaining.push_back(nodeList.Node(i));
    StartNode = FindStartNode();
    OutputNode = FindOutputNode();
    if (!StartNode) throw EKestError("failed to find the workflow starting point");
    const std::vector<TGuiWorkflowNode*> sideInputs = TakeSideInputs();
    CurrentNode = StartNode;
    // NextNode starts from CurrentNode, so the start node has to be assigned before this call.
    CurrentNode = NextNode();
    auto* operation = dynamic_cast<TGuiOperationNode*>(CurrentNode);
    if (!operation) throw EKestError("required operation node not found");
    // The first operation's settings are reused for the input elements, start and side inputs
    // included. Later calculations read their own.
    const TStringList settings = operation->ProcessPack->Settings;
    // Decides two things: an aligner reads the input file itself, so the start element need not
    // open it, and the operation becomes an alignment element instead of a calculation.
    const bool aligns = dynamic_cast<TGuiAlignmentNode*>(operation) != nullptr;

    std::unique_ptr<TWorkflowElement> start;
    if (dynamic_cast<TGuiInputIteratorNode*>(StartNode))
      start = CreateFileIteratorElement(*StartNode);
    else if (dynamic_cast<TGuiInputNode*>(StartNode))
      start = CreateInputElement(*StartNode, settings, !aligns);
    if (!start) throw EKestError("workflow generation failed - could not resolve start node");
    workflow->AddElement(std::move(start));
    // A folder's files open as the active data before a calculation, as a single file's do.
    if (dynamic_cast<TGuiInputIteratorNode*>(StartNode) && !aligns)
      workflow->AddElement(
          std::make_unique<TAlignmentInputDataElement>(StartNode->Name + " (open)", &settings, nullptr));

    workflow->AddElement(aligns ? CreateAlignmentElement(*operation) : CreateCalculationElement(*operation));

    CurrentNode = NextNode();
    // The operation has no connected output, so the output node found earlier is appended directly
    // and the loop below is skipped.
    if (!CurrentNode && OutputNode) {
      Remaining.erase(std::remove(Remaining.begin(), Remaining.end(), OutputNode), Remaining.end());
      workflow->AddElement(CreateOutputNode(*OutputNode));
    }
    while (CurrentNode) {
      std::unique_ptr<TWorkflowElement> e;
      bool isOutput = false;
      if (dynamic_cast<TGuiComputeNode*>(CurrentNode)) {
        e = CreateCalculationElement(*CurrentNode);
      } else if (dynamic_cast<TGuiOutputNode*>(CurrentNode)) {
        e = CreateOutputNode(*CurrentNode);
        isOutput = true;
      } else if (dynamic_cast<TGuiInputNode*>(CurrentNode)) {
        e = CreateInputElement(*CurrentNode, settings, false);
      } else {
        throw EKestError("unknown workflow node type");
      }
      workflow->AddElement(std::move(e));
      // An output closes the chain; nodes connected behind it get no element.
      if (isOutput) break;
      CurrentNode = NextNode();
      // The chain ended without an output. The one found earlier is appended only if it is still
      // in Remaining, so it cannot be added twice.
      if (!CurrentNode && OutputNode &&
          std::find(Remaining.begin(), Remaining.end(), OutputNode) != Remaining.end()) {
        Remaining.erase(std::remove(Remaining.begin(), Remaining.end(), OutputNode), Remaining.end());
        workflow->AddElement(CreateOutputNode(*OutputNode));
      }
    }
    // Counts elements, not nodes: input plus calculation gives 2 and is refused, with an output it
    // is 3. A folder's extra opening element counts too, while side inputs do not, as they are
    // added afterwards.
    if (workflow->ElementCount() <= 2)
      throw EKestError("at least 3 nodes are needed for generating a workflow");
    for (TGuiWorkflowNode* n : sideInputs) workflow->AddSideInput(CreateInputElement(*n, settings, false));
    success = true;
  } catch (const std::exception& e) {
    AddError("ERROR in GenerateWorkflow", e);
    success = false;
  }
  return workflow;
}

}  // namespace kest
