/*
 * Emulates registry keys and typed values on top of the store files, with one file per root key;
 * keys become INI groups of percent-encoded, lower-cased parts. A key exists when its group holds
 * the entry @key; a value is stored beside it under @v_ plus its encoded name, as text prefixed
 * dword:, hex: or sz:. Reads use readStoreFile; writes go through updateStoreFile, whose change
 * function returns false when nothing needs rewriting.
 */
#include "platform/registry.h"

#include <QStringList>
#include <QUrl>

#include "platform/cp950.h"
#include "platform/settings_store.h"
#include "platform/store_file.h"

namespace mat {
namespace {

// Sub-key parts and value names are stored folded to lower case and percent-encoded, so
// "/" or "\" inside a name never reaches QSettings as a group separator and the stored
// names never contain "@", which marks our own entries.
QString encoded(const QString& name) {
  // For example "A/B" becomes "a%2Fb".
  return QString::fromLatin1(QUrl::toPercentEncoding(name.toLower()));
}

// The QSettings group of a sub-key path; empty for a path without parts.
QString keyGroup(const QString& subKey) {
  QStringList parts;
  // Empty parts are skipped, so "Software\Foo\" and "Software\Foo" both give "software/foo".
  for (const QString& p : subKey.split(u'\\', Qt::SkipEmptyParts)) parts << encoded(p);
  return parts.join(u'/');
}

// Its value is the part as given, with its letter case.
const QString kKeyMark = QStringLiteral("@key");  // present in every existing key

QString valueEntry(const QString& group, const QString& valueName) {
  // For example group "software/foo" and value "Path" give "software/foo/@v_path".
  return group + QStringLiteral("/@v_") + encoded(valueName);
}

QString rootName(quint32 rootKey) {
  switch (rootKey) {
    case HKEY_CLASSES_ROOT:
      return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
      return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
      return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
      return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG:
      return QStringLiteral("HKEY_CURRENT_CONFIG");
  }
  return {};
}

QString storedText(const RegValue& v) {
  switch (v.type) {
    case RegType::Dword:
      // A dword of 255 is stored as "dword:000000ff".
      return QStringLiteral("dword:") + QString::number(v.dword, 16).rightJustified(8, u'0');
    case RegType::Binary:
      return QStringLiteral("hex:") + QString::fromLatin1(v.bytes.toHex());
    case RegType::Sz:
      break;
  }
  // Passing the text through code page 950 and back stores only what that code page holds, so a
  // read returns the same text.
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
    // An unknown prefix is treated as a missing value by regQueryValue.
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
  // An empty group would be the root itself, which has no key mark, so it never counts as an
  // existing key.
  if (file.isEmpty() || group.isEmpty()) return false;
  StoreEntries entries;
  readStoreFile(file, entries);
  return entries.contains(group + u'/' + kKeyMark);
}

bool regCreateKey(quint32 rootKey, const QString& subKey) {
  const QString file = registryFile(rootKey);
  const QStringList parts = subKey.split(u'\\', Qt::SkipEmptyParts);
  if (file.isEmpty() || parts.isEmpty()) return false;
  return updateStoreFile(file, [&](StoreEntries& entries) {
    QString group;
    bool added = false;
    for (const QString& p : parts) {
      // Each prefix is marked in turn: "A\B" marks "a" and then "a/b".
      group += (group.isEmpty() ? QString() : QStringLiteral("/")) + encoded(p);
      if (entries.contains(group + u'/' + kKeyMark)) continue;
      entries.insert(group + u'/' + kKeyMark, p);
      added = true;
    }
    // Returning false when every key was present leaves the file untouched, and updateStoreFile
    // still reports success.
    return added;
  });
}

bool regSetValue(quint32 rootKey, const QString& subKey, const QString& valueName,
                 const RegValue& value) {
  if (!regKeyExists(rootKey, subKey)) return false;
  return updateStoreFile(registryFile(rootKey), [&](StoreEntries& entries) {
    // insert replaces a value of the same name, whatever its previous type.
    entries.insert(valueEntry(keyGroup(subKey), valueName), storedText(value));
    return true;
  });
}

std::optional<RegValue> regQueryValue(quint32 rootKey, const QString& subKey,
                                      const QString& valueName) {
  if (!regKeyExists(rootKey, subKey)) return std::nullopt;
  StoreEntries entries;
  readStoreFile(registryFile(rootKey), entries);
  const QVariant v = entries.value(valueEntry(keyGroup(subKey), valueName));
  if (!v.isValid()) return std::nullopt;
  return parsedValue(v.toString());
}

bool regDeleteValue(quint32 rootKey, const QString& subKey, const QString& valueName) {
  if (!regKeyExists(rootKey, subKey)) return false;
  bool present = false;
  const bool written = updateStoreFile(registryFile(rootKey), [&](StoreEntries& entries) {
    // A missing value writes nothing and, with present false, makes the call fail.
    present = entries.remove(valueEntry(keyGroup(subKey), valueName)) > 0;
    return present;
  });
  return present && written;
}

}  // namespace mat
