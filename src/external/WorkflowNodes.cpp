/*
 * Implements the model behind a node-graph editor: boxes with typed pins, the links between them,
 * and the mouse handling that moves, connects and removes them. The node list owns the nodes, each
 * node owns its pins, and a link is a pair of raw pointers, so both ends have to be cleared
 * together. Mouse events enter at the list, which hit-tests from the back of its vector, captures
 * a node on press and passes moves and the release to it. Nodes report changes upward through the
 * list, whose callbacks fall silent once its destructor has begun.
 */
#include "external/WorkflowNodes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Names that don't resolve to a process type are skipped, so an unknown name or an empty list
// simply gives false.
bool HasAny(const std::vector<std::string>& names, const TProcessTypeSet& set) {
  for (const std::string& n : names) {
    TProcessType code = ppNone;
    if (ProcessTypeFromName(n, code) && set.Contains(code)) return true;
  }
  return false;
}

// The tolerance is a square and includes its edge: an offset of 10 on either axis still matches,
// 11 doesn't.
bool Near(int x, int y, int px, int py) {
  return std::abs(x - px) <= 10 && std::abs(y - py) <= 10;
}

// Ignores case, and an empty part matches every text.
bool ContainsText(const std::string& text, const std::string& part) {
  return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

// Whether following the connected outputs from node reaches target.
bool Reaches(const TGuiWorkflowNode* node, const TGuiWorkflowNode* target, int depth = 0) {
  // The depth limit bounds the recursion; a target more than 1000 links away counts as not
  // reached.
  if (!node || depth > 1000) return false;
  if (node == target) return true;
  for (const auto& out : node->Outputs)
    if (out->Connected && Reaches(out->Connected->Owner, target, depth + 1)) return true;
  return false;
}

}  // namespace

// ---- pins

TNodePin::~TNodePin() {
  // The partner pin holds a raw pointer to this one, so the link must be cleared before this
  // memory goes.
  Cut();
}

// Clears both ends of the link. The partner's pointer goes first, because it is reached through
// this pin's own. Does nothing on an unlinked pin and notifies nobody.
void TNodePin::Cut() {
  if (Connected) {
    Connected->Connected = nullptr;
    Connected = nullptr;
  }
}

// Called on the output pin, with an input pin as target. An existing link on either end is no
// obstacle, since Connect replaces it.
bool TNodePin::CanConnect(const TNodePin* target) const {
  if (!target || Direction != 1 || target->Direction != 0) return false;
  // Both pins must have the same dynamic class, so a tree output fits a tree input but not an
  // alignment input.
  if (typeid(*this) != typeid(*target)) return false;
  if (!Owner || !target->Owner || Owner == target->Owner) return false;
  // Keeps the graph free of cycles: with A already feeding B, an output of B is refused at an
  // input of A, because following A's outputs leads back to B.
  return !Reaches(target->Owner, Owner);
}

// Null means disconnect. A pin that CanConnect refuses leaves the present link as it was.
void TNodePin::Connect(TNodePin* pin) {
  if (!pin) {
    Cut();
    if (Owner) Owner->Changed();
  } else if (CanConnect(pin)) {
    // Both ends drop their old partners first, which keeps a pin to one link at most and leaves no
    // third pin pointing at either of them.
    Cut();
    pin->Cut();
    Connected = pin;
    pin->Connected = this;
    if (Owner) Owner->Changed();
  }
  // Runs on every call, including one that was refused or had nothing to cut.
  if (Owner && Owner->Owner) Owner->Owner->SecondChanged();
}

// ---- TGuiWorkflowNode

TGuiWorkflowNode::TGuiWorkflowNode(TGuiNodeList* owner, std::string name, std::string caption,
                                   const std::vector<std::string>& processTypes)
    : Name(std::move(name)), Caption(std::move(caption)), Owner(owner), ProcessTypes(processTypes) {
  // Pins are built from ProcessTypes, which the initializer list has filled by now, and each gets
  // this node as its owner.
  CreatePins();
}

TGuiWorkflowNode::~TGuiWorkflowNode() {
  Destroying = true;
}

void TGuiWorkflowNode::Changed() {
  if (Owner) Owner->Changed();
}

// A removed node keeps its Owner pointer while it waits to be freed, so membership is checked as
// well.
void TGuiWorkflowNode::SelectionChanged() {
  if (Owner && Owner->Contains(this)) Owner->SecondChanged();
}

// Walks upstream through first inputs and returns the answer of the node where the walk ends; an
// unconnected first input gives false. Passing ValidationTarget on the way sets ValidationFound,
// whatever the result. The target test comes first so that an unlinked target is noticed too.
bool TGuiWorkflowNode::IsLinkedToStart() {
  if (Owner && Owner->ValidationTarget == this) Owner->ValidationFound = true;
  if (Inputs.empty() || !Inputs[0]->Connected) return false;
  return Inputs[0]->Connected->Owner->IsLinkedToStart();
}

// Snaps the box to a grid of 10 and keeps it from going left of or above zero: a left of 37
// becomes 30, and -15 becomes 0. The size is reset to the fixed width and height, and the pins are
// placed from the result.
void TGuiWorkflowNode::Layout() {
  TNodeRect r;
  r.Left = std::max(0, (Bounds.Left / 10) * 10);
  r.Top = std::max(0, (Bounds.Top / 10) * 10);
  r.Right = r.Left + kWidth;
  r.Bottom = r.Top + kHeight;
  const int nIn = InputCount(), nOut = OutputCount();
  for (int k = 1; k <= nIn; ++k) {
    Inputs[k - 1]->X = r.Left - 10;
    // Spreads the pins evenly down the side: one input sits at half the height, two at one and two
    // thirds, give or take the integer division.
    Inputs[k - 1]->Y = r.Top + (kHeight / (nIn + 1)) * k;
  }
  for (int k = 1; k <= nOut; ++k) {
    Outputs[k - 1]->X = r.Left + 210;
    Outputs[k - 1]->Y = r.Top + (kHeight / (nOut + 1)) * k;
  }
  // Pins are placed on every call, but listeners hear of it just when the box really moved or
  // changed size.
  if (!(r == Bounds)) {
    Bounds = r;
    Changed();
  }
}

bool TGuiWorkflowNode::HitTest(int x, int y) const {
  if (Bounds.StrictlyContains(x, y)) return true;
  // A link is grabbed at either end: MouseDown measures a connected pin to the input it feeds.
  for (const auto& p : Outputs)
    if (Near(x, y, p->X, p->Y) || (p->Connected && Near(x, y, p->Connected->X, p->Connected->Y))) return true;
  return false;
}

// A square at the right end of the header, inset by 3 on each side: a header height of 20 gives a
// box of 14 by 14.
TNodeRect TGuiWorkflowNode::CloseBox() const {
  const int h = Owner ? Owner->HeaderHeight : HeaderHeight;
  return {Bounds.Right - h + 3, Bounds.Top + 3, Bounds.Right - 3, Bounds.Top + h - 3};
}

// Decides what the gesture will be: closing, dragging a link, or moving the box when neither
// applies. The close box wins over pins, and it acts on release, not here.
void TGuiWorkflowNode::MouseDown(int x, int y) {
  if (Owner) Owner->BringToFront(this);
  CloseBoxDown = CloseBox().StrictlyContains(x, y);
  if (CloseBoxDown) {
    Changed();
    return;
  }
  DragX = x;
  DragY = y;
  for (const auto& p : Outputs) {
    const bool near =
        Near(x, y, p->X, p->Y) || (p->Connected && Near(x, y, p->Connected->X, p->Connected->Y));
    if (near) {
      // The first output that matches takes the drag, so at most one pin is dragged at a time.
      DragPin = p.get();
      p->Dragging = true;
      p->DragX = x;
      p->DragY = y;
      return;
    }
  }
}

// A press on the close box ignores movement, and a pin drag moves the loose end of the link while
// the node stays put.
void TGuiWorkflowNode::MouseMove(int x, int y) {
  if (CloseBoxDown) return;
  if (DragPin) {
    DragPin->DragX = x;
    DragPin->DragY = y;
    Changed();
    return;
  }
  const int h = Owner ? Owner->HeaderHeight : HeaderHeight;
  // Holds the pointer 100 to the right of the left edge, in steps of 10: x = 257 gives a left of
  // 150.
  const int left = ((x - 100) / 10) * 10;
  const int top = y - h / 3;
  if (left == Bounds.Left && ((y - 62) / 10) * 10 == Bounds.Top) return;
  Bounds = {left, top, left + kWidth, top + kHeight};
  // Snaps the new place to the grid and takes the pins along with the box.
  Layout();
  Changed();
}

void TGuiWorkflowNode::MouseUp(int x, int y) {
  if (CloseBoxDown) {
    CloseBoxDown = false;
    Changed();
    // The pointer must still be in the close box, so sliding off it cancels. Remove keeps this
    // object alive in the list's FRemoved, which is why the handler can still return normally.
    if (CloseBox().StrictlyContains(x, y) && Owner) Owner->Remove(this);
    return;
  }
  if (!DragPin) return;
  TNodePin* pin = DragPin;
  // The old link goes before a new input is looked for. Releasing over nothing suitable therefore
  // leaves the pin unlinked, and this is how a link is deleted by mouse.
  pin->Connect(nullptr);
  if (Owner) {
    bool done = false;
    // Takes the first input in list order that is both near and acceptable; a near pin of another
    // kind doesn't end the search.
    for (int i = 0; i < Owner->Count() && !done; ++i) {
      TGuiWorkflowNode* other = Owner->Node(i);
      if (other == this) continue;
      for (const auto& in : other->Inputs)
        if (Near(x, y, in->X, in->Y) && pin->CanConnect(in.get())) {
          pin->Connect(in.get());
          done = true;
          break;
        }
    }
  }
  pin->Dragging = false;
  pin->DragX = pin->DragY = -1;
  DragPin = nullptr;
  Changed();
}

std::string TGuiWorkflowNode::GetDescription() const {
  int inConnected = 0, outConnected = 0;
  for (const auto& p : Inputs) inConnected += p->Connected ? 1 : 0;
  for (const auto& p : Outputs) outConnected += p->Connected ? 1 : 0;
  return Format("%s: %d/%d inputs, %d/%d outputs", GetName(), inConnected, InputCount(), outConnected,
                OutputCount());
}

// An index out of range gives null.
TNodePin* TGuiWorkflowNode::GetInput(int i) const {
  return i >= 0 && i < InputCount() ? Inputs[static_cast<size_t>(i)].get() : nullptr;
}

TNodePin* TGuiWorkflowNode::GetOutput(int i) const {
  return i >= 0 && i < OutputCount() ? Outputs[static_cast<size_t>(i)].get() : nullptr;
}

// Direction 0 searches the inputs, any other value the outputs. Returns the first match, or null
// if the node has no such pin.
TNodePin* TGuiWorkflowNode::PinOfKind(const std::string& kind, int direction) const {
  for (const auto& p : direction == 0 ? Inputs : Outputs)
    if (p->KindName() == kind) return p.get();
  return nullptr;
}

// Element is a raw pointer to something this node doesn't keep alive. It is handed out while the
// shared flag still exists and is true; otherwise callers get null.
TWorkflowElement* TGuiWorkflowNode::LiveElement() const {
  const auto alive = ElementAlive.lock();
  return alive && *alive ? Element : nullptr;
}

void TGuiWorkflowNode::ShowResults() {
  if (TWorkflowElement* e = LiveElement(); e && e->HasResultForms()) e->ShowResultForms();
}

// Gives the node at most one pin of a kind per side, however many of its process types need it.
// The order of the calls is the order of the pins, and it matters: IsLinkedToStart follows the
// first input, so an alignment input comes before a tree input.
void TGuiWorkflowNode::CreatePins() {
  const auto& t = ProcessTypes;
  auto in = [&](auto pin) { Inputs.push_back(std::move(pin)); };
  auto out = [&](auto pin) { Outputs.push_back(std::move(pin)); };
  // The dispatcher's input and output sets; the three sequence kinds it gates only for dispatch take no
  // alignment pin.
  const TProcessTypeSet dispatchOnly = {ppEstimateSelectionCodons, ppMLClockLocal, ppModelSelIQTree};
  // Each name is tested by itself, so an excluded type doesn't take the pin away from a node that
  // has another sequence type too.
  const bool alignmentIn = std::any_of(t.begin(), t.end(), [&](const std::string& n) {
    TProcessType code = ppNone;
    return ProcessTypeFromName(n, code) && SequenceInputTypes.Contains(code) && !dispatchOnly.Contains(code);
  });
  if (alignmentIn) in(std::make_unique<TAlignmentPin>(this, 0));
  if (HasAny(t, TreeInputTypes)) in(std::make_unique<TTreePin>(this, 0));
  if (HasAny(t, GroupsInputTypes)) in(std::make_unique<TGroupsPin>(this, 0));
  if (HasAny(t, DistMatrixInputTypes)) in(std::make_unique<TDistMatrixPin>(this, 0));
  if (HasAny(t, CalibrationInputTypes)) in(std::make_unique<TCalibrationsPin>(this, 0));
  // The tree pin comes first on the output side, unlike the inputs, so it is the first output of a
  // node that produces both a tree and an alignment.
  if (HasAny(t, TreeOutputTypes)) out(std::make_unique<TTreePin>(this, 1));
  if (HasAny(t, AlignmentOutputTypes)) out(std::make_unique<TAlignmentPin>(this, 1));
  if (HasAny(t, GroupsOutputTypes)) out(std::make_unique<TGroupsPin>(this, 1));
  if (HasAny(t, DistMatrixOutputTypes)) out(std::make_unique<TDistMatrixPin>(this, 1));
  if (HasAny(t, CalibrationOutputTypes)) out(std::make_unique<TCalibrationsPin>(this, 1));
  if (HasAny(t, SpreadsheetOutputTypes)) out(std::make_unique<TSpreadsheetPin>(this, 1));
}

// ---- control nodes

TNodeRect TGuiControlNode::ButtonRect() const {
  const int h = Owner ? Owner->HeaderHeight : HeaderHeight;
  return {Bounds.Left + 6, Bounds.Bottom - h - 6, Bounds.Right - 6, Bounds.Bottom - 6};
}

// The base handler runs first, so the close box and the pins take precedence over the button where
// they overlap.
void TGuiControlNode::MouseDown(int x, int y) {
  TGuiWorkflowNode::MouseDown(x, y);
  if (!CloseBoxDown && !DragPin && ButtonRect().StrictlyContains(x, y) && !GetButtonCaption().empty()) {
    ButtonDown = true;
    Changed();
  } else if (!CloseBoxDown && !DragPin && ButtonRect().StrictlyContains(x, y) &&
             dynamic_cast<TGuiOperationNode*>(this)) {
    ButtonDown = true;
    Changed();
  }
}

// A held button swallows movement, so the box doesn't slide away under the press.
void TGuiControlNode::MouseMove(int x, int y) {
  if (ButtonDown) return;
  TGuiWorkflowNode::MouseMove(x, y);
}

void TGuiControlNode::MouseUp(int x, int y) {
  // Worked out before the flag is cleared. A click needs press and release inside the button;
  // releasing elsewhere cancels it.
  const bool clicked = ButtonDown && ButtonRect().StrictlyContains(x, y);
  if (ButtonDown) {
    ButtonDown = false;
    Changed();
  }
  if (clicked) {
    ButtonClicked();
    return;
  }
  TGuiWorkflowNode::MouseUp(x, y);
}

void TGuiControlNode::ButtonClicked() {
  if (Owner && Owner->OnButton) Owner->OnButton(*this);
}

// The first key found in the name wins, ignoring case, so the table's order decides for a name
// with two keys: one holding both "fasta" and "group" gets the FASTA caption.
std::string TGuiControlNode::GetButtonCaption() const {
  static const std::pair<const char*, const char*> kCaptions[] = {
      {"kest", "Open Kest File..."},           {"fasta", "Open FASTA File..."},
      {"newick", "Open NEWICK File..."},       {"nexus", "Open NEXUS File..."},
      {"group", "Open Groups File..."},        {"calibration", "Open Calibrations File..."},
      {"file iterator", "Select Directory..."}};
  for (const auto& [key, caption] : kCaptions)
    if (ContainsText(Name, key)) return caption;
  return "Open File...";
}

// Unlike the base version, it doesn't ask HasResultForms first.
void TGuiInputBaseNode::ShowResults() {
  if (TWorkflowElement* e = LiveElement()) e->ShowResultForms();
}

std::string TGuiInputNode::GetDescription() const {
  return "Input data node - " + TGuiWorkflowNode::GetDescription();
}

std::string TGuiInputNode::GetName() const {
  // The error_code overload turns a failed lookup into false instead of an exception, and the node
  // then falls back to its plain name.
  std::error_code ec;
  if (!FileName.empty() && fs::exists(FileName, ec)) return fs::path(FileName).filename().string();
  return Name;
}

// Throws if the folder isn't a directory. A directory without regular files shows a warning and
// returns false, with Files left empty.
bool TGuiInputIteratorNode::SetDirectory(const std::string& folder) {
  Directory = folder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw EKestError("directory not found: " + folder);
  Files.clear();
  // Subfolders are included. An error while advancing ends the walk, and the files collected so
  // far stay in the list.
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) Files.push_back(it->path().string());
  // A folder's order is the file system's: the iterations run in name order.
  std::sort(Files.begin(), Files.end());
  Changed();
  if (Files.empty()) {
    UI().ShowMessage("Warning: failed to load files");
    return false;
  }
  return true;
}

std::string TGuiOutputNode::GetDescription() const {
  return "Results output node: " + TGuiWorkflowNode::GetDescription();
}

std::string TGuiOutputNode::GetButtonCaption() const {
  return ContainsText(Name, "tree explorer") ? "Save Newick As..." : "Save As...";
}

void TGuiOutputNode::SetFileName(const std::string& file) {
  FileName = file;
  // The caption is cut to 30 bytes of the file name, while FileName keeps the full path.
  Name = fs::path(file).filename().string().substr(0, 30);
  Changed();
}

// ---- operation nodes

TGuiOperationNode::TGuiOperationNode(TGuiNodeList* owner, std::string name, std::string caption,
                                     const std::vector<std::string>& processTypes)
    : TGuiControlNode(owner, std::move(name), std::move(caption), processTypes),
      ProcessPack(std::make_unique<TProcessPack>()) {
  ProcessPack->SetSettingsOnly(true);
  // The base constructor has already made the pins, passing over names it didn't know. Here an
  // empty list or a name the pack refuses throws, so no operation node exists without a usable
  // process type.
  if (processTypes.empty()) throw EKestError("workflow compute node is missing required process types");
  for (const std::string& n : processTypes)
    if (!ProcessPack->AddProcessTypeByName(n))
      throw EKestError("failed to add process type to workflow compute node: " + n);
}

// Ends the upstream walk: it returns false without looking at its own inputs, so a node fed by an
// operation doesn't count as linked to the start. The target is still recorded.
bool TGuiOperationNode::IsLinkedToStart() {
  if (Owner && Owner->ValidationTarget == this) Owner->ValidationFound = true;
  return false;
}

TNodeRect TGuiOperationNode::ProgressBarRect() const {
  const int bottom = Bounds.Bottom - 3;
  return {Bounds.Left + 3, bottom - ProgressBarHeight, Bounds.Left + 3 + Bounds.Width() - 6, bottom};
}

// Raises the button to make room for the progress bar. The button's bottom ends up 7 above the
// bar's top, whatever the bar's height.
TNodeRect TGuiOperationNode::ButtonRect() const {
  TNodeRect r = TGuiControlNode::ButtonRect();
  r.Top -= ProgressBarHeight + 4;
  r.Bottom -= ProgressBarHeight + 4;
  return r;
}

void TGuiOperationNode::Layout() {
  TGuiWorkflowNode::Layout();
}

std::string TGuiOperationNode::GetDescription() const {
  return "Operation node - " + TGuiWorkflowNode::GetDescription();
}

// The return value carries Cancelled back to the caller that reports progress; the other two
// update methods do the same.
bool TGuiOperationNode::UpdatePercent(int percent) {
  SetPercent(percent);
  return Cancelled;
}

bool TGuiOperationNode::UpdatePercentAndStatus(int percent, const std::string& key,
                                               const std::string& value) {
  SetPercent(percent);
  if (OnStatus) OnStatus(key, value);
  return Cancelled;
}

bool TGuiOperationNode::UpdateStatusText(int percent, const std::string& text) {
  SetPercent(percent);
  if (OnStatus) OnStatus("Status", text);
  return Cancelled;
}

// Repeating the stored value notifies nobody. Values are held to 0 to 100, so 120 is kept as 100.
void TGuiOperationNode::SetPercent(int percent) {
  if (percent == Percent) return;
  Percent = std::clamp(percent, 0, 100);
  Changed();
}

std::string TGuiComputeNode::GetDescription() const {
  return "Computation node: " + TGuiOperationNode::GetDescription();
}

// Rebuilds the settings from nothing, so no entry from an earlier run survives. Without a
// WriteOptions function they stay empty.
void TGuiComputeNode::ApplySettings() {
  ProcessPack->Settings.Clear();
  if (WriteOptions) WriteOptions(ProcessPack->Settings);
}

// Drops the chosen options along with their writer, then raises the same event as a click on the
// node's button.
void TGuiComputeNode::ResetSettings() {
  ProcessPack->Settings.Clear();
  WriteOptions = nullptr;
  if (Owner && Owner->OnButton) Owner->OnButton(*this);
}

TGuiAlignmentNode::TGuiAlignmentNode(TGuiNodeList* owner, std::string name, std::string caption,
                                     const std::vector<std::string>& processTypes)
    : TGuiOperationNode(owner, std::move(name), std::move(caption), processTypes) {}

bool TGuiAlignmentNode::IsMuscle() const {
  return std::find(ProcessTypes.begin(), ProcessTypes.end(), "ppMuscle") != ProcessTypes.end();
}

std::string TGuiAlignmentNode::GetDescription() const {
  return "Alignment node: " + TGuiOperationNode::GetDescription();
}

std::string TGuiAlignmentNode::GetName() const {
  std::error_code ec;
  if (!FileName.empty() && fs::exists(FileName, ec)) return fs::path(FileName).filename().string();
  return Name;
}

void TGuiAlignmentNode::ApplySettings() {
  ProcessPack->Settings.Clear();
  if (WriteOptions) WriteOptions(ProcessPack->Settings);
}

// Leaves the pack's settings alone, unlike the compute node; the next ApplySettings clears them. A
// node that is neither ClustalW nor Muscle throws before anything changes.
void TGuiAlignmentNode::ResetSettings() {
  const bool clustal =
      std::find(ProcessTypes.begin(), ProcessTypes.end(), "ppClustalW") != ProcessTypes.end();
  if (!clustal && !IsMuscle()) throw EKestError("unrecognized alignment method");
  WriteOptions = nullptr;
  if (Owner && Owner->OnButton) Owner->OnButton(*this);
}

// ---- TGuiNodeList

TGuiNodeList::~TGuiNodeList() {
  // Must come first: cutting the links below calls Changed and SecondChanged, which would
  // otherwise run callbacks on a list that is being torn down.
  FDestroying = true;
  OnChange = nullptr;
  OnSecondChange = nullptr;
  OnSelect = nullptr;
  SelectedNode = HotNode = CapturedNode = nullptr;
  // Pins cut their links as they go; links run both ways, so all go before any node is freed.
  for (auto& n : FNodes) {
    for (auto& p : n->Inputs) p->Connect(nullptr);
    for (auto& p : n->Outputs) p->Connect(nullptr);
  }
  FNodes.clear();
}

void TGuiNodeList::Changed() {
  if (!FDestroying && OnChange) OnChange(*this);
}

void TGuiNodeList::SecondChanged() {
  if (!FDestroying && OnSecondChange) OnSecondChange(*this);
}

void TGuiNodeList::Layout() {
  for (auto& n : FNodes) n->Layout();
}

// Takes ownership and returns a plain pointer for the caller's use. The new node goes to the back
// of the vector, which is the front on screen.
TGuiWorkflowNode* TGuiNodeList::Add(std::unique_ptr<TGuiWorkflowNode> node) {
  TGuiWorkflowNode* n = node.get();
  n->Owner = this;
  FNodes.push_back(std::move(node));
  // IDs count from 1, so the third node added gets 3.
  n->ID = Count();
  PlaceX += 20;
  PlaceY += 20;
  // The cascade starts again at the top left when it reaches the right edge.
  if (PlaceX >= 500) PlaceX = 20, PlaceY = 20;
  // The height starts over by itself while the left edge keeps moving right, so the cascade
  // continues as a new diagonal.
  if (PlaceY > 200) PlaceY = 20;
  n->Bounds = {PlaceX, PlaceY, PlaceX + TGuiWorkflowNode::kWidth, PlaceY + TGuiWorkflowNode::kHeight};
  n->Layout();
  Changed();
  return n;
}

// Does nothing for a node the list doesn't own. The selected, hot and captured pointers are
// cleared and the links cut, so nothing in the list or on other nodes' pins refers to the node
// afterwards.
void TGuiNodeList::Remove(TGuiWorkflowNode* node) {
  auto it = std::find_if(FNodes.begin(), FNodes.end(), [node](const auto& p) { return p.get() == node; });
  if (it == FNodes.end()) return;
  if (SelectedNode == node) SelectedNode = nullptr;
  if (HotNode == node) HotNode = nullptr;
  if (CapturedNode == node) CapturedNode = nullptr;
  for (auto& p : node->Inputs) p->Connect(nullptr);
  for (auto& p : node->Outputs) p->Connect(nullptr);
  // Removal from inside the node's own mouse handler: the node lives until that handler has returned.
  FRemoved.push_back(std::move(*it));
  // The slot holds an empty pointer by now, so erasing it frees nothing.
  FNodes.erase(it);
  Changed();
  SecondChanged();
  // Closes the gap in the numbering by present list order: with 1, 2, 3 in order, removing 2 turns
  // 3 into 2.
  for (int i = 0; i < Count(); ++i) FNodes[static_cast<size_t>(i)]->ID = i + 1;
}

TGuiWorkflowNode* TGuiNodeList::Node(int i) const {
  return i >= 0 && i < Count() ? FNodes[static_cast<size_t>(i)].get() : nullptr;
}

bool TGuiNodeList::Contains(const TGuiWorkflowNode* node) const {
  return std::any_of(FNodes.begin(), FNodes.end(), [node](const auto& p) { return p.get() == node; });
}

void TGuiNodeList::SelectIndex(int i) {
  if (i >= 0 && i < Count()) SelectedNode = Node(i);
}

bool TGuiNodeList::HasIteratorNode() const {
  return std::any_of(FNodes.begin(), FNodes.end(),
                     [](const auto& p) { return dynamic_cast<TGuiInputIteratorNode*>(p.get()) != nullptr; });
}

namespace {
// A node's box widened by the room its pins and arrows take.
TNodeRect Footprint(const TNodeRect& b) {
  return {b.Left - 30, b.Top - 10, b.Right + 30, b.Bottom + 10};
}
// Boxes that merely share an edge don't intersect.
bool Intersect(const TNodeRect& a, const TNodeRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
}  // namespace

// With both boxes widened, two nodes need a gap of 60 side by side or 20 one above the other. The
// node itself is skipped, since it would overlap its own box.
bool TGuiNodeList::Overlaps(const TGuiWorkflowNode* node) const {
  const TNodeRect mine = Footprint(node->Bounds);
  for (const auto& n : FNodes)
    if (n.get() != node && Intersect(mine, Footprint(n->Bounds))) return true;
  return false;
}

// Tries the wanted place first, moved inside the left and top margins, and searches for another
// just when that one is taken.
void TGuiNodeList::PlaceAt(TGuiWorkflowNode* node, int left, int top) {
  constexpr int kMinLeft = 20;
  // Candidates are tested by really moving the node there, because Overlaps reads its Bounds after
  // Layout has snapped them.
  const auto put = [node](int x, int y) {
    node->Bounds = {x, y, x + TGuiWorkflowNode::kWidth, y + TGuiWorkflowNode::kHeight};
    node->Layout();
  };
  left = std::max(kMinLeft, left);
  top = std::max(TopMargin, top);
  put(left, top);
  if (!Overlaps(node)) {
    Changed();
    return;
  }
  // The free cell nearest to the wanted place, on a grid of node-sized steps around it.
  constexpr int kStepX = TGuiWorkflowNode::kWidth + 70, kStepY = TGuiWorkflowNode::kHeight + 30;
  // An unknown width counts as 4 columns. The 2 extra let the search go past the edge: with no
  // width set, it covers 6 columns to either side.
  const int columns = std::max(1, Width > 0 ? Width / kStepX : 4) + 2;
  int bestX = left, bestY = top;
  long best = -1;
  for (int row = -6; row <= 12; ++row)
    for (int col = -columns; col <= columns; ++col) {
      const int x = left + col * kStepX, y = top + row * kStepY;
      if (x < kMinLeft || y < TopMargin) continue;
      put(x, y);
      if (Overlaps(node)) continue;
      // The squared distance is enough for comparing. On a tie the cell found first stays, so the
      // higher row wins, then the one further left.
      const long d = static_cast<long>(x - left) * (x - left) + static_cast<long>(y - top) * (y - top);
      if (best < 0 || d < best) best = d, bestX = x, bestY = y;
    }
  // The loop leaves the node at the last cell it tried, so it has to be put back at the best one.
  // If no cell was free, that is the wanted place, overlap and all.
  put(bestX, bestY);
  Changed();
}

void TGuiNodeList::SetSize(int width, int height) {
  Width = width;
  Height = height;
  Layout();
  Changed();
}

void TGuiNodeList::ApplyOperationSettings() {
  for (auto& n : FNodes)
    if (auto* op = dynamic_cast<TGuiOperationNode*>(n.get())) op->ApplySettings();
}

// Lists the feeding nodes in pin order and leaves out unconnected pins, so positions in the result
// don't match pin indexes. A node that feeds two inputs appears twice.
std::unique_ptr<TLongintList> TGuiNodeList::GetInputIds(const TGuiWorkflowNode& node) const {
  auto ids = std::make_unique<TLongintList>();
  for (const auto& p : node.Inputs)
    if (p->Connected && p->Connected->Owner) ids->Add(p->Connected->Owner->ID);
  return ids;
}

std::string TGuiNodeList::GetDescription() const {
  std::string text = "Node List = ";
  for (size_t i = 0; i < FNodes.size(); ++i) {
    // The arrow just separates nodes in list order; the actual links show in the input IDs after
    // each name.
    if (i > 0) text += " -> ";
    const auto ids = GetInputIds(*FNodes[i]);
    text += Format("%d. %s %s", FNodes[i]->ID, FNodes[i]->Name, InputIdsTextOf(ids.get()));
  }
  return text;
}

// The back of the vector is the front on screen, as the hit tests run from the end. Indexes shift,
// but a node keeps its ID.
void TGuiNodeList::BringToFront(TGuiWorkflowNode* node) {
  auto it = std::find_if(FNodes.begin(), FNodes.end(), [node](const auto& p) { return p.get() == node; });
  if (it == FNodes.end() || it + 1 == FNodes.end()) return;
  // Holds the node through the erase, so pointers to it stay valid, including that of the node
  // whose mouse handler made this call.
  auto keep = std::move(*it);
  FNodes.erase(it);
  FNodes.push_back(std::move(keep));
}

// A captured node gets the moves even when the pointer has left its box. Otherwise the frontmost
// node hit becomes hot, and listeners are told just when that changes.
void TGuiNodeList::MouseMove(int x, int y) {
  if (CapturedNode) {
    Drag(x, y);
    return;
  }
  TGuiWorkflowNode* hit = nullptr;
  for (int i = Count() - 1; i >= 0 && !hit; --i)
    if (Node(i)->HitTest(x, y)) hit = Node(i);
  if (hit != HotNode) {
    HotNode = hit;
    Changed();
  }
}

void TGuiNodeList::Drag(int x, int y) {
  if (CapturedNode) CapturedNode->MouseMove(x, y);
}

// Clears the selection before the hit test, so a press on empty space deselects.
void TGuiNodeList::MouseDown(int x, int y) {
  if (HotNode || CapturedNode) Changed();
  CapturedNode = nullptr;
  SelectedNode = nullptr;
  TGuiWorkflowNode* hit = nullptr;
  for (int i = Count() - 1; i >= 0 && !hit; --i)
    if (Node(i)->HitTest(x, y)) hit = Node(i);
  if (hit) {
    SelectedNode = hit;
    HotNode = hit;
    CapturedNode = hit;
  }
  // This can reorder the list, so the node is held by pointer here, not by index.
  if (hit) hit->MouseDown(x, y);
  // After the node came to the front: the settings panel numbers nodes by their place.
  if (OnSelect) OnSelect(*this);
}

void TGuiNodeList::MouseUp(int x, int y) {
  if (TGuiWorkflowNode* n = CapturedNode) {
    // Released before the call, because the handler may remove the node.
    CapturedNode = nullptr;
    n->MouseUp(x, y);
  }
  // The handler has returned, so nodes it removed can now be freed. One removed outside a mouse
  // gesture also waits until this point or the end of the list.
  FRemoved.clear();
  Changed();
}

}  // namespace kest
