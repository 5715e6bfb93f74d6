#pragma once
// Workflows: an ordered chain of elements (input, calculations, output) driven by their done events, the
// iterator that runs a freshly generated chain once per file of a folder, and the element base with the
// result windows its analysis opened.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/LongintList.h"
#include "core/StringList.h"

namespace kest {

class TAnalysisInfo;
class TD_InputSeqData;
class TD_Align;
class TGuiNodeList;
class TWorkflowElement;

// A result window as the engine sees it: an opaque handle that the window layer gives and checks.
using TResultForm = void*;

class IWorkflowFormObserver {
 public:
  virtual ~IWorkflowFormObserver() = default;
  virtual int UnregisterForm(TResultForm form) = 0;
  virtual void RegisterForm(TResultForm form) = 0;
};

// Result windows that report their closing to the observers added to them.
class IWorkflowObservableForm {
 public:
  virtual ~IWorkflowObservableForm() = default;
  virtual void AddFormObserver(IWorkflowFormObserver* observer) = 0;
};

class IGetsInputDataFilename {
 public:
  virtual ~IGetsInputDataFilename() = default;
  virtual std::string GetInputDataFilename() const = 0;
};

class IReceivesInputData {
 public:
  virtual ~IReceivesInputData() = default;
  // info: the previous calculation's analysis, or null after an input element; from: that element.
  virtual void SetInputData(TAnalysisInfo* info, TWorkflowElement* from) = 0;
};

class ISetsIterationIndex {
 public:
  virtual ~ISetsIterationIndex() = default;
  virtual void SetIterationIndex(int index) = 0;
};

class IHasItemCount {
 public:
  virtual ~IHasItemCount() = default;
  virtual int GetItemCount() const = 0;
};

// What the window layer tells the engine about windows: which exist, which are top-level now, how one is
// brought up and how a window that reports its closing is reached.
class IWorkflowScreen {
 public:
  virtual ~IWorkflowScreen() = default;
  virtual bool Knows(TResultForm form) const = 0;
  virtual void Show(TResultForm form) = 0;
  virtual std::vector<TResultForm> TopLevelForms() const = 0;
  virtual IWorkflowObservableForm* Observable(TResultForm form) = 0;
  // Runs the call later on the GUI thread, after the current event.
  virtual void Post(std::function<void()> call) = 0;
  // An element took the window as one of its results.
  virtual void Registered(TResultForm) {}
};
// Installs the screen (not owned; nullptr restores the default, which knows no window and keeps posted
// calls until RunPostedWorkflowCalls). Returns the previous one.
IWorkflowScreen* SetWorkflowScreen(IWorkflowScreen* screen);
IWorkflowScreen& WorkflowScreen();
// The default screen's posted calls, oldest first (also the ones they post); returns how many ran.
int RunPostedWorkflowCalls();

// What an element's work produced: the finished analysis (handed over: the element owns it from then on),
// the active sequence data, or the aligner that finished.
struct TWorkflowResult {
  TAnalysisInfo* Info = nullptr;
  TD_InputSeqData* SeqData = nullptr;
  TD_Align* Aligner = nullptr;
  std::string ClassName;  // what was handed, for the messages of a wrong kind
  static TWorkflowResult OfInfo(TAnalysisInfo* info) { return {info, nullptr, nullptr, "TAnalysisInfo"}; }
  static TWorkflowResult OfSeqData(TD_InputSeqData* d) { return {nullptr, d, nullptr, "TD_InputSeqData"}; }
  static TWorkflowResult OfAligner(TD_Align* a) { return {nullptr, nullptr, a, "TD_Align"}; }
};

class TWorkflowElement : public IWorkflowFormObserver {
 public:
  explicit TWorkflowElement(std::string name);
  ~TWorkflowElement() override;
  TWorkflowElement(const TWorkflowElement&) = delete;
  TWorkflowElement& operator=(const TWorkflowElement&) = delete;

  virtual void SetResult(TWorkflowResult obj) = 0;
  virtual bool Execute() = 0;
  virtual bool ShowResultForms();
  virtual bool HasResultForms();
  virtual std::string ClassName() const = 0;

  std::string GetDescription() const;
  std::string InputIdsText() const;
  void RegisterForm(TResultForm form) override;
  int UnregisterForm(TResultForm form) override;
  void PruneResultForms();
  const std::vector<TResultForm>& ResultForms() const { return FResultForms; }
  // Registers every top-level window that is not in before (the windows an opening just made).
  void RegisterNewForms(const std::vector<TResultForm>& before);

  // Fires OnElementDone; a call whose element is gone by then does nothing.
  void NotifyElementDone();
  // Liveness seen by calls that arrive later (results of threads, posted calls).
  std::weak_ptr<bool> Alive() const { return FAlive; }

  int ID = -1;
  std::unique_ptr<TLongintList> InputIds;
  std::string LastError;
  bool IsOk = true;
  std::function<void(TWorkflowElement& sender)> OnElementDone;
  // An analysis (or the aligner) that ended without a result: the run ends with the message.
  std::function<void(TWorkflowElement& sender, const std::string& message)> OnElementFailed;
  std::string Name;

 private:
  std::vector<TResultForm> FResultForms;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TBaseWorkflow {
 public:
  TBaseWorkflow() = default;
  virtual ~TBaseWorkflow() = default;
  TBaseWorkflow(const TBaseWorkflow&) = delete;
  TBaseWorkflow& operator=(const TBaseWorkflow&) = delete;

  virtual void Launch(int index) = 0;
  virtual bool SaveToFile(const std::string& fileName);
  virtual bool LoadFromFile(const std::string& fileName);
  virtual std::string GetDescription() const = 0;

  void AddFailure(const std::exception& e);
  void AddFailure(const std::string& message);

  bool IsSuccess = true;
  TStringList Messages;
  bool IsRunning = false;
  std::function<void(TBaseWorkflow& sender)> WorkflowDoneNotify;
};

class TWorkflow : public TBaseWorkflow {
 public:
  TWorkflow() = default;
  ~TWorkflow() override;

  void AddElement(std::unique_ptr<TWorkflowElement> element);
  // An input outside the chain (a tree, groups or calibrations file) that calculations take through their
  // InputIds; it is checked when a calculation takes it and never started.
  void AddSideInput(std::unique_ptr<TWorkflowElement> element);
  int ElementCount() const { return static_cast<int>(Elements.size()); }
  TWorkflowElement* Element(int i) const { return Elements.at(static_cast<size_t>(i)).get(); }
  TWorkflowElement* FindElement(int id) const;
  void Launch(int index) override;
  std::string GetDescription() const override;
  // The chain's step after sender's done event.
  void ElementDoneNotify(TWorkflowElement& sender);

  std::vector<std::unique_ptr<TWorkflowElement>> Elements;
  std::vector<std::unique_ptr<TWorkflowElement>> SideInputs;
  int CurrentIndex = 0;

 private:
  void Advance(TWorkflowElement& sender);
  void ReportDone();
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TWorkflowIterator : public TBaseWorkflow {
 public:
  explicit TWorkflowIterator(TGuiNodeList* nodeList);
  ~TWorkflowIterator() override;

  void Launch(int index) override;
  std::string GetDescription() const override;
  void CountIterations();
  void LaunchNextIteration();
  void IterationDoneNotify(TBaseWorkflow& sender);

  std::unique_ptr<TWorkflow> Workflow;
  TGuiNodeList* NodeList = nullptr;  // not owned
  int LaunchedCount = 0;
  int IterationCount = 0;

 private:
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// "{1 2}" for the IDs 1 and 2, "{}" for none.
std::string InputIdsTextOf(const TLongintList* ids);

}  // namespace kest
