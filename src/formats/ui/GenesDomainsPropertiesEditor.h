#pragma once
// TGenesDomainsPropertiesEditor: edits one gene or domain record of the sequence data (name, first and
// last site, used, coding, codon start) on a working copy, and writes it back after a valid OK close. The
// "..." buttons pick a site in the site picker.
#include <QDialog>
#include <memory>
#include <string>

#include "core/IniPropStorage.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace kest {

class TD_InputSeqData;
class TDomainInfo;
class TSitePickForm;

class TGenesDomainsPropertiesEditor : public QDialog {
  Q_OBJECT

 public:
  // The site picker is bound to the data, which outlive the window.
  explicit TGenesDomainsPropertiesEditor(TD_InputSeqData* data, QWidget* parent = nullptr);
  ~TGenesDomainsPropertiesEditor() override;
  static constexpr int kHelpContext = 3055;

  void SetIsGene(bool isGene);
  bool IsGene() const { return FIsGene; }
  void SetIsNucData(bool isNuc);
  // The record stays the caller's; the window edits a copy of it.
  void LoadDomainInfo(TDomainInfo* record);
  void SaveDomainInfo(TDomainInfo* record) const;
  // Shows the first failing test's message and moves the focus to its box.
  bool Validate();

  void OkBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();
  void GeneIsCodingCheckBoxChange();
  void DomainIsCodingCheckBoxChange();
  void GeneSiteFromBtnClick();
  void GeneSiteToBtnClick();
  void DomainSiteFromBtnClick();
  void DomainSiteToBtnClick();

  // One page's controls.
  struct TPage {
    QGroupBox* Box;
    QLineEdit* NameEdit;
    QLineEdit* FromSiteEdit;
    QLineEdit* ToSiteEdit;
    QPushButton* FromSiteBtn;
    QPushButton* ToSiteBtn;
    QCheckBox* IsUsedCheckBox;
    QCheckBox* IsCodingCheckBox;
    QLabel* CodonStartLabel;
    QComboBox* CodonStartComboBox;
  };
  TPage GenePage;
  TPage DomainPage;
  QStackedWidget* Pages;
  QToolBar* ToolBar1;
  QAction* OkAction;
  QAction* CancelAction;
  QAction* HelpAction;
  TSitePickForm* SitePicker() const { return FPicker; }
  const TDomainInfo& WorkingCopy() const { return *FWorking; }

  void done(int result) override;

 private:
  TPage MakePage(const char* prefix, const char* title, const char* nameCaption);
  const TPage& Shown() const { return FIsGene ? GenePage : DomainPage; }
  void PickSite(bool start);
  void ReadStoredValues();
  void StoreValues();
  TD_InputSeqData* FData;
  TDomainInfo* FRecord = nullptr;
  std::unique_ptr<TDomainInfo> FWorking;
  bool FIsGene = true;
  bool FIsNucData = true;
  TSitePickForm* FPicker;
  TIniPropStorage FIniPropStorage{"TGenesDomainsPropertiesEditor"};
};

}  // namespace kest
