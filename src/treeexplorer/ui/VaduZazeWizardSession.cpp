// The wizard in tree-explorer mode: the explorer's seam starts it on the shown tree; the host's analysis is
// borrowed, the calibration choice, launch and quit go back to the host.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/StringList.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treeexplorer/VaduZazeWizard.h"
#include "treeexplorer/ui/VaduZazeWizardForm.h"
#include "treeexplorer/ui/VaduZazeWizardHost.h"

namespace kest {

namespace {

// Holds the form by QPointer, so once the form has gone, for example with its Qt parent, commands
// do nothing, WizardStep gives -1 and WizardWindow gives null.
class TVaduZazeWizardSession : public IVaduZazeWizardSession {
 public:
  explicit TVaduZazeWizardSession(TVaduZazeWizardForm* form) : FForm(form) {}
  ~TVaduZazeWizardSession() override {
    if (!FForm) return;
    // Cleared before the delete, so nothing the form does while it is destroyed can reach the
    // host.
    FForm->OnHostLaunch = nullptr;
    FForm->OnHostQuit = nullptr;
    delete FForm.data();
  }
  void SetWizardStep(int step) override {
    if (FForm) FForm->SetWizardStep(step);
  }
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
    if (FForm) FForm->Wizard().SetHost(nullptr, nullptr);
  }

 private:
  QPointer<TVaduZazeWizardForm> FForm;
};

// The non-modal calibration-type question, 100 pixels right of and below the wizard's corner.
void AskCalibrationType(TVaduZazeWizardForm& form, TVaduZazeWizard& wizard) {
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Calibrations Type"),
                              QStringLiteral("What kind of calibrations will be used?"),
                              QMessageBox::NoButton, &form);
  box->setObjectName(QStringLiteral("CalibrationsTypeQuestion"));
  // The box is shown with show() and outlives this call, so it has to free itself.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  const QString captions[] = {QStringLiteral("Internal Node Constraints"), QStringLiteral("Sample Times"),
                              QStringLiteral("Cancel")};
  std::vector<QAbstractButton*> buttons;
  for (const QString& c : captions) buttons.push_back(box->addButton(c, QMessageBox::ActionRole));
  // The form owns the wizard, so a live form is the proof that the captured wizard reference still
  // holds.
  QPointer<TVaduZazeWizardForm> guard(&form);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [guard, &wizard, buttons](QAbstractButton* b) {
    if (!guard) return;
    // The position in captions is the answer: 0 for node constraints, 1 for sample times, 2 for
    // Cancel.
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == b) wizard.CalibrationTypeChosen(static_cast<int>(i));
  });
  box->move(form.pos() + QPoint(100, 100));
  box->show();
}

// The callbacks keep the raw host pointer, so the host has to outlive the returned session.
std::unique_ptr<IVaduZazeWizardSession> StartInExplorer(TVaduZazeWizardRequest& request) {
  IVaduZazeWizardHost* host = request.Host;
  if (!host || !request.Info || !request.Trees) return nullptr;
  auto wizard = std::make_unique<TVaduZazeWizard>();
  wizard->SetOperation(dtdoRizIvozML);
  // The trees are moved out of the request here, after the checks, so a refused request still has
  // its list.
  wizard->SetHost(request.Info, std::move(request.Trees));
  if (request.Calibrations) wizard->SetCalibrations(*request.Calibrations);
  wizard->OnCalibrationTypeChosen = [host](uint8_t type, TVaduZazeWizard&) { host->BeginCalibration(type); };
  wizard->OnGroupNames = [host](const TStringList& names) {
    host->GroupNamesChanged(std::vector<std::string>(names.begin(), names.end()));
  };
  // The form takes the unique_ptr below; this raw pointer stays usable because the form keeps the
  // wizard alive.
  TVaduZazeWizard* w = wizard.get();
  auto* form = new TVaduZazeWizardForm(host->HostWindow());
  form->setWindowFlag(Qt::Window);
  // The session frees the window.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->SetWizard(std::move(wizard));
  w->Dialogs.AskCalibrationType = [form](TVaduZazeWizard& wz) { AskCalibrationType(*form, wz); };
  form->OnHostLaunch = [host] { host->LaunchRizivoz(); };
  form->OnHostQuit = [host] { host->QuitRizivozWizard(); };
  // Set before the window is shown: in tree-explorer mode the first show keeps the step it finds.
  form->SetWizardStep(request.FirstStep);
  auto session = std::make_unique<TVaduZazeWizardSession>(form);
  session->ShowWizard();
  return session;
}

}  // namespace

void InstallVaduZazeWizardInExplorer() {
  InstallVaduZazeWizard(StartInExplorer);
}

}  // namespace kest
