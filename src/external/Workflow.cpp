#include "external/Workflow.h"

#include <algorithm>
#include <deque>

#include "core/ErrorReporting.h"
#include "core/KestErrorHandler.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "external/WorkflowElements.h"
#include "external/WorkflowGenerator.h"
#include "external/WorkflowNodes.h"

namespace kest {

namespace {

// Without a window layer: no window is known and posted calls wait for RunPostedWorkflowCalls.
class TDefaultWorkflowScreen : public IWorkflowScreen {
 public:
  bool Knows(TResultForm) const override { return false; }
  void Show(TResultForm) override {}
  std::vector<TResultForm> TopLevelForms() const override { return {}; }
  IWorkflowObservableForm* Observable(TResultForm) override { return nullptr; }
  void Post(std::function<void()> call) override { Pending.push_back(std::move(call)); }
  std::deque<std::function<void()>> Pending;
};

TDefaultWorkflowScreen& DefaultScreen() {
  static TDefaultWorkflowScreen screen;
  return screen;
}

IWorkflowScreen* gScreen = nullptr;

}  // namespace

IWorkflowScreen* SetWorkflowScreen(IWorkflowScreen* screen) {
  IWorkflowScreen* old = gScreen;
  gScreen = screen;
  return old;
}

IWorkflowScreen& WorkflowScreen() {
  return gScreen ? *gScreen : DefaultScreen();
}

int RunPostedWorkflowCalls() {
  int n = 0;
  auto& pending = DefaultScreen().Pending;
  while (!pending.empty()) {
    auto call = std::move(pending.front());
    pending.pop_front();
    call();
    ++n;
  }
  return n;
}

std::string InputIdsTextOf(const TLongintList* ids) {
  std::string text = "{";
  if (ids)
    for (int i = 0; i < ids->Count(); ++i) text += std::to_string(ids->GetValue(i)) + " ";
  return Trim(text) + "}";
}

// ---- TWorkflowElement

TWorkflowElement::TWorkflowElement(std::string name) : Name(std::move(name)) {}

TWorkflowElement::~TWorkflowElement() {
  *FAlive = false;
}

std::string TWorkflowElement::GetDescription() const {
  return Format("%d. %s %s", ID, Name.c_str(), InputIdsText().c_str());
}

std::string TWorkflowElement::InputIdsText() const {
  return InputIdsTextOf(InputIds.get());
}

void TWorkflowElement::RegisterForm(TResultForm form) {
  if (!form) return;
  if (std::find(FResultForms.begin(), FResultForms.end(), form) != FResultForms.end()) return;
  FResultForms.push_back(form);
  if (IWorkflowObservableForm* observable = WorkflowScreen().Observable(form))
    observable->AddFormObserver(this);
  WorkflowScreen().Registered(form);
}

int TWorkflowElement::UnregisterForm(TResultForm form) {
  auto it = std::find(FResultForms.begin(), FResultForms.end(), form);
  if (it == FResultForms.end()) return -1;
  const int index = static_cast<int>(it - FResultForms.begin());
  FResultForms.erase(it);
  return index;
}

void TWorkflowElement::PruneResultForms() {
  for (int i = static_cast<int>(FResultForms.size()) - 1; i >= 0; --i) {
    TResultForm f = FResultForms[static_cast<size_t>(i)];
    if (!f || !WorkflowScreen().Knows(f)) FResultForms.erase(FResultForms.begin() + i);
  }
}

bool TWorkflowElement::HasResultForms() {
  PruneResultForms();
  return !FResultForms.empty();
}

bool TWorkflowElement::ShowResultForms() {
  if (!HasResultForms()) return false;
  for (TResultForm f : FResultForms)
    if (WorkflowScreen().Knows(f)) WorkflowScreen().Show(f);
  return true;
}

void TWorkflowElement::RegisterNewForms(const std::vector<TResultForm>& before) {
  for (TResultForm f : WorkflowScreen().TopLevelForms())
    if (std::find(before.begin(), before.end(), f) == before.end()) RegisterForm(f);
}

void TWorkflowElement::NotifyElementDone() {
  if (OnElementDone) OnElementDone(*this);
}

// ---- TBaseWorkflow

bool TBaseWorkflow::SaveToFile(const std::string&) {
  throw EKestError("not implemented");
}

bool TBaseWorkflow::LoadFromFile(const std::string&) {
  throw EKestError("not implemented");
}

void TBaseWorkflow::AddFailure(const std::exception& e) {
  AddFailure(std::string(e.what()));
}

void TBaseWorkflow::AddFailure(const std::string& message) {
  IsSuccess = false;
  Messages.Add(message);
}

// ---- TWorkflow

TWorkflow::~TWorkflow() {
  *FAlive = false;
  Elements.clear();
}

void TWorkflow::AddElement(std::unique_ptr<TWorkflowElement> element) {
  element->OnElementDone = [this](TWorkflowElement& sender) { ElementDoneNotify(sender); };
  std::weak_ptr<bool> alive = FAlive;
  element->OnElementFailed = [this, alive](TWorkflowElement&, const std::string& message) {
    WorkflowScreen().Post([this, alive, message] {
      const auto a = alive.lock();
      if (!a || !*a || !IsRunning) return;
      AddFailure(message);
      ReportDone();
    });
  };
  Elements.push_back(std::move(element));
}

TWorkflowElement* TWorkflow::FindElement(int id) const {
  for (const auto& e : Elements)
    if (e->ID == id) return e.get();
  for (const auto& e : SideInputs)
    if (e->ID == id) return e.get();
  return nullptr;
}

void TWorkflow::AddSideInput(std::unique_ptr<TWorkflowElement> element) {
  SideInputs.push_back(std::move(element));
}

std::string TWorkflow::GetDescription() const {
  std::string text = "Workflow = ";
  for (size_t i = 0; i < Elements.size(); ++i) {
    if (i > 0) text += " -> ";
    text += Elements[i]->GetDescription();
  }
  return text;
}

void TWorkflow::Launch(int index) {
  for (const auto& e : Elements)
    if (auto* s = dynamic_cast<ISetsIterationIndex*>(e.get())) s->SetIterationIndex(index);
  IsRunning = true;
  CurrentIndex = 0;
  if (Elements.empty() || !Elements[0]->Execute()) {
    // A done event the first element fired before failing must not carry the chain on.
    *FAlive = false;
    FAlive = std::make_shared<bool>(true);
    IsRunning = false;
    throw EKestError("failed to launch workflow - first workflow element failed");
  }
}

void TWorkflow::ElementDoneNotify(TWorkflowElement& sender) {
  // The next element starts after the current event: the sender's caller is still on the stack.
  std::weak_ptr<bool> alive = FAlive;
  TWorkflowElement* senderPtr = &sender;
  WorkflowScreen().Post([this, alive, senderPtr] {
    const auto a = alive.lock();
    if (!a || !*a || !IsRunning) return;
    Advance(*senderPtr);
  });
}

void TWorkflow::ReportDone() {
  if (!WorkflowDoneNotify) throw EKestError("missing workflow done notification event");
  IsRunning = false;
  auto notify = WorkflowDoneNotify;
  notify(*this);
}

void TWorkflow::Advance(TWorkflowElement& sender) {
  try {
    TKestErrorHandler& handler = GetErrorHandler();
    if (handler.HasMessages()) {
      std::string text;
      for (const std::string& m : handler.Messages()) text += (text.empty() ? "" : "\n") + m;
      handler.Clear();
      throw EKestError(text);
    }
    handler.Clear();
    TWorkflowElement* current = Elements.at(static_cast<size_t>(CurrentIndex)).get();
    if (&sender != current) throw EKestError("ElementDoneNotify called by unexpected sender. This is a bug");
    if (dynamic_cast<TWorkflowOutputDataElement*>(current)) {
      ReportDone();
      return;
    }
    if (CurrentIndex == ElementCount() - 1)
      throw EKestError("invalid workflow - last element is not an output");
    ++CurrentIndex;
    TWorkflowElement* next = Elements[static_cast<size_t>(CurrentIndex)].get();
    if (auto* align = dynamic_cast<TWorkflowAlignmentElement*>(next)) {
      if (auto* input = dynamic_cast<TWorkflowInputDataElement*>(current))
        align->InputFileName = input->FileName;
      if (!align->Execute()) {
        // The aligner's own reason goes with the Part's message.
        if (!align->LastError.empty()) AddFailure(align->LastError);
        throw EKestError("workflow alignment element failed to perform operation");
      }
      return;
    }
    if (auto* opener = dynamic_cast<TAlignmentInputDataElement*>(next)) {
      // An input after an input (a folder's file to open as the active data) takes the file it names.
      if (auto* input = dynamic_cast<TWorkflowInputDataElement*>(current); input && opener->FileName.empty())
        opener->SetFileName(input->FileName);
      if (!opener->Execute()) throw EKestError("workflow element failed to perform operation");
      return;
    }
    if (auto* calc = dynamic_cast<TNativeCalculation*>(next);
        calc && calc->InputIds && calc->InputIds->Count() > 0)
      for (int i = 0; i < calc->InputIds->Count(); ++i) {
        TWorkflowElement* source = FindElement(calc->InputIds->GetValue(i));
        if (!source || !dynamic_cast<IGetsInputDataFilename*>(source)) continue;
        // A side input's own check (its file exists) runs before its file reaches the request.
        if (std::any_of(SideInputs.begin(), SideInputs.end(),
                        [source](const auto& e) { return e.get() == source; }) &&
            !source->Execute())
          throw EKestError("input file not found: " +
                           dynamic_cast<IGetsInputDataFilename*>(source)->GetInputDataFilename());
        calc->SetInputFile(*source);
      }
    if (auto* receiver = dynamic_cast<IReceivesInputData*>(next)) {
      auto* fromCalc = dynamic_cast<TNativeCalculation*>(current);
      receiver->SetInputData(fromCalc ? fromCalc->AnalysisInfo : nullptr, current);
      if (!next->Execute()) {
        if (!next->LastError.empty()) AddFailure(next->LastError);
        throw EKestError("workflow element failed to perform operation");
      }
    }
  } catch (const std::exception& e) {
    AddFailure(e);
    ReportDone();
  }
}

// ---- TWorkflowIterator

TWorkflowIterator::TWorkflowIterator(TGuiNodeList* nodeList) : NodeList(nodeList) {}

TWorkflowIterator::~TWorkflowIterator() {
  *FAlive = false;
}

std::string TWorkflowIterator::GetDescription() const {
  return Format("WorkflowIterator: %s", NodeList ? NodeList->GetDescription().c_str() : "");
}

void TWorkflowIterator::CountIterations() {
  IterationCount = 0;
  if (!NodeList) return;
  for (int i = 0; i < NodeList->Count(); ++i) {
    auto* counted = dynamic_cast<IHasItemCount*>(NodeList->Node(i));
    if (!counted) continue;
    const int n = counted->GetItemCount();
    if (IterationCount == 0)
      IterationCount = n;
    else if (n != IterationCount)
      throw EKestError(
          Format("iterable workflow elements have differing number of items (%d and %d)", IterationCount, n));
  }
}

void TWorkflowIterator::Launch(int) {
  if (!WorkflowDoneNotify) throw EKestError("WorkflowDoneNotify procedure not set");
  IsRunning = true;
  try {
    CountIterations();
  } catch (...) {
    IsRunning = false;
    throw;
  }
  LaunchNextIteration();
}

void TWorkflowIterator::LaunchNextIteration() {
  try {
    Workflow.reset();
    TGuiWorkflowGenerator generator;
    bool success = IsSuccess;
    std::unique_ptr<TBaseWorkflow> made = generator.GenerateWorkflow(success, *NodeList);
    if (!success) throw EKestError(Format("Failed to launch workflow iteration #%d", LaunchedCount + 1));
    Workflow.reset(static_cast<TWorkflow*>(made.release()));
    Workflow->WorkflowDoneNotify = [this](TBaseWorkflow& sender) { IterationDoneNotify(sender); };
    const int index = LaunchedCount++;
    Workflow->Launch(index);
  } catch (const std::exception& e) {
    AddFailure(e);
    IsRunning = false;
    auto notify = WorkflowDoneNotify;
    notify(*this);
  }
}

void TWorkflowIterator::IterationDoneNotify(TBaseWorkflow& sender) {
  try {
    if (&sender != Workflow.get()) throw EKestError("invalid workflow iteration");
    if (!sender.IsSuccess)
      throw EKestError(
          Format("failed workflow iteration #%d: %s", LaunchedCount, Trim(sender.Messages.Text()).c_str()));
    if (LaunchedCount < IterationCount) {
      // The finished iteration's workflow is still on the stack: the next one starts after this event.
      std::weak_ptr<bool> alive = FAlive;
      WorkflowScreen().Post([this, alive] {
        const auto a = alive.lock();
        if (a && *a) LaunchNextIteration();
      });
      return;
    }
    IsSuccess = true;
    IsRunning = false;
    auto notify = WorkflowDoneNotify;
    notify(*this);
  } catch (const std::exception& e) {
    AddFailure(e);
    IsRunning = false;
    auto notify = WorkflowDoneNotify;
    notify(*this);
  }
}

}  // namespace kest
