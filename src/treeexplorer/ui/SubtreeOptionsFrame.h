#pragma once
// The common part of the six subtree formatting frames: each copies values between its controls and one
// node attribute and tells its owner when the user changed something.
#include <functional>

#include "treeexplorer/ui/FrameUtils.h"

namespace kest {

class TNodeAttrib;

class ISubtreeOptionsFrame {
 public:
  virtual ~ISubtreeOptionsFrame() = default;
  virtual bool IsUpdating() const = 0;
};

class TSubtreeOptionsFrame : public TCollapsibleFrame, public ISubtreeOptionsFrame {
  Q_OBJECT
 public:
  TSubtreeOptionsFrame(QWidget* owner, const QString& title);
  bool IsUpdating() const override { return FUpdating; }
  using TChangeEvent = std::function<void(QObject* sender)>;
  // The frame's controls raise the event that is stored; assigning again replaces it.
  void SetOnChange(TChangeEvent handler) { FOnChange = std::move(handler); }
  bool HasOnChange() const { return static_cast<bool>(FOnChange); }
  virtual void LoadFromNodeAttrib(const TNodeAttrib& attrib) = 0;
  virtual void SaveToNodeAttrib(TNodeAttrib& attrib) const = 0;

 protected:
  void RaiseChange(QObject* sender) const {
    if (FOnChange) FOnChange(sender);
  }
  // Raises the change event when the signal fires.
  template <class Sender, class Signal>
  void ChangeOn(Sender* sender, Signal signal) {
    connect(sender, signal, this, [this, sender] { RaiseChange(sender); });
  }
  struct TUpdating {
    explicit TUpdating(bool& flag) : Flag(flag) { Flag = true; }
    ~TUpdating() { Flag = false; }
    bool& Flag;
  };
  bool FUpdating = false;

 private:
  TChangeEvent FOnChange;
};

}  // namespace kest
