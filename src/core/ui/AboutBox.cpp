/*
 * Builds the About window in code and runs it modally, with a module-wide pointer to it while it
 * is open. A double-click on the second picture reaches the dialog through an event filter, which
 * calls Image2DblClick; that asks CheckDeveloperAccess for a password and, on a match with the
 * stored digest, runs the callback given to the constructor.
 */
#include "core/ui/AboutBox.h"

#include <QAction>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>
#include <memory>

#include "core/CustomIniFile.h"
#include "core/Md5.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramResources.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "core/ui/SharedIcons.h"
#include "shell/GlobalPreferences.h"

namespace kest {

namespace {

// Not an owner: ShowAboutBox holds the window and resets this pointer before freeing it.
TAboutBox* GAboutBox = nullptr;

QPixmap Picture(const char* resource, int size) {
  return RenderResourceImage(QString::fromLatin1(resource), QSize(size, size));
}

// An MD5 digest is 128 bits, hence exactly 32 hexadecimal digits; upper and lower case both pass.
bool IsDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Lower-cased because the later comparison is of exact text. A missing key or a failed read gives
// an empty string, which IsDigest refuses for its length.
std::string StoredAccessDigest() {
  try {
    TKestIniFile ini(GetPrivateFile(kSettingsIniFile, true));
    return LowerCase(Trim(ini.ReadString(kDeveloperSection, kAccessDigestKey, "")));
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner, std::function<void()> openDeveloperSettings)
    : QDialog(owner), FOpenDeveloperSettings(std::move(openDeveloperSettings)) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(Q(VersionCaptionPrefix() + ": About Kest (Build#: " + GetBuildString() + ")"));
  setPalette(QPalette());
  auto* layout = new QHBoxLayout(this);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(Picture("logo", 96));
  layout->addWidget(Image1, 0, Qt::AlignTop);

  auto* text = new QVBoxLayout;
  // Each call adds its label below the previous one, so the order of the calls is the order on
  // screen.
  const auto label = [&](const char* name, const QString& caption) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    text->addWidget(l);
    return l;
  };
  auto* product = label("ProductLabel", Q(ProductLongName()));
  QFont big = product->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  product->setFont(big);
  VersionLabel = label("VersionLabel", Q("Version " + MajorVersionStr() + MinorVersionSuffix()));
  CreditLabel =
      label("CreditLabel",
            QStringLiteral("Copyright 1993-%1 the Kest developers").arg(QDate::currentDate().year()));
  text->addSpacing(8);
  AuthorLabel = label("AuthorLabel", QStringLiteral("Authors:"));
  label("AuthorLabel1", QStringLiteral("The Kest development team"));
  label("AuthorLabel2", QStringLiteral("With the contributors of the Kest project"));
  DebugLabel = label("DebugLabel", QStringLiteral("DEBUG VERSION"));
  DebugLabel->hide();
  text->addStretch();
  auto* bottom = new QHBoxLayout;
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setPixmap(Picture("icon_about", 40));
  // QLabel has no double-click signal, so the dialog watches the picture's events itself.
  Image2->installEventFilter(this);
  bottom->addWidget(Image2);
  bottom->addStretch();
  CloseAction = new QAction(QStringLiteral("&Close"), this);
  CloseAction->setObjectName(QStringLiteral("CloseAction"));
  connect(CloseAction, &QAction::triggered, this, [this] { CloseActionExecute(); });
  Button1 = new QPushButton(CloseAction->text(), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  // The button triggers the action rather than closing the window, so both ways end in
  // CloseActionExecute.
  connect(Button1, &QPushButton::clicked, CloseAction, &QAction::trigger);
  bottom->addWidget(Button1);
  text->addLayout(bottom);
  layout->addLayout(text, 1);
}

void TAboutBox::CloseActionExecute() {
  close();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image2 && event->type() == QEvent::MouseButtonDblClick) {
    Image2DblClick();
    // True ends the handling of this event; all others go on to QDialog.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Cancelling the password box or leaving it blank also counts as a refusal and shows the message.
void TAboutBox::Image2DblClick() {
  if (CheckDeveloperAccess()) {
    if (FOpenDeveloperSettings) FOpenDeveloperSettings();
  } else {
    UI().ShowMessage("Authentication failed");
  }
}

bool TAboutBox::CheckDeveloperAccess() {
  // One success lasts as long as this window; ShowAboutBox makes a new one each time, which asks
  // again.
  if (Authorised) return true;
  QInputDialog box(this);
  box.setObjectName(QStringLiteral("AuthenticationDialog"));
  box.setWindowTitle(QStringLiteral("Authentication Needed"));
  box.setLabelText(QStringLiteral("Password"));
  box.setTextEchoMode(QLineEdit::Password);
  if (box.exec() != QDialog::Accepted) return false;
  const std::string entry = box.textValue().toStdString();
  // Trimming serves only to detect a blank entry. The digest is taken of the text as typed, so
  // spaces around a password count.
  if (Trim(entry).empty()) return false;
  const std::string stored = StoredAccessDigest();
  // A setting that is not a digest keeps the door shut rather than matching by accident.
  Authorised = IsDigest(stored) && Md5Hex(entry) == stored;
  return Authorised;
}

void ShowAboutBox(QWidget* owner, std::function<void()> openDeveloperSettings) {
  auto box = std::make_unique<TAboutBox>(owner, std::move(openDeveloperSettings));
  GAboutBox = box.get();
  // Declared after box and so destroyed before it: the pointer is cleared while the window still
  // exists, even if exec throws.
  struct TClear {
    ~TClear() { GAboutBox = nullptr; }
  } clear;
  box->exec();
}

TAboutBox* AboutBox() {
  return GAboutBox;
}

}  // namespace kest
