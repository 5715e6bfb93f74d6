/*
 * Forwards captions, progress and visibility to an optional view taken from the UI services, and
 * keeps its own copy of caption, message, percentage and Cancel setting. Setters for those four
 * store first and forward second, so the values read back the same with or without a window. The
 * remaining methods concern the view alone and leave no trace when it is null.
 */
#include "core/PleaseWait.h"

#include <algorithm>

#include "core/AppFlags.h"
#include "core/UIServices.h"

namespace kest {

TPleaseWait::TPleaseWait() : FWindow(UI().CreatePleaseWaitView()) {}

// Leaves FWindow null, the state the other methods test for before they touch the view.
TPleaseWait::TPleaseWait(TNoWindow) {}

std::unique_ptr<TPleaseWait> TPleaseWait::CreateWithoutWindow() {
  return std::unique_ptr<TPleaseWait>(new TPleaseWait(TNoWindow{}));
}

TPleaseWait::~TPleaseWait() {
  if (FWindow) FWindow->Close();
}

void TPleaseWait::Show() {
  if (!FWindow) return;
  if (!IsPrototyperMode()) FWindow->Show();
  FWindow->ProcessMessages();
}

void TPleaseWait::Hide() {
  if (!FWindow) return;
  FWindow->Hide();
  FWindow->ProcessMessages();
}

void TPleaseWait::SetCaption(const std::string& text) {
  FCaption = text;
  if (FWindow) FWindow->SetCaption(text);
}

void TPleaseWait::SetAction(const std::string& text) {
  FMessage = text;
  if (!FWindow) return;
  FWindow->SetAction(text);
  FWindow->ProcessMessages();
}

void TPleaseWait::SetPercentDone(int percent) {
  // The figure is kept as given while the bar stops at 100: 130 reads back as 130 but draws 100.
  FPercent = percent;
  if (FWindow) FWindow->SetBarPosition(std::min(percent, 100));
}

void TPleaseWait::SetShowCancel(bool on) {
  FShowCancel = on;
  if (FWindow) FWindow->SetShowCancel(on);
}

void TPleaseWait::SetMarquee() {
  if (FWindow) FWindow->SetMarquee();
}

void TPleaseWait::SetTimerEnabled(bool on) {
  if (FWindow) FWindow->SetTimerEnabled(on);
}

void TPleaseWait::SetPosition(TPosition placement) {
  if (FWindow) FWindow->SetPosition(placement);
}

void TPleaseWait::SetVisible(bool on) {
  if (FWindow) FWindow->SetVisible(on);
}

bool TPleaseWait::Visible() const {
  return FWindow && FWindow->Visible();
}

bool TPleaseWait::CancelButtonShown() const {
  return FWindow ? FWindow->CancelButtonShown() : false;
}

bool TPleaseWait::CancelRequested() const {
  return FWindow && FWindow->CancelPressed();
}

}  // namespace kest
