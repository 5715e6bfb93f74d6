// The sequence data explorer's genes, domains and site labels: the site popup, the genes and domains
// dialog, site labels by list or by attribute, the switches for unlabelled and independent sites and the
// boundary lines of genes and domains.
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/AppFlags.h"
#include "core/LongintList.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "data/ui/EditSiteLabelsFrame.h"
#include "explorers/ui/GeneDomainDlg.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/ui/GenesDomainsPropertiesEditor.h"
#include "formats/ui/SelectGeneticCodeDlg.h"

namespace kest {

// Creates the window's gene, domain and label actions once, when the menus are built. Most go on
// the Data menu, the boundary switch is only created here, and the five gene and domain actions go
// on the site popup.
void TV_SeqDataExplorer::BuildDomainMenus(QMenu* data, QMenu* display) {
  data->addSeparator();
  data->addAction(MakeAction("ActionEditGenesDomains", "Select && Edit Genes/&Domains...", {}, false,
                             [this] { ActionEditGenesDomainsExecute(); }));
  data->addAction(MakeAction("ActionAutoLabelSites", "Auto-label Sites", {}, false,
                             [this] { ActionAutoLabelSitesExecute(); }));
  data->addAction(MakeAction("ActionAddSiteLabelList", "Add Labels By Site Number", {}, false,
                             [this] { ActionAddSiteLabelListExecute(); }));
  data->addAction(MakeAction("ActionClearSiteLabels", "Clear Site Labels", {}, false,
                             [this] { ActionClearSiteLabelsExecute(); }));
  QAction* unlabelled = MakeAction("ActionToggleUnlabeledSites", "Use Unlabeled Sites", {}, true,
                                   [this] { ActionToggleUnlabeledSitesExecute(); });
  // Data without domain marks show the switch as on; otherwise it starts from the setting stored
  // in the marks.
  unlabelled->setChecked(!D->DomainMarks || D->DomainMarks->UseUnlabelledSites);
  data->addAction(unlabelled);
  // These three are created for everyone and merely hidden outside developer mode, so looking them
  // up by name works in both modes.
  for (QAction* a :
       {MakeAction("ActionDisableIndependentSites", "Toggle Independent Sites", {}, false,
                   [this] { ActionDisableIndependentSitesExecute(); }),
        MakeAction("ActionLabelSitesUsedForGroupIdentityComparison", "Label Sites Used For Auto-Grouping", {},
                   false, [this] { ActionLabelSitesUsedForGroupIdentityComparisonExecute(); }),
        MakeAction("ActionAddDomainsForGroupIdentityComparisonSites",
                   "Add Domains for Group Identity Comparison Sites", {}, false,
                   [this] { ActionAddDomainsForGroupIdentityComparisonSitesExecute(); })}) {
    a->setVisible(IsDeveloper());
    data->addAction(a);
  }
  QAction* boundaries = MakeAction("ActionShowDomainBoundaries", "Show Gene/Domain Boundaries", {}, true,
                                   [this] { ActionShowDomainBoundariesExecute(); });
  boundaries->setChecked(true);
  (void)display;  // added at the end of the Display menu once it is complete

  // One popup serves every site: AddEditGeneDomainsPopup changes which items are enabled before
  // each use instead of building a new menu.
  FGeneDomainPopup = new QMenu(this);
  FGeneDomainPopup->setObjectName("AddEditGeneDomains");
  FGeneDomainPopup->addAction(
      MakeAction("ActionDeleteGene", "&Delete Gene Info", {}, false, [this] { ActionDeleteGeneExecute(); }));
  FGeneDomainPopup->addAction(
      MakeAction("ActionAddGene", "&Add Gene Info", {}, false, [this] { ActionAddGeneExecute(); }));
  FGeneDomainPopup->addSeparator();
  FGeneDomainPopup->addAction(
      MakeAction("ActionEditDomain", "Edit D&omain Info", {}, false, [this] { ActionEditDomainExecute(); }));
  FGeneDomainPopup->addAction(
      MakeAction("ActionAddDomain", "Add Do&main Info", {}, false, [this] { ActionAddDomainExecute(); }));
  FGeneDomainPopup->addAction(MakeAction("ActionDeleteDomain", "De&lete Domain Info", {}, false,
                                         [this] { ActionDeleteDomainExecute(); }));

  // The panel stays hidden until ActionAddSiteLabelListExecute shows it, and CloseSiteLabelsPanel
  // hides it again, so its contents survive between the two.
  FSiteLabelsFrame = new TEditSiteLabelsFrame(centralWidget());
  FSiteLabelsFrame->setObjectName("EditLabelsPanel");
  FSiteLabelsFrame->hide();
  // The panel takes row 3 and spans both columns. With a central layout that is not a grid it
  // stays a plain child, unplaced by any layout.
  if (auto* grid = qobject_cast<QGridLayout*>(centralWidget()->layout()))
    grid->addWidget(FSiteLabelsFrame, 3, 0, 1, 2);
  connect(FSiteLabelsFrame->ApplyBtn, &QPushButton::clicked, this, [this] { ApplySiteLabels(); });
  connect(FSiteLabelsFrame->CloseBtn, &QToolButton::clicked, this, [this] { CloseSiteLabelsPanel(); });
  connect(FSiteLabelsFrame->HighlighLabelledSitesCBox, &QCheckBox::clicked, this,
          [this] { SiteLabelsHighlightBoxClick(); });
}

// Finds or creates the genes and domains dialog for this window's data and reloads it on every
// call, so its model matches the data before a record is added, edited or deleted. A dialog that
// belongs to other data is not reused.
TGeneDomainDlg* TV_SeqDataExplorer::GenesDomains() {
  TGeneDomainDlg* dlg = GeneDomainDlg();
  if (!dlg || dlg->Data() != D) {
    auto made = std::make_unique<TGeneDomainDlg>(D);
    dlg = made.get();
    // Ownership depends on the data: for the active sequence data the dialog is handed to the
    // active data, for other data this window becomes its Qt parent and deletes it. The raw
    // pointer in dlg is used from here on either way.
    if (ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData) == D)
      ActiveData().SetObject(adoGeneDomainDlg, MakeActiveDataObject(std::move(made)));
    else
      made.release()->setParent(this, Qt::Dialog);
  }
  dlg->LoadGenesDomains();
  return dlg;
}

// Maps a displayed site to a nucleotide site. In the translated view the site is a codon index and
// the result is the entry of CodonSites1 there: if entry 2 holds 6, site 2 gives 6. In the
// untranslated view, and for a codon index out of range, the site comes back unchanged.
int32_t TV_SeqDataExplorer::NucSite(int32_t site) const {
  if (VS->IsTranslated && D->CodonSites1 && site >= 0 && site < D->NoOfCodons())
    return D->CodonSites1->GetValue(site);
  return site;
}

QMenu* TV_SeqDataExplorer::AddEditGeneDomainsPopup(int32_t col) {
  // The leading name and group columns come before the sites: with two of them visible, column 5
  // is site 3, while column 1 gives -1 and leaves PopupSite as it was.
  const int32_t site = col - LeadCount();
  if (site < 0) return nullptr;
  FPopupSite = site;
  const TDomainInfo* d = D->GetDomainMark(site);
  const bool gene = d && d->IsGene, domain = d && !d->IsGene;
  // A domain that names a gene also allows deleting that gene, because ActionDeleteGeneExecute
  // then goes to the domain's parent.
  Action("ActionDeleteGene")->setEnabled(gene || (domain && !d->GeneName.empty()));
  // A gene can be added only where no record marks the site, whereas a domain can also be added
  // inside a gene.
  Action("ActionAddGene")->setEnabled(!d);
  Action("ActionEditDomain")->setEnabled(domain);
  Action("ActionAddDomain")->setEnabled(!domain);
  Action("ActionDeleteDomain")->setEnabled(domain);
  return FGeneDomainPopup;
}

// Brings counts, codons and translation in line with edited marks. The order matters: updates are
// marked pending, the data then become coding or non-coding if needed, and only after that are
// position types, codons and the translation worked out, since each builds on the step before.
bool TV_SeqDataExplorer::ApplyDomainMarkChanges() {
  if (!D->DomainMarks || !D->DomainMarks->IsDirty) return false;
  // Cleared before the work starts, so a further call returns false until something marks the
  // marks dirty again.
  D->DomainMarks->IsDirty = false;
  D->ClearCountedAttrs();
  D->SetPending(puSitePositionTypes);
  if (D->IsNuc) {
    D->SetPending(puNucSiteAttrs);
    if (D->IsCoding) {
      D->SetPending(puCodonDegeneracy);
      D->SetPending(puIdentifyCodons);
      D->SetPending(puTranslate);
    }
  } else {
    D->SetPending(puAminoSiteAttrs);
  }
  D->SetPending(puRecount);
  // Only nucleotide data can switch between coding and non-coding. The switch happens when the
  // marks and IsCoding disagree, for example when the last coding gene was deleted while IsCoding
  // is still true.
  const bool codingSites = D->IsNuc && D->DomainMarks->HasCodingSites();
  const bool codingChanged = D->IsNuc && D->IsCoding != codingSites;
  if (codingChanged && !codingSites)
    LeaveCodingData();
  else if (codingChanged)
    BecomeCodingData();
  D->UpdateSitePositionTypes();
  // IsCoding is read again here because the calls above may just have changed it.
  if (D->IsNuc && D->IsCoding) {
    D->IdentifyCodons();
    // The amino acid sequences are made again at once only when the grid is showing them.
    if (VS->IsTranslated) {
      D->SetPending(puAminoSiteAttrs);
      D->Translate();
    }
  }
  FChanges.SubsetChanged = true;
  RebuildDomainStrip();
  // The commands that depend on coding data change only with the coding state, so other edits skip
  // this refresh.
  if (codingChanged) UpdateActionStates();
  return true;
}

// The last coding site is gone: the codons, their translation and the code table's commands go with it.
void TV_SeqDataExplorer::LeaveCodingData() {
  // The view must leave the translation while the data still count as coding; afterwards the site
  // count goes back to nucleotides.
  if (VS->IsTranslated) ActionTranslateExecute();
  D->IsCoding = false;
  D->NoOfSites = D->NoOfNucSites;
  D->SetPending(puNucSiteAttrs);
}

// The first coding sites: they are read with the code table the code dialog starts with.
void TV_SeqDataExplorer::BecomeCodingData() {
  D->IsCoding = true;
  {
    // The dialog is never shown: it only supplies a code table, the one already named by the data
    // or else its own initial choice. The block destroys it as soon as the name and table are
    // taken.
    TSelectGeneticCodeDlg codes(this);
    if (!D->CodeTableName.empty()) codes.SetCodeTableName(D->CodeTableName);
    D->CodeTableName = codes.GetCodeTableName();
    D->SetCodeTable(codes.GetCodeTable());
  }
  // The active data keep the same name and table, so both places must be set together.
  ActiveData().SetCodeTableName(D->CodeTableName);
  ActiveData().SetCodeTable(D->CodeTable);
  // Data that were not coding before may lack the codon position lists, which are needed to
  // identify codons. Lists that exist are kept.
  for (auto* list : {&D->CodonSites1, &D->CodonSites2, &D->CodonSites3})
    if (!*list) *list = std::make_unique<TLongintList>();
  for (TSeqDataPendingUpdate u : {puCodonDegeneracy, puIdentifyCodons, puTranslate, puAminoSiteAttrs})
    D->SetPending(u);
}

void TV_SeqDataExplorer::RecountHighlight() {
  // The sender is taken before the flags are cleared below, so the same highlight can be applied
  // again. No current attribute means no highlight.
  const TSeqHighlightSender sender = VS->CurAttrIndex ? VS->LastHighlightSender : hsNone;
  // Coverage and CpG highlights are not recounted here; the grid is only repainted.
  if (sender == hsNone || sender == hsCoverage || sender == hsCpG) {
    Grid()->update();
    return;
  }
  VS->ClearHighlightFlags();
  HighlightSitesClick(sender);
}

// The data changes applied with the site attributes marked as refreshing, however the applying ends.
void TV_SeqDataExplorer::ApplyAttributeDataChanges() {
  FAttributeRefresh = true;
  try {
    ApplyDataChanges();
  } catch (...) {
    FAttributeRefresh = false;
    throw;
  }
  FAttributeRefresh = false;
}

// The common last step after records are added, edited or deleted. The data changes come first,
// because the highlight, the strip and the site information are all rebuilt from the updated data.
void TV_SeqDataExplorer::DomainsEdited() {
  ApplyAttributeDataChanges();
  RecountHighlight();
  RebuildDomainStrip();
  ShowSiteInfo(FM.Col);
  UpdateStatusBar();
  Grid()->update();
}

void TV_SeqDataExplorer::ActionAddGeneExecute() {
  AddRecordAtPopupSite(true);
}

void TV_SeqDataExplorer::ActionAddDomainExecute() {
  AddRecordAtPopupSite(false);
}

void TV_SeqDataExplorer::AddRecordAtPopupSite(bool gene) {
  TGeneDomainDlg* dlg = GenesDomains();
  TGenesDomainsPropertiesEditor* editor = dlg->PropertiesEditor();
  editor->SetIsGene(gene);
  std::string message;
  // The popup holds a displayed site, but records are placed by nucleotide site, so a codon index
  // is converted first.
  const int32_t site = NucSite(FPopupSite);
  std::unique_ptr<TDomainInfo> record =
      gene ? dlg->Model.NewGeneAt(site, message) : dlg->Model.NewDomainAt(site, message);
  // The model returns null when no record can start at this site and gives the reason in message.
  if (!record) {
    UI().ShowMessage(message);
    return;
  }
  editor->LoadDomainInfo(record.get());
  if (editor->exec() == QDialog::Accepted) {
    // The new record belongs to this method until the dialog is accepted: cancelling destroys it
    // without touching the data. On acceptance the model takes it over and calls back to fill it
    // from the editor.
    dlg->Model.CommitNew(std::move(record), [editor](TDomainInfo* r) { editor->SaveDomainInfo(r); });
    dlg->RefreshGrid();
    DomainsEdited();
  }
  Grid()->update();
}

void TV_SeqDataExplorer::ActionEditDomainExecute() {
  // Loaded before the record is looked up, so the model knows the record that ApplyEdit receives.
  TGeneDomainDlg* dlg = GenesDomains();
  TDomainInfo* d = D->GetDomainMark(FPopupSite);
  if (!d) {
    UI().ShowMessage("Oh no! Domain info was not found at those coordinates");
    return;
  }
  TGenesDomainsPropertiesEditor* editor = dlg->PropertiesEditor();
  editor->LoadDomainInfo(d);
  if (editor->exec() != QDialog::Accepted) return;
  dlg->Model.ApplyEdit(d, [editor](TDomainInfo* r) { editor->SaveDomainInfo(r); });
  dlg->RefreshGrid();
  DomainsEdited();
}

void TV_SeqDataExplorer::ActionDeleteDomainExecute() {
  GenesDomains();  // its rows and genes must know the record
  TDomainInfo* d = D->GetDomainMark(FPopupSite);
  // On an unmarked site or a gene this does nothing, without a message.
  if (d && !d->IsGene) ConfirmAndDelete(d, "Are you sure you want to delete the domain named " + d->Name);
}

void TV_SeqDataExplorer::ActionDeleteGeneExecute() {
  // Loading the dialog gives the domains that name a gene that gene as their parent.
  GenesDomains();
  TDomainInfo* d = D->GetDomainMark(FPopupSite);
  // A gene mark gives itself, a domain gives its parent, which may be null, and an unmarked site
  // gives null.
  TDomainInfo* gene = d && d->IsGene ? d : d ? d->ParentGene : nullptr;
  if (!gene)
    UI().ShowMessage("Oh no! No gene info was found for those coordinates");
  else
    ConfirmAndDelete(gene, "Are you sure you want to delete the gene named " + gene->GeneName);
}

void TV_SeqDataExplorer::ConfirmAndDelete(TDomainInfo* record, const std::string& question) {
  // No is the default button, and any answer but Yes leaves the record in place.
  if (UI().MessageDlg("Confirm Deletion", question, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) return;
  TGeneDomainDlg* dlg = GenesDomains();
  dlg->Model.DeleteRecord(record);
  dlg->RefreshGrid();
  DomainsEdited();
}

void TV_SeqDataExplorer::ActionEditGenesDomainsExecute() {
  TGeneDomainDlg* dlg = GenesDomains();
  try {
    dlg->SetAutoLabelHandler([this] { GeneDomainDlgAutoLabel(); });
    dlg->exec();
    RebuildDomainStrip();
    // Closing the dialog without changing the marks skips the costly update.
    if (D->DomainMarks && D->DomainMarks->IsDirty) {
      UI().PleaseWaitBegin(VersionCaptionPrefix() + ": Updating...");
      try {
        DomainsEdited();
      } catch (...) {
        // The wait message must end on both paths; the outer handler then reports the error.
        UI().PleaseWaitEnd();
        throw;
      }
      UI().PleaseWaitEnd();
      Action("ActionHighlightLabelledSites")->setEnabled(D->HasSiteLabels() && !VS->IsTranslated);
    }
    D->HidePleaseWait();
    // Reset on both paths, so an error cannot leave the window treating later changes as attribute
    // refreshes.
    FAttributeRefresh = false;
  } catch (const std::exception& e) {
    D->HidePleaseWait();
    FAttributeRefresh = false;
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TV_SeqDataExplorer::ActionAutoLabelSitesExecute() {
  TGeneDomainDlg* dlg = GenesDomains();
  // Page and hint are set before the call below, which blocks until the dialog closes; the hint is
  // then taken away so an ordinary opening does not show it.
  dlg->ShowSiteLabelsPage();
  dlg->ShowSiteLabelsHint();
  ActionEditGenesDomainsExecute();
  dlg->HideSiteLabelsHint();
  UpdateActionStates();
}

// Runs from inside the open dialog, through the handler set in ActionEditGenesDomainsExecute, so
// errors are reported here and the dialog stays usable.
void TV_SeqDataExplorer::GeneDomainDlgAutoLabel() {
  TGeneDomainDlg* dlg = GenesDomains();
  FAttributeRefresh = true;
  try {
    // ApplyDomainMarkChanges skips clean marks, so they are flagged to have the current records
    // applied before labelling.
    if (D->DomainMarks) D->DomainMarks->IsDirty = true;
    ApplyDataChanges();
    const int32_t attr = dlg->AutoLabelAttribute();
    // The labels are derived from the site attributes, so these are refreshed first.
    D->RefreshSiteAttributes(true);
    D->AutoLabelSites(attr);
  } catch (const std::exception& e) {
    FAttributeRefresh = false;
    D->HidePleaseWait();
    UI().ShowErrorMessage(e.what());
    return;
  }
  FAttributeRefresh = false;
  if (dlg->LabelGrid()) dlg->LabelGrid()->update();
  D->HidePleaseWait();
  Action("ActionHighlightLabelledSites")->setEnabled(D->HasSiteLabels() && !VS->IsTranslated);
}

// Returns true when the data are untranslated on return, either already or after the user agreed.
// Callers must stop on false.
bool TV_SeqDataExplorer::UntranslateForLabels() {
  if (!VS->IsTranslated) return true;
  if (UI().MessageDlg("Not supported for translated data",
                      "Site labels are not supported for translated data. Untranslate the data and continue?",
                      mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return false;
  ActionTranslateExecute();
  return true;
}

void TV_SeqDataExplorer::ActionAddSiteLabelListExecute() {
  if (!UntranslateForLabels()) return;
  FSiteLabelsFrame->show();
  FSiteLabelsFrame->Clear();
  // While this is set SiteLabelsHighlightBoxClick returns at once, so copying the action's state
  // into the box cannot trigger the highlight.
  FUpdatingControls = true;
  FSiteLabelsFrame->HighlighLabelledSitesCBox->setChecked(
      Action("ActionHighlightLabelledSites")->isChecked());
  FUpdatingControls = false;
  UpdateActionStates();
  FSiteLabelsFrame->LabelEdit->setFocus();
}

void TV_SeqDataExplorer::ApplySiteLabels() {
  if (!UntranslateForLabels()) return;
  const std::string label = Trim(FSiteLabelsFrame->LabelEdit->text().toStdString());
  const std::string sites = Trim(FSiteLabelsFrame->SitesMemo->toPlainText().toStdString());
  QAction* labelled = Action("ActionHighlightLabelledSites");
  if (label.empty()) {
    UI().ShowMessage("Site label must be one of the following: A-Z a-z 0-9 * + - _");
  } else if (sites.empty()) {
    UI().ShowMessage("No sites specified for labelling");
  } else {
    std::string errors;
    bool ok = false;
    try {
      // Only the first character of the text becomes the label: "ab" labels the sites with a. Data
      // without marks count as a failure, and so does an exception, whose text joins the message.
      ok = D->DomainMarks && D->DomainMarks->AddLabelsFromList(label[0], sites, errors);
    } catch (const std::exception& e) {
      errors = e.what();
    }
    if (!ok) {
      UI().ShowMessage(Format("updating site labels failed (%s). Please check the label carefully", errors));
    } else if (FSiteLabelsFrame->HighlighLabelledSitesCBox->isChecked()) {
      // The action may still be disabled if these are the first labels. Its check is read back
      // from the flag after highlighting, so it shows what really took effect.
      labelled->setEnabled(true);
      VS->ClearHighlightFlags();
      HighlightSitesClick(hsLabelled);
      labelled->setChecked(VS->HighlightFlag(hsLabelled));
    } else {
      labelled->setChecked(false);
    }
  }
  // From here on the steps run after failures as well, so the actions match the data whatever
  // happened above.
  labelled->setEnabled(D->HasSiteLabels() && !VS->IsTranslated);
  Action("ActionNextHighlight")->setEnabled(VS->CurAttrIndex > 0);
  Action("ActionPreviousHighlight")->setEnabled(VS->CurAttrIndex > 0);
  VS->HighlightLabelledSites = VS->CurAttrIndex > 0 && VS->LastHighlightSender == hsLabelled;
  FChanges.SubsetChanged = true;
  Grid()->update();
}

void TV_SeqDataExplorer::CloseSiteLabelsPanel() {
  FSiteLabelsFrame->hide();
}

void TV_SeqDataExplorer::SiteLabelsHighlightBoxClick() {
  if (FUpdatingControls) return;
  QAction* labelled = Action("ActionHighlightLabelledSites");
  if (!labelled->isEnabled()) return;
  // Going through the action keeps its check mark and the highlight in step with the box.
  labelled->trigger();
  Grid()->update();
}

void TV_SeqDataExplorer::ActionClearSiteLabelsExecute() {
  // The highlight is switched off first, while labels exist and the action is enabled: a disabled
  // action ignores trigger.
  if (VS->HighlightLabelledSites) Action("ActionHighlightLabelledSites")->trigger();
  if (D->DomainMarks) D->DomainMarks->ClearSiteLabels();
  FChanges.SubsetChanged = true;
  UpdateStatusBar();
  Action("ActionHighlightLabelledSites")->setEnabled(false);
  Grid()->update();
}

void TV_SeqDataExplorer::ActionToggleUnlabeledSitesExecute() {
  // The action's check has already flipped.
  D->SetUseUnlabeledSites(Action("ActionToggleUnlabeledSites")->isChecked());
  // Counts made under the old setting no longer hold, so they are dropped before the highlight is
  // counted again.
  D->ClearCountedAttrs();
  FChanges.SubsetChanged = true;
  RecountHighlight();
  Grid()->update();
  UpdateStatusBar();
}

void TV_SeqDataExplorer::ActionDisableIndependentSitesExecute() {
  if (!D->DomainMarks) return;
  // Flips the stored setting on each run; the action has no check mark of its own to show it.
  D->DomainMarks->UnassignedSitesUsed = !D->DomainMarks->UnassignedSitesUsed;
  FChanges.SubsetChanged = true;
  Grid()->update();
}

void TV_SeqDataExplorer::ActionLabelSitesUsedForGroupIdentityComparisonExecute() {
  std::string answer;
  // Asks again until the answer is exactly one valid label character; cancelling leaves without
  // labelling. A rejected answer is not offered again.
  for (;;) {
    answer.clear();
    if (!UI().InputQuery("Please provide a character to use for labelling sites",
                         "Valid characters are: A-Z a-z 0-9 * + - _", answer))
      return;
    if (answer.size() == 1 && IsValidSiteLabelChar(answer[0])) break;
  }
  D->LabelAlleleFreqSites(answer[0]);
  if (VS->HighlightLabelledSites) RecountHighlight();
  UpdateActionStates();
  Grid()->update();
}

void TV_SeqDataExplorer::ActionAddDomainsForGroupIdentityComparisonSitesExecute() {
  TGeneDomainDlg* dlg = GenesDomains();
  // Without independent sites new domains have no room, so the existing ones must go first, with
  // the user's consent.
  if (dlg->Model.NoOfIndependentSites == 0) {
    if (UI().MessageDlg(
            "Overwrite Existing Domain?",
            "Independent sites are needed to add new domains. Do you want to overwrite existing domain "
            "information?",
            mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
      return;
    // Rows, records, current domain and site marks are cleared together, so none of them still
    // refers to a dropped record.
    dlg->Model.Rows.clear();
    if (D->AllDomainInfo) D->AllDomainInfo->Clear();
    D->CurDomain = nullptr;
    if (D->DomainMarks) D->DomainMarks->ClearDomainMarks();
  }
  // Counted after any clearing, so the loop gives the model only the new records: with 3 domains
  // before and 5 after, it adds items 3 and 4.
  const int32_t before = D->NoOfDomains();
  D->AddDomainsForAlleleFreqSites();
  for (int32_t i = before; i < D->NoOfDomains(); ++i) dlg->Model.AddDomainInfo(D->AllDomainInfo->GetItem(i));
  dlg->RefreshGrid();
  DomainsEdited();
}

void TV_SeqDataExplorer::ActionShowDomainBoundariesExecute() {
  // Repainting is enough, because DrawDomainBoundary reads the action's check each time it draws.
  Grid()->update();
}

void TV_SeqDataExplorer::DrawDomainBoundary(QPainter& p, int32_t col, const QRect& headerCell, int bottom) {
  if (!isVisible() || headerCell.isEmpty() || !Action("ActionShowDomainBoundaries")->isChecked()) return;
  const int32_t site = col - LeadCount();
  const TDomainInfo* d = D->GetDomainMark(site);
  // The line marks only the start of a record. In the translated view that is the codon whose
  // first nucleotide is FromSite: a gene from site 6 is drawn at the codon that begins at 6.
  if (!d || d->FromSite != NucSite(site)) return;
  p.setPen(QPen(QColor(0, 0, 255), 2));
  const int x = headerCell.left() + 2;
  p.drawLine(x, headerCell.top() + 1, x, bottom);
  // The painter is shared with the rest of the grid drawing, so the thick blue pen is replaced
  // before returning.
  p.setPen(QPen(Qt::black, 1));
}

}  // namespace kest
