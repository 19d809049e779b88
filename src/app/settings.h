#pragma once
// Program-wide settings: InitGlobal fills the gv globals from the suite's settings file
// and the workstation; the small settings services around it (one INI key, raw registry
// values, the log size checks, the development-run test).
#include <QString>
#include <QVariant>

namespace mat {

// Fills gvIniFile, gvLogFile, gvErrFile, gvCustName, gvCorpName, gvCalendar, gvDateSep,
// gvLogoFile, gvUserID, gvComputerName, gvAmtFmt and gvDateQuote, after making the
// program folder current and deleting a LOG or ERR file over 100 KB. Empty iniFile means
// "OXPARAM.INI". Empty iniDir puts the settings file in program folder + "/../DAT/" and
// the LOG and ERR files in program folder + "/../LOG/"; a given iniDir holds all three.
// A failing step is reported with ShowRunError under "InitGlobal" and ends it there.
void InitGlobal(const QString& iniFile = {}, const QString& iniDir = {});

// The whole value of key in section of the INI file (code page 950); empty text when
// the file, section or key is missing. Never reports an error.
QString ReadIni(const QString& file, const QString& section, const QString& key);

// Sets key in section of the INI file, creating file, section and key as needed (not a
// missing folder). Failures are not reported.
void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value);

// The user's logon name and the computer's name; empty text when the system cannot tell.
QString GetLoginName();
QString GetPCName();

// Delete gvLogFile / gvErrFile when it is longer than sizeKB × 1024 bytes (a file of
// exactly that length stays). sizeKB is read as the number of its text; missing (an
// invalid QVariant) means 100. Never reports an error.
void ChkLogSize(const QVariant& sizeKB = {});
void ChkErrSize(const QVariant& sizeKB = {});

// Writes one raw registry value under an existing sub-key (platform/registry.h): a 16- or
// 32-bit integer as DWORD, a text as SZ, a QByteArray as BINARY. False when the sub-key
// does not exist or the write fails. Any other value type throws RunError 1001
// "Unsupported value type".
bool SetRegValue(quint32 rootKey, const QString& subKey, const QString& valueName,
                 const QVariant& value);

// Deletes one raw registry value; false when the sub-key or the value does not exist.
bool DelRegValue(quint32 rootKey, const QString& subKey, const QString& valueName);

// True when this is a development run, which only a development build can be
// (platform/dev_build.h). Reports a failure with ShowRunError under "ChkDevIDE".
bool ChkDevIDE();

}  // namespace mat
