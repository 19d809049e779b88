#include "platform/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace mat {
namespace {

QString entryPath(const QString& appName, const QString& section, const QString& key) {
  QString p = appName;
  if (!section.isEmpty()) p += u'/' + section;
  if (!key.isEmpty()) p += u'/' + key;
  return p;
}

// Writes go through sync() so that another suite program sees them at once; QSettings
// locks the file while it merges and rewrites it.
bool finish(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

QString suiteConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/OX");
}

QString settingsStoreFile() { return suiteConfigFolder() + QStringLiteral("/suite.ini"); }

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
  if (appName.isEmpty() || section.isEmpty() || key.isEmpty()) return defaultValue;
  QSettings s(settingsStoreFile(), QSettings::IniFormat);
  const QVariant v = s.value(entryPath(appName, section, key));
  return v.isValid() ? v.toString() : defaultValue;
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value) {
  if (appName.isEmpty() || section.isEmpty() || key.isEmpty()) return false;
  if (!QDir().mkpath(suiteConfigFolder())) return false;
  QSettings s(settingsStoreFile(), QSettings::IniFormat);
  s.setValue(entryPath(appName, section, key), value);
  return finish(s);
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key) {
  if (appName.isEmpty() || (section.isEmpty() && !key.isEmpty())) return false;
  QSettings s(settingsStoreFile(), QSettings::IniFormat);
  const QString path = entryPath(appName, section, key);
  const bool present = key.isEmpty() ? [&] {
    s.beginGroup(path);
    const bool any = !s.allKeys().isEmpty();
    s.endGroup();
    return any;
  }()
                                     : s.contains(path);
  if (!present) return false;
  s.remove(path);
  return finish(s);
}

}  // namespace mat
