// The wizard in tree-explorer mode: the explorer's seam starts it on the shown tree; the host's analysis is
// borrowed, the calibration choice, launch and quit go back to the host.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/StringList.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treeexplorer/VaduzazeWizard.h"
#include "treeexplorer/ui/VaduzazeWizardForm.h"
#include "treeexplorer/ui/VaduzazeWizardHost.h"

namespace kest {

namespace {

// Owns the wizard window, yet the window is also a child of the explorer's window, so Qt may
// delete it first. Every method therefore copes with a null FForm.
class TVaduzazeWizardSession : public IVaduzazeWizardSession {
 public:
  explicit TVaduzazeWizardSession(TVaduzazeWizardForm* form) : FForm(form) {}
  ~TVaduzazeWizardSession() override {
    if (!FForm) return;
    // The callbacks go before the window does, so nothing that runs during its destruction can
    // call back into a host that is letting the session go.
    FForm->OnHostLaunch = nullptr;
    FForm->OnHostQuit = nullptr;
    delete FForm.data();
  }
  void SetWizardStep(int step) override {
    if (FForm) FForm->SetWizardStep(step);
  }
  // Step -1 tells the host that the window no longer exists.
  int WizardStep() const override { return FForm ? FForm->CurrentStep() : -1; }
  void ShowWizard() override {
    if (!FForm) return;
    FForm->show();
    FForm->raise();
  }
  void HideWizard() override {
    if (FForm) FForm->hide();
  }
  QWidget* WizardWindow() override { return FForm; }
  void DetachAnalysis() override {
    // Passes null for the analysis and for the tree list, so the controller stays alive but no
    // longer holds the borrowed pointer.
    if (FForm) FForm->Wizard().SetHost(nullptr, nullptr);
  }

 private:
  QPointer<TVaduzazeWizardForm> FForm;
};

// The non-modal calibration-type question, 100 pixels right of and below the wizard's corner.
void AskCalibrationType(TVaduzazeWizardForm& form, TVaduzazeWizard& wizard) {
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Calibrations Type"),
                              QStringLiteral("What kind of calibrations will be used?"),
                              QMessageBox::NoButton, &form);
  box->setObjectName(QStringLiteral("CalibrationsTypeQuestion"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  // The order is part of the protocol: a button's index is the answer passed on, 0 for node
  // constraints, 1 for sample times and 2 for cancel.
  const QString captions[] = {QStringLiteral("Internal Node Constraints"), QStringLiteral("Sample Times"),
                              QStringLiteral("Cancel")};
  std::vector<QAbstractButton*> buttons;
  for (const QString& c : captions) buttons.push_back(box->addButton(c, QMessageBox::ActionRole));
  // The window owns the controller, so the guard must be tested before the wizard reference is
  // used.
  QPointer<TVaduzazeWizardForm> guard(&form);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [guard, &wizard, buttons](QAbstractButton* b) {
    if (!guard) return;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == b) wizard.CalibrationTypeChosen(static_cast<int>(i));
  });
  box->move(form.pos() + QPoint(100, 100));
  box->show();
}

std::unique_ptr<IVaduzazeWizardSession> StartInExplorer(TVaduzazeWizardRequest& request) {
  IVaduzazeWizardHost* host = request.Host;
  // Refuses before anything is moved out of the request, so the caller still has its tree list
  // when it gets null.
  if (!host || !request.Info || !request.Trees) return nullptr;
  auto wizard = std::make_unique<TVaduzazeWizard>();
  wizard->SetOperation(dtdoRizIvozML);
  wizard->SetHost(request.Info, std::move(request.Trees));
  if (request.Calibrations) wizard->SetCalibrations(*request.Calibrations);
  // The callbacks hold the bare host pointer, so the host must outlive the wizard or destroy the
  // session first.
  wizard->OnCalibrationTypeChosen = [host](uint8_t type, TVaduzazeWizard&) { host->BeginCalibration(type); };
  wizard->OnGroupNames = [host](const TStringList& names) {
    host->GroupNamesChanged(std::vector<std::string>(names.begin(), names.end()));
  };
  // Ownership moves to the window below; this pointer stays usable for as long as the window keeps
  // its controller.
  TVaduzazeWizard* w = wizard.get();
  auto* form = new TVaduzazeWizardForm(host->HostWindow());
  form->setWindowFlag(Qt::Window);
  // The session frees the window.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->SetWizard(std::move(wizard));
  w->Dialogs.AskCalibrationType = [form](TVaduzazeWizard& wz) { AskCalibrationType(*form, wz); };
  form->OnHostLaunch = [host] { host->LaunchRizIvoz(); };
  form->OnHostQuit = [host] { host->QuitRizIvozWizard(); };
  // The first step is set only after the callbacks are in place, so whatever it triggers already
  // finds the host.
  form->SetWizardStep(request.FirstStep);
  auto session = std::make_unique<TVaduzazeWizardSession>(form);
  session->ShowWizard();
  return session;
}

}  // namespace

void InstallVaduzazeWizardInExplorer() {
  InstallVaduzazeWizard(StartInExplorer);
}

}  // namespace kest
