#pragma once
// A user setting for the length of one test: the earlier value (or its absence) comes back afterwards, so
// a failing test leaves nothing behind for the next.
#include <QSettings>
#include <QString>
#include <QVariant>

namespace kest::test {

class TScopedSetting {
 public:
  TScopedSetting(const QString& key, const QVariant& value) : FKey(key), FKept(QSettings().value(key)) {
    QSettings().setValue(key, value);
  }
  ~TScopedSetting() {
    if (FKept.isValid())
      QSettings().setValue(FKey, FKept);
    else
      QSettings().remove(FKey);
  }
  TScopedSetting(const TScopedSetting&) = delete;
  TScopedSetting& operator=(const TScopedSetting&) = delete;

 private:
  QString FKey;
  QVariant FKept;
};

}  // namespace kest::test
