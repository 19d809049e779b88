#pragma once
// Program-wide settings and scratch texts. Set by InitGlobal, the connection set-up and
// the rights check; read everywhere.
// Database handles (gvCnt ...) live in suite/db_globals.h, the login's department rights
// with the rights layer; every layer registers its own state with platform/program_state.h
// and resetGlobals() puts all of it back.
#include <QString>

namespace mat {

// Settings (InitGlobal).
inline QString gvIniFile;
inline QString gvLogFile;
inline QString gvErrFile;
inline QString gvCustName;
inline QString gvCorpName;
inline QString gvCalendar;  // display date format; "YYYY/MM/DD" once InitGlobal ran
inline QString gvDateSep;   // "/" once InitGlobal ran
inline QString gvLogoFile;
inline QString gvComputerName;
inline QString gvAmtFmt;
// Seconds a statement on the program's connections may run before it is cancelled,
// waits on a frozen server included (OXPARAM.INI PARAM CmdTimeout; 0 = no limit).
inline constexpr long kDefaultCmdTimeout = 300;
inline long gvCmdTimeout = kDefaultCmdTimeout;

// Login (InitGlobal, then the rights check).
inline QString gvUserID;
inline QString gvGrpID;
inline QString gvMenuCntStr;

// Connection and SQL dialect (connection set-up).
inline QString gvCntStr;
inline QString gvDBPwd;
inline QString gvDBType;  // "ACCESS", "MS_SQL", "SQL_DB", "ORACLE", "PG_SQL"
inline QString gvNowFunc;
inline QString gvWildcard;
inline QString gvDateQuote;
inline QString gvNewRNoSQL;

// Scratch texts: many routines overwrite them; nothing may be kept in them across a call.
inline QString gvSQL;
inline QString gvPrompt;

// Puts all program-wide state back to its start value: the globals of this header and
// whatever the other layers registered (database handles, the current error, the fixed
// clock, windows kept for the run, the installed Ui services, hooks set by tests). The
// one reset the tests use.
void resetGlobals();

}  // namespace mat
