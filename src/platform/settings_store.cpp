/*
 * Keeps the suite's settings as INI entries addressed by the path application/section/key in one
 * store file under the suite config folder. Reads go through readStoreFile; every change runs
 * inside updateStoreFile, whose change function returns false to skip the rewrite when nothing
 * changed.
 */
#include "platform/settings_store.h"

#include <QStandardPaths>

#include "platform/store_file.h"

namespace mat {
namespace {

// Empty parts are left out: ("MAT318", "Login", "") gives "MAT318/Login", the prefix DeleteSetting
// uses for a whole section.
QString entryPath(const QString& appName, const QString& section, const QString& key) {
  QString p = appName;
  if (!section.isEmpty()) p += u'/' + section;
  if (!key.isEmpty()) p += u'/' + key;
  return p;
}

bool named(const SettingEntry& e) {
  return !e.appName.isEmpty() && !e.section.isEmpty() && !e.key.isEmpty();
}

}  // namespace

QString suiteConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/OX");
}

QString settingsStoreFile() { return suiteConfigFolder() + QStringLiteral("/suite.ini"); }

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
  return GetSettings(appName, section, {key}, defaultValue).value(0, defaultValue);
}

QStringList GetSettings(const QString& appName, const QString& section, const QStringList& keys,
                        const QString& defaultValue) {
  StoreEntries entries;
  readStoreFile(settingsStoreFile(), entries);  // an unreadable store reads as empty
  QStringList values;
  for (const QString& key : keys) {
    // A request with any empty name is never looked up and gives defaultValue.
    const QVariant v = appName.isEmpty() || section.isEmpty() || key.isEmpty()
                           ? QVariant()
                           : entries.value(entryPath(appName, section, key));
    values << (v.isValid() ? v.toString() : defaultValue);
  }
  return values;
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value) {
  return SaveSettings({{appName, section, key, value}});
}

bool SaveSettings(const QList<SettingEntry>& entries) {
  if (entries.isEmpty()) return false;
  // Every entry is checked before anything is written, so one unnamed entry stores nothing.
  for (const SettingEntry& e : entries)
    if (!named(e)) return false;
  return updateStoreFile(settingsStoreFile(), [&](StoreEntries& stored) {
    for (const SettingEntry& e : entries)
      stored.insert(entryPath(e.appName, e.section, e.key), e.value);
    return true;
  });
}

bool TakeSettings(const QString& appName, const QString& section, const QStringList& keys,
                  QStringList& values, bool* absent) {
  values.clear();
  bool allAbsent = true;
  QStringList taken;
  const bool written = updateStoreFile(settingsStoreFile(), [&](StoreEntries& stored) {
    bool any = false;
    for (const QString& key : keys) {
      const QString path = entryPath(appName, section, key);
      const QVariant v = stored.value(path);
      if (v.isValid()) allAbsent = false;
      taken << (v.isValid() ? v.toString() : QString());
      if (!taken.last().isEmpty()) {
        // The entry is kept with an empty text rather than removed, so a later take can tell
        // emptied from never written.
        stored.insert(path, QString());
        any = true;
      }
    }
    return any;
  });
  if (!written) return false;
  // values and absent are set only once the store was written or found unchanged.
  values = taken;
  if (absent) *absent = allAbsent;
  return true;
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key) {
  // A key without a section cannot be addressed, so it is refused along with an empty application
  // name.
  if (appName.isEmpty() || (section.isEmpty() && !key.isEmpty())) return false;
  const QString path = entryPath(appName, section, key);
  bool present = false;
  const bool written = updateStoreFile(settingsStoreFile(), [&](StoreEntries& stored) {
    if (!key.isEmpty()) {
      present = stored.remove(path) > 0;
      return present;
    }
    // A whole section or application: every entry under it.
    const QString prefix = path + u'/';
    for (auto it = stored.begin(); it != stored.end();) {
      if (it.key().startsWith(prefix)) {
        it = stored.erase(it);
        present = true;
      } else {
        ++it;
      }
    }
    return present;
  });
  // The result is true only when something was deleted and the store was written.
  return present && written;
}

QStringList tightenSettingsStore() { return tightenPrivateFolder(suiteConfigFolder()); }

}  // namespace mat
