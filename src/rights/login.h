#pragma once
// The log-in of a start that finds no login handed over (no suite main menu on this
// desktop, or an earlier start used the hand-over): the user gives user id and password
// in a box, as the main menu would ask them, and they are checked against the menu
// database named by the suite folder's settings file. A right answer hands the login to
// SetRight (run_rights.h), which then checks the run right as after a hand-over. The
// password is compared in its stored form and never written anywhere.
#include <QString>

#include <optional>

namespace mat {

class Connection;

// The connections a suite's settings file (gvIniFile) names: section PARAM, "GCNT" for
// the main database and "OXMENUCNTSTR" for the menu database; "DBPWD" holds the
// password of their server scrambled (the hexadecimal form of Encrypt with the scramble
// key, as a string written without its password needs it). A missing string falls back
// to the suite's own file in the settings file's folder (MAT318.MDB, OXMENU.MDB) when it
// is there. Empty texts when neither is.
struct SuiteConnections {
  QString mainCnt;
  QString menuCnt;
  QString password;  // in clear; empty when none is kept
};
SuiteConnections suiteConnections();

// True when the store holds a login handed over and not yet taken (a user id or a menu
// connection string).
bool loginHandedOver();

// The group of userId when password is that user's password in the menu database
// (OX_User.UserPwd in its EncryptPwd form); nullopt for an unknown user id or a wrong
// password alike. Database errors throw.
std::optional<QString> checkLogIn(Connection& menu, const QString& userId, const QString& password);

// Asks for the login when none is handed over (and this is no development run) and the
// suite's settings name a menu and a main database: at most three answers. A right one
// gives the login to the next SetRight and returns the main connection to open (with
// InitGCNTWith); nullopt when the log-in was not needed or not possible (the hand-over
// path then says why). Cancelling ends the program (exit 0); a third wrong answer, an
// unreachable menu database or a database error ends it after a critical box (exit 1).
std::optional<SuiteConnections> logInWhenNotHandedOver();

}  // namespace mat
