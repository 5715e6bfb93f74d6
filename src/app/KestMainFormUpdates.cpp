// The main window's update check and notice, the citation page, the clean-up of result spreadsheets and
// the status-bar helpers.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <regex>

#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramCitation.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "external/UpdateCheck.h"
#include "external/ui/UpdatesDlg.h"
#include "shell/GlobalPreferences.h"

namespace kest {

namespace {

// The publication reference is the program's own (ProgramReference); a setting overrides it for test
// installations.
std::string PublicationAuthors() {
  return SettingOr("KEST_PUBLICATION_AUTHORS", ProgramReference().Authors);
}
std::string PublicationYear() {
  return SettingOr("KEST_PUBLICATION_YEAR", ProgramReference().Year);
}
std::string PublicationReferenceHtml() {
  // The HTML reference is built first and serves as the default when the setting gives no other
  // text.
  std::string html;
  FormatProgramCitation("html", html);
  return SettingOr("KEST_PUBLICATION_REFERENCE", html);
}

}  // namespace

void TKestForm::CreateUpdateCheck() {
  FUpdatesDlg = new TUpdatesDlg(this);
  FCheckUpdatesTimer = new QTimer(this);
  FCheckUpdatesTimer->setObjectName(QStringLiteral("CheckUpdatesTimer"));
  // The timer repeats every 10 seconds and is only set up here, not started.
  FCheckUpdatesTimer->setInterval(10000);
  connect(FCheckUpdatesTimer, &QTimer::timeout, this, [this] {
    // Until the consent question has been asked, the tick does nothing and the timer runs on, so
    // the check is tried again 10 seconds later. Stopping it afterwards limits the automatic check
    // to one.
    if (!GetConsentAsked()) return;
    FCheckUpdatesTimer->stop();
    StartUpdateCheck(false);
  });
}

void TKestForm::UpdatesBtnClick() {
  // A notice already on screen is brought forward instead of starting another check.
  if (FUpdatesDlg->isVisible()) {
    FUpdatesDlg->raise();
    FUpdatesDlg->activateWindow();
    return;
  }
  StartUpdateCheck(true);
}

void TKestForm::StartUpdateCheck(bool requestedByUser) {
  // One check at a time: a second click while one runs only asks for its outcome to be shown.
  if (FUpdateCheckRunning) {
    // The flag can only be raised here. If the user clicks during an automatic check, its outcome
    // is shown; an automatic request during a user's check does not silence that one.
    FUpdateCheckRequestedByUser = FUpdateCheckRequestedByUser || requestedByUser;
    return;
  }
  FUpdateCheckRunning = true;
  FUpdateCheckRequestedByUser = requestedByUser;
  // The worker and the finished handler share ownership of both objects, so these last until the
  // later of the two is done with them. The worker's function does not touch the form.
  auto check = std::make_shared<TUpdateThread>();
  auto failure = std::make_shared<std::string>();
  QThread* worker = QThread::create([check, failure] {
    // An exception that left the thread's function would end the program, so its text is carried
    // over to the handler instead.
    try {
      check->Execute();
    } catch (const std::exception& e) {
      *failure = e.what();
    }
  });
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  // With the form as context, the handler runs in the form's thread and is dropped if the form is
  // gone. It reads the results after the worker's function has returned, so no lock is needed.
  connect(worker, &QThread::finished, this, [this, check, failure] {
    FUpdateCheckRunning = false;
    UpdateCheckDone(*check, *failure);
  });
  worker->start();
}

void TKestForm::UpdateCheckDone(TUpdateThread& check, const std::string& failure) {
  // The flag is copied and cleared first because the dialogs below run their own event loop, in
  // which a new check may start and set it again.
  const bool asked = FUpdateCheckRequestedByUser;
  FUpdateCheckRequestedByUser = false;
  try {
    if (!failure.empty()) {
      if (asked)
        UI().ShowMessage("Notice: Kest tried checking for updates but encountered an error: " + failure);
      return;
    }
    // A valid list, a newer version and no earlier wish to ignore it must come together before the
    // notice appears.
    const bool offered = check.ReleaseListValid && check.NewVersionAvailable && !check.IgnoreUpdate;
    if (offered) {
      const TKestVersionInfo self;
      const std::string version = check.GetVersionString();
      const std::string build = IntToStr(check.NewBuildCode);
      // Decides the wording only. If 5.2.1 is running, another build of 5.2.1 is called an update,
      // while 5.2.2 or 5.3.0 is called a new version.
      const bool newVersion = check.NewMajor != self.Major() || check.NewMinor != self.Minor() ||
                              check.NewRelease != self.Release();
      // The dialog is created once and used for each notice, so the last notice's text and tick
      // are cleared.
      FUpdatesDlg->MessagesMemo->clear();
      FUpdatesDlg->HeaderLbl->setText(
          Q(newVersion ? "A new version (" + version + " " + build + ") of Kest is now available"
                       : "Update " + version + " (" + build + ") is now available"));
      FUpdatesDlg->IgnoreUpdateCheckBox->setChecked(false);
      for (const std::string& line : {std::string("It can be downloaded at: "), "\t" + check.DownloadUrl,
                                      std::string("using your web browser or by clicking the button below."),
                                      std::string(" "), std::string("Notes:"), "\t" + check.ReleaseMessage})
        FUpdatesDlg->MessagesMemo->appendPlainText(Q("   " + line));
      FUpdatesDlg->DownloadUrl = Q(check.DownloadUrl);
      // Filled in before exec, which waits for the user, so the panel with its download address is
      // there during the dialog and after it.
      ShowUpdateNotice(newVersion ? "A new version (" + version + " " + build + ") of Kest is now available"
                                  : "Update " + version + " (" + build + ") is now available",
                       check.DownloadUrl);
      FUpdatesDlg->move(geometry().center() - FUpdatesDlg->rect().center());
      const int result = FUpdatesDlg->exec();
      // The tick counts only when the dialog is closed without being accepted; accepting it leaves
      // the build unmarked.
      if (result != QDialog::Accepted && FUpdatesDlg->IgnoreUpdateCheckBox->isChecked())
        check.IgnoreThisBuild();
    } else if (asked && check.ReleaseListValid) {
      // Only a check the user asked for reports that nothing is new; an automatic one ends
      // silently.
      UI().ShowMessage(Format("You are using the latest available version of Kest: %d.%d.%d build - %d",
                              kMajorVersion, kMinorVersion, kReleaseVersion, BuildNumberFromDate()));
    } else if (asked) {
      // Without the reason the user cannot tell a missing network from an up-to-date program.
      UI().ShowMessage(check.FetchError.empty()
                           ? std::string("No updates are available at this time")
                           : "No updates are available at this time. The release server " +
                                 ReleaseEndpointUrl() + " could not be reached: " + check.FetchError);
    }
  } catch (const std::exception& e) {
    if (asked)
      UI().ShowMessage(std::string("Notice: Kest tried checking for updates but encountered an error: ") +
                       e.what());
  }
}

void TKestForm::BuildCitationHtml(TStringList& target) {
  const std::string font = "Arial, Helvetica, sans-serif";
  target.Add("<html><head>");
  target.Add("<style type=\"text/css\">body { font-family: " + font + "; " + "color:#333333;" +
             "background-color: #FFFFFF;" + "font-size: 14px; " + "margin: 20px 20px 20px 20px; }" +
             "</style>");
  target.Add("</head><body>");
  target.Add("<h4>Citing Kest in Publications</h4>");
  target.Add("<p>If you wish to cite Kest in your publications, we suggest the following:");
  target.Add("<ul>");
  target.Add(
      "<li>When referring to Kest in the main text of your publication, you may choose a format such "
      "as:</br>");
  target.Add(
      Format("<blockquote>Phylogenetic and molecular evolutionary analyses were conducted using Kest "
             "version %d.%d (%s %s).</blockquote></li>",
             kMajorVersion, kMinorVersion, PublicationAuthors(), PublicationYear()));
  target.Add(
      "<li>When including a Kest citation in the Literature Cited/Bibliography section, you may use the "
      "following:");
  target.Add(PublicationReferenceHtml());
  target.Add("</ul>");
  const std::string site = ProductWebsiteUrl();
  target.Add(
      Format("<p>Publication PDF available at: <b><a href=\"%s/citations\">%s</a></b></blockquote></p>", site,
             site));
  target.Add("</body></html>");
}

int TKestForm::DeleteTempSpreadsheetFiles() {
  // The temporary folder is this process's own, so every result spreadsheet in it is one this run wrote.
  const std::string folder = GetTempDirectory();
  // Without a folder there is nothing to search, and the count stays 0.
  if (folder.empty()) return 0;
  // The whole name must match: "Kest-result12.xls" and "Kest-result12.xlsx" do, "Kest-result.xls"
  // and "My-Kest-result1.xls" do not.
  static const std::regex name(R"(Kest-result[0-9]+\.xlsx?)");
  int deleted = 0;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || !std::regex_match(entry.path().filename().string(), name)) continue;
    // A file that cannot be removed, for instance because another program holds it open, is passed
    // over and not counted.
    if (std::filesystem::remove(entry.path(), ec)) ++deleted;
  }
  return deleted;
}

void TKestForm::ShowDeveloperNotice() {
  FDeveloperLabel->setVisible(IsDeveloper());
  FDeveloperLabel->setAlignment(Qt::AlignCenter);
  FDeveloperLabel->setStyleSheet(QStringLiteral("color: #800000;"));
}

void TKestForm::LayoutStatusBar() {
  constexpr int kFirstPanelWidth = 275;
  // The first panel keeps 275 pixels and the second may take the rest: 725 in a window 1000 wide,
  // and 0 rather than a negative width in one narrower than 275.
  FStatusPanels[0]->setFixedWidth(kFirstPanelWidth);
  // A ceiling, not a fixed width: a fixed one would stop the window from being made narrower.
  FStatusPanels[1]->setMaximumWidth(std::max(0, width() - kFirstPanelWidth));
}

void TKestForm::ShowFileInStatusBar(const std::string& fileName) {
  // The folder is left out of the display.
  ShowInStatusBar(ExtractFileName(fileName) + "     ");
}

void TKestForm::ShowUpdateNotice(const std::string& text, const std::string& downloadAddress) {
  // UrlButtonClick opens this address, so it is stored together with the text it belongs to.
  FUpdateDownloadAddress = downloadAddress;
  FNotificationLabel->setText(Q(text));
  FNotificationsPanel->show();
}

void TKestForm::UrlButtonClick() {
  // The address is empty until ShowUpdateNotice has stored one, and the button then does nothing.
  if (!FUpdateDownloadAddress.empty()) QDesktopServices::openUrl(QUrl(Q(FUpdateDownloadAddress)));
}

}  // namespace kest
