#pragma once
// The designer's graph: boxes (nodes) with typed pins, the list that owns them and routes the mouse to them,
// the rules for linking pins and where boxes and pins sit. The window paints it and answers its buttons.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ProcessPack.h"
#include "core/LongintList.h"
#include "core/ProgressReceiver.h"
#include "core/SnTokenCode.h"
#include "external/Workflow.h"

namespace kest {

class TGuiNodeList;
class TGuiWorkflowNode;

struct TNodeRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool StrictlyContains(int x, int y) const { return x > Left && x < Right && y > Top && y < Bottom; }
  bool operator==(const TNodeRect& o) const = default;
};

class IStartNode {
 public:
  virtual ~IStartNode() = default;
};
class IEndNode {
 public:
  virtual ~IEndNode() = default;
};
class IHasNodeSettings {
 public:
  virtual ~IHasNodeSettings() = default;
  virtual void ResetSettings() = 0;
};

class IReportsProgress {
 public:
  virtual ~IReportsProgress() = default;
  virtual bool UpdatePercent(int percent) = 0;
  virtual bool UpdatePercentAndStatus(int percent, const std::string& key, const std::string& value) = 0;
  virtual bool UpdateStatusText(int percent, const std::string& text) = 0;
  virtual void UpdatePercentOnly(int percent) = 0;
  virtual void SetPercent(int percent) = 0;
};

class TNodePin {
 public:
  TNodePin(TGuiWorkflowNode* owner, int direction) : Owner(owner), Direction(direction) {}
  virtual ~TNodePin();
  // $BBGGRR
  virtual unsigned Color() const = 0;
  virtual std::string KindName() const = 0;
  virtual void Connect(TNodePin* pin);
  virtual bool CanConnect(const TNodePin* target) const;

  bool Dragging = false;
  int DragX = -1, DragY = -1;
  TGuiWorkflowNode* Owner = nullptr;
  TNodePin* Connected = nullptr;
  int Direction = 0;  // 0 input, 1 output
  int X = 0, Y = 0;

 private:
  void Cut();
};

#define KEST_PIN(Name, Colour, Kind)                       \
  class Name : public TNodePin {                           \
   public:                                                 \
    using TNodePin::TNodePin;                              \
    unsigned Color() const override { return Colour; }     \
    std::string KindName() const override { return Kind; } \
  };
KEST_PIN(TTreePin, 0x008000, "tree")
KEST_PIN(TAlignmentPin, 0x0000FF, "alignment")
KEST_PIN(TCalibrationsPin, 0xFF0000, "calibrations")
KEST_PIN(TGroupsPin, 0x000080, "groups")
KEST_PIN(TDistMatrixPin, 0xFF00FF, "distance matrix")
KEST_PIN(TSpreadsheetPin, 0x00FF00, "spreadsheet")
#undef KEST_PIN

class TGuiWorkflowNode {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 125;

  TGuiWorkflowNode(TGuiNodeList* owner, std::string name, std::string caption,
                   const std::vector<std::string>& processTypes);
  virtual ~TGuiWorkflowNode();
  TGuiWorkflowNode(const TGuiWorkflowNode&) = delete;
  TGuiWorkflowNode& operator=(const TGuiWorkflowNode&) = delete;

  void Changed();
  void SelectionChanged();
  virtual bool IsValid() { return IsLinkedToStart(); }
  virtual bool IsLinkedToStart();
  virtual void Layout();
  virtual bool HitTest(int x, int y) const;
  virtual void MouseDown(int x, int y);
  virtual void MouseMove(int x, int y);
  virtual void MouseUp(int x, int y);
  virtual std::string GetDescription() const;
  virtual std::string GetName() const { return Name; }
  TNodePin* GetInput(int i) const;
  int InputCount() const { return static_cast<int>(Inputs.size()); }
  TNodePin* GetOutput(int i) const;
  int OutputCount() const { return static_cast<int>(Outputs.size()); }
  void CreatePins();
  virtual void ShowResults();
  TNodeRect CloseBox() const;
  // The first pin of the kind in the direction, or null.
  TNodePin* PinOfKind(const std::string& kind, int direction) const;

  std::vector<std::unique_ptr<TNodePin>> Inputs;
  std::vector<std::unique_ptr<TNodePin>> Outputs;
  std::string Name;
  std::string Caption;
  TGuiNodeList* Owner = nullptr;
  TNodePin* DragPin = nullptr;
  int DragX = -1, DragY = -1;
  std::vector<std::string> ProcessTypes;
  bool Destroying = false;
  TNodeRect Bounds;
  int HeaderHeight = 20;
  bool CloseBoxDown = false;
  int ID = -1;
  TWorkflowElement* Element = nullptr;  // made by the last generation; owned by its workflow
  std::weak_ptr<bool> ElementAlive;

 protected:
  TWorkflowElement* LiveElement() const;
};

class TGuiControlNode : public TGuiWorkflowNode {
 public:
  using TGuiWorkflowNode::TGuiWorkflowNode;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  virtual std::string GetButtonCaption() const;
  virtual TNodeRect ButtonRect() const;
  bool ButtonDown = false;

 protected:
  // The press and the release were both inside the button.
  virtual void ButtonClicked();
};

class TGuiInputBaseNode : public TGuiControlNode, public IStartNode {
 public:
  using TGuiControlNode::TGuiControlNode;
  void ShowResults() override;
};

class TGuiInputNode : public TGuiInputBaseNode {
 public:
  using TGuiInputBaseNode::TGuiInputBaseNode;
  std::string GetDescription() const override;
  std::string GetName() const override;
  virtual std::string GetFileFilter() const { return "All Files|*.*|Text files|*.txt"; }
  std::string FileName;
};

class TGuiInputIteratorNode : public TGuiInputBaseNode, public IHasItemCount {
 public:
  using TGuiInputBaseNode::TGuiInputBaseNode;
  int GetItemCount() const override { return static_cast<int>(Files.size()); }
  // Raises "directory not found: " for a missing folder; false (and the warning) when it holds no file.
  bool SetDirectory(const std::string& folder);
  std::string Directory;
  std::vector<std::string> Files;
};

class TGuiOutputNode : public TGuiControlNode, public IEndNode {
 public:
  using TGuiControlNode::TGuiControlNode;
  std::string GetDescription() const override;
  std::string GetButtonCaption() const override;
  // The chosen file, and the node's name becomes its name (without folder, cut to 30 characters).
  void SetFileName(const std::string& file);
  std::string FileName;
};

class TGuiOperationNode : public TGuiControlNode, public IReportsProgress, public IProgressReceiver {
 public:
  TGuiOperationNode(TGuiNodeList* owner, std::string name, std::string caption,
                    const std::vector<std::string>& processTypes);
  bool IsLinkedToStart() override;
  void Layout() override;
  std::string GetDescription() const override;
  std::string GetButtonCaption() const override { return ""; }
  virtual void ApplySettings() = 0;
  TNodeRect ProgressBarRect() const;
  // Above the progress bar.
  TNodeRect ButtonRect() const override;

  bool UpdatePercent(int percent) override;
  bool UpdatePercentAndStatus(int percent, const std::string& key, const std::string& value) override;
  bool UpdateStatusText(int percent, const std::string& text) override;
  void UpdatePercentOnly(int percent) override { SetPercent(percent); }
  void SetPercent(int percent) override;
  void SetProgress(int32_t percent) override { SetPercent(percent); }

  bool Cancelled = false;
  int Percent = 0;
  int ProgressBarHeight = 10;
  std::unique_ptr<TProcessPack> ProcessPack;
  std::function<void(const std::string& key, const std::string& value)> OnStatus;
  // The attached options (set by the window): writes them as analysis-options text; false when none.
  std::function<bool(TStringList& lines)> WriteOptions;
};

class TGuiComputeNode : public TGuiOperationNode, public IHasNodeSettings {
 public:
  using TGuiOperationNode::TGuiOperationNode;
  std::string GetDescription() const override;
  void ApplySettings() override;
  void ResetSettings() override;
};

class TGuiAlignmentNode : public TGuiOperationNode, public IHasNodeSettings {
 public:
  TGuiAlignmentNode(TGuiNodeList* owner, std::string name, std::string caption,
                    const std::vector<std::string>& processTypes);
  std::string GetDescription() const override;
  std::string GetName() const override;
  void ApplySettings() override;
  void ResetSettings() override;
  bool IsMuscle() const;
  std::string FileName;
};

class TGuiNodeList {
 public:
  TGuiNodeList() = default;
  ~TGuiNodeList();
  TGuiNodeList(const TGuiNodeList&) = delete;
  TGuiNodeList& operator=(const TGuiNodeList&) = delete;

  void Changed();
  void SecondChanged();
  void Layout();
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void Drag(int x, int y);
  void MouseUp(int x, int y);

  // Takes the node; it is placed at the next placement point.
  TGuiWorkflowNode* Add(std::unique_ptr<TGuiWorkflowNode> node);
  template <class T, class... A>
  T* Make(A&&... args) {
    return static_cast<T*>(Add(std::make_unique<T>(this, std::forward<A>(args)...)));
  }
  void Remove(TGuiWorkflowNode* node);
  int Count() const { return static_cast<int>(FNodes.size()); }
  TGuiWorkflowNode* Node(int i) const;
  bool Contains(const TGuiWorkflowNode* node) const;
  void SelectIndex(int i);
  bool HasIteratorNode() const;
  void SetSize(int width, int height);
  void ApplyOperationSettings();
  std::string GetDescription() const;
  std::unique_ptr<TLongintList> GetInputIds(const TGuiWorkflowNode& node) const;
  // Moves the node to the end of the list (drawn on top).
  void BringToFront(TGuiWorkflowNode* node);
  // Puts the node's box at (left, top) or, when it would cover another node there, at the nearest free
  // place; never above TopMargin or left of the input pins' room.
  void PlaceAt(TGuiWorkflowNode* node, int left, int top);
  // True when the node's box with its pins covers another node's.
  bool Overlaps(const TGuiWorkflowNode* node) const;
  int TopMargin = 0;

  int PlaceX = 0, PlaceY = 0;
  bool ContainsCodingNuc = false;
  TSnTokenCode DataKind = snNucleotide;
  TGuiWorkflowNode* SelectedNode = nullptr;
  TGuiWorkflowNode* HotNode = nullptr;
  TGuiWorkflowNode* CapturedNode = nullptr;
  int Width = 0, Height = 0;
  TGuiWorkflowNode* ValidationTarget = nullptr;
  bool ValidationFound = false;
  int HeaderHeight = 20;  // the painter's text height of "Wg" + 8
  std::function<void(TGuiNodeList& sender)> OnSelect;
  std::function<void(TGuiNodeList& sender)> OnChange;
  std::function<void(TGuiNodeList& sender)> OnSecondChange;
  // A control node's button was clicked (file choice, options): the window answers it.
  std::function<void(TGuiWorkflowNode& node)> OnButton;

 private:
  std::vector<std::unique_ptr<TGuiWorkflowNode>> FNodes;
  // Nodes removed during a mouse event, freed when the event has been handled.
  std::vector<std::unique_ptr<TGuiWorkflowNode>> FRemoved;
  bool FDestroying = false;
};

}  // namespace kest
