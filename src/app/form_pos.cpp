/*
 * Writes and reads a window's place as decimal texts in the settings store, one key at a time.
 * Reading passes the current value as each key's default, so a missing key keeps what the window
 * has now. Only a present but unreadable or negative value makes the whole reading fail.
 */
#include "app/form_pos.h"

#include "platform/settings_store.h"

namespace mat {
namespace {

// A stored number as the suite's conversion takes it: the whole text (blanks around it
// aside) must be a number.
std::optional<double> wholeNumber(const QString& text) {
  bool ok = false;
  // The trimmed text must convert as a whole, so "12px" fails; infinities and NaN are refused as
  // well.
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> storedNumber(const QString& appName, const QString& formName,
                                   const QString& key, long current) {
  return wholeNumber(GetSetting(appName, formName, key, QString::number(current)));
}

}  // namespace

void saveFormPlacement(const QString& appName, const QString& formName, const FormPlacement& p) {
  const std::pair<const char*, long> entries[] = {{"Left", p.left},
                                                  {"Top", p.top},
                                                  {"Width", p.width},
                                                  {"Height", p.height},
                                                  {"WindowState", p.windowState}};
  // Stops at the first key that fails, so keys before it stay written and later ones keep their
  // old values.
  for (const auto& [key, value] : entries)
    if (!SaveSetting(appName, formName, QString::fromLatin1(key), QString::number(value)))
      throw RunError(errPathFileAccess, QStringLiteral("Path/File access error"));
}

std::optional<FormPlacement> storedFormPlace(const QString& appName, const QString& formName,
                                             const FormPlacement& current) {
  const auto left = storedNumber(appName, formName, QStringLiteral("Left"), current.left);
  const auto top = storedNumber(appName, formName, QStringLiteral("Top"), current.top);
  const auto width = storedNumber(appName, formName, QStringLiteral("Width"), current.width);
  const auto height = storedNumber(appName, formName, QStringLiteral("Height"), current.height);
  if (!left || !top || !width || !height || *width < 0 || *height < 0) return std::nullopt;
  // Rounds to the nearest twip, so a stored 120.5 becomes 121; the window state comes from current
  // and is read separately.
  return FormPlacement{std::lround(*left), std::lround(*top), std::lround(*width),
                       std::lround(*height), current.windowState};
}

std::optional<int> storedWindowState(const QString& appName, const QString& formName,
                                     int defaultState) {
  const auto v = storedNumber(appName, formName, QStringLiteral("WindowState"), defaultState);
  if (!v || (*v != 0 && *v != 1 && *v != 2)) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace mat
