#pragma once
// The per-user settings store shared by every program of the suite: text values
// addressed by application, section and key, kept in one INI file of QSettings in the
// user's configuration folder ($XDG_CONFIG_HOME/OX/suite.ini). The main menu hands the
// login over through it, so every suite program must use these functions and this file.
// Names are kept as given (letter case included).
#include <QString>

namespace mat {

// The folder of the suite's per-user files ($XDG_CONFIG_HOME/OX, ~/.config/OX).
QString suiteConfigFolder();

// The settings store file.
QString settingsStoreFile();

// The stored text, or defaultValue when the entry (or the whole store) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});

// Stores the text, creating the file and entry as needed. False when the store could not
// be written or a name is empty.
bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);

// Deletes one key, or the whole section when key is empty, or the whole application when
// section is empty too. False when there was nothing to delete or the store could not be
// written.
bool DeleteSetting(const QString& appName, const QString& section = {},
                   const QString& key = {});

}  // namespace mat
