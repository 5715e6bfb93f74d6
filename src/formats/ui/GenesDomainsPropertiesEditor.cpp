/*
 * Edits one gene or domain record on one of two pages with the same layout, and remembers the
 * contents of both pages between uses. LoadDomainInfo fills the page that fits the record and
 * keeps a working copy, which the site picker reads and updates. The record itself changes only
 * when SaveDomainInfo is called. Every way of closing goes through done(), which validates on
 * acceptance and then stores the page values. Sites are counted from 0 in records and from 1 in
 * the edit boxes.
 */
#include "formats/ui/GenesDomainsPropertiesEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "formats/GenesDomainsRules.h"
#include "formats/ui/SitePickForm.h"

namespace kest {

namespace {
// A negative site means none and gives an empty box. Site 0 is shown as "1" and site 11 as "12";
// SaveDomainInfo does the reverse.
QString SiteText(int32_t site) {
  return site < 0 ? QString() : QString::number(site + 1);
}
std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}
}  // namespace

// Builds one page, with its controls owned by the page's group box. The prefix goes into the
// object names, and these are the keys under which values are stored, so a changed prefix or
// suffix loses the remembered values.
TGenesDomainsPropertiesEditor::TPage TGenesDomainsPropertiesEditor::MakePage(const char* prefix,
                                                                             const char* title,
                                                                             const char* nameCaption) {
  TPage page{};
  page.Box = new QGroupBox(QString::fromLatin1(title), this);
  page.Box->setObjectName(QString::fromLatin1(prefix) + "PropertiesPage");
  auto* grid = new QGridLayout(page.Box);
  const QString p = QString::fromLatin1(prefix);
  auto edit = [&](const QString& name, const char* text) {
    auto* e = new QLineEdit(QString::fromLatin1(text), page.Box);
    e->setObjectName(name);
    return e;
  };
  auto dots = [&](const QString& name) {
    auto* b = new QPushButton(QStringLiteral("..."), page.Box);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    return b;
  };
  page.NameEdit = edit(p + "NameEdit", "");
  grid->addWidget(new QLabel(QString::fromLatin1(nameCaption), page.Box), 0, 0);
  grid->addWidget(page.NameEdit, 0, 1, 1, 2);
  // This text and the other initial values serve as defaults: ReadStoredValues falls back on what
  // the control already holds when nothing is stored.
  page.FromSiteEdit = edit(p + "FromSiteEdit", "1");
  page.FromSiteBtn = dots(p + "SiteFromBtn");
  grid->addWidget(new QLabel(QStringLiteral("From Site"), page.Box), 1, 0);
  grid->addWidget(page.FromSiteEdit, 1, 1);
  grid->addWidget(page.FromSiteBtn, 1, 2);
  page.ToSiteEdit = edit(p + "ToSiteEdit", "99999999");
  page.ToSiteBtn = dots(p + "SiteToBtn");
  grid->addWidget(new QLabel(QStringLiteral("To Site"), page.Box), 2, 0);
  grid->addWidget(page.ToSiteEdit, 2, 1);
  grid->addWidget(page.ToSiteBtn, 2, 2);
  page.IsUsedCheckBox = new QCheckBox(QStringLiteral("Is Used"), page.Box);
  page.IsUsedCheckBox->setObjectName(p + "IsUsedCheckBox");
  page.IsUsedCheckBox->setChecked(true);
  grid->addWidget(page.IsUsedCheckBox, 3, 1);
  page.IsCodingCheckBox = new QCheckBox(QStringLiteral("Is Coding"), page.Box);
  page.IsCodingCheckBox->setObjectName(p + "IsCodingCheckBox");
  page.IsCodingCheckBox->setChecked(true);
  grid->addWidget(page.IsCodingCheckBox, 4, 1);
  page.CodonStartLabel = new QLabel(QStringLiteral("Codon Start"), page.Box);
  page.CodonStartComboBox = new QComboBox(page.Box);
  page.CodonStartComboBox->setObjectName(p + "CodonStartComboBox");
  page.CodonStartComboBox->addItems(
      {QStringLiteral("1st Site"), QStringLiteral("2nd Site"), QStringLiteral("3rd Site")});
  grid->addWidget(page.CodonStartLabel, 5, 0);
  grid->addWidget(page.CodonStartComboBox, 5, 1, 1, 2);
  return page;
}

TGenesDomainsPropertiesEditor::TGenesDomainsPropertiesEditor(TD_InputSeqData* data, QWidget* parent)
    : QDialog(parent), FData(data), FWorking(std::make_unique<TDomainInfo>()) {
  setObjectName(QStringLiteral("GenesDomainsPropertiesEditor"));
  setWindowTitle(QStringLiteral("Genes and Domains Properties"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("PageControl1"));
  GenePage = MakePage("Gene", "Gene Properties", "Gene Name");
  // The gene page's box is spelled this way.
  GenePage.IsUsedCheckBox->setObjectName(QStringLiteral("GeneIsUsedCheckbox"));
  DomainPage = MakePage("Domain", "Domain Properties", "Domain Name");
  Pages->addWidget(GenePage.Box);
  Pages->addWidget(DomainPage.Box);
  main->addWidget(Pages);
  const TDlgActions bar = AddHelpCancelOkToolbar(this, main);
  ToolBar1 = bar.ToolBar;
  OkAction = bar.Ok;
  CancelAction = bar.Cancel;
  HelpAction = bar.Help;
  // One picker, owned by the dialog, serves all four site buttons; PickSite sets its title, range
  // and site before each use.
  FPicker = new TSitePickForm(data, this);

  connect(OkAction, &QAction::triggered, this, [this] { OkBtnClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
  connect(HelpAction, &QAction::triggered, this, [this] { HelpBtnClick(); });
  connect(GenePage.IsCodingCheckBox, &QCheckBox::toggled, this, [this] { GeneIsCodingCheckBoxChange(); });
  connect(DomainPage.IsCodingCheckBox, &QCheckBox::toggled, this, [this] { DomainIsCodingCheckBoxChange(); });
  connect(GenePage.FromSiteBtn, &QPushButton::clicked, this, [this] { GeneSiteFromBtnClick(); });
  connect(GenePage.ToSiteBtn, &QPushButton::clicked, this, [this] { GeneSiteToBtnClick(); });
  connect(DomainPage.FromSiteBtn, &QPushButton::clicked, this, [this] { DomainSiteFromBtnClick(); });
  connect(DomainPage.ToSiteBtn, &QPushButton::clicked, this, [this] { DomainSiteToBtnClick(); });

  // Must follow the renaming of the gene page's check box, since the stored keys come from object
  // names. SetIsNucData comes last because it derives the codon box's state from the restored
  // check boxes. Without data the sequences count as nucleotide.
  ReadStoredValues();
  SetIsGene(true);
  SetIsNucData(!data || data->IsNuc);
}

// Defined here, where TDomainInfo is a complete type, as unique_ptr needs that to delete FWorking.
TGenesDomainsPropertiesEditor::~TGenesDomainsPropertiesEditor() = default;

void TGenesDomainsPropertiesEditor::ReadStoredValues() {
  for (const TPage* page : {&GenePage, &DomainPage}) {
    for (QLineEdit* e : {page->NameEdit, page->FromSiteEdit, page->ToSiteEdit})
      e->setText(QString::fromStdString(
          FIniPropStorage.ReadString(e->objectName().toStdString() + ".Text", Text(e))));
    for (QCheckBox* b : {page->IsUsedCheckBox, page->IsCodingCheckBox})
      b->setChecked(FIniPropStorage.ReadBool(b->objectName().toStdString() + ".Checked", b->isChecked()));
    const int i =
        FIniPropStorage.ReadInteger(page->CodonStartComboBox->objectName().toStdString() + ".ItemIndex", 0);
    // A stored index outside 0 to 2 falls back to the first entry: 3 becomes 0, not 2.
    page->CodonStartComboBox->setCurrentIndex(i >= 0 && i < 3 ? i : 0);
  }
}

// Writes both pages, the hidden one too, under the keys ReadStoredValues uses. BeginUpdate and
// EndUpdate must stay paired, so nothing may return between them.
void TGenesDomainsPropertiesEditor::StoreValues() {
  FIniPropStorage.BeginUpdate();
  for (const TPage* page : {&GenePage, &DomainPage}) {
    for (QLineEdit* e : {page->NameEdit, page->FromSiteEdit, page->ToSiteEdit})
      FIniPropStorage.WriteString(e->objectName().toStdString() + ".Text", Text(e));
    for (QCheckBox* b : {page->IsUsedCheckBox, page->IsCodingCheckBox})
      FIniPropStorage.WriteBool(b->objectName().toStdString() + ".Checked", b->isChecked());
    FIniPropStorage.WriteInteger(page->CodonStartComboBox->objectName().toStdString() + ".ItemIndex",
                                 page->CodonStartComboBox->currentIndex());
  }
  FIniPropStorage.EndUpdate();
}

// FIsGene also decides which name field is read and written, so it has to agree with the page on
// show.
void TGenesDomainsPropertiesEditor::SetIsGene(bool isGene) {
  FIsGene = isGene;
  Pages->setCurrentWidget(isGene ? GenePage.Box : DomainPage.Box);
}

// The codon start needs both nucleotide data and a checked coding box. With nucleotide data and
// the box unchecked, the box stays enabled and only the list is disabled.
void TGenesDomainsPropertiesEditor::SetIsNucData(bool isNuc) {
  FIsNucData = isNuc;
  for (const TPage* page : {&GenePage, &DomainPage}) {
    page->IsCodingCheckBox->setEnabled(isNuc);
    page->CodonStartLabel->setEnabled(isNuc);
    page->CodonStartComboBox->setEnabled(isNuc && page->IsCodingCheckBox->isChecked());
  }
}

void TGenesDomainsPropertiesEditor::LoadDomainInfo(TDomainInfo* record) {
  // Picked sites go into this copy, so cancelling leaves the caller's record as it was. FRecord is
  // a plain pointer that PickSite passes on later, so the record must outlive its use in this
  // dialog.
  FWorking->Assign(*record);
  FRecord = record;
  SetIsGene(record->IsGene);
  const TPage& page = Shown();
  page.NameEdit->setText(QString::fromStdString(record->IsGene ? record->GeneName : record->Name));
  page.FromSiteEdit->setText(SiteText(record->FromSite));
  page.ToSiteEdit->setText(SiteText(record->ToSite));
  page.IsUsedCheckBox->setChecked(record->IsUsed);
  page.IsCodingCheckBox->setChecked(record->IsCoding);
  // Brings the value into the list's range: -1 selects the first entry and 7 the last.
  page.CodonStartComboBox->setCurrentIndex(std::clamp(record->CodonStart, 0, 2));
  // Run after the check boxes are set, so that the codon list's state follows the loaded record.
  SetIsNucData(!FData || FData->IsNuc);
}

// Does no validation of its own; that happens in done(), so call this after the dialog was
// accepted. The record passed in need not be the one that was loaded.
void TGenesDomainsPropertiesEditor::SaveDomainInfo(TDomainInfo* record) const {
  const TPage& page = Shown();
  (FIsGene ? record->GeneName : record->Name) = Text(page.NameEdit);
  // Back to counting from 0: "12" becomes 11. Empty or unreadable text counts as 0 and becomes -1,
  // which means no site.
  record->FromSite = StrToIntDef(Trim(Text(page.FromSiteEdit)), 0) - 1;
  record->ToSite = StrToIntDef(Trim(Text(page.ToSiteEdit)), 0) - 1;
  record->IsUsed = page.IsUsedCheckBox->isChecked();
  // A disabled control does not apply to the data, so the record keeps its own value. Protein data
  // thus leave IsCoding and CodonStart alone, and unchecking the coding box leaves CodonStart
  // alone.
  if (page.IsCodingCheckBox->isEnabled()) record->IsCoding = page.IsCodingCheckBox->isChecked();
  if (page.CodonStartComboBox->isEnabled()) record->CodonStart = page.CodonStartComboBox->currentIndex();
}

// An empty message means the page is accepted. Otherwise the message is shown and the focus goes
// to the box at fault, with the name box taken for any field other than the two sites.
bool TGenesDomainsPropertiesEditor::Validate() {
  const TPage& page = Shown();
  const TDomainPageRefusal refusal =
      ValidateDomainPage(FIsGene, Text(page.NameEdit), Text(page.FromSiteEdit), Text(page.ToSiteEdit));
  if (refusal.Message.empty()) return true;
  UI().ShowMessage(refusal.Message);
  QLineEdit* box = refusal.Field == dfFromSite ? page.FromSiteEdit
                   : refusal.Field == dfToSite ? page.ToSiteEdit
                                               : page.NameEdit;
  box->setFocus();
  return false;
}

// accept() and reject() both end here, as does Escape. A refused page returns before
// QDialog::done, which keeps the dialog open with nothing stored. Cancelling skips validation but
// still stores the page values.
void TGenesDomainsPropertiesEditor::done(int result) {
  if (result == QDialog::Accepted && !Validate()) return;
  StoreValues();
  QDialog::done(result);
}

void TGenesDomainsPropertiesEditor::OkBtnClick() {
  accept();
}

void TGenesDomainsPropertiesEditor::CancelBtnClick() {
  reject();
}

void TGenesDomainsPropertiesEditor::HelpBtnClick() {
  ShowHelpPage(HelpTopicForContext(kHelpContext));
}

// Applies the rule of SetIsNucData to this page alone when the user toggles the box.
void TGenesDomainsPropertiesEditor::GeneIsCodingCheckBoxChange() {
  GenePage.CodonStartComboBox->setEnabled(FIsNucData && GenePage.IsCodingCheckBox->isChecked());
}

void TGenesDomainsPropertiesEditor::DomainIsCodingCheckBoxChange() {
  DomainPage.CodonStartComboBox->setEnabled(FIsNucData && DomainPage.IsCodingCheckBox->isChecked());
}

// The four button handlers pass on only which end is wanted; PickSite finds the page and the name
// through the gene or domain state.
void TGenesDomainsPropertiesEditor::GeneSiteFromBtnClick() {
  PickSite(true);
}
void TGenesDomainsPropertiesEditor::GeneSiteToBtnClick() {
  PickSite(false);
}
void TGenesDomainsPropertiesEditor::DomainSiteFromBtnClick() {
  PickSite(true);
}
void TGenesDomainsPropertiesEditor::DomainSiteToBtnClick() {
  PickSite(false);
}

void TGenesDomainsPropertiesEditor::PickSite(bool start) {
  const TPage& page = Shown();
  // An end site is picked relative to a start, so an empty start box stops here.
  if (!start && Trim(Text(page.FromSiteEdit)).empty()) {
    UI().ShowMessage(FIsGene ? "Please identify a gene start site first"
                             : "Please identify a domain start site first");
    return;
  }
  const std::string& name = FIsGene ? FWorking->GeneName : FWorking->Name;
  FPicker->setWindowTitle(QString::fromStdString((start ? "Start site for " : "End site for ") + name));
  FPicker->SetDomainInfo(FRecord, FWorking->FromSite, FWorking->ToSite, start);
  // With no end site yet, the picker opens at the start site, or at 0 if that is missing too: from
  // 9 and to -1 gives 9, both -1 gives 0.
  if (start)
    FPicker->SetSite(FWorking->FromSite);
  else
    FPicker->SetSite(FWorking->ToSite >= 0 ? FWorking->ToSite : std::max(FWorking->FromSite, 0));
  // Leaving the picker without accepting changes neither the box nor the working copy.
  if (FPicker->exec() != QDialog::Accepted) return;
  // The box and the working copy are updated together, so the next pick opens at this site. A
  // picked site 11 is shown as "12" and kept as 11.
  const int32_t site = FPicker->GetSite();
  (start ? page.FromSiteEdit : page.ToSiteEdit)->setText(SiteText(site));
  (start ? FWorking->FromSite : FWorking->ToSite) = site;
}

}  // namespace kest
