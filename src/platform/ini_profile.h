#pragma once
// Our INI profile service: reads and writes one key of an INI file in code page 950 with
// the results of the Windows profile-string calls. Section and key names compare without
// regard to letter case; blanks around names and values are not part of them; a value in
// matching single or double quotes comes back without them; only the first section of a
// name is searched. Writing changes or adds one line and keeps every other byte.
#include <QByteArray>
#include <QString>

namespace mat {

// The value of key in section of the INI text (code page 950 bytes). Empty text when the
// section or key is missing, when the key has no "=", or for an empty section or key
// name. The whole value is returned (no length cut), up to a zero byte if it has one.
QString iniProfileRead(const QByteArray& content, const QString& section, const QString& key);

// The INI text with key in section set to value: an existing key's line is rewritten as
// key=value (keeping its name's spelling and its line ending), a missing key is added
// after the last line of its section, a missing section is added at the end. New lines end
// in CR LF. Content is returned unchanged for an empty section or key name.
QByteArray iniProfileWrite(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value);

// Reads the file anew and looks the key up; empty text when the file cannot be read.
QString readProfileString(const QString& file, const QString& section, const QString& key);

// Sets the key in the file, creating the file, section or key as needed. The file is
// replaced whole or not at all. False when it could not be read or written (a missing
// folder is not created) or when section or key is empty.
bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

}  // namespace mat
