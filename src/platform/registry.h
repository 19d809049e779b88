#pragma once
// Raw registry values in place of the Windows registry: one small typed key-value file
// per root key beside the settings store (suite config folder, "<root name>.reg"). Keys
// are sub-key paths with "\" between their parts, compared without regard to letter
// case, as are value names. A value can only be written under a key that exists;
// regCreateKey makes one (with its parents).
#include <QByteArray>
#include <QString>

#include <optional>

namespace mat {

// Root key handles, as 32-bit numbers.
inline constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr quint32 HKEY_USERS = 0x80000003u;
inline constexpr quint32 HKEY_CURRENT_CONFIG = 0x80000005u;

// Value types with the registry's type numbers.
enum class RegType : int { Sz = 1, Binary = 3, Dword = 4 };

struct RegValue {
  RegType type = RegType::Sz;
  quint32 dword = 0;  // RegType::Dword
  QString text;       // RegType::Sz, as code page 950 can hold it
  QByteArray bytes;   // RegType::Binary
  bool operator==(const RegValue&) const = default;
};

// The file of a root key; empty for a number that is no root key.
QString registryFile(quint32 rootKey);

// Creates the sub-key and every missing parent. False for an unknown root, an empty
// sub-key or a file that cannot be written.
bool regCreateKey(quint32 rootKey, const QString& subKey);

bool regKeyExists(quint32 rootKey, const QString& subKey);

// Writes one value under an existing sub-key. False when the root is unknown, the key
// does not exist or the file cannot be written. A text value is stored as code page 950
// holds it (characters it lacks become "?").
bool regSetValue(quint32 rootKey, const QString& subKey, const QString& valueName,
                 const RegValue& value);

// The value, or nullopt when the key or value is missing.
std::optional<RegValue> regQueryValue(quint32 rootKey, const QString& subKey,
                                      const QString& valueName);

// Deletes one value. False when the key or the value does not exist or the file cannot
// be written.
bool regDeleteValue(quint32 rootKey, const QString& subKey, const QString& valueName);

}  // namespace mat
