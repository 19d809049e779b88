#include "platform/registry.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

#include "platform/cp950.h"
#include "platform/settings_store.h"

namespace mat {
namespace {

// Sub-key parts and value names are stored folded to lower case and percent-encoded, so
// "/" or "\" inside a name never reaches QSettings as a group separator and the stored
// names never contain "@", which marks our own entries.
QString encoded(const QString& name) {
  return QString::fromLatin1(QUrl::toPercentEncoding(name.toLower()));
}

// The QSettings group of a sub-key path; empty for a path without parts.
QString keyGroup(const QString& subKey) {
  QStringList parts;
  for (const QString& p : subKey.split(u'\\', Qt::SkipEmptyParts)) parts << encoded(p);
  return parts.join(u'/');
}

const QString kKeyMark = QStringLiteral("@key");  // present in every existing key

QString valueEntry(const QString& group, const QString& valueName) {
  return group + QStringLiteral("/@v_") + encoded(valueName);
}

QString rootName(quint32 rootKey) {
  switch (rootKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
  }
  return {};
}

bool synced(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError;
}

QString storedText(const RegValue& v) {
  switch (v.type) {
    case RegType::Dword:
      return QStringLiteral("dword:") + QString::number(v.dword, 16).rightJustified(8, u'0');
    case RegType::Binary:
      return QStringLiteral("hex:") + QString::fromLatin1(v.bytes.toHex());
    case RegType::Sz:
      break;
  }
  return QStringLiteral("sz:") + fromCp950(toCp950(v.text));
}

std::optional<RegValue> parsedValue(const QString& stored) {
  RegValue v;
  if (stored.startsWith(u"dword:")) {
    bool ok = false;
    v.type = RegType::Dword;
    v.dword = stored.mid(6).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
  } else if (stored.startsWith(u"hex:")) {
    v.type = RegType::Binary;
    v.bytes = QByteArray::fromHex(stored.mid(4).toLatin1());
  } else if (stored.startsWith(u"sz:")) {
    v.type = RegType::Sz;
    v.text = stored.mid(3);
  } else {
    return std::nullopt;
  }
  return v;
}

}  // namespace

QString registryFile(quint32 rootKey) {
  const QString name = rootName(rootKey);
  return name.isEmpty() ? QString() : suiteConfigFolder() + u'/' + name + QStringLiteral(".reg");
}

bool regKeyExists(quint32 rootKey, const QString& subKey) {
  const QString file = registryFile(rootKey), group = keyGroup(subKey);
  if (file.isEmpty() || group.isEmpty()) return false;
  QSettings s(file, QSettings::IniFormat);
  return s.contains(group + u'/' + kKeyMark);
}

bool regCreateKey(quint32 rootKey, const QString& subKey) {
  const QString file = registryFile(rootKey);
  const QStringList parts = subKey.split(u'\\', Qt::SkipEmptyParts);
  if (file.isEmpty() || parts.isEmpty() || !QDir().mkpath(suiteConfigFolder())) return false;
  QSettings s(file, QSettings::IniFormat);
  QString group;
  for (const QString& p : parts) {
    group += (group.isEmpty() ? QString() : QStringLiteral("/")) + encoded(p);
    if (!s.contains(group + u'/' + kKeyMark)) s.setValue(group + u'/' + kKeyMark, p);
  }
  return synced(s);
}

bool regSetValue(quint32 rootKey, const QString& subKey, const QString& valueName,
                 const RegValue& value) {
  if (!regKeyExists(rootKey, subKey)) return false;
  QSettings s(registryFile(rootKey), QSettings::IniFormat);
  s.setValue(valueEntry(keyGroup(subKey), valueName), storedText(value));
  return synced(s);
}

std::optional<RegValue> regQueryValue(quint32 rootKey, const QString& subKey,
                                      const QString& valueName) {
  if (!regKeyExists(rootKey, subKey)) return std::nullopt;
  QSettings s(registryFile(rootKey), QSettings::IniFormat);
  const QVariant v = s.value(valueEntry(keyGroup(subKey), valueName));
  if (!v.isValid()) return std::nullopt;
  return parsedValue(v.toString());
}

bool regDeleteValue(quint32 rootKey, const QString& subKey, const QString& valueName) {
  if (!regKeyExists(rootKey, subKey)) return false;
  QSettings s(registryFile(rootKey), QSettings::IniFormat);
  const QString entry = valueEntry(keyGroup(subKey), valueName);
  if (!s.contains(entry)) return false;
  s.remove(entry);
  return synced(s);
}

}  // namespace mat
