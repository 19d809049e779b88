#pragma once
// Qt's own Traditional-Chinese texts: the standard buttons of message boxes (是, 否, 確定,
// 取消) and the texts of Qt's print and file dialogs, from the translations installed with
// Qt (Debian package qt6-translations-l10n).
class QTranslator;

namespace mat {

// Installs qtbase_zh_TW from Qt's translation folder. Returns the translator (owned by
// the application), or nullptr when the file is not installed; the texts then stay
// English and nothing else changes.
QTranslator* installQtTranslations();

}  // namespace mat
