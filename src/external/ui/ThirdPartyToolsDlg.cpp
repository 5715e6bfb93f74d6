/*
 * Shows a small dialog with two web tools, a description box and three buttons. The grid itself
 * holds the state: row 0 is the header, rows 1 and 2 are the tools, column 1 has the check boxes
 * and column 3 the "Installed" text. Install and Uninstall only change that text, and nothing is
 * stored beyond the life of the dialog. Execute fetches a web page and lists the absolute links
 * found in it. RegisterWebToolsWindow makes the dialog available to the shell.
 */
#include "external/ui/ThirdPartyToolsDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cctype>

#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "external/CodonSelectionJob.h"
#include "external/HttpClient.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

constexpr const char* kSlacText =
    "SLAC (Single-Likelihood Ancestor Counting) uses a combination of maximum-likelihood (ML) and counting "
    "approaches to infer nonsynonymous (dN) and synonymous (dS) substitution rates on a per-site basis for a "
    "given coding alignment and corresponding phylogeny. Like FEL, this method assumes that the selection "
    "pressure for each site is constant along the entire phylogeny.";
constexpr const char* kQuarvestText =
    "Quarvest is a public knowledge-base for information on the evolutionary timescale of life. Data from "
    "thousands of published studies are assembled into a searchable tree of life scaled to time.";

// Compares only the length of the prefix, and an empty prefix matches any text. The casts are
// needed because toupper is undefined for negative char values, which bytes above 127 can be.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

// KEST_WEBTOOLS_CHECK_URL comes first, then KEST_DATAMONKEY_URL, and the built-in address serves
// when neither is set.
std::string WebToolsCheckUrl() {
  return SettingOr("KEST_WEBTOOLS_CHECK_URL", SettingOr("KEST_DATAMONKEY_URL", "https://www.datamonkey.org"));
}

// Scans for tags by their angle brackets instead of parsing the HTML. Only tags that begin with "A
// HREF=", in upper or lower case, are considered, so an anchor with another attribute first is
// passed over. Links come back in page order, duplicates included.
std::vector<std::string> AbsoluteHttpLinks(const std::string& html) {
  std::vector<std::string> links;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const size_t end = html.find('>', at);
    // A tag that is never closed ends the scan, and the links found so far are kept.
    if (end == std::string::npos) break;
    const std::string tag = html.substr(at, end - at + 1);
    // Moving on before the tests below ensures that each pass advances, even when the tag is
    // skipped.
    at = end + 1;
    if (!StartsWithNoCase(tag, "<A HREF=")) continue;
    // 8 is the length of the prefix just matched, so the two must change together.
    std::string value = tag.substr(8);
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
      const char quote = value.front();
      const size_t close = value.find(quote, 1);
      // Takes what stands between the quotes. For the value "abc" id=1 the closing quote is at 4,
      // so 3 characters from position 1 are kept, which is abc.
      value = close == std::string::npos ? value.substr(1) : value.substr(1, close - 1);
    } else {
      // An unquoted value ends at the first blank or at the closing bracket. The tag text includes
      // that bracket, so a stop is found every time.
      const size_t stop = value.find_first_of(" \t\r\n>");
      value = value.substr(0, stop);
    }
    // Relative links and other schemes are dropped here.
    if (StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "https://")) links.push_back(value);
  }
  return links;
}

TThirdPartyForm::TThirdPartyForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ThirdPartyForm"));
  setWindowTitle(QStringLiteral("Kest Web Tools Manager"));
  auto* column = new QVBoxLayout(this);
  FGrid = new QTableWidget(3, 4, this);
  FGrid->setObjectName(QStringLiteral("ToolsGrid"));
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const char* header[4] = {"", "", "Tool", "Installed"};
  for (int c = 0; c < 4; ++c) {
    auto* item = new QTableWidgetItem(QString::fromLatin1(header[c]));
    // Without the selectable flag the header row cannot be picked like a tool.
    item->setFlags(Qt::ItemIsEnabled);
    FGrid->setItem(0, c, item);
  }
  const char* tools[2] = {"Datamonkey (SLAC)", "Quarvest (Divergence Times)"};
  // Grid rows start at 1 below the header, hence r - 1 for the name. The cells in columns 1 and 3
  // must be created here, because the Install and Uninstall handlers use the column 3 items
  // without a null test.
  for (int r = 1; r <= 2; ++r) {
    FGrid->setItem(r, 0, new QTableWidgetItem());
    auto* check = new QTableWidgetItem();
    // The check box can be clicked although editing is switched off for the grid, since checking
    // does not go through an editor.
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    check->setCheckState(Qt::Unchecked);
    FGrid->setItem(r, 1, check);
    FGrid->setItem(r, 2, new QTableWidgetItem(QString::fromLatin1(tools[r - 1])));
    FGrid->setItem(r, 3, new QTableWidgetItem());
  }
  FGrid->setColumnWidth(0, 12);
  FGrid->setColumnWidth(1, 28);
  FGrid->setColumnWidth(2, 220);
  column->addWidget(FGrid);
  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName(QStringLiteral("Memo"));
  FMemo->setReadOnly(true);
  column->addWidget(FMemo);
  auto* row = new QHBoxLayout();
  FInstall = new QPushButton(QStringLiteral("Install"), this);
  FInstall->setObjectName(QStringLiteral("InstallBtn"));
  FUninstall = new QPushButton(QStringLiteral("Uninstall"), this);
  FUninstall->setObjectName(QStringLiteral("UninstallBtn"));
  FExecute = new QPushButton(QStringLiteral("Execute"), this);
  FExecute->setObjectName(QStringLiteral("ExecuteBtn"));
  for (QPushButton* b : {FInstall, FUninstall, FExecute}) row->addWidget(b);
  column->addLayout(row);
  connect(FInstall, &QPushButton::clicked, this, &TThirdPartyForm::InstallBtnClick);
  connect(FUninstall, &QPushButton::clicked, this, &TThirdPartyForm::UninstallBtnClick);
  connect(FExecute, &QPushButton::clicked, this, &TThirdPartyForm::ExecuteBtnClick);
  connect(FGrid, &QTableWidget::cellClicked, this, &TThirdPartyForm::SelectCell);
  resize(480, 360);
}

// A missing cell, or one without a check box such as the header's, counts as unchecked and gives
// "0".
std::string TThirdPartyForm::CheckCell(int row) const {
  const QTableWidgetItem* item = FGrid->item(row, 1);
  return item && item->checkState() == Qt::Checked ? "1" : "0";
}

// Empty before the first Install and again after Uninstall; otherwise "True" or "False".
std::string TThirdPartyForm::InstalledCell(int row) const {
  const QTableWidgetItem* item = FGrid->item(row, 3);
  return item ? item->text().toStdString() : std::string();
}

void TThirdPartyForm::SelectCell(int row, int column) {
  FMemo->setPlainText(QString::fromLatin1(row == 1 && column == 2 ? kSlacText : kQuarvestText));
}

// Writes both rows, so a tool that is not checked becomes "False" even if it was "True" before.
// Uninstall, in contrast, touches only the checked rows and blanks them.
void TThirdPartyForm::InstallBtnClick() {
  for (int r = 1; r <= 2; ++r)
    FGrid->item(r, 3)->setText(CheckCell(r) == "1" ? QStringLiteral("True") : QStringLiteral("False"));
}

void TThirdPartyForm::UninstallBtnClick() {
  for (int r = 1; r <= 2; ++r)
    if (CheckCell(r) == "1") FGrid->item(r, 3)->setText(QString());
}

// The request runs in the calling thread, so the window does not respond until the reply or the 20
// second timeout.
void TThirdPartyForm::ExecuteBtnClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  THttpRequest request;
  request.Url = WebToolsCheckUrl();
  request.TimeoutSeconds = 20;
  const THttpReply reply = HttpRequest(request);
  // Each override cursor needs its own restore, and it comes before the error box so that the box
  // does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!reply.Ok) {
    UI().ShowErrorMessage("Oh no! An error has occurred: " + reply.Error);
    return;
  }
  // Cleared only after success, so a failed request leaves the earlier text in place. A page
  // without matching links leaves the box empty.
  FMemo->clear();
  for (const std::string& link : AbsoluteHttpLinks(reply.Body))
    FMemo->appendPlainText(QString::fromStdString(link));
}

// The dialog is built when the shell asks for it, not at registration. It lives on the stack and
// exec blocks until it is closed, so check marks and "Installed" texts start afresh each time.
void RegisterWebToolsWindow() {
  RegisterToolWindowFactory(twWebTools, [] {
    TThirdPartyForm form(QApplication::activeWindow());
    form.exec();
    return true;
  });
}

}  // namespace kest
