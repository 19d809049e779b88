#pragma once
// The per-user settings store shared by every program of the suite: text values
// addressed by application, section and key, kept in one INI file of QSettings in the
// user's configuration folder ($XDG_CONFIG_HOME/OX/suite.ini). The main menu hands the
// login over through it, so every suite program must use these functions and this file.
// Names are kept as given (letter case included). The folder is private (0700, files
// 0600) and the file is read and replaced whole (platform/store_file.h): entries saved
// together are seen together.
#include <QList>
#include <QString>
#include <QStringList>

namespace mat {

// The folder of the suite's per-user files ($XDG_CONFIG_HOME/OX, ~/.config/OX).
QString suiteConfigFolder();

// The settings store file.
QString settingsStoreFile();

// The stored text, or defaultValue when the entry (or the whole store) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});

// The stored texts of several keys of one section, read from one state of the store.
QStringList GetSettings(const QString& appName, const QString& section, const QStringList& keys,
                        const QString& defaultValue = {});

// Stores the text, creating the file and entry as needed. False when the store could not
// be written or a name is empty.
bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);

// Reads the keys of one section and empties those that hold text, in one step under the
// store's writers' lock: of several programs taking at once, exactly one gets the texts
// and the others find them empty. values gets one text per key (empty for a missing
// entry); absent, when given, tells whether every entry was missing (never written, as
// against emptied). Nothing is written when every value is empty already. False (values
// then empty, nothing taken) when the store could not be written.
bool TakeSettings(const QString& appName, const QString& section, const QStringList& keys,
                  QStringList& values, bool* absent = nullptr);

struct SettingEntry {
  QString appName, section, key, value;
};
// Stores all the entries in one replacement of the store: another program reads all of
// them or none. False (and nothing stored) when the store could not be written or a
// name is empty.
bool SaveSettings(const QList<SettingEntry>& entries);

// Deletes one key, or the whole section when key is empty, or the whole application when
// section is empty too. False when there was nothing to delete or the store could not be
// written.
bool DeleteSetting(const QString& appName, const QString& section = {}, const QString& key = {});

// Takes group and other rights off the store folder and its files; what was changed
// ("suite.ini 0644"), empty when it was tight already.
QStringList tightenSettingsStore();

}  // namespace mat
