/*
 * Sets up the program-wide gv globals and wraps the platform's INI, registry and workstation
 * services. InitGlobal makes the program folder current, then derives the INI, LOG and ERR paths.
 * It trims oversized log files and then reads PARAM keys into the globals. paramValue reads
 * through gvIniFile, so the paths must be set before any key is read. The other entry points pass
 * straight through to platform calls.
 */
#include "app/settings.h"

#include <QDir>
#include <QFileInfo>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "platform/dev_build.h"
#include "platform/ini_profile.h"
#include "platform/program_info.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "platform/workstation.h"

namespace mat {
namespace {

void deleteWhenLarger(const QString& path, const QVariant& sizeKB) {
  // Wrapped so that a failing size check or removal never reaches the caller.
  ignoreErrors({[&] {
    // The limit is the leading number of the value's text: "50KB" gives 50, that is 51200 bytes.
    // Text that starts with no number gives 0, so any non-empty file is removed.
    const double limitKB = sizeKB.isValid() ? leadingNumber(valueText(sizeKB)) : 100.0;
    const QFileInfo info(path);
    // The comparison is strict, so a file of exactly the limit stays.
    if (!path.isEmpty() && info.isFile() && static_cast<double>(info.size()) > limitKB * 1024)
      QFile::remove(path);
  }});
}

// Reads whichever file gvIniFile names at the time of the call.
QString paramValue(const QString& key) { return ReadIni(gvIniFile, QStringLiteral("PARAM"), key); }

}  // namespace

void InitGlobal(const QString& iniFile, const QString& iniDir) {
  guardedSub(QStringLiteral("InitGlobal"), ShowRunError, [&] {
    const QString folder = programFolder();
    // The thrown error is reported by guardedSub under "InitGlobal" and ends the body, so none of
    // the later globals are set.
    if (!QDir::setCurrent(folder))
      throw RunError(errPathNotFound, QStringLiteral("Path not found"));
    const QString fileName = iniFile.isEmpty() ? QStringLiteral("OXPARAM.INI") : iniFile;
    const QString name = programName();
    if (iniDir.isEmpty()) {
      gvIniFile = folder + QStringLiteral("/../DAT/") + fileName;
      gvLogFile = folder + QStringLiteral("/../LOG/") + name + QStringLiteral(".LOG");
      gvErrFile = folder + QStringLiteral("/../LOG/") + name + QStringLiteral(".ERR");
    } else {
      gvIniFile = iniDir + u'/' + fileName;
      gvLogFile = iniDir + u'/' + name + QStringLiteral(".LOG");
      gvErrFile = iniDir + u'/' + name + QStringLiteral(".ERR");
    }
    // These checks run only after gvLogFile and gvErrFile hold this run's paths, because
    // deleteWhenLarger reads them.
    ChkLogSize(100);
    ChkErrSize(100);
    gvCustName = paramValue(QStringLiteral("CustName"));
    gvCorpName = paramValue(QStringLiteral("CorpName"));
    gvCalendar = paramValue(QStringLiteral("Calendar"));
    if (gvCalendar.isEmpty()) gvCalendar = QStringLiteral("YYYY/MM/DD");
    gvDateSep = paramValue(QStringLiteral("DateSep"));
    if (gvDateSep.isEmpty()) gvDateSep = QStringLiteral("/");
    gvLogoFile = paramValue(QStringLiteral("LogoFile"));
    bool isNumber = false;
    // "30" gives 30. Empty text, "abc" or "-5" fall back to kDefaultCmdTimeout.
    const long cmdTimeout = paramValue(QStringLiteral("CmdTimeout")).trimmed().toLong(&isNumber);
    gvCmdTimeout = isNumber && cmdTimeout >= 0 ? cmdTimeout : kDefaultCmdTimeout;
    // The login name is cut to its first 20 characters.
    gvUserID = GetLoginName().left(20);
    gvComputerName = GetPCName();
    // Only an exact "Y" hides the decimals.
    gvAmtFmt = GetSetting(QStringLiteral("EXE"), name, QStringLiteral("ckHidAmt")) == u"Y"
                   ? QStringLiteral("#,##0")
                   : QStringLiteral("#,##0.00");
    gvDateQuote = QStringLiteral("'");
  });
}

QString ReadIni(const QString& file, const QString& section, const QString& key) {
  return readProfileString(file, section, key);
}

void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value) {
  writeProfileString(file, section, key, value);
}

QString GetLoginName() { return loginName(); }

QString GetPCName() { return computerName(); }

void ChkLogSize(const QVariant& sizeKB) { deleteWhenLarger(gvLogFile, sizeKB); }

void ChkErrSize(const QVariant& sizeKB) { deleteWhenLarger(gvErrFile, sizeKB); }

bool SetRegValue(quint32 rootKey, const QString& subKey, const QString& valueName,
                 const QVariant& value) {
  // The missing-key test comes first, so an unsupported value type under a missing sub-key returns
  // false instead of throwing.
  if (!regKeyExists(rootKey, subKey)) return false;
  RegValue v;
  switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
      v.type = RegType::Dword;
      // Signed values keep their bits: -1 is stored as 0xFFFFFFFF.
      v.dword =
          value.typeId() == QMetaType::UInt ? value.toUInt() : static_cast<quint32>(value.toInt());
      break;
    case QMetaType::QString:
      v.type = RegType::Sz;
      v.text = value.toString();
      break;
    case QMetaType::QByteArray:
      v.type = RegType::Binary;
      v.bytes = value.toByteArray();
      break;
    default:
      // This throws outside any guarded wrapper; the caller has to catch it.
      throw RunError(errUnsupportedValueType, QStringLiteral("Unsupported value type"));
  }
  return regSetValue(rootKey, subKey, valueName, v);
}

bool DelRegValue(quint32 rootKey, const QString& subKey, const QString& valueName) {
  return regDeleteValue(rootKey, subKey, valueName);
}

bool ChkDevIDE() {
  // A failure is reported and the starting false is returned.
  return guarded(QStringLiteral("ChkDevIDE"), ShowRunError, false,
                 [](bool& result) { result = developmentRun(); });
}

}  // namespace mat
