#pragma once
// The suite's reversible password scrambler: a character-by-character exclusive-or of
// code page 950 character codes against a key text. Applying it twice with the same key
// gives the text back. Used for the database password left by the main menu and for the
// users' login passwords in the user table.
#include <QString>

namespace mat {

// The scrambling key: OXPARAM.INI section PARAM key "ScrambleKey", "OX_FEN" when the
// key is missing or empty (the key the suite's stored passwords were scrambled with).
QString scrambleKey();

// The scrambled (or unscrambled) text, exactly as many characters long as text. A
// character's code is its code page 950 code (the byte of a single-byte character, lead
// byte * 256 + trail byte of a double-byte one; a character the code page cannot hold
// counts as "?"). Empty text gives empty text. An empty key, or an exclusive-or that is
// no code page 950 character, is reported with ShowRunError under "Encrypt" and gives
// empty text.
QString Encrypt(const QString& text, const QString& key);

// The stored form of a user password: HexOut of Encrypt(text, scrambleKey()), 4 digits
// per character. Empty text when scrambling fails, without a report.
QString EncryptPwd(const QString& text);

// A server password a suite's settings file keeps (OXPARAM.INI PARAM "DBPWD"): never in
// clear, but in the stored form of EncryptPwd. passwordFromSettings reverses it; empty
// text for anything that is no such form.
QString passwordForSettings(const QString& clear);
QString passwordFromSettings(const QString& kept);

}  // namespace mat
