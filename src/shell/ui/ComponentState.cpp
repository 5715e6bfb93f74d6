#include "shell/ui/ComponentState.h"

#include <QMetaClassInfo>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSettings>
#include <filesystem>
#include <system_error>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "shell/SessionTest.h"

namespace kest {

namespace {

const char kClassKey[] = "Component/ClassName";
const char kNameKey[] = "Component/Name";
const char kPropertiesGroup[] = "Properties";

std::string ResolvePath(const std::string& fileName) {
  const std::filesystem::path p(fileName);
  return p.is_absolute() ? fileName : GetPrivateFilePath(fileName);
}

bool IsEligible(const QObject* o) {
  const QString name = ComponentClassName(o);
  return name == QLatin1String("TAlignGrid") || name == QLatin1String("TClustalW") ||
         name == QLatin1String("TTraceEdit");
}

QObject* FindEligible(QObject* parent) {
  for (QObject* child : parent->children()) {
    if (IsEligible(child)) return child;
    if (QObject* inner = FindEligible(child)) return inner;
  }
  return nullptr;
}

// The properties the component's own classes publish; Qt's classes below them (geometry, visibility...)
// belong to the window's layout, not to the control's look.
template <class F>
void ForEachPublished(const QObject* o, F f) {
  for (const QMetaObject* mo = o->metaObject(); mo; mo = mo->superClass()) {
    if (QLatin1String(mo->className()).startsWith(QLatin1String("Q"))) break;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
      const QMetaProperty p = mo->property(i);
      if (p.isReadable() && p.isWritable() && p.isStored()) f(p);
    }
  }
}

}  // namespace

QString ComponentClassName(const QObject* component) {
  if (!component) return {};
  const QMetaObject* mo = component->metaObject();
  // Only the class's own declaration counts: a descendant is known by its own name.
  const int info = mo->indexOfClassInfo("ClassName");
  if (info >= mo->classInfoOffset()) return QString::fromLatin1(mo->classInfo(info).value());
  QString name = QString::fromLatin1(mo->className());
  const int colons = name.lastIndexOf(QLatin1String("::"));
  return colons >= 0 ? name.mid(colons + 2) : name;
}

QObject* FirstEligibleComponent(QObject* window) {
  return window ? FindEligible(window) : nullptr;
}

void SaveComponentState(QObject* window, const std::string& fileName) {
  try {
    QObject* component = FirstEligibleComponent(window);
    if (!component) return;
    const std::string path = ResolvePath(fileName);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    QSettings s(QString::fromStdString(path), QSettings::IniFormat);
    s.clear();
    s.setValue(QLatin1String(kClassKey), ComponentClassName(component));
    s.setValue(QLatin1String(kNameKey), component->objectName());
    s.beginGroup(QLatin1String(kPropertiesGroup));
    ForEachPublished(component, [&](const QMetaProperty& p) {
      const QVariant v = p.read(component);
      s.setValue(QLatin1String(p.name()), p.isEnumType() ? QVariant(v.toInt()) : v);
    });
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
      throw EKestError("cannot write " + path +
                       (s.status() == QSettings::AccessError ? " (access denied)" : " (format error)"));
  } catch (const std::exception& e) {
    if (!SessionTestMode())
      UI().ShowErrorMessage(std::string("Application Error: failed to write components to stream: ") +
                            e.what());
  }
}

void RestoreComponentState(QObject* window, const std::string& fileName) {
  try {
    QObject* component = FirstEligibleComponent(window);
    if (!component) return;
    const std::string path = ResolvePath(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    QSettings s(QString::fromStdString(path), QSettings::IniFormat);
    if (s.status() != QSettings::NoError) return;
    if (s.value(QLatin1String(kClassKey)).toString() != ComponentClassName(component)) return;
    s.beginGroup(QLatin1String(kPropertiesGroup));
    ForEachPublished(component, [&](const QMetaProperty& p) {
      const QString key = QLatin1String(p.name());
      if (!s.contains(key)) return;
      QVariant v = s.value(key);
      // Values the file holds as text take the property's type; one that does not convert is left out.
      if (p.isEnumType()) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok) p.write(component, n);
        return;
      }
      if (v.metaType() != p.metaType() && !v.convert(p.metaType())) return;
      p.write(component, v);
    });
  } catch (const std::exception&) {
  }
}

}  // namespace kest
