/*
 * Asks whether usage data may be collected and who the user is, and stores the answers. One table
 * of rows drives the check boxes, the JSON keys and the lookup between them, all sharing the same
 * index. Saving passes the answer to the preferences, then to the marker files in the private
 * folder, then to the demographics file, which is read back when the window opens on a recorded
 * answer. Until cancelling is allowed, the user can leave the window only through a successful
 * save.
 */
#include "external/ui/DataCollectionSettingsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "external/UsageUpload.h"
#include "shell/GlobalPreferences.h"
#include "shell/SessionTest.h"
#include "shell/UsageReporter.h"

namespace kest {

namespace {

constexpr const char* kDemographicsFile = "demographics.json";

// Name becomes the Qt object name, Caption the visible text and Key the name in the JSON file.
// Keys live on in saved files: after a key is renamed, an older file fails to load at that value.
struct TBoxRow {
  const char* Name;
  const char* Caption;
  const char* Key;
};

// The order fixes both the place in the grid and the index into Boxes. Keys must be unique, since
// Box returns the first match, and the keys named in GetUserType and LoadDemographicsFromJson must
// be present here, because both use the box without a null test.
const TBoxRow kRows[] = {
    {"ResearcherAcademiaCb", "Researcher (University/Institute)", "researcher_academia"},
    {"ResearcherIndustryCb", "Researcher (Industry/For-profit)", "researcher_industry"},
    {"ResearcherGovernmentCb", "Researcher (Government)", "researcher_government"},
    {"PostdocCb", "Postdoctoral (Postgraduate)", "researcher_postdoc"},
    {"Instructor12Cb", "Teacher (Grades 1-12)", "instructor_1_12"},
    {"InstructorCollegeCb", "Teacher (College/University)", "instructor_college"},
    {"DoctoralStudentCb", "Doctoral (PHD/MD) Student", "student_doctoral"},
    {"MastersStudentCb", "Master's Student", "student_masters"},
    {"BachelorsStudentCb", "Bachelor's Student", "student_bachelors"},
    {"SchoolStudentCb", "School Student (Grades 1-12)", "student_1_12"},
    {"InUnitedStatesCb", "Located in the United States", "located_in_us"},
    {"UnderRepresentedCb", "Identify as Under-represented Minority", "under_represented_minority"},
    {"FirstGenerationCb", "First-generation Student/Researcher", "first_gen_student"},
    {"DisabilityCb", "Identify as a Person With a Disability", "has_disability"},
    {"LowIncomeCb", "Come From a Low-income Background", "low_income_background"},
    {"DeclineReportingCb", "None Apply or Prefer to Not Answer", "declined"},
};

// Throws when there is no private folder, so that a bare file name never lands in the current
// directory. The name is appended directly, so the folder must end with a separator.
std::string PrivatePath(const char* name) {
  const std::string dir = GetPrivateDir();
  if (dir.empty()) throw EKestError("the private folder is not available");
  return dir + name;
}

// A failed check reads as "not there" instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// Built once on first use from kRows, so position i here and in Boxes means the same row.
const std::vector<std::string>& DemographicsKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const TBoxRow& r : kRows) k.push_back(r.Key);
    return k;
  }();
  return keys;
}

TDataCollectionSettingsForm::TDataCollectionSettingsForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DataCollectionSettingsForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Data Collection Settings"));
  // Only the title bar is asked for, without a close button, because the first answer cannot be
  // skipped.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      QStringLiteral(
          "The following feedback will help us understand who uses Kest and in what capacity and help "
          "us improve Kest. All responses are confidential and will only be used for aggregate "
          "reporting."),
      this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  AllowCollectionRadioGrp =
      new QGroupBox(QStringLiteral("Allow Kest to Collect Anonymous Usage Data?"), this);
  auto* radios = new QHBoxLayout(AllowCollectionRadioGrp);
  YesRadio = new QRadioButton(QStringLiteral("Yes"), AllowCollectionRadioGrp);
  NoRadio = new QRadioButton(QStringLiteral("No"), AllowCollectionRadioGrp);
  // Nothing is shared until the user says yes.
  NoRadio->setChecked(true);
  radios->addWidget(YesRadio);
  radios->addWidget(NoRadio);
  radios->addStretch(1);
  layout->addWidget(AllowCollectionRadioGrp);
  DemographicsGroup = new QGroupBox(QStringLiteral("Demographics"), this);
  auto* grid = new QGridLayout(DemographicsGroup);
  // Rounds up so that two columns are enough: 16 rows give 17 / 2 = 8 per column. Row 10 then
  // lands in grid row 2 of column 1, and a 17th row would make it 9 per column.
  const int perColumn = static_cast<int>(std::size(kRows) + 1) / 2;
  int i = 0;
  for (const TBoxRow& r : kRows) {
    auto* box = new QCheckBox(QString::fromUtf8(r.Caption), DemographicsGroup);
    box->setObjectName(QString::fromLatin1(r.Name));
    grid->addWidget(box, i % perColumn, i / perColumn);
    Boxes.push_back(box);
    ++i;
  }
  layout->addWidget(DemographicsGroup);
  auto* note =
      new QLabel(QStringLiteral("Note: these options can be changed at any time from the preferences "
                                "menu on the Kest main form."),
                 this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* bottom = new QWidget(this);
  ToolBar = new QToolBar(bottom);
  SaveAction = new QAction(QStringLiteral("Save"), this);
  SaveAction->setObjectName(QStringLiteral("SaveAction"));
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SetDlgImageIndex(SaveAction, 5);
  ToolBar->addAction(SaveAction);
  addAction(SaveAction);
  CancelAction = new QAction(QStringLiteral("Cancel"), this);
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(CancelAction, kDlgImageCancel);
  ToolBar->addAction(CancelAction);
  addAction(CancelAction);
  CancelAction->setVisible(false);
  KeepToolbarCentred(ToolBar, 8);
  layout->addWidget(bottom);
  connect(SaveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
  connect(CancelAction, &QAction::triggered, this, [this] { reject(); });
}

void TDataCollectionSettingsForm::SetCancelAllowed(bool allowed) {
  FCancelAllowed = allowed;
  CancelAction->setVisible(allowed);
}

// Escape also arrives here, so ignoring the call keeps the window open until cancelling is
// allowed.
void TDataCollectionSettingsForm::reject() {
  if (FCancelAllowed) QDialog::reject();
}

// Returns null for an unknown key.
QCheckBox* TDataCollectionSettingsForm::Box(const std::string& key) const {
  const auto& keys = DemographicsKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return Boxes[i];
  return nullptr;
}

// The stored demographics are loaded for either answer, so a recorded "No" still shows the boxes
// saved with it.
void TDataCollectionSettingsForm::SetCollectionAllowed(bool allowed) {
  Updating = true;
  (allowed ? YesRadio : NoRadio)->setChecked(true);
  LoadDemographics();
  Updating = false;
}

// A close request is ignored until the answer is saved or cancelling is allowed.
void TDataCollectionSettingsForm::closeEvent(QCloseEvent* e) {
  if (FSaved || FCancelAllowed)
    QDialog::closeEvent(e);
  else
    e->ignore();
}

void TDataCollectionSettingsForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// The pictures go on first because the minimum width is taken from the toolbar that carries them.
void TDataCollectionSettingsForm::FormActivate() {
  ApplyDlgButtonPictures(ToolBar);
  setMinimumWidth(ToolBar->sizeHint().width() + 20);
  CentreToolbar(ToolBar);
}

// The box for declining counts as a choice too, so a user can say "Yes" and save without giving
// any details.
bool TDataCollectionSettingsForm::HasDemographicsChoice() const {
  for (const QCheckBox* b : Boxes)
    if (b->isChecked()) return true;
  return false;
}

// The order of the tests decides when several boxes are checked: a doctoral student who also
// teaches at a college is a "Student", and one who is also a researcher is a "Researcher". Boxes
// outside these groups, such as the location, leave the type undefined.
std::string TDataCollectionSettingsForm::GetUserType() const {
  if (NoRadio->isChecked()) return "OTHER_UNDEFINED";
  const auto any = [this](std::initializer_list<const char*> keys) {
    for (const char* k : keys)
      if (Box(k)->isChecked()) return true;
    return false;
  };
  if (any({"researcher_academia", "researcher_industry", "researcher_government", "researcher_postdoc"}))
    return "Researcher";
  if (any({"student_doctoral", "student_masters", "student_bachelors", "student_1_12"})) return "Student";
  if (any({"instructor_college", "instructor_1_12"})) return "Instructor";
  return "OTHER_UNDEFINED";
}

// The ordered JSON type keeps the insertion order, so the text starts with the guid and follows
// the table.
std::string TDataCollectionSettingsForm::DemographicsToJson() const {
  nlohmann::ordered_json j;
  j["guid"] = GetUserGuid();
  const auto& keys = DemographicsKeys();
  for (size_t i = 0; i < keys.size(); ++i) j[keys[i]] = Boxes[i]->isChecked();
  return j.dump();
}

// Standard exceptions do not leave this method: the reason goes to LastError and the result is
// false.
bool TDataCollectionSettingsForm::SaveDemographics() {
  try {
    const std::string json = DemographicsToJson();
    const std::string path = PrivatePath(kDemographicsFile);
    {
      // The inner block closes the stream, so the text is flushed before the file is looked for
      // and the report goes out.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << json << "\n";
      if (!out) throw EKestError("failed to write " + path);
    }
    const bool written = Exists(path);
    // Sent only when collection is allowed.
    ReportDemographics(json);
    return written;
  } catch (const std::exception& e) {
    LastError = e.what();
    return false;
  }
}

// A missing file is the normal state before the first save: it leaves the boxes as they are and
// sets no error.
void TDataCollectionSettingsForm::LoadDemographics() {
  try {
    const std::string path = PrivatePath(kDemographicsFile);
    if (!Exists(path)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    LoadDemographicsFromJson(text.str());
  } catch (const std::exception& e) {
    LastError = e.what();
  }
}

// Values are applied one by one and the first bad one stops the load. If "student_doctoral" is
// missing, the five boxes before it in the read order are already set and the rest keep their
// state.
bool TDataCollectionSettingsForm::LoadDemographicsFromJson(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LastError = "corrupt demographics json";
    return false;
  }
  static const char* const kReadOrder[] = {
      "researcher_academia", "researcher_industry", "researcher_government", "instructor_1_12",
      "instructor_college",  "student_doctoral",    "researcher_postdoc",    "student_masters",
      "student_bachelors",   "student_1_12",        "located_in_us",         "under_represented_minority",
      "first_gen_student",   "has_disability",      "low_income_background", "declined"};
  for (const char* key : kReadOrder) {
    const auto it = j.find(key);
    // The type is tested first because get<bool> throws on other types; a 0 or 1 in the file is
    // refused as well.
    if (it == j.end() || !it->is_boolean()) {
      LastError = std::string("missing or invalid demographics value: ") + key;
      return false;
    }
    Box(key)->setChecked(it->get<bool>());
  }
  return true;
}

// Reports only a change of mind or a first answer. "Yes" with optedOut.txt present removes that
// file and reports; "Yes" with only optedIn.txt present does nothing.
void TDataCollectionSettingsForm::UpdateOptInFiles(bool allowed) {
  const std::string optedIn = PrivatePath("optedIn.txt"), optedOut = PrivatePath("optedOut.txt");
  bool changed = false;
  if (allowed && Exists(optedOut)) {
    RemoveFile(optedOut);
    changed = true;
  }
  if (!allowed && Exists(optedIn)) {
    RemoveFile(optedIn);
    changed = true;
  }
  // With neither marker present there is no earlier answer on disk, so this one is reported even
  // if nothing was removed.
  if (!Exists(optedOut) && !Exists(optedIn)) changed = true;
  if (changed) {
    RemoveFile(PrivatePath("prefsSaved.txt"));
    ReportOptInOrOut();
  }
}

// The preference is stored before the two calls that send reports, since those depend on it. If a
// step throws, accept is not reached and the window stays open for another try. SaveDemographics
// keeps its own failures in LastError, so they do not hold the window open.
void TDataCollectionSettingsForm::SaveActionExecute() {
  const bool allowed = YesRadio->isChecked();
  // A "No" needs no more than itself.
  if (allowed && !HasDemographicsChoice()) {
    UI().ShowMessage("Please select at least 1 \"Demographics\" item");
    return;
  }
  try {
    SaveDataCollectPref(allowed);
    SaveUserType(GetUserType());
    SetGlobalPreference(kPrefUsageData, allowed, allowed ? "True" : "False");
    // The check mark is what the usage reports obey: it is stored now, not only at a clean exit.
    if (PreferencesStore()) SaveSettingsToIni();
    UpdateOptInFiles(allowed);
    SaveDemographics();
    // Set before accept, so that closeEvent lets a close request through from here on.
    FSaved = true;
    accept();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when saving user preferences: ") + e.what());
  }
}

void InstallDataCollectionSettingsForm(QWidget* mainWindow) {
  // The handler can outlive the main window; the pointer then turns null and the dialog opens
  // without a parent.
  QPointer<QWidget> parent(mainWindow);
  // The recorded answer is what is shown; the menu's mark follows the window's saved choice only.
  SetDataCollectionSettingsDialog([parent](bool) {
    // A modal window would wait for a user, so a session test leaves before it is built.
    if (SessionTestMode()) return;
    TDataCollectionSettingsForm form(parent.data());
    // Once an answer is recorded the window may be left without changing it.
    if (RecordedDataCollectAnswer() != dcaNone) {
      // Without a recorded answer this block is skipped: the form opens on "No", with cancelling
      // still barred.
      form.SetCollectionAllowed(RecordedDataCollectAnswer() == dcaAllowed);
      form.SetCancelAllowed(true);
    }
    form.exec();
  });
}

}  // namespace kest
