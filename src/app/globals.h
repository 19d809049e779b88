#pragma once
// Program-wide settings and scratch texts. Set by InitGlobal, the connection set-up and
// the rights check; read everywhere. Tests put them back with resetGlobals().
// Database handles (gvCnt ...) live in db/db_globals.h, the login's department rights
// with the rights layer.
#include <QString>

namespace mat {

// Settings (InitGlobal).
inline QString gvIniFile;
inline QString gvLogFile;
inline QString gvErrFile;
inline QString gvCustName;
inline QString gvCorpName;
inline QString gvCalendar;       // display date format; "YYYY/MM/DD" once InitGlobal ran
inline QString gvDateSep;        // "/" once InitGlobal ran
inline QString gvLogoFile;
inline QString gvComputerName;
inline QString gvAmtFmt;

// Login (InitGlobal, then the rights check).
inline QString gvUserID;
inline QString gvGrpID;
inline QString gvMenuCntStr;

// Connection and SQL dialect (connection set-up).
inline QString gvCntStr;
inline QString gvDBPwd;
inline QString gvDBType;         // "ACCESS", "MS_SQL", "SQL_DB", "ORACLE", "PG_SQL"
inline QString gvNowFunc;
inline QString gvWildcard;
inline QString gvDateQuote;
inline QString gvNewRNoSQL;

// Scratch texts: many routines overwrite them; nothing may be kept in them across a call.
inline QString gvSQL;
inline QString gvPrompt;

// Puts every global of this header back to its empty start value.
void resetGlobals();

}  // namespace mat
